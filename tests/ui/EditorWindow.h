#pragma once

// The editor in a real window, driven the way a user drives it (every click at its point on the
// screen, keys to the focused widget). By default it shows the template keyboard with a combo on
// layer 2, an enabled condition slot 1 and a user macro of three steps.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

#include "AppFixture.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/support/UndoBridge.h"
#include "model/actions/Combo.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/document/ConditionDetail.h"
#include "model/document/DeviceRows.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"
#include "model/document/SelectionSnapshot.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteSurface.h"
#include "runtime/Animations.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"

namespace kq::test {

class EditorWindow {
public:
    // The configuration above, showing `tab`, with the inspector shown, in a window of `size`.
    explicit EditorWindow(SelectedTab tab, QSize size = {1440, 900}) : EditorWindow(configuration(tab), size) {
        if (!f.content().toggleInspectorAction()->isChecked()) f.content().toggleInspectorAction()->trigger();
        settle();
    }
    // `shown` in a window of `size` (1440 by 900 unless given) at the top left of the screen, the
    // window active. Edits wait to be saved until the test flushes them or ends.
    explicit EditorWindow(const std::shared_ptr<Configuration>& shown, QSize size = {1440, 900}) {
        id = f.seedConfigurations({shown}).front();
        f.holdAutosave();
        f.views = HostedViews::standard();
        f.start();
        window().move(0, 0);
        window().resize(size);
        if (!window().screen()->availableGeometry().contains(window().frameGeometry()))
            qWarning("the screen is smaller than the window: run the test by ctest, which describes a larger one");
        f.clickRow(id);
        settle();
        window().activateWindow();
        if (!QTest::qWaitForWindowActive(&window())) qWarning("window not active");
    }

    QWidget& window() { return f.app->window(); }
    Configuration& config() { return *f.app->viewModel().configuration(); }
    Selections& view() { return *config().selections(); }
    ConfigurationView& editor() { return *f.content().editor(); }
    QUndoStack& history() { return *f.app->undo().stack(id); }
    QAction* undo() { return f.windowAction(QKeySequence::Undo); }
    QAction* redo() { return f.windowAction(QKeySequence::Redo); }

    void settle() {
        AppFixture::settle();
        QTest::qWait(30);
        AppFixture::settle();
    }

