// A user's whole session on the real window, from an empty store to a rule file: a configuration
// from the new-configuration sheet, remaps from the palettes (tap, hold, a layer key and keys on
// that layer), a recorded key, a combo, a user macro, a rename, undo of each kind of edit, a quit
// and a new start on the same store, and an export through the export sheet. The same session
// runs on each keyboard region.

#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <ctime>

#include <nlohmann/json.hpp>

#include "../core/CapturedDiagnostics.h"
#include "../core/export/DocumentFixture.h"
#include "../core/export/KarabinerLint.h"
#include "AppFixture.h"
#include "HeldPress.h"
#include "SegmentClicks.h"
#include "app/ConfigurationView.h"
#include "app/exporting/ExportSheetView.h"
#include "app/library/AddConfigSheetView.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/FromDetail.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/RowsView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/combos/ComboListView.h"
#include "views/macros/MacroView.h"
#include "views/macros/UserMacroScrollView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteCell.h"
#include "views/palettes/PaletteSurface.h"
#include "runtime/Animations.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

// TZ for the lifetime of the object, changed under Qt's environment lock: the test library's
// watchdog thread reads the environment as each test function starts, and a bare setenv beside
// it can pull the environment from under that read.
class LockedTimeZone {
public:
    explicit LockedTimeZone(const char* zone) : previous_(qgetenv("TZ")), hadOne_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~LockedTimeZone() {
        if (hadOne_) qputenv("TZ", previous_);
        else qunsetenv("TZ");
        ::tzset();
    }
    LockedTimeZone(const LockedTimeZone&) = delete;
    LockedTimeZone& operator=(const LockedTimeZone&) = delete;

private:
    QByteArray previous_;
    bool hadOne_;
};


void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A key event as X11 and Wayland deliver it: the native scan code is the evdev code plus 8.
void sendNativeKey(QWidget* to, Qt::Key key, quint32 evdev) {
    QKeyEvent press(QEvent::KeyPress, key, {}, evdev + 8, 0, 0, QString());
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, {}, evdev + 8, 0, 0, QString());
    QApplication::sendEvent(to, &release);
}

// One run of the session: the region, the name the sheet's picker gives it, and a key that only
// that region's keyboard has (none for ANSI) with what the main rows must not hold.
struct RegionRun {
    KeycodeRegion region;
    QString label;
    std::string regionKey;  // a from key code the region's template has
    std::string foreignKey; // one it must not have
};

} // namespace

// Declared before the data table uses it.
Q_DECLARE_METATYPE(RegionRun)

namespace {

class Session {
public:
    explicit Session(AppFixture& f) : f(f) {}

    void start() {
        FileDialogs::setPanelRunner([this](QFileDialog&) -> std::optional<QString> { return exportPath; });
        services.desktop = &f.desktop;
        services.clock = [] { return kExportTime; };
        f.views = HostedViews::standard(services);
        f.start();
        f.app->window().resize(1700, 1050);
        AppFixture::settle();
    }
    ~Session() { FileDialogs::setPanelRunner(nullptr); }

    Configuration& config() { return *f.app->viewModel().configuration(); }
    Selections& selections() { return *config().selections(); }
    QWidget& window() { return f.app->window(); }

    // A key's popover is a popup, and an armed recorder ends on a click: either takes the next
    // click only to close or end itself, as it does for a user, so both are ended before the
    // pointer moves on.
    void closePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (f.app->viewModel().keyboardMonitor()->isMonitoring())
            f.app->viewModel().keyboardMonitor()->stopMonitoring();
    }

    void settle() {
        AppFixture::settle();
        QTest::qWait(20);
        AppFixture::settle();
    }

    std::vector<std::shared_ptr<KeyboardKey>> row(RowIndex index) {
        return config().keymap()->main()->mainRows()->orderedKeys(index);
    }

    KeyboardKeyView* cellOf(const std::shared_ptr<KeyboardKey>& key) {
        auto* canvas = window().findChild<AllDeviceView*>();
        if (!canvas) return nullptr;
        return qobject_cast<KeyboardKeyView*>(
            canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(key.get()));
    }

