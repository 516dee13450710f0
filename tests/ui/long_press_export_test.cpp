// The README's first long press, as a user makes it in the real window, down to the rule file: a
// key selected on the drawn keyboard, a palette key (and, on another key, a macro cell) held for
// half a second, the export sheet's button. The key still types itself when tapped and sends what
// was held when held; the inspector shows that before the export. Every event goes to the window
// on top at the screen point.

#include <QFile>
#include <QPushButton>
#include <QToolBar>
#include <QScrollArea>
#include <QToolTip>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "../core/export/KarabinerLint.h"
#include "AppFixture.h"
#include "HeldPress.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/MainWindow.h"
#include "app/exporting/ExportSheetView.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/RowsView.h"
#include "views/macros/UserMacroScrollView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteCell.h"
#include "views/palettes/PaletteSurface.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "runtime/Animations.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/SwitchButton.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

// The template keyboard in the remap tab, its palette on "Layer and Modifiers", with a user macro
// of two steps (Shift+H, I).
std::shared_ptr<Configuration> holdingConfiguration() {
    auto configuration = AppFixture::templateConfiguration(SelectedTab::remap);
    configuration->selections()->setToTab(ToTab::layerAndModifierKeys);
    auto shiftH = std::make_shared<ToDetail_macro>(TK(TK::LetterKeys::h));
    shiftH->withModifier()->setIsWithModifier(true);
    shiftH->withModifier()->setIsWithShift(true);
    auto macro = std::make_shared<Macro>(
        "hi", std::nullopt,
        ToDetail_macroCollection::make({shiftH, std::make_shared<ToDetail_macro>(TK(TK::LetterKeys::i))}));
    configuration->macroCollection()->setCollection({macro});
    return configuration;
}

class HoldDesk {
public:
    HoldDesk() {
        exportPath = f.dir.filePath(QStringLiteral("rules.json"));
        f.dialogs.saveAnswers = {exportPath};
        services.fileDialogs = &f.dialogs;
        services.desktop = &f.desktop;
        id = f.seedConfigurations({holdingConfiguration()}).front();
        f.views = HostedViews::standard(services);
        f.start();
        window().move(0, 0);
        window().resize(1440, 900);
        f.clickRow(id);
        settle();
        // The inspector, shown by its toolbar button.
        click(screenPoint(f.app->window().toolBar()->widgetForAction(f.content().toggleInspectorAction())));
    }

    QWidget& window() { return f.app->window(); }
    Configuration& config() { return *f.app->viewModel().configuration(); }
    Selections& selections() { return *config().selections(); }

    void settle() {
        AppFixture::settle();
        QTest::qWait(30);
        AppFixture::settle();
    }

