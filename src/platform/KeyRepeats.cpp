#include "platform/KeyRepeats.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <map>
#include <memory>
#include <set>

#ifdef KEYQUILT_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace kq {
namespace {

const QString kFilterName = QStringLiteral("keyquiltKeyRepeatMarker");

// The keys that act as a click does.
bool actsAsClick(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// What a press and its release have in common: the physical key where the event names it (the
// Qt key of a release may differ from its press's once a modifier was let go in between).
quint64 keyOf(const QKeyEvent& event) {
    if (event.nativeScanCode() != 0) return (quint64(1) << 32) | event.nativeScanCode();
    return quint64(unsigned(event.key()));
}

KeyDownQuery& testQuery() {
    static KeyDownQuery query;
    return query;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

#ifdef KEYQUILT_HAS_XCB
// The X server's key map: the keys down now.
std::optional<bool> xKeyDown(const QKeyEvent& release) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const quint32 code = release.nativeScanCode();
    if (!connection || code == 0 || code > 255) return std::nullopt;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    if (!keys) return std::nullopt;
    return ((keys->keys[code / 8] >> (code % 8)) & 1) != 0;
}
#endif

std::optional<bool> keyDownNow(const QKeyEvent& release) {
    if (testQuery()) return testQuery()(release);
#ifdef KEYQUILT_HAS_XCB
    if (onX11()) return xKeyDown(release);
#endif
    return std::nullopt;
}

// Whether the window system repeats a held key as a release and a press of one time stamp.
bool repeatsInPairs() { return testQuery() || onX11(); }

// The widget a key event sent to `receiver` reaches: a window hands it on as Qt's own windows do.
QWidget* keyTarget(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget;
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    auto* window = qobject_cast<QWindow*>(receiver);
    return window ? qobject_cast<QWidget*>(window->focusObject()) : nullptr;
}

// A text field types a held key again; every other control acts once.
bool typesRepeats(QObject* receiver) {
    const QWidget* target = keyTarget(receiver);
    return target && target->testAttribute(Qt::WA_InputMethodEnabled);
}

class KeyRepeatMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // A release held back comes before what follows it.
            deliverHeldRelease();
            return false;
        case QEvent::ApplicationStateChange:
            // Keys let go while another program has the keyboard are never seen going up.
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
                deliverHeldRelease();
                down_.clear();
                releasedAt_.clear();
            }
            return false;
        default: return false;
        }
    }

private:
    // An event once judged travels on to the widget and its parents; it is judged once.
    struct Seen {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint32 scanCode = 0;
        quint64 time = 0;
        bool repeat = false;
        bool operator==(const Seen&) const = default;
    };

    static Seen seen(const QKeyEvent& event) {
        return {&event, event.type(), event.key(), event.nativeScanCode(), event.timestamp(), event.isAutoRepeat()};
    }

    bool judged(const QKeyEvent& event) {
        const Seen now = seen(event);
        for (const Seen& before : seen_)
            if (before == now) return true;
        seen_[next_++ % seen_.size()] = now;
        return false;
    }

    bool key(QObject* watched, QKeyEvent* event) {
        if (resent_ && event == resent_) return false;
        if (judged(*event)) return false;
        const quint64 id = keyOf(*event);
        if (event->type() == QEvent::KeyPress) {
            bool repeat = event->isAutoRepeat();
            if (held_ && held_->key == id && event->timestamp() != 0 &&
                event->timestamp() == held_->release->timestamp()) {
                held_.reset(); // a repeat's release, never delivered: the key stayed down
                repeat = true;
            }
            deliverHeldRelease();
            // The release before it was a repeat's.
            const auto released = releasedAt_.find(id);
            if (repeatsInPairs() && released != releasedAt_.end() && event->timestamp() != 0 &&
                released->second == event->timestamp())
                repeat = true;
            down_.insert(id);
            return repeat && deliverRepeat(watched, event);
        }
        deliverHeldRelease();
        if (event->isAutoRepeat()) {
            // Qt's own pair: the key is still down.
            if (!actsAsClick(event->key()) || typesRepeats(watched)) return false;
            event->accept();
            return true;
        }
        if (!down_.contains(id)) return false; // pressed before the window had the keyboard
        if (event->timestamp() != 0) releasedAt_[id] = event->timestamp();
        if (actsAsClick(event->key()) && keyDownNow(*event) == true) {
            // Still down: the key's next event says what this release was.
            held_ = Held{std::make_unique<QKeyEvent>(QEvent::KeyRelease, event->key(), event->modifiers(),
                                                     event->nativeScanCode(), event->nativeVirtualKey(),
                                                     event->nativeModifiers(), event->text(), false, event->count()),
                         watched, id};
            held_->release->setTimestamp(event->timestamp());
            event->accept();
            return true;
        }
        down_.erase(id);
        return false;
    }

    // A repeat: Space, Return and their kind go only to a text field, where they type again;
    // anything else goes on marked as a repeat.
    bool deliverRepeat(QObject* watched, QKeyEvent* event) {
        if (actsAsClick(event->key()) && !typesRepeats(watched)) {
            event->accept();
            return true;
        }
        if (event->isAutoRepeat()) return false;
        QKeyEvent marked(QEvent::KeyPress, event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), event->text(), true, event->count());
        marked.setTimestamp(event->timestamp());
        resend(watched, &marked);
        event->setAccepted(marked.isAccepted());
        return true;
    }

    void deliverHeldRelease() {
        if (!held_) return;
        Held held = std::move(*held_);
        held_.reset();
        down_.erase(held.key);
        if (held.receiver) resend(held.receiver, held.release.get());
    }

    void resend(QObject* receiver, QKeyEvent* event) {
        const QEvent* outer = resent_;
        resent_ = event;
        QCoreApplication::sendEvent(receiver, event);
        resent_ = outer;
    }

    struct Held {
        std::unique_ptr<QKeyEvent> release;
        QPointer<QObject> receiver;
        quint64 key = 0;
    };

    std::set<quint64> down_;
    // The time stamp of each key's last release.
    std::map<quint64, quint64> releasedAt_;
    std::optional<Held> held_;
    // The event this filter sends on its own; it passes.
    const QEvent* resent_ = nullptr;
    std::array<Seen, 4> seen_{};
    std::size_t next_ = 0;
};

KeyRepeatMarker* installedMarker() {
    auto* application = QCoreApplication::instance();
    // Looked up by name: the class has no meta-object of its own to look it up by.
    QObject* found = application ? application->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<KeyRepeatMarker*>(found);
}

} // namespace

void markKeyRepeats() {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    KeyRepeatMarker* marker = installedMarker();
    if (!marker) {
        marker = new KeyRepeatMarker(application);
        marker->setObjectName(kFilterName);
    }
    // Installing again puts it first.
    application->installEventFilter(marker);
}

void keepKeyRepeatsFirst() {
    if (KeyRepeatMarker* marker = installedMarker()) QCoreApplication::instance()->installEventFilter(marker);
}

void setKeyDownQuery(KeyDownQuery query) { testQuery() = std::move(query); }

} // namespace kq