    void clickKey(const std::shared_ptr<KeyboardKey>& key) {
        closePopups();
        QTRY_VERIFY(cellOf(key) && cellOf(key)->isVisible());
        KeyboardKeyView* cell = cellOf(key);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->keytopRect().center().toPoint());
        settle();
    }

    CustomizeKeyAndMacroKeyView* panel() { return window().findChild<CustomizeKeyAndMacroKeyView*>(); }

    // Clicks the segment of `tab` in the palette panel's picker called `title`.
    template <class Tab>
    void choosePalette(const QString& title, Tab tab) {
        // The panel shows a picker on the event-loop turn after the choice that asks for it.
        QTRY_VERIFY2(panel() && panel()->findChild<SegmentedControl*>(title) &&
                         panel()->findChild<SegmentedControl*>(title)->isVisible(),
                     qPrintable(title));
        auto* picker = panel()->findChild<SegmentedControl*>(title);
        closePopups();
        for (int i = 0; i < picker->count(); ++i)
            if (picker->tag(i) == static_cast<int>(tab))
                QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
        settle();
    }
    void chooseTarget(ToTab tab) {
        choosePalette(QStringLiteral("display custom type"), CustomOrMacroTab::customizeKey);
        choosePalette(QStringLiteral("To Customize tab"), tab);
        QCOMPARE(selections().toTab(), tab);
    }

    PaletteSurface* surface() {
        QWidget* palette = panel()->palette();
        if (auto* own = qobject_cast<PaletteSurface*>(palette)) return own;
        return palette ? palette->findChild<PaletteSurface*>() : nullptr;
    }

    // Presses the palette cell whose target is `key`, held `holdMs`.
    void pressPaletteKey(TK key, int holdMs = 0) {
        PaletteSurface* s = surface();
        QVERIFY(s);
        std::size_t index = s->cellCount();
        for (std::size_t i = 0; i < s->cellCount(); ++i)
            if (s->cell(i).targetItem && s->cell(i).targetItem->output == key) {
                index = i;
                break;
            }
        QVERIFY2(index < s->cellCount(), key.rawValue().data());
        pressCell(*s, index, holdMs);
    }
    void pressCell(PaletteSurface& s, std::size_t index, int holdMs = 0) {
        const Rect r = s.cellGeometry(index).keytop;
        const QPointF at(r.x + r.width / 2, r.y + r.height / 2);
        closePopups();
        sendMouse(&s, QEvent::MouseButtonPress, at, Qt::LeftButton);
        if (holdMs > 0) kq::test::holdPast(holdMs);
        sendMouse(&s, QEvent::MouseButtonRelease, at, Qt::NoButton);
        settle();
    }

    void chooseTab(const QString& label) {
        closePopups();
        clickSegment(f.content().editor()->tabPicker(), label);
        settle();
    }

    void undo() {
        QAction* action = f.windowAction(QKeySequence::Undo);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        settle();
    }
    void redo() {
        QAction* action = f.windowAction(QKeySequence::Redo);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        settle();
    }

    std::shared_ptr<ToDetail> target(const std::shared_ptr<KeyboardKey>& key, Layer layer = Layer::layer0) {
        return key->toDetail(SpecificCondition::condition0, layer);
    }
    std::string tapOf(const std::shared_ptr<KeyboardKey>& key, Layer layer = Layer::layer0) {
        return std::string(target(key, layer)->outputAndDisplay_tap()->output().rawValue());
    }

    AppFixture& f;
    ExportServices services;
    QString exportPath;
};

} // namespace

class EditorSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void session_data() {
        QTest::addColumn<RegionRun>("run");
        QTest::newRow("ANSI") << RegionRun{KeycodeRegion::ANSI, "ANSI", "grave_accent", "section"};
        QTest::newRow("JIS") << RegionRun{KeycodeRegion::JIS, "JIS", "international3", "section"};
        QTest::newRow("ISO") << RegionRun{KeycodeRegion::ISO, "ISO", "section", "international3"};
    }

    void session() {
        QFETCH(RegionRun, run);
        // The rule file's title holds the local export time.
        LockedTimeZone utc("UTC0");
        AppFixture f;
        Session s(f);
        s.exportPath = f.dir.filePath(QStringLiteral("rules.json"));
        s.start();
        QVERIFY(f.app->library().entries().empty());

        // A configuration from the new-configuration sheet: the region, full size.
        f.content().addConfigAction()->trigger();
        auto* sheet = qobject_cast<AddConfigSheetView*>(f.content().addConfigSheet());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        sheet->regionPicker()->setCurrentText(run.label);
        clickSegment(sheet->sizePicker(), QStringLiteral("FullSize"));
        sheet->addButton()->click();
        QTRY_VERIFY(!f.content().addConfigSheet());
        QCOMPARE(f.app->library().entries().size(), std::size_t(1));
        const Uuid id = f.app->library().entries().front().id;
        f.clickRow(id);
        s.settle();
        // Templates keep the ANSI key names until the region is chosen for the export; the
        // region picks the main block's keys.
        {
            std::set<std::string> froms;
            for (const auto& key : s.config().keymap()->enabledKeysWithoutSpacers())
                froms.insert(std::string(key->fromDetail()->output().rawValue()));
            std::string all;
            for (const auto& name : froms) all += name + " ";
            QVERIFY2(froms.contains(run.regionKey), all.c_str());
            QVERIFY2(!froms.contains(run.foreignKey), run.foreignKey.c_str());
        }
        s.chooseTab(QStringLiteral("Remap"));
        QCOMPARE(s.selections().tab(), SelectedTab::remap);

        const auto home = s.row(RowIndex::row3); // tab, q, w, e, r, t, ...
        const auto lower = s.row(RowIndex::row4);
        const auto a = home[1], sKey = home[2], d = home[3], f5 = home[4], g = home[5];

        // Tap a palette key for A: its tap half, and the selection walks on to S.
        s.clickKey(a);
        QCOMPARE(s.selections().keyboardKey(), a);
        s.chooseTarget(ToTab::all);
        s.pressPaletteKey(TK(TK::ControlsAndSymbols::escape));
        QCOMPARE(s.tapOf(a), std::string("escape"));
        QCOMPARE(s.selections().keyboardKey(), sKey);
        s.undo();
        QVERIFY(!s.target(a)->isCustomized_tap());
        s.redo();
        QCOMPARE(s.tapOf(a), std::string("escape"));

        // A long press on a layer key fills S's hold half only.
        s.clickKey(sKey);
        s.chooseTarget(ToTab::layerAndModifierKeys);
        s.pressPaletteKey(TK(TK::LayerKeys::layer1), 700);
        QVERIFY(s.target(sKey)->isTapHoldEnabled());
        QCOMPARE(s.target(sKey)->outputAndDisplay_hold()->output(), TK(TK::LayerKeys::layer1));
        QVERIFY(!s.target(sKey)->isCustomized_tap());
        s.undo();
        QVERIFY(!s.target(sKey)->isTapHoldEnabled());
        s.redo();
        QVERIFY(s.target(sKey)->isTapHoldEnabled());

        // A layer-1 key on D, then three keys remapped on layer 1.
        s.clickKey(d);
        s.pressPaletteKey(TK(TK::LayerKeys::layer1));
        QCOMPARE(s.tapOf(d), std::string("layer1"));
        auto* strip = s.window().findChild<SelectConditionAndLayerView*>();
        QVERIFY(strip);
        LayerSelectButton* layer1 = strip->layerButtons()->button(Layer::layer1);
        QVERIFY(layer1);
        layer1->click();
        s.settle();
        QCOMPARE(s.selections().layer(), Layer::layer1);
        s.clickKey(lower[1]);
        s.chooseTarget(ToTab::all);
        const std::vector<TK> onLayer1{TK(TK::ArrowKeys::left_arrow), TK(TK::ArrowKeys::down_arrow),
                                       TK(TK::ArrowKeys::up_arrow)};
        for (const TK& key : onLayer1) s.pressPaletteKey(key);
        for (std::size_t i = 0; i < onLayer1.size(); ++i)
            QCOMPARE(s.target(lower[1 + i], Layer::layer1)->outputAndDisplay_tap()->output(), onLayer1[i]);
        QVERIFY(!s.target(lower[1])->isCustomized_tap());
        s.undo();
        QVERIFY(!s.target(lower[3], Layer::layer1)->isCustomized_tap());
        QCOMPARE(s.tapOf(lower[2], Layer::layer1), std::string("down_arrow"));
        s.redo();
        layer1 = strip->layerButtons()->button(Layer::layer0);
        layer1->click();
        s.settle();
        QCOMPARE(s.selections().layer(), Layer::layer0);

        // A recorded key: a double click on F arms the recorder, and the key at Z's place (by
        // its scan code, whatever the layout calls it) becomes F's tap.
        s.clickKey(f5);
        KeyboardKeyView* fCell = s.cellOf(f5);
        QTest::mouseDClick(fCell, Qt::LeftButton, {}, fCell->keytopRect().center().toPoint());
        s.settle();
        QVERIFY(s.f.app->viewModel().keyboardMonitor()->isMonitoring());
        sendNativeKey(fCell, Qt::Key_Y, 44);
        s.settle();
        QCOMPARE(s.tapOf(f5), std::string("z"));
        s.undo();
        QVERIFY(!s.target(f5)->isCustomized_tap());
        s.redo();
        QCOMPARE(s.tapOf(f5), std::string("z"));
        // The walk arms the next key a moment after a recording: ended there, so that it cannot
        // take the next click however slow the machine is.
        QTRY_VERIFY_WITH_TIMEOUT(s.f.app->viewModel().keyboardMonitor()->isMonitoring(), 5000);
        s.f.app->viewModel().keyboardMonitor()->stopMonitoring();
        s.settle();

        // The key only this region's keyboard has: its rule names it the region's way.
        std::shared_ptr<KeyboardKey> regionKey;
        for (const auto& key : s.config().keymap()->enabledKeysWithoutSpacers())
            if (key->fromDetail()->output().rawValue() == run.regionKey) regionKey = key;
        QVERIFY(regionKey);
        s.clickKey(regionKey);
        s.chooseTarget(ToTab::all);
        s.pressPaletteKey(TK(TK::ControlsAndSymbols::spacebar));
        QCOMPARE(s.tapOf(regionKey), std::string("spacebar"));

        // A combo of two keys with a target.
        s.chooseTab(QStringLiteral("Combo"));
        auto* combos = s.window().findChild<ComboListView*>();
        QVERIFY(combos);
        combos->addButton()->click();
        s.settle();
        QVERIFY(s.config().isComboSelected());
        auto combo = s.selections().combo();
        s.clickKey(home[6]);
        s.clickKey(home[7]);
        QCOMPARE(combo->simultaneouses().size(), std::size_t(2));
        s.chooseTarget(ToTab::all);
        s.pressPaletteKey(TK(TK::ControlsAndSymbols::return_or_enter));
        QCOMPARE(combo->toDetail()->outputAndDisplay_tap()->output(), TK(TK::ControlsAndSymbols::return_or_enter));
        s.undo();
        QVERIFY(!combo->toDetail()->isCustomized_tap());
        s.redo();
        QCOMPARE(combo->toDetail()->outputAndDisplay_tap()->output(), TK(TK::ControlsAndSymbols::return_or_enter));

        // A user macro of three steps, assigned to G's tap.
        s.chooseTab(QStringLiteral("Macro"));
        auto* macros = s.window().findChild<MacroView*>();
        QVERIFY(macros);
        macros->list()->addButton()->click();
        s.settle();
        QCOMPARE(s.config().macroCollection()->collection().size(), std::size_t(1));
        auto macro = s.config().macroCollection()->collection().front();
        macros->list()->list()->setCurrentIndex(macros->list()->list()->model()->index(0, 0));
        s.settle();
        QCOMPARE(s.selections().macro(), macro);
        // The empty macro offers its sample steps; three of them are thrown away again.
        auto* sample = s.window().findChild<QAbstractButton*>(QStringLiteral("sampleStepsButton"));
        QVERIFY(sample);
        sample->click();
        s.settle();
        QCOMPARE(macro->toDetailCollection()->collection().size(), std::size_t(6));
        for (int i = 0; i < 3; ++i) {
            const auto trash = s.window().findChildren<QAbstractButton*>(QStringLiteral("trashButton"));
            QVERIFY(!trash.isEmpty());
            trash.back()->click();
            s.settle();
        }
        QCOMPARE(macro->toDetailCollection()->collection().size(), std::size_t(3));
        s.undo();
        QCOMPARE(macro->toDetailCollection()->collection().size(), std::size_t(4));
        s.redo();
        QCOMPARE(macro->toDetailCollection()->collection().size(), std::size_t(3));

        s.chooseTab(QStringLiteral("Remap"));
        s.clickKey(g);
        s.choosePalette(QStringLiteral("display custom type"), CustomOrMacroTab::macro);
        QCOMPARE(s.selections().customOrMacroTab(), CustomOrMacroTab::macro);
        s.choosePalette(QStringLiteral("Macro Tab"), MacroTab::userMacro);
        QTRY_VERIFY(s.window().findChild<UserMacroScrollView*>());
        auto* grid = s.window().findChild<UserMacroScrollView*>();
        s.pressCell(*grid->surface(), 0);
        QVERIFY(s.target(g)->isMacro_tap());
        QCOMPARE(s.target(g)->macro_id_tap(), macro->id().text());

        // The rename, in the export sheet.
        s.f.content().editor()->exportAction()->trigger();
        auto* exportSheet = qobject_cast<ExportSheetView*>(s.f.content().editor()->exportSheet());
        QVERIFY(exportSheet);
        QTRY_VERIFY(exportSheet->isVisible());
        exportSheet->nameField()->selectAll();
        QTest::keyClicks(exportSheet->nameField(), QStringLiteral("Session %1").arg(run.label));
        s.settle();
        QCOMPARE(QString::fromStdString(s.config().name()), QStringLiteral("Session %1").arg(run.label));
        exportSheet->closeButton()->click();
        QTRY_VERIFY(!s.f.content().editor()->exportSheet());
        s.undo();
        QCOMPARE(QString::fromStdString(s.config().name()), QStringLiteral("Basic Config"));
        s.redo();
        s.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/session_%1.png").arg(run.label));

        const std::string before = [&] {
            CapturedDiagnostics quiet;
            return s.config().toJson().dump();
        }();

        // Quit, and start again on the same store: everything is as it was.
        f.app->quit();
        f.app.reset();
        s.start();
        QCOMPARE(f.rowNames(), QStringList{QStringLiteral("Session %1").arg(run.label)});
        f.clickRow(id);
        s.settle();
        QCOMPARE(s.config().toJson().dump(), before);

        // The export, through the export sheet, into the temporary folder.
        s.f.content().editor()->exportAction()->trigger();
        exportSheet = qobject_cast<ExportSheetView*>(s.f.content().editor()->exportSheet());
        QVERIFY(exportSheet);
        QTRY_VERIFY(exportSheet->isVisible());
        // The rules are written for the keyboard's region, chosen here.
        clickSegment(exportSheet->regionPicker(), run.label);
        s.settle();
        QCOMPARE(s.config().keymap()->keycodeRegion(), run.region);
        exportSheet->exportButton()->click();
        s.settle();
        QFile file(s.exportPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string written = file.readAll().toStdString();

        const std::string golden =
            std::string(KEYQUILT_TEST_DATA "/session/rules_") + run.label.toStdString() + ".json";
        // KEYQUILT_REGENERATE_GOLDEN=1 writes the golden files instead, to be reviewed in the diff.
        QFile goldenFile(QString::fromStdString(golden));
        if (regeneratingGoldenFiles()) {
            QVERIFY(goldenFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            goldenFile.write(QByteArray::fromStdString(written));
        } else {
            QVERIFY2(goldenFile.open(QIODevice::ReadOnly), golden.c_str());
            QCOMPARE(written, goldenFile.readAll().toStdString());
        }
        nlohmann::json rules;
        try {
            rules = nlohmann::json::parse(written);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        const auto problems = KarabinerLint().document(rules);
        QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
    }
};

QTEST_MAIN(EditorSessionTest)
#include "editor_session_test.moc"
