#include "platform/KeyRepeats.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

#include <array>
#include <deque>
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

// The application's own clock, in milliseconds: when an event was handed to it.
qint64 handledNow() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// A pointer button, apart from every key.
quint64 buttonOf(Qt::MouseButton button) { return (quint64(2) << 32) | quint64(button); }

class KeyRepeatMarker : public QObject {
public:
    using QObject::QObject;

    // A key event as the window system hands it to `window`, before any filter has seen it.
    void noteOriginal(QObject* window, const QKeyEvent& event) {
        const quint64 id = keyOf(event);
        latest_.reset();
        // Let go, as the window system says, whoever takes the event: a shortcut's key is up again.
        if (event.type() == QEvent::KeyRelease) {
            shortcutHeld_.erase(id);
            if (event.timestamp() != 0) releasedOriginally_[id] = event.timestamp();
        }
        // Kept until it is copied, or until it is plain that it will not be: it reaches a control
        // (nothing held it back), or this filter takes it.
        if (event.timestamp() == 0) return;
        awaitingCopy_[id].push_back({event.type(), event.key(), event.modifiers(), event.isAutoRepeat(),
                                     event.timestamp(), false, keyTarget(window)});
        latest_ = Latest{id, &event, event.type(), event.timestamp()};
    }

    // The original noted last went on from its window to a control: nothing held it back to copy,
    // nor any of its key's before it (copies come in order).
    void reachedControl(const QKeyEvent& event) {
        if (!isLatest(event)) return;
        awaitingCopy_.erase(latest_->key);
        latest_.reset();
    }

    bool heldLong(quint64 id, quint64 releasedAt) const {
        const auto found = pressed_.find(id);
        if (found == pressed_.end()) return false;
        const Press& press = found->second;
        if (press.time != 0 && releasedAt != 0)
            return releasedAt >= press.time && releasedAt - press.time >= quint64(kLongPressMs);
        return handledNow() - press.handled >= kLongPressMs;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride: shortcutOverride(watched, static_cast<QKeyEvent&>(*event)); return false;
        case QEvent::Shortcut: return repeatedShortcut(watched, static_cast<QShortcutEvent&>(*event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            pressed_[buttonOf(mouse.button())] = {mouse.timestamp(), handledNow()};
            // A release held back comes before what follows it.
            deliverHeldRelease();
            return false;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel: deliverHeldRelease(); return false;
        case QEvent::ApplicationStateChange:
            // Keys let go while another program has the keyboard are never seen going up.
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
                deliverHeldRelease();
                down_.clear();
                releasedAt_.clear();
                awaitingCopy_.clear();
                latest_.reset();
                shortcutHeld_.clear();
                releasedOriginally_.clear();
                shortcutPress_.reset();
            }
            return false;
        default: return false;
        }
    }

private:
    // An event once judged travels on, from its window to the widget and up to its parents; it is
    // judged once. One made anew at the address of one judged before (tests send theirs from one
    // place) reaches a control its window does not hand it to, or one not up the way it went.
    struct Seen {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint32 scanCode = 0;
        quint64 time = 0;
        bool repeat = false;
        QPointer<QObject> reached; // where it went last
        bool sameEvent(const Seen& other) const {
            return event == other.event && type == other.type && key == other.key && scanCode == other.scanCode &&
                   time == other.time && repeat == other.repeat;
        }
    };

    static Seen seen(const QKeyEvent& event, QObject* watched) {
        return {&event, event.type(), event.key(), event.nativeScanCode(), event.timestamp(), event.isAutoRepeat(),
                watched};
    }

    // Whether `watched` lies on the way of an event that reached `before` last: a widget its window
    // hands it to, or a parent it goes up to.
    static bool onTheWay(const QObject* before, QObject* watched) {
        if (!before || !watched) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (before->isWindowType()) return widget->window()->windowHandle() == before;
        const auto* from = qobject_cast<const QWidget*>(before);
        return from && widget->isAncestorOf(from);
    }

    bool judged(const QKeyEvent& event, QObject* watched) {
        const Seen now = seen(event, watched);
        for (Seen& before : seen_)
            if (before.sameEvent(now) && onTheWay(before.reached, watched)) {
                before.reached = watched;
                return true;
            }
        seen_[next_++ % seen_.size()] = now;
        return false;
    }