    std::shared_ptr<KeyboardKey> key(RowIndex row, std::size_t i) {
        return config().keymap()->main()->mainRows()->orderedKeys(row).at(i);
    }
    ToDetail& target(const std::shared_ptr<KeyboardKey>& key) {
        return *key->toDetail(SpecificCondition::condition0, Layer::layer0);
    }
    QPoint at(const std::shared_ptr<KeyboardKey>& key) {
        auto* plate = window().findChild<AllDeviceView*>()->deviceView(Devices::main);
        auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(key.get()));
        return cell ? screenPoint(cell, cell->keytopRect()) : QPoint();
    }

    CustomizeKeyAndMacroKeyView* panel() { return window().findChild<CustomizeKeyAndMacroKeyView*>(); }
    PaletteSurface* surface() {
        QWidget* palette = panel()->palette();
        if (auto* own = qobject_cast<PaletteSurface*>(palette)) return own;
        return palette ? palette->findChild<PaletteSurface*>() : nullptr;
    }
    // The middle of a cell on the screen, scrolled into view first as a user scrolls to it.
    QPoint cellPoint(PaletteSurface& s, std::size_t index) {
        const Rect r = s.cellGeometry(index).keytop;
        const QPoint middle = QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
        for (QWidget* up = s.parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) {
                const QPoint inArea = s.mapTo(area->widget(), middle);
                area->ensureVisible(inArea.x(), inArea.y(), int(r.width), int(r.height));
                settle();
                break;
            }
        return s.mapToGlobal(middle);
    }
    QPoint paletteKey(TK key) {
        PaletteSurface* s = surface();
        if (!s) return {};
        for (std::size_t i = 0; i < s->cellCount(); ++i)
            if (s->cell(i).targetItem && s->cell(i).targetItem->output == key) return cellPoint(*s, i);
        return {};
    }

    // A press held `ms` milliseconds without moving, then released, where the pointer is.
    void hold(QPoint global, int ms = 700) {
        QWindow* on = windowAt(global);
        QVERIFY2(on, "nothing on the screen there");
        const QPoint local = on->mapFromGlobal(global);
        QTest::mousePress(on, Qt::LeftButton, {}, local);
        kq::test::holdPast(ms);
        QTest::mouseRelease(on, Qt::LeftButton, {}, local);
        settle();
    }
    void click(QPoint global) {
        pointerClick(global);
        settle();
    }
    // Clicks the segment of `tag` in the palette panel's picker called `title`.
    void choosePalette(const QString& title, int tag) {
        QTRY_VERIFY2(panel()->findChild<SegmentedControl*>(title) &&
                         panel()->findChild<SegmentedControl*>(title)->isVisible(),
                     qPrintable(title));
        auto* picker = panel()->findChild<SegmentedControl*>(title);
        for (int i = 0; i < picker->count(); ++i)
            if (picker->tag(i) == tag) click(screenPoint(picker, picker->segmentRect(i)));
    }

    // The inspector on the screen (the window keeps more than one).
    SidebarView_Remap* inspector() {
        for (auto* shown : window().findChildren<SidebarView_Remap*>())
            if (shown->isVisible()) return shown;
        return nullptr;
    }

    AppFixture f;
    ExportServices services;
    QString exportPath;
    Uuid id;
    Animations::Disabled still;
};

// The key manipulator whose "from" is `key`.
nlohmann::json keyManipulatorFrom(const nlohmann::json& rules, const std::string& key) {
    for (const auto& rule : rules["rules"])
        for (const auto& m : rule["manipulators"])
            if (m["from"].value("key_code", "") == key) return m;
    return {};
}

} // namespace

