#pragma once

// Input as the window system hands it in: spontaneous events with their own time stamps, through
// Qt's window-system interface, so every application filter (the accessibility bridge's among
// them) meets them as it meets a person's. Delivered at once, or left queued for the event loop's
// next turn, as a window busy with other work leaves them.

#include <QEvent>
#include <QPointF>
#include <QString>
#include <Qt>

class QWindow;

namespace kq::test {

enum class Delivery { now, queued };

void windowSystemKey(QWindow* window, QEvent::Type type, int key, quint32 scanCode, const QString& text,
                     quint64 timestamp, Delivery delivery = Delivery::now, bool autoRepeat = false,
                     Qt::KeyboardModifiers modifiers = {});
// `buttons` are the buttons down after the event; `button` the one it is about.
void windowSystemMouse(QWindow* window, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
                       Qt::MouseButton button, quint64 timestamp, Delivery delivery = Delivery::now);
// The window system gives the keyboard to `window` (none: to another application, or to no window
// while it passes it on).
void windowSystemFocus(QWindow* window, Delivery delivery = Delivery::now);
// How many events wait in the window system's queue.
int windowSystemEventsQueued();

} // namespace kq::test