    // A key event as it came in from the window system, until the bridge's copy of it comes.
    struct Original {
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool repeat = false;
        quint64 time = 0;
        bool judged = false;      // this filter saw it itself: a copy of it is no new event
        QPointer<QWidget> target; // the control it was for: what had the keyboard as it came
    };
    // The original noted last: events of the window system come one at a time, each through the
    // filters (and on to a control) before the next, so what happens to an original happens while
    // it is the latest.
    struct Latest {
        quint64 key = 0;
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
    };

    bool isLatest(const QKeyEvent& event) const {
        return latest_ && latest_->event == &event && latest_->type == event.type() &&
               latest_->time == event.timestamp();
    }

    // The latest original will never be copied: this filter took it, or it reached a control.
    void forgetLatest() {
        if (!latest_) return;
        const auto waiting = awaitingCopy_.find(latest_->key);
        if (waiting != awaitingCopy_.end() && !waiting->second.empty()) {
            waiting->second.pop_back();
            if (waiting->second.empty()) awaitingCopy_.erase(waiting);
        }
        latest_.reset();
    }

    // A copy the accessibility bridge posts (no time stamp, not from the window system) gets its
    // original's time back; returns its original, if it is still known. A key's copies come in the
    // order of its originals; originals before the one copied were kept by a screen reader.
    std::optional<Original> restoreCopy(QKeyEvent& copy) {
        const auto waiting = awaitingCopy_.find(keyOf(copy));
        if (waiting == awaitingCopy_.end()) return std::nullopt;
        auto& originals = waiting->second;
        for (auto it = originals.begin(); it != originals.end(); ++it) {
            if (it->type != copy.type() || it->key != copy.key() || it->modifiers != copy.modifiers() ||
                it->repeat != copy.isAutoRepeat())
                continue;
            Original original = *it;
            originals.erase(originals.begin(), it + 1);
            if (originals.empty()) awaitingCopy_.erase(waiting);
            copy.setTimestamp(original.time);
            return original;
        }
        return std::nullopt;
    }