    // Q, on the main block's third row.
    std::shared_ptr<KeyboardKey> keyQ() {
        return config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row3).at(1);
    }
    std::shared_ptr<ToDetail> targetOfQ() { return keyQ()->toDetail(view().condition(), view().layer()); }
    std::shared_ptr<Combo> combo() {
        return config().comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer2)->array().front();
    }
    std::shared_ptr<Macro> macro() { return config().macroCollection()->collection().front(); }

    // The one visible widget of a kind (a view kept hidden for its tab's return does not count).
    template <class W>
    W* shown() {
        W* found = nullptr;
        int count = 0;
        for (W* widget : window().findChildren<W*>())
            if (widget->isVisible()) {
                found = widget;
                ++count;
            }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window() && top->isVisible())
                for (W* widget : top->findChildren<W*>())
                    if (widget->isVisible()) {
                        found = widget;
                        ++count;
                    }
        if (count > 1) qWarning("%d visible widgets of the kind asked for", count);
        return count == 1 ? found : nullptr;
    }

    // --- The user's hands ---------------------------------------------------------------------

    void click(QPoint global) {
        pointerClick(global);
        settle();
    }
    // Scrolls the widget into view where it lies in a scroll area, as a user would first.
    void reveal(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(widget);
                settle();
                return;
            }
    }
    void click(QWidget* widget) {
        reveal(widget);
        click(screenPoint(widget));
    }
    void flip(SwitchButton* button) {
        reveal(button);
        click(screenPoint(button, button->trackRect()));
    }
    void choose(SegmentedControl* picker, const QString& label) {
        reveal(picker);
        for (int i = 0; i < picker->count(); ++i)
            if (picker->label(i) == label) click(screenPoint(picker, picker->segmentRect(i)));
    }
    // Opens the menu and clicks its row.
    void choose(QComboBox* box, int row) {
        click(box);
        auto* list = box->view();
        QTRY_VERIFY(list->isVisible());
        click(screenPoint(list->viewport(), list->visualRect(box->model()->index(row, 0))));
    }
    // Clicks into the field and types at the end of its text.
    void type(QWidget* field, const QString& text) {
        click(field);
        const bool line = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, line ? Qt::NoModifier : Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        settle();
    }
    // Drags the knob `stops` stops along its groove: a press, moves, a release.
    void drag(StepSlider* slider, int stops) {
        reveal(slider);
        QSlider* s = slider->slider();
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = s->sliderPosition();
        option.sliderValue = s->value();
        option.subControls = QStyle::SC_All;
        const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
        const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, s);
        const double perStop = double(groove.width() - handle.width()) / std::max(1, s->maximum() - s->minimum());
        const QPoint from = s->mapToGlobal(handle.center());
        QWindow* on = windowAt(from);
        QTest::mousePress(on, Qt::LeftButton, {}, on->mapFromGlobal(from));
        const int distance = int(perStop * stops);
        for (int moved = 0; moved != distance; moved += distance > 0 ? 1 : -1)
            QTest::mouseMove(on, on->mapFromGlobal(from + QPoint(moved, 0)));
        QTest::mouseMove(on, on->mapFromGlobal(from + QPoint(distance, 0)));
        QTest::mouseRelease(on, Qt::LeftButton, {}, on->mapFromGlobal(from + QPoint(distance, 0)));
        settle();
    }
    void chooseTab(SelectedTab tab) { click(tabPoint(tab)); }
    // Where on the screen `tab`'s segment of the tab picker lies.
    QPoint tabPoint(SelectedTab tab) {
        SegmentedControl* picker = editor().tabPicker();
        int index = 0;
        while (index < picker->count() && picker->tag(index) != int(tab)) ++index;
        return screenPoint(picker, picker->segmentRect(index));
    }
    // A key of the main block on the drawn keyboard.
    void clickKey(const std::shared_ptr<KeyboardKey>& key) {
        auto* plate = shown<AllDeviceView>()->deviceView(Devices::main);
        auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(key.get()));
        if (cell) click(screenPoint(cell, cell->keytopRect()));
    }
    void hoverOnto(QPoint p) {
        pointerRestOn(p);
        settle();
    }
    // The shown palette's surface with the keyboard on its first cell, waited for (on the
    // accessibility bus the focus may come after the keys); null where that did not come about.
    PaletteSurface* focusFirstPaletteCell() {
        settle();
        auto* surface = shown<PaletteSurface>();
        if (!surface) return nullptr;
        surface->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([surface] { return surface->hasFocus() && surface->focusedCell() == std::size_t(0); }))
            return nullptr;
        return surface;
    }
    // The shown palette's surface and the middle of its cell `index` on the screen, scrolled into
    // sight first as a user scrolls to it; no surface where no palette shows or no such cell.
    std::pair<PaletteSurface*, QPoint> paletteCellInSight(std::size_t index) {
        QWidget* palette = shown<CustomizeKeyAndMacroKeyView>()->palette();
        auto* surface = qobject_cast<PaletteSurface*>(palette);
        if (!surface && palette) surface = palette->findChild<PaletteSurface*>();
        if (!surface || index >= surface->cellCount()) return {nullptr, QPoint()};
        const Rect r = surface->cellGeometry(index).keytop;
        const QPoint middle = QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
        for (QWidget* up = surface->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) {
                const QPoint inArea = surface->mapTo(area->widget(), middle);
                area->ensureVisible(inArea.x(), inArea.y(), int(r.width), int(r.height));
                settle();
                break;
            }
        return {surface, surface->mapToGlobal(middle)};
    }

    // The target palette's cell `index` on the screen and the key it sends; none where no target
    // palette shows.
    std::pair<QPoint, ToKeycode> targetPaletteKey(std::size_t index) {
        const auto [surface, point] = paletteCellInSight(index);
        if (!surface || !surface->cell(index).targetItem) return {QPoint(), ToKeycode::notCustomized()};
        return {point, surface->cell(index).targetItem->output};
    }

    // The source palette's (device-edit tab) cell `index` on the screen and the key code it gives
    // a key; none where no source palette shows.
    std::pair<QPoint, FromKeycode> sourcePaletteKey(std::size_t index) {
        const auto [surface, point] = paletteCellInSight(index);
        if (!surface || !surface->cell(index).sourceItem) return {QPoint(), FromKeycode(LetterKeys::a)};
        return {point, surface->cell(index).sourceItem->output};
    }

    AppFixture f;
    Uuid id;
    Animations::Disabled still;

private:
    static std::shared_ptr<Configuration> configuration(SelectedTab tab) {
        auto configuration = AppFixture::templateConfiguration(tab);
        const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
        auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
        combo->setSimultaneouses({CustomUUID{keys[20]->id()}, CustomUUID{keys[21]->id()}});
        configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer2)->setArray({combo});
        ToDetail_macroCollection::Steps steps;
        for (int i = 0; i < 3; ++i)
            steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a)));
        configuration->macroCollection()->setCollection(
            {std::make_shared<Macro>("three", std::nullopt, ToDetail_macroCollection::make(std::move(steps)))});
        const auto& slot = configuration->conditionDetailCollection()->conditionDetail(SpecificCondition::condition1);
        slot->setIsEnabled(true);
        slot->setName("Terminal");
        return configuration;
    }
};

} // namespace kq::test
