#include "platform/KeyRepeats.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <deque>
#include <map>
#include <memory>

#ifdef KEYQUILT_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace kq {
namespace {

const QString kFilterName = QStringLiteral("keyquiltKeyRepeatMarker");

// The keys that act as a click does: a release of one may end what its press began (a palette's
// long press), so a release the key is still down for waits for the key's next event.
bool actsAsClick(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// Keys whose every press acts once, wherever it goes.
bool neverRepeats(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select; }

// Keys that move: held, they move on.
bool moves(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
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

// A text field types a held key again. Item views take typed text too (to search their rows), but
// hold no text to type into.
bool typesRepeats(const QWidget* target) {
    return target && target->testAttribute(Qt::WA_InputMethodEnabled) &&
           target->inputMethodQuery(Qt::ImSurroundingText).isValid();
}

// Where a repeat of `key` acts: a moving key's anywhere, another's in a text field only.
bool repeatActs(int key, const QWidget* target) {
    if (neverRepeats(key)) return false;
    return moves(key) || typesRepeats(target);
}

class KeyRepeatMarker;
KeyRepeatMarker* installedMarker();

class KeyRepeatMarker : public QObject {
public:
    using QObject::QObject;

    // A key event as the window system hands it to a window, before any filter has seen it.
    void noteOriginal(const QKeyEvent& event) {
        // Only the accessibility bridge copies key events, and only while accessibility is on.
        if (event.timestamp() == 0 || !QAccessible::isActive()) return;
        if (originals_.size() >= 64) originals_.pop_front();
        originals_.push_back({&event, event.type(), event.key(), event.nativeScanCode(), event.modifiers(),
                              event.isAutoRepeat(), event.timestamp(), false});
    }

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
                originals_.clear();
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

    // A key event as it came in from the window system.
    struct Original {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint32 scanCode = 0;
        Qt::KeyboardModifiers modifiers;
        bool repeat = false;
        quint64 time = 0;
        bool judged = false; // this filter saw it itself: a copy of it is no new event
    };

    // The original comes to this filter itself when the filter runs before the bridge.
    void judgingOriginal(const QKeyEvent& event) {
        for (auto it = originals_.rbegin(); it != originals_.rend(); ++it)
            if (it->event == &event && it->type == event.type() && it->time == event.timestamp()) {
                it->judged = true;
                return;
            }
    }

    // A copy the accessibility bridge posts (no time stamp, not from the window system) gets its
    // original's time back; returns whether this filter already judged the original. Originals
    // before it were kept by a screen reader or never copied.
    bool restoreCopy(QKeyEvent& copy) {
        for (auto it = originals_.begin(); it != originals_.end(); ++it) {
            if (it->type != copy.type() || it->key != copy.key() || it->scanCode != copy.nativeScanCode() ||
                it->modifiers != copy.modifiers() || it->repeat != copy.isAutoRepeat())
                continue;
            const Original original = *it;
            originals_.erase(originals_.begin(), it + 1);
            copy.setTimestamp(original.time);
            return original.judged;
        }
        return false;
    }

    bool key(QObject* watched, QKeyEvent* event) {
        if (resent_ && event == resent_) return false;
        bool judgedBefore = false;
        if (watched->isWindowType() && !originals_.empty()) {
            if (event->spontaneous()) judgingOriginal(*event);
            else if (event->timestamp() == 0) judgedBefore = restoreCopy(*event);
        }
        if (judged(*event) || judgedBefore) return false;
        const quint64 id = keyOf(*event);
        QWidget* const target = keyTarget(watched);
        if (event->type() == QEvent::KeyPress) return press(watched, event, id, target);
        return release(watched, event, id, target);
    }

    bool press(QObject* watched, QKeyEvent* event, quint64 id, QWidget* target) {
        bool repeat = event->isAutoRepeat();
        if (held_ && held_->key == id) {
            // The key map said the key was down at its release: a repeat's, unless the two carry
            // times that differ.
            const quint64 releasedAt = held_->release->timestamp();
            if (releasedAt == 0 || event->timestamp() == 0 || releasedAt == event->timestamp()) {
                held_.reset();
                repeat = true;
            }
        }
        deliverHeldRelease();
        // The release before it was a repeat's.
        const auto released = releasedAt_.find(id);
        if (repeatsInPairs() && released != releasedAt_.end() && event->timestamp() != 0 &&
            released->second.time == event->timestamp())
            repeat = true;
        if (!repeat) {
            down_[id] = target;
            return false;
        }
        // Held down still: it stays with what took its press.
        auto down = down_.find(id);
        if (down == down_.end())
            down =
                down_.emplace(id, released != releasedAt_.end() ? released->second.target : QPointer<QWidget>()).first;
        return deliverRepeat(watched, event, down->second == target ? target : nullptr);
    }

    bool release(QObject* watched, QKeyEvent* event, quint64 id, QWidget* target) {
        deliverHeldRelease();
        const auto down = down_.find(id);
        const bool ownPress = down != down_.end() && down->second == target;
        if (event->isAutoRepeat()) {
            // Qt's own pair: the key is still down; the release goes where its press goes.
            if (ownPress && repeatActs(event->key(), target)) return false;
            event->accept();
            return true;
        }
        if (down == down_.end()) {
            // Pressed before this window had the keyboard, or where it never came.
            event->accept();
            return true;
        }
        if (event->timestamp() != 0) releasedAt_[id] = {event->timestamp(), down->second};
        if (!ownPress) {
            // Pressed on another window or control: not this one's to act on.
            down_.erase(down);
            event->accept();
            return true;
        }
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
        down_.erase(down);
        return false;
    }

    // A repeat reaching `target` (null: not what took the key's press) acts where a held key is
    // meant to repeat, flagged as a repeat; anywhere else no control sees it.
    bool deliverRepeat(QObject* watched, QKeyEvent* event, QWidget* target) {
        if (!target || !repeatActs(event->key(), target)) {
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
    struct Released {
        quint64 time = 0;
        QPointer<QWidget> target; // what took the press
    };

    // The keys down, each with the control that took its press.
    std::map<quint64, QPointer<QWidget>> down_;
    // Each key's last release.
    std::map<quint64, Released> releasedAt_;
    std::optional<Held> held_;
    std::deque<Original> originals_;
    // The event this filter sends on its own; it passes.
    const QEvent* resent_ = nullptr;
    std::array<Seen, 4> seen_{};
    std::size_t next_ = 0;
};

// Sees every event before any filter does: key events from the window system are noted as they
// come, so the accessibility bridge's copies can be told by them.
bool noteKeyEvent(void** data) {
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!receiver || !event || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !event->spontaneous() || !receiver->isWindowType())
        return false;
    if (KeyRepeatMarker* marker = installedMarker()) marker->noteOriginal(*static_cast<QKeyEvent*>(event));
    return false;
}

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
    static const bool noting = QInternal::registerCallback(QInternal::EventNotifyCallback, noteKeyEvent);
    (void)noting;
    // Installing again puts it first.
    application->installEventFilter(marker);
}

void keepKeyRepeatsFirst() {
    if (KeyRepeatMarker* marker = installedMarker()) QCoreApplication::instance()->installEventFilter(marker);
}

void setKeyDownQuery(KeyDownQuery query) { testQuery() = std::move(query); }

} // namespace kq
