#pragma once

// The user's own input, as work that would hold the window waits for a pause in it.

#include <QEvent>

namespace kq {

// Whether an event of this type is the user's input: a click, a key, the wheel or a touch.
bool isUserInput(QEvent::Type type);

} // namespace kq
