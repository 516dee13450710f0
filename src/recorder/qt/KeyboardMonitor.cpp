#include "recorder/qt/KeyboardMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <utility>

#include "platform/KeyRepeats.h"
#include "recorder/core/KeyCodeTables.h"
#include "recorder/core/PhysicalKeys.h"

namespace kq {

namespace {

enum class NativeKeys { evdevScanCodes, macVirtualKeys, none };

// What the window system's native key numbers are.
NativeKeys nativeKeys() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("cocoa")) return NativeKeys::macVirtualKeys;
    if (platform == QLatin1String("windows")) return NativeKeys::none;
    // X11, Wayland and the Linux framebuffer and offscreen platforms hand out xkb key codes.
    return NativeKeys::evdevScanCodes;
}

// The flags of the modifiers that Qt reports.
EventFlags flagsOf(Qt::KeyboardModifiers modifiers) {
#ifdef Q_OS_MACOS
    // Qt on macOS reports Command as Control and Control as Meta.
    constexpr Qt::KeyboardModifier commandModifier = Qt::ControlModifier;
    constexpr Qt::KeyboardModifier controlModifier = Qt::MetaModifier;
#else
    constexpr Qt::KeyboardModifier commandModifier = Qt::MetaModifier;
    constexpr Qt::KeyboardModifier controlModifier = Qt::ControlModifier;
#endif
    EventFlags flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= modifier_flag::shift;
    if (modifiers & controlModifier) flags |= modifier_flag::control;
    if (modifiers & Qt::AltModifier) flags |= modifier_flag::option;
    if (modifiers & commandModifier) flags |= modifier_flag::command;
    return flags;
}

// The virtual key code of a Qt key, for events without a native key number. The side of a
// modifier key is unknown then: it counts as the left one. Shifted symbols are taken from the US
// layout.
std::uint16_t virtualKeyCodeOfQtKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        static constexpr std::uint16_t letters[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                                      45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
        return letters[key - Qt::Key_A];
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        static constexpr std::uint16_t digits[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
        static constexpr std::uint16_t keypadDigits[10] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
        return (keypad ? keypadDigits : digits)[key - Qt::Key_0];
    }
#ifdef Q_OS_MACOS
    constexpr int commandKey = Qt::Key_Control;
    constexpr int controlKey = Qt::Key_Meta;
#else
    constexpr int commandKey = Qt::Key_Meta;
    constexpr int controlKey = Qt::Key_Control;
#endif
    if (key == commandKey) return virtual_key::leftCommand;
    if (key == controlKey) return virtual_key::leftControl;
    switch (key) {
    case Qt::Key_Shift: return virtual_key::leftShift;
    case Qt::Key_Alt: return virtual_key::leftOption;
    case Qt::Key_AltGr: return virtual_key::rightOption;
    case Qt::Key_Super_L: return virtual_key::leftCommand;
    case Qt::Key_Super_R: return virtual_key::rightCommand;
    case Qt::Key_CapsLock: return virtual_key::capsLock;
    case Qt::Key_Escape: return 53;
    case Qt::Key_Minus: return keypad ? 78 : 27;
    case Qt::Key_Underscore: return 27;
    case Qt::Key_Equal: return keypad ? 81 : 24;
    case Qt::Key_Plus: return keypad ? 69 : 24;
    case Qt::Key_Asterisk: return keypad ? 67 : 28;
    case Qt::Key_Slash: return keypad ? 75 : 44;
    case Qt::Key_Question: return 44;
    case Qt::Key_Period: return keypad ? 65 : 47;
    case Qt::Key_Greater: return 47;
    case Qt::Key_Comma: return keypad ? 95 : 43;
    case Qt::Key_Less: return 43;
    case Qt::Key_Backspace: return 51;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 48;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 33;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 30;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 42;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 41;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 39;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 50;
    case Qt::Key_Exclam: return 18;
    case Qt::Key_At: return 19;
    case Qt::Key_NumberSign: return 20;
    case Qt::Key_Dollar: return 21;
    case Qt::Key_Percent: return 23;
    case Qt::Key_AsciiCircum: return 22;
    case Qt::Key_Ampersand: return 26;
    case Qt::Key_ParenLeft: return 25;
    case Qt::Key_ParenRight: return 29;
    case Qt::Key_section: return 10;
    case Qt::Key_Return: return 36;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Space: return 49;
    case Qt::Key_Delete: return 117;
    case Qt::Key_NumLock:
    case Qt::Key_Clear: return 71;
    case Qt::Key_Print: return 105;
    case Qt::Key_Insert: return 114;
    case Qt::Key_Menu: return 110;
    case Qt::Key_Home: return 115;
    case Qt::Key_End: return 119;
    case Qt::Key_PageUp: return 116;
    case Qt::Key_PageDown: return 121;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    default: return kUnknownKeyCode;
    }
}

int milliseconds(double seconds) { return int(std::lround(seconds * 1000.0)); }

} // namespace

std::uint16_t KeyboardMonitor::virtualKeyCode(const QKeyEvent& event) {
    switch (nativeKeys()) {
    case NativeKeys::evdevScanCodes:
        if (event.nativeScanCode() > 8) return virtualKeyCodeOfEvdev(event.nativeScanCode() - 8);
        break;
    case NativeKeys::macVirtualKeys:
        if (event.nativeVirtualKey() != 0 || event.nativeScanCode() != 0)
            return event.nativeVirtualKey() <= 0x7F ? std::uint16_t(event.nativeVirtualKey()) : kUnknownKeyCode;
        break;
    case NativeKeys::none: break;
    }
    return virtualKeyCodeOfQtKey(event.key(), event.modifiers());
}

