// Preloaded into a Qt Widgets program (LD_PRELOAD), ends the process once its first frame is
// painted and the display server has it: a start-up is then timed as a whole process, from exec
// through the loading of its libraries to its first frame, by whatever times the process. The
// same for Keyquilt and for the minimal window it is compared with (startup_ratio.py).

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define KEYQUILT_FRAME_XCB 1
#endif

namespace {

class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        // A widget's paint is part of a frame; the event posted now is delivered once that frame
        // was painted and handed to the display.
        if (!posted_ && event->type() == QEvent::Paint && object->isWidgetType()) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        waitForDisplay();
        std::fflush(nullptr);
        _exit(0); // what happens after the first frame is not start-up
    }

private:
    // A round trip to the X server: it has drawn every request sent before.
    static void waitForDisplay() {
#ifdef KEYQUILT_FRAME_XCB
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
    }

    bool posted_ = false;
};

void watchForFirstFrame() { QCoreApplication::instance()->installEventFilter(new FirstFrame); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstFrame)