class LongPressExportTest : public QObject {
    Q_OBJECT
private slots:
    void holdOnlyKeysTypeThemselvesWhenTapped() {
        HoldDesk d;
        const auto r = d.key(RowIndex::row3, 4), t = d.key(RowIndex::row3, 5);
        const auto h = d.key(RowIndex::row4, 6);
        QCOMPARE(r->fromDetail()->display(), std::string("R"));
        QCOMPARE(h->fromDetail()->display(), std::string("H"));

        // R, then ⇧ held for half a second: R's hold half, tap/hold on, the selection stays.
        d.click(d.at(r));
        QCOMPARE(d.selections().keyboardKey(), r);
        const QPoint shift = d.paletteKey(TK(TK::ModifierKeys::left_shift));
        QVERIFY(!shift.isNull());
        d.hold(shift);
        QCOMPARE(d.selections().keyboardKey(), r);
        QVERIFY(d.target(r).isTapHoldEnabled());
        QVERIFY(!d.target(r).isCustomized_tap());
        QCOMPARE(d.target(r).outputAndDisplay_hold()->output(), TK(TK::ModifierKeys::left_shift));

        // The inspector says what a tap does: R's own legend, dimmed, and no warning.
        SidebarView_Remap* inspector = d.inspector();
        QVERIFY(inspector && inspector->showsKey());
        const KeycapPlan tapPlan = inspector->tapKeycap()->plan();
        QCOMPARE(tapPlan.legends.size(), std::size_t(1));
        QCOMPARE(tapPlan.legends[0].parts[0].text, std::string("R"));
        QVERIFY(tapPlan.legends[0].opacity < 1.0);
        QVERIFY(!tapPlan.caution);
        QVERIFY(inspector->tapKeycap()->toolTip().contains(QStringLiteral("Nothing is set for a tap, so a tap types "
                                                                          "this key itself")));
        QVERIFY(inspector->holdKeycap()->toolTip().isEmpty());
        inspector->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/long_press_inspector.png"));

        // H, then a macro cell held: H's hold half plays the macro, tap/hold on as well.
        d.click(d.at(h));
        QCOMPARE(d.selections().keyboardKey(), h);
        d.choosePalette(QStringLiteral("display custom type"), static_cast<int>(CustomOrMacroTab::macro));
        d.choosePalette(QStringLiteral("Macro Tab"), static_cast<int>(MacroTab::userMacro));
        QTRY_VERIFY(d.window().findChild<UserMacroScrollView*>());
        PaletteSurface* grid = d.window().findChild<UserMacroScrollView*>()->surface();
        d.hold(d.cellPoint(*grid, 0));
        QCOMPARE(d.selections().keyboardKey(), h);
        QVERIFY(d.target(h).isTapHoldEnabled());
        QVERIFY(d.target(h).isMacro_hold());
        QVERIFY(!d.target(h).isCustomized_tap());
        QCOMPARE(inspector->tapKeycap()->plan().legends[0].parts[0].text, std::string("H"));

        // T with only a tap half and tap/hold on keeps the triangle, which says what it means.
        d.click(d.at(t));
        d.choosePalette(QStringLiteral("display custom type"), static_cast<int>(CustomOrMacroTab::customizeKey));
        // The palette's first key, which is in sight.
        const QPoint first = d.cellPoint(*d.surface(), 0);
        const TK firstKey = d.surface()->cell(0).targetItem->output;
        d.click(first);
        QVERIFY(d.target(t).isCustomized_tap());
        d.click(d.at(t));
        d.click(screenPoint(inspector->tapHoldGroup()->headerSwitch()));
        QVERIFY(d.target(t).isTapHoldEnabled());
        KeyTopView_ToDetail* tapKeycap = inspector->tapKeycap();
        QVERIFY(tapKeycap->plan().caution);
        pointerMove(screenPoint(tapKeycap, tapKeycap->keytopRect()) + QPoint(0, 200));
        pointerMove(screenPoint(tapKeycap, tapKeycap->keytopRect()));
        QTRY_COMPARE(
            QToolTip::text(),
            QStringLiteral("<p>Nothing is set for a hold, so this key sends its tap key whether it is tapped or "
                           "held. Drop a key on Hold, or switch Tap Hold off.</p>"));
        d.click(screenPoint(inspector->tapHoldGroup()->headerSwitch()));
        QVERIFY(!d.target(t).isTapHoldEnabled());

        // The export, through the sheet's button.
        d.f.content().editor()->exportAction()->trigger();
        auto* sheet = qobject_cast<ExportSheetView*>(d.f.content().editor()->exportSheet());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The sheet is a window of its own, over the editor's.
        pointerClick(screenPoint(sheet->exportButton()));
        d.settle();
        QVERIFY2(!sheet->showingAlert(), qPrintable(sheet->alertMessage()));
        QFile file(d.exportPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        nlohmann::json rules;
        try {
            rules = nlohmann::json::parse(file.readAll().toStdString());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        const auto problems = KarabinerLint().document(rules);
        QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());

        // R types "r" when tapped and holds shift when held; H types "h" when tapped and plays the
        // macro once held down, not on the press (which would type it on every tap).
        const auto rRule = keyManipulatorFrom(rules, "r");
        QCOMPARE(rRule["to_if_alone"], nlohmann::json::parse(R"([{"key_code": "r"}])"));
        QCOMPARE(rRule["to"], nlohmann::json::parse(R"([{"key_code": "left_shift"}])"));
        const auto hRule = keyManipulatorFrom(rules, "h");
        QCOMPARE(hRule["to_if_alone"], nlohmann::json::parse(R"([{"halt": true, "key_code": "h"}])"));
        QVERIFY(!hRule.contains("to"));
        QCOMPARE(hRule["to_if_held_down"],
                 nlohmann::json::parse(R"([{"halt": true, "key_code": "h", "modifiers": ["left_shift"]},
                                           {"halt": true, "key_code": "i"}])"));
        // T, with tap/hold off again, is the plain remap of its tap.
        const auto tRule = keyManipulatorFrom(rules, "t");
        QCOMPARE(tRule["to"].size(), std::size_t(1));
        QVERIFY(!tRule.contains("to_if_alone"));
        QCOMPARE(d.target(t).outputAndDisplay_tap()->output(), firstKey);
    }
};

QTEST_MAIN(LongPressExportTest)
#include "long_press_export_test.moc"
