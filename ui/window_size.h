#pragma once
class QWidget;

// Gives every caption (labels, buttons, check boxes, group titles) at least the room its text needs in the
// desktop's font, then fixes the window at its design size or larger where the captions need more.
void fixWindowSize(QWidget* window, int designWidth, int designHeight);
// The same size, as the least the window can have: the user can make it larger, its tables and grids growing.
void sizeResizableWindow(QWidget* window, int designWidth, int designHeight);
