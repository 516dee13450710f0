/*
 * Tells which event types restart the quiet time that queued work waits out.
 */
#include "runtime/UserInput.h"

namespace kq {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd: return true;
    // Mouse moves and touch updates land here, so hovering does not postpone that work.
    default: return false;
    }
}

} // namespace kq
