#pragma once

// The editor in its real window for a user's walk: the template keyboard with a twelve-step macro,
// opened in one tab, and the helpers that act on it at points of the screen (UserPointer.h).

#include <QApplication>
#include <QtTest>

#include "EditorWindow.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsView.h"
#include "views/widgets/PopoverFrame.h"

namespace kq::test {

inline constexpr quint32 kEvdevZ = 44;

// The template keyboard with a twelve-step macro, showing `tab`.
inline std::shared_ptr<Configuration> walkConfiguration(SelectedTab tab,
                                                        KeyboardSize size = KeyboardSize::builtinSize) {
    auto configuration = AppFixture::templateConfiguration(tab, size);
    ToDetail_macroCollection::Steps steps;
    for (int i = 0; i < 12; ++i) steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a)));
    auto macro = std::make_shared<Macro>("twelve", std::nullopt, ToDetail_macroCollection::make(std::move(steps)));
    configuration->macroCollection()->setCollection({macro});
    return configuration;
}

inline DragClass paletteKey(const std::string& display) {
    return DragClass{.customizeKey =
                         std::make_shared<CustomizeKey_to>(ToKeycode(ToKeycode::LetterKeys::x), display, false)};
}

class Walk : public EditorWindow {
public:
    explicit Walk(SelectedTab tab, QSize size = {1440, 900}, KeyboardSize keyboard = KeyboardSize::builtinSize)
        : EditorWindow(walkConfiguration(tab, keyboard), size) {}
    ~Walk() {
        if (monitor().isMonitoring()) monitor().stopMonitoring();
    }

    Selections& selections() { return view(); }
    KeyboardMonitor& monitor() { return *f.app->viewModel().keyboardMonitor(); }

    std::shared_ptr<KeyboardKey> key(RowIndex row, std::size_t i) {
        return config().keymap()->main()->mainRows()->orderedKeys(row).at(i);
    }
    DeviceView* plate() { return window().findChild<AllDeviceView*>()->deviceView(Devices::main); }
    KeyboardKeyView* cell(const std::shared_ptr<KeyboardKey>& key) {
        return qobject_cast<KeyboardKeyView*>(plate()->rowsView(Block::main)->cellOf(key.get()));
    }
    // The middle of a key's keytop on the screen.
    QPoint at(const std::shared_ptr<KeyboardKey>& key) {
        KeyboardKeyView* c = cell(key);
        return c ? screenPoint(c, c->keytopRect()) : QPoint();
    }

    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        pointerClick(p, button);
        settle();
    }
    void doubleClickAt(QPoint p) {
        pointerDoubleClick(p);
        settle();
    }
    // A recording made in a walk is followed, a moment later, by the walk arming the next key or
    // step. Waits for that and ends it there, so that no restart lands in the middle of the next
    // step however slow the machine is.
    void endWalk() {
        QTRY_VERIFY_WITH_TIMEOUT(monitor().isMonitoring(), 5000);
        monitor().stopMonitoring();
        settle();
    }
    // Moves away and back onto the point, the way a pointer comes to rest on something.
    void hoverOnto(QPoint p) {
        // Away first, below the point or, near the window's bottom edge, above it.
        const QPoint below = p + QPoint(0, 200);
        pointerMove(windowAt(below) ? below : p - QPoint(0, 200));
        pointerMove(p);
        settle();
    }
};

// No popover of any kind grabs the pointer or the keyboard.
inline void verifyPopoverDoesNotGrab(const PopoverFrame* popover) {
    QVERIFY(popover && popover->isVisible());
    QVERIFY(popover->windowType() != Qt::Popup);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

// A popover lies beside the control that opened it, never over it.
inline void verifyBeside(const PopoverFrame* popover, const QWidget* anchor, QRectF anchorRect) {
    const QRect onScreen(anchor->mapToGlobal(anchorRect.topLeft().toPoint()), anchorRect.size().toSize());
    const QRect panel(popover->mapToGlobal(popover->panelRect().topLeft()), popover->panelRect().size());
    QVERIFY2(!panel.intersects(onScreen.adjusted(2, 2, -2, -2)), "the popover covers its anchor");
}

} // namespace kq::test
