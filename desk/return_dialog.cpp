#include "desk/main_window.h"

void TFHlavni::openReturnDialog() {}