// The recorder's event source: an application-wide event filter, installed while a recording is
// armed (and until the release of a right press that ended one).
class KeyboardMonitor::EventFilter : public QObject, public RecorderEventSource {
public:
    void attach(KeyRecorder& recorder) { recorder_ = &recorder; }

    ~EventFilter() override { uninstall(); }

    void startListening() override {
        escapeOnly_ = false;
        if (listening_) return;
        listening_ = true;
        // Keys let go while nobody listened are not held any more.
        held_.keepOnly(flagsOf(QGuiApplication::queryKeyboardModifiers()));
        install();
        // An input method would take the keys before the filter sees them.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->testAttribute(Qt::WA_InputMethodEnabled))
            focus->clearFocus();
    }

    void stopListening() override {
        listening_ = false;
        escapeOnly_ = false;
        if (!rightPressTaken_) uninstall();
    }

    void listenForEscape() override {
        listening_ = false;
        escapeOnly_ = true;
        install();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepting the override keeps shortcuts (Ctrl+Z, Ctrl+Q) from firing: the key press
            // comes to the filter instead.
            if (!listening_ && !takesEscape(*static_cast<QKeyEvent*>(event))) return false;
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!listening_ && !takesEscape(*static_cast<QKeyEvent*>(event))) return false;
            // Accepted, so that the press does not travel on to the parent widgets.
            event->accept();
            handleKey(*static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!listening_) return false;
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button != Qt::LeftButton && button != Qt::RightButton) return false;
            event->accept();
            if (button == Qt::RightButton) rightPressTaken_ = true;
            if (recorder_) recorder_->mouseDown();
            return true;
        }
        case QEvent::MouseButtonRelease:
            // The release of a right press that ended a recording: where context menus open on
            // release, taking it keeps the menu shut.
            if (!rightPressTaken_ || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
            rightPressTaken_ = false;
            if (!listening_) uninstall();
            event->accept();
            return true;
        case QEvent::ContextMenu:
            // The menu that follows a taken right press, or any while armed.
            if (!listening_ && !rightPressTaken_) return false;
            event->accept();
            return true;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // In a walk's pause only Escape comes to the recorder, the rest goes to the window.
    bool takesEscape(const QKeyEvent& event) const { return escapeOnly_ && virtualKeyCode(event) == kEscapeKeyCode; }

    void handleKey(const QKeyEvent& event) {
        if (!recorder_ || event.isAutoRepeat()) return;
        const std::uint16_t keyCode = virtualKeyCode(event);
        const bool press = event.type() == QEvent::KeyPress;
        if (isModifierKeyCode(keyCode)) {
            // Caps lock holds no modifier: it records nothing.
            const bool changed = press ? held_.press(keyCode) : held_.release(keyCode);
            if (changed) recorder_->flagsChanged(held_.flags());
            return;
        }
        if (press) recorder_->keyDown(RecorderKeyEvent{keyCode, held_.flags() | flagsOf(event.modifiers())});
    }

    void install() {
        if (installed_ || !QCoreApplication::instance()) return;
        QCoreApplication::instance()->installEventFilter(this);
        // A held key's repeats are told apart before the recorder sees them.
        keepKeyRepeatsFirst();
        installed_ = true;
    }

    void uninstall() {
        if (!installed_) return;
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
        installed_ = false;
    }

    KeyRecorder* recorder_ = nullptr;
    HeldModifiers held_;
    bool listening_ = false;
    bool escapeOnly_ = false;
    bool installed_ = false;
    // A right press ended a recording and its release has not come yet.
    bool rightPressTaken_ = false;
};

// The recorder's scheduler: a one-shot QTimer for the timeout, single shots for the walks. Work
// still pending when the monitor goes away never runs.
class KeyboardMonitor::Timers : public RecorderScheduler {
public:
    Timers() {
        timeout_.setSingleShot(true);
        QObject::connect(&timeout_, &QTimer::timeout, &context_, [this] {
            std::function<void()> fire = std::exchange(fire_, {});
            if (fire) fire();
        });
    }

    void startTimeout(double seconds, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timeout_.start(milliseconds(seconds));
    }

    void cancelTimeout() override {
        timeout_.stop();
        fire_ = {};
    }

    void runAfter(double seconds, std::function<void()> work) override {
        QTimer::singleShot(milliseconds(seconds), &context_, std::move(work));
    }

private:
    QObject context_;
    QTimer timeout_;
    std::function<void()> fire_;
};

KeyboardMonitor::KeyboardMonitor(ConfigurationSource configuration)
    : filter_(std::make_unique<EventFilter>()), timers_(std::make_unique<Timers>()),
      recorder_(std::make_unique<KeyRecorder>(*filter_, *timers_, std::move(configuration))) {
    filter_->attach(*recorder_);
}

KeyboardMonitor::~KeyboardMonitor() {
    // The recorder ends its recording through the filter and timers, so it goes first.
    recorder_.reset();
}

} // namespace kq