    bool key(QObject* watched, QKeyEvent* event) {
        if (resent_ && event == resent_) return false;
        bool judgedBefore = false;
        const bool original = watched->isWindowType() && event->spontaneous() && isLatest(*event);
        if (original) {
            awaitingCopy_[latest_->key].back().judged = true;
        } else if (watched->isWindowType() && !event->spontaneous() && event->timestamp() == 0) {
            if (const auto copied = restoreCopy(*event)) {
                // The keyboard moved on while the bridge held the event: it was another control's,
                // and this one does not act on it.
                if (copied->target && copied->target != keyTarget(watched)) {
                    event->accept();
                    return true;
                }
                judgedBefore = copied->judged;
            }
        }
        if (judged(*event, watched) || judgedBefore) return false;
        const quint64 id = keyOf(*event);
        QWidget* const target = keyTarget(watched);
        const bool taken =
            event->type() == QEvent::KeyPress ? press(watched, event, id, target) : release(watched, event, id, target);
        // Taken here, it never reaches the bridge either.
        if (taken && original) forgetLatest();
        return taken;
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
            pressed_[id] = {event->timestamp(), handledNow()};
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
            // Pressed before this window had the keyboard, where it never came, or as a shortcut.
            if (event->timestamp() != 0) releasedAt_[id] = {event->timestamp(), {}};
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

    // A key press offered to the shortcuts, before any control or filter has it (the window system
    // asks the focused control whether it keeps the key). Its key goes down as a shortcut's: held,
    // the next presses are repeats until the window system says it went up.
    void shortcutOverride(QObject* watched, const QKeyEvent& event) {
        if (!watched->isWindowType() || !event.spontaneous()) return;
        const quint64 id = keyOf(event);
        const auto released = releasedOriginally_.find(id);
        const bool repeat = event.isAutoRepeat() || shortcutHeld_.contains(id) || down_.contains(id) ||
                            (repeatsInPairs() && event.timestamp() != 0 && released != releasedOriginally_.end() &&
                             released->second == event.timestamp());
        if (!repeat) shortcutHeld_.insert(id);
        shortcutPress_ = ShortcutPress{event.keyCombination(), repeat};
    }

    // A shortcut the press just offered matched: on a repeat, only an action that repeats acts.
    bool repeatedShortcut(QObject* watched, QShortcutEvent& event) {
        if (!shortcutPress_ || !shortcutPress_->repeat || event.key().count() != 1 ||
            event.key()[0] != shortcutPress_->key)
            return false;
        bool repeats = true;
        if (const auto* action = qobject_cast<const QAction*>(watched)) repeats = action->autoRepeat();
        else if (const auto* shortcut = qobject_cast<const QShortcut*>(watched)) repeats = shortcut->autoRepeat();
        if (repeats) return false;
        event.accept();
        return true;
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
    struct Press {
        quint64 time = 0;   // its time stamp (0: none known)
        qint64 handled = 0; // when the application was handed it (handledNow)
    };
    struct ShortcutPress {
        QKeyCombination key;
        bool repeat = false;
    };

    // The keys down, each with the control that took its press.
    std::map<quint64, QPointer<QWidget>> down_;
    // Each key's last release.
    std::map<quint64, Released> releasedAt_;
    // Each key's and pointer button's last press (not a repeat).
    std::map<quint64, Press> pressed_;
    std::optional<Held> held_;
    // Each key's originals, in order, that the accessibility bridge will hand back as copies.
    std::map<quint64, std::deque<Original>> awaitingCopy_;
    std::optional<Latest> latest_;
    // Keys whose press went to the shortcuts and that the window system has not said went up, and
    // each key's last release as the window system handed it in (whoever took it).
    std::set<quint64> shortcutHeld_;
    std::map<quint64, quint64> releasedOriginally_;
    // The press the shortcuts are offered now.
    std::optional<ShortcutPress> shortcutPress_;
    // The event this filter sends on its own; it passes.
    const QEvent* resent_ = nullptr;
    std::array<Seen, 4> seen_{};
    std::size_t next_ = 0;
};

// Sees every event before any filter does: key events from the window system are noted as they
// come, so the accessibility bridge's copies can be told by them, and so are those a window hands
// on to a control.
bool noteKeyEvent(void** data) {
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!receiver || !event || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return false;
    KeyRepeatMarker* marker = installedMarker();
    if (!marker) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (!event->spontaneous()) return false;
    if (receiver->isWindowType()) marker->noteOriginal(receiver, key);
    else marker->reachedControl(key);
    return false;
}

KeyRepeatMarker* installedMarker() {
    auto* application = QCoreApplication::instance();
    // Looked up by name: the class has no meta-object of its own to look it up by.
    QObject* found = application ? application->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<KeyRepeatMarker*>(found);
}

KeyRepeatMarker* makeMarker() {
    auto* application = QCoreApplication::instance();
    if (!application) return nullptr;
    KeyRepeatMarker* marker = installedMarker();
    if (marker) return marker;
    marker = new KeyRepeatMarker(application);
    marker->setObjectName(kFilterName);
    static const bool noting = QInternal::registerCallback(QInternal::EventNotifyCallback, noteKeyEvent);
    (void)noting;
    application->installEventFilter(marker);
    return marker;
}

} // namespace

void markKeyRepeats() {
    // Installing again puts it first.
    if (KeyRepeatMarker* marker = makeMarker()) QCoreApplication::instance()->installEventFilter(marker);
}

void keepKeyRepeatsFirst() {
    if (KeyRepeatMarker* marker = installedMarker()) QCoreApplication::instance()->installEventFilter(marker);
}

void listenForPresses() { makeMarker(); }

bool isLongPress(const QKeyEvent& release) {
    const KeyRepeatMarker* marker = installedMarker();
    return marker && marker->heldLong(keyOf(release), release.timestamp());
}

bool isLongPress(const QMouseEvent& release) {
    const KeyRepeatMarker* marker = installedMarker();
    return marker && marker->heldLong(buttonOf(release.button()), release.timestamp());
}

void setKeyDownQuery(KeyDownQuery query) { testQuery() = std::move(query); }

} // namespace kq
