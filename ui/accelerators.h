#pragma once
class QWidget;

// Where two visible, enabled buttons of a window share an accelerator letter (the main window's
// "&Dlužníci" and "Po&drobně"), pressing it clicks the first of them in the window's order instead of
// only moving the focus between them.
void clickFirstOnSharedAccelerator(QWidget* window);
