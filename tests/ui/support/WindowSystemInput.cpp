/*
 * Hands made-up key, mouse and activation events to QWindowSystemInterface, with a scoped switch
 * around each call that decides whether the event is handled before the function returns or waits
 * in Qt's queue for the event loop.
 */
#include "WindowSystemInput.h"

#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

namespace kq::test {
namespace {

// Delivered at once when asked, else queued as a platform queues what it reads.
class Delivering {
public:
    explicit Delivering(Delivery delivery) : now_(delivery == Delivery::now) {
        if (now_) QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    }
    ~Delivering() {
        // The switch is global to Qt and goes back to off, not to its earlier value, so an inner
        // now-delivery would end an outer one early.
        if (now_) QWindowSystemInterface::setSynchronousWindowSystemEvents(false);
    }
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;

private:
    bool now_;
};

} // namespace

void windowSystemKey(QWindow* window, QEvent::Type type, int key, quint32 scanCode, const QString& text,
                     quint64 timestamp, Delivery delivery, bool autoRepeat, Qt::KeyboardModifiers modifiers) {
    // Needs a name: an unnamed temporary would be destroyed at the semicolon, before the event is
    // handed in.
    const Delivering delivering(delivery);
    // Shortcuts are tried as the event is handled, as for the platforms' own key events.
    QWindowSystemInterface::handleExtendedKeyEvent(window, ulong(timestamp), type, key, modifiers, scanCode, 0, 0, text,
                                                   autoRepeat, 1, false);
}

void windowSystemMouse(QWindow* window, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
                       Qt::MouseButton button, quint64 timestamp, Delivery delivery) {
    const Delivering delivering(delivery);
    // The global position is derived from the local one, so `window` must not be null here.
    QWindowSystemInterface::handleMouseEvent(window, ulong(timestamp), local, window->mapToGlobal(local), buttons,
                                             button, type);
}

void windowSystemFocus(QWindow* window, Delivery delivery) {
    const Delivering delivering(delivery);
    QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
}

int windowSystemEventsQueued() { return QWindowSystemInterface::windowSystemEventsQueued(); }

} // namespace kq::test
