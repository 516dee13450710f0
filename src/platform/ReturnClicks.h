#pragma once

// Return and Enter on a focused button do what Space does there: a click (a switch toggles), as
// the keyboard table of the README says. Qt's buttons take Space alone; a push button of a
// dialog keeps Qt's own Return, which presses the dialog's default button.

namespace kq {

// Installs the application-wide filter once.
void makeReturnClickButtons();

} // namespace kq
