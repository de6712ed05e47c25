#pragma once
class QWidget;

// Where several visible, enabled buttons of a window share an accelerator letter (the main window's
// "&Podrobně" and "&Půjčit", "&Dlužníci" and "Po&drobně"), pressing it clicks one of them instead of only
// moving the focus between them: a button on the current page of a tab widget wins over those outside it,
// and among equals the first in the window's order.
void clickOnSharedAccelerator(QWidget* window);
