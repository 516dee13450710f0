/*
 * Drives the sheet that adds a configuration, first alone and then inside the whole application.
 * Tests of the sheet alone pass it hooks that record what it hands over, choose through its
 * pickers and buttons, and then inspect the resulting configuration's keymap or its exported JSON.
 * The last behaviour tests go through the main window instead, and check how an added
 * configuration shows up in the list and the view model. Two slots also save pictures of the sheet
 * into the build folder. Each test makes its own recorder or application, so no state passes from
 * one to the next.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "AppFixture.h"
#include "UserPointer.h"
#include "app/library/AddConfigSheetView.h"
#include "export/RuleDocument.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include "views/widgets/SegmentedControl.h"

using namespace kq;
using kq::test::AppFixture;

namespace {

// Returned in box order, so comparing with a literal list checks the order of the choices as well
// as their texts.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

QStringList labels(const SegmentedControl* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->label(i);
    return out;
}

// Goes through a real mouse click at the segment's centre rather than a setter, so the control's
// own hit testing is exercised. The label must match exactly; with no match nothing is clicked,
// and only the caller's later checks would show it.
void chooseSegment(SegmentedControl* picker, const QString& label) {
    for (int i = 0; i < picker->count(); ++i)
        if (picker->label(i) == label) QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
}

// The sheet with hooks that record what it hands over.
struct Recorded {
    // Owns the configurations handed over. The tests keep plain references into its elements, so
    // this recorder has to outlive those references.
    std::vector<std::shared_ptr<Configuration>> decisions;
    int imports = 0;

    // Both lambdas capture this, so the recorder must stay in place and outlive the sheet. The
    // tests declare it before the sheet, which makes the sheet be destroyed first.
    AddConfigSheetHooks hooks() {
        return {[this](std::shared_ptr<Configuration> c) { decisions.push_back(std::move(c)); }, [this] { ++imports; }};
    }
};

// Shows the sheet at its preferred size and waits for exposure, so that clicks and grabs work on a
// laid-out window. It only warns on a timeout: QVERIFY returns without a value, which a function
// with a result can't do.
std::unique_ptr<AddConfigSheetView> makeSheet(Recorded& recorded) {
    auto sheet = std::make_unique<AddConfigSheetView>(recorded.hooks());
    sheet->resize(sheet->sizeHint());
    sheet->show();
    if (!QTest::qWaitForWindowExposed(sheet.get())) qWarning("sheet not exposed");
    return sheet;
}

// Gives the raw value of the row's first key in order, or an empty string for a row without keys.
// The scratch case relies on that: it expects "" for row 5.
std::string firstKey(const Rows& rows, RowIndex row) {
    const auto keys = rows.orderedKeys(row);
    return keys.empty() ? std::string() : std::string(keys.front()->fromDetail()->output().rawValue());
}

} // namespace

class AddConfigSheetTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh sheet starts with "Basic", "ANSI", "Builtin" and the function row; adding at once
    // makes the start template.
    void startValuesMakeTheStartTemplate() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        QCOMPARE(items(sheet->productPicker()),
                 (QStringList{"Basic", "MacBook Builtin Keyboard", "Totally from scratch"}));
        QCOMPARE(items(sheet->regionPicker()), (QStringList{"JIS", "ANSI", "ISO"}));
        QCOMPARE(labels(sheet->sizePicker()), (QStringList{"FullSize", "TenkeyLess", "Builtin"}));
        QCOMPARE(sheet->productPicker()->currentText(), QStringLiteral("Basic"));
        QCOMPARE(sheet->regionPicker()->currentText(), QStringLiteral("ANSI"));
        QCOMPARE(sheet->sizePicker()->label(sheet->sizePicker()->currentIndex()), QStringLiteral("Builtin"));
        QVERIFY(sheet->functionSwitch()->isChecked());
        QCOMPARE(sheet->addButton()->text(), QStringLiteral("Add Configuration"));
        QCOMPARE(sheet->importButton()->text(), QStringLiteral("Import Configuration"));
        // It opens on its first choice, not on the close button, which Tab reaches and which
        // then shows a focus ring.
        QCOMPARE(sheet->focusWidget(), sheet->productPicker());
        QToolButton* close = sheet->closeButton();
        QCOMPARE(close->size(), QSize(20, 20));
        QCOMPARE(close->focusPolicy(), Qt::TabFocus);
        const QColor ring = close->palette().color(QPalette::Highlight);
        // Adds up the distances of the three channels and takes a sum under 90 as the ring's
        // colour, which leaves room for antialiasing. Differences of 30, 30 and 29 give 89 and
        // match; 30 in each channel gives 90 and does not.
        auto nearRing = [&ring](const QColor& pixel) {
            return std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                       std::abs(pixel.blue() - ring.blue()) <
                   90;
        };
        // Samples the middle of the button's top edge, where the ring passes. The same pixel is
        // read again further down once the button has the focus, so the two checks together prove
        // that the ring comes with the focus.
        QVERIFY(!nearRing(close->grab().toImage().pixelColor(10, 1)));
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        // Once active, the first choice shows that it has the focus, as after a Tab.
        QTRY_VERIFY(sheet->testAttribute(Qt::WA_KeyboardFocusChange));
        // The picker keeps the focus in both pictures; only the window attribute that tells styles
        // to show keyboard focus is cleared in between. A difference can therefore only come from
        // the focus mark.
        const QImage marked = sheet->productPicker()->grab().toImage();
        sheet->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QVERIFY(sheet->productPicker()->grab().toImage() != marked);
        close->setFocus(Qt::TabFocusReason);
        QVERIFY(close->hasFocus());
        QVERIFY(nearRing(close->grab().toImage().pixelColor(10, 1)));

        // The spy has to exist before the click, because click() runs the handlers at once and the
        // signal is checked right after it.
        QSignalSpy accepted(sheet.get(), &QDialog::accepted);
        sheet->addButton()->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(recorded.decisions.size(), std::size_t(1));
        QCOMPARE(recorded.imports, 0);
        const auto& made = *recorded.decisions.front();
        QCOMPARE(made.name(), std::string("Basic Config"));
        const Keymap& keymap = *made.keymap();
        QCOMPARE(keymap.keycodeRegion(), KeycodeRegion::ANSI);
        // With the function row on, row 1 starts with escape and the row starting with keyboard_fn
        // is row 6. Without it the rows move up by one, as the ISO case of the next test shows
        // with keyboard_fn in row 5.
        QCOMPARE(firstKey(*keymap.main()->mainRows(), RowIndex::row1), std::string("escape"));
        QCOMPARE(firstKey(*keymap.main()->mainRows(), RowIndex::row6), std::string("keyboard_fn"));
        QVERIFY(keymap.main()->mainRows()->enableArrowKeys());
        QVERIFY(!keymap.main()->isEnableSub() && !keymap.main()->isEnableTenkey());
        QVERIFY(!keymap.main()->sectionDetail()->deviceDetail()->is_builtin_keyboard());
    }

    // What is chosen decides the configuration; scratch ignores region, size and the switch.
    void choicesDecideTheConfiguration() {
        // The first four fields are what is chosen in the sheet, the others what the configuration
        // must then contain. row1 and row5 are the first keys of those rows; sub and tenkey are
        // the extra key blocks that the size decides.
        struct Case {
            QString product, region, size;
            bool includeFunction;
            std::string name, row1, row5;
            bool builtin, sub, tenkey;
        };
        // FullSize expects both extra blocks and TenkeyLess only sub. The scratch case asks for
        // JIS and FullSize on purpose: it still expects neither block, one key "a" at the start of
        // row 1 and an empty row 5, so a choice that leaked through would show.
        const Case cases[] = {
            {"MacBook Builtin Keyboard", "JIS", "FullSize", true, "MacBook Config", "escape", "left_shift", true, true,
             true},
            {"Basic", "ISO", "TenkeyLess", false, "Basic Config", "section", "keyboard_fn", false, true, false},
            {"Totally from scratch", "JIS", "FullSize", false, "Scratch Config", "a", "", false, false, false},
        };
        for (const Case& c : cases) {
            Recorded recorded;
            auto sheet = makeSheet(recorded);
            sheet->regionPicker()->setCurrentText(c.region);
            chooseSegment(sheet->sizePicker(), c.size);
            // A click toggles the switch, so it is sent only when the state differs from the
            // wanted one. The check after it confirms that the click arrived.
            if (sheet->functionSwitch()->isChecked() != c.includeFunction)
                QTest::mouseClick(sheet->functionSwitch(), Qt::LeftButton);
            QCOMPARE(sheet->functionSwitch()->isChecked(), c.includeFunction);
            // The product last: scratch turns off the choices it ignores.
            sheet->productPicker()->setCurrentText(c.product);
            const bool scratch = c.name == "Scratch Config";
            for (QWidget* choice :
                 std::initializer_list<QWidget*>{sheet->regionPicker(), sheet->sizePicker(), sheet->functionSwitch()})
                QCOMPARE(choice->isEnabled(), !scratch);
            sheet->addButton()->click();
            QCOMPARE(recorded.decisions.size(), std::size_t(1));
            const auto& made = *recorded.decisions.front();
            QCOMPARE(made.name(), c.name);
            const DeviceRows& main = *made.keymap()->main();
            QCOMPARE(firstKey(*main.mainRows(), RowIndex::row1), c.row1);
            QCOMPARE(firstKey(*main.mainRows(), RowIndex::row5), c.row5);
            QCOMPARE(main.sectionDetail()->deviceDetail()->is_builtin_keyboard(), c.builtin);
            QCOMPARE(main.isEnableSub(), c.sub);
            QCOMPARE(main.isEnableTenkey(), c.tenkey);
            // Scratch keeps ANSI: it has no region of its own.
            const QString region = QString::fromUtf8(rawValue(made.keymap()->keycodeRegion()).data());
            QCOMPARE(region, scratch ? QStringLiteral("ANSI") : c.region);
        }
    }

    // A configuration made for JIS or ISO writes that region's key codes: "@" is its own key on JIS
    // (Shift+2 types '"' there), and on ISO "§" and "`" sit where ANSI has "`" and the key left of Z.
    void chosenRegionDecidesTheExportedKeyCodes() {
        // One output given to a key, with the key code the export must write for it and whether
        // shift must go with it.
        struct Sent {
            ToKeycode output;
            std::string keyCode;
            bool shift;
        };
        struct Case {
            QString region;
            std::vector<Sent> sent;
        };
        using CS = ToKeycode::ControlsAndSymbols;
        using SS = ToKeycode::ShiftSymbols;
        const Case cases[] = {
            {"JIS",
             {{ToKeycode(SS::commercial_at), "open_bracket", false},
              {ToKeycode(SS::double_quotation), "2", true},
              {ToKeycode(SS::asterisk), "quote", true}}},
            {"ISO",
             {{ToKeycode(CS::section), "grave_accent_and_tilde", false},
              {ToKeycode(CS::grave_accent), "non_us_backslash", false}}},
        };
        for (const Case& c : cases) {
            Recorded recorded;
            auto sheet = makeSheet(recorded);
            sheet->regionPicker()->setCurrentText(c.region);
            chooseSegment(sheet->sizePicker(), QStringLiteral("FullSize"));
            sheet->addButton()->click();
            QCOMPARE(recorded.decisions.size(), std::size_t(1));
            Configuration& made = *recorded.decisions.front();
            const auto keys = made.keymap()->enabledKeysWithoutSpacers();
            // Letter keys a, b, c … each send one of the case's outputs.
            std::vector<std::string> sources;
            for (std::size_t i = 0; i < c.sent.size(); ++i) {
                // Output number i goes to the letter i places after "a": the three JIS outputs
                // land on a, b and c, the two ISO ones on a and b. The keys are found by their raw
                // value, so the test does not depend on their position in the layout.
                const std::string letter(1, char('a' + i));
                auto key = std::ranges::find_if(
                    keys, [&](const auto& k) { return k->fromDetail()->output().rawValue() == letter; });
                QVERIFY(key != keys.end());
                auto output = std::make_shared<OutputAndDisplay>(c.sent[i].output, "label", false, Layer::layer0);
                (*key)->toDetail(SpecificCondition::condition0, Layer::layer0)->applyTap(*output, WithModifier());
                sources.push_back(letter);
            }
            const auto rules = nlohmann::json::parse(keymapAndCombo_allApp(made));
            // Maps each source key code to the first event its manipulator sends. If several
            // manipulators share a source, the last one wins; those whose "from" has no key_code
            // gather under the empty string. Every manipulator needs a "to", since reading a
            // missing key from constant JSON is not checked.
            std::map<std::string, nlohmann::json> toOf;
            for (const auto& rule : rules["rules"])
                for (const auto& m : rule["manipulators"]) toOf[m["from"].value("key_code", "")] = m["to"][0];
            for (std::size_t i = 0; i < c.sent.size(); ++i) {
                const QByteArray where =
                    (c.region + QStringLiteral(" key ") + QString::fromStdString(sources[i])).toUtf8();
                // Checked before the lookup, because operator[] on the map would insert a null
                // value for a missing source, and value() on null JSON throws instead of giving a
                // readable failure.
                QVERIFY2(toOf.contains(sources[i]), where.constData());
                const auto& to = toOf[sources[i]];
                QVERIFY2(to.value("key_code", "") == c.sent[i].keyCode,
                         (where + " sends " + to.dump().c_str()).constData());
                // Searches the serialized modifiers for "shift", so left_shift and right_shift
                // both count. An event without modifiers counts as unshifted.
                const bool shift =
                    to.contains("modifiers") && to["modifiers"].dump().find("shift") != std::string::npos;
                QVERIFY2(shift == c.sent[i].shift, where.constData());
            }
        }
    }

    // "Totally from scratch" greys out what it ignores; the close button shows its focus ring.
    void screenshotOfAScratchChoice() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        sheet->productPicker()->setCurrentText(QStringLiteral("Totally from scratch"));
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->closeButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(sheet->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/add_config_sheet.png")));
    }

    void importAndCloseHandOverNothing() {
        // Import ends the sheet as accepted, just as adding does, so the accepted signal alone
        // does not tell the two apart; only the hooks do.
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        QSignalSpy accepted(sheet.get(), &QDialog::accepted);
        sheet->importButton()->click();
        QCOMPARE(recorded.imports, 1);
        QVERIFY(recorded.decisions.empty());
        QCOMPARE(accepted.count(), 1);

        // A second recorder keeps the import counted above out of the checks on closing.
        Recorded closed;
        auto other = makeSheet(closed);
        QSignalSpy rejected(other.get(), &QDialog::rejected);
        other->closeButton()->click();
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(closed.imports, 0);
        QVERIFY(closed.decisions.empty());
    }

    // Return presses the button with the focus, and "Add Configuration" from anywhere else.
    void returnPressesTheFocusedButton_data() {
        // An empty focus leaves the focus where the sheet put it on opening. The imports column
        // also settles the number of decisions: 1 import means none, 0 means exactly one.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("imports");
        QTest::newRow("as the sheet opens") << QString() << 0;
        QTest::newRow("import") << QStringLiteral("import") << 1;
        QTest::newRow("add") << QStringLiteral("add") << 0;
    }
    void returnPressesTheFocusedButton() {
        QFETCH(QString, focus);
        QFETCH(int, imports);
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        if (focus == QStringLiteral("import")) sheet->importButton()->setFocus(Qt::TabFocusReason);
        if (focus == QStringLiteral("add")) sheet->addButton()->setFocus(Qt::TabFocusReason);
        // Sent to the window rather than to a widget, so Qt itself routes the key to whatever has
        // the focus, which is what this test is about.
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
        QCOMPARE(recorded.imports, imports);
        QCOMPARE(recorded.decisions.size(), std::size_t(imports ? 0 : 1));
    }

    // From the window: each press lists a new configuration without selecting it; the same
    // choices again give a configuration told apart by a number after the name.
    void addedConfigurationsAreListedNotSelected() {
        AppFixture f;
        f.views = HostedViews::standard();
        KeyquiltApp& app = f.start();
        for (int i = 0; i < 3; ++i) {
            f.content().addConfigAction()->trigger();
            // The sheet is fetched anew in each round, as the previous one goes away once
            // accepted. The wait at the end of the loop makes sure of that before the action is
            // triggered again.
            auto* sheet = qobject_cast<AddConfigSheetView*>(f.content().addConfigSheet());
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->isVisible());
            sheet->addButton()->click();
            QTRY_VERIFY(!f.content().addConfigSheet());
        }
        QCOMPARE(f.rowNames(), (QStringList{"Basic Config", "Basic Config 2", "Basic Config 3"}));
        // Three additions later the view model still shows its placeholder: adding has not chosen
        // any of them.
        QVERIFY(app.viewModel().isPlaceholder());
        const auto rows = app.store().list();
        QCOMPARE(rows.size(), std::size_t(3));
        QVERIFY(rows[0].id != rows[1].id);
    }

    // The added configuration's row becomes the list's current one, in sight and marked while the
    // list has the focus, so the keys go on from it; the chosen configuration stays chosen.
    void addedRowBecomesCurrent() {
        AppFixture f;
        f.views = HostedViews::standard();
        std::vector<std::string> names;
        // The number is padded to two digits, giving A00 to A29, so that sorting by name keeps the
        // order of the seeded ids.
        for (int i = 0; i < 30; ++i)
            names.push_back(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
        const auto ids = f.seed(names);
        KeyquiltApp& app = f.start();
        app.window().resize(1024, 700);
        app.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window()));
        f.clickRow(ids[0]);
        QCOMPARE(app.viewModel().configuration()->id(), ids[0]);
        auto& list = f.list();
        std::vector<Uuid> known = ids;
        // In the second round the list's current row is the one added in the first, while the
        // chosen configuration is still the first seeded one. The new row has to take over from
        // there too.
        for (int round = 0; round < 2; ++round) {
            list.setFocus(Qt::TabFocusReason);
            f.settle();
            f.content().addConfigAction()->trigger();
            auto* sheet = qobject_cast<AddConfigSheetView*>(f.content().addConfigSheet());
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->isVisible());
            kq::test::pointerClick(kq::test::screenPoint(sheet->addButton()));
            QTRY_VERIFY(!f.content().addConfigSheet());
            f.settle();
            // "Basic Config" sorts after every "A..": one of the last rows, below the list's fold.
            QModelIndex added;
            // The 30 seeded rows fill 0 to 29, so the search starts at 30. In the second round
            // rows 30 and 31 are both "Basic Config" ones, and the known ids rule out the one
            // added before.
            for (int row = 30; row < f.model().configurationCount(); ++row)
                if (std::ranges::find(known, *f.model().idAt(f.model().index(row, 0))) == known.end())
                    added = f.model().index(row, 0);
            QVERIFY(added.isValid());
            known.push_back(*f.model().idAt(added));
            QCOMPARE(added.data().toString(),
                     round == 0 ? QStringLiteral("Basic Config") : QStringLiteral("Basic Config 2"));
            QCOMPARE(list.currentIndex(), added);
            // Current and selected are separate states in Qt's selection model: the keys start
            // from the current row, while the selection must not move to it.
            QVERIFY(!list.selectionModel()->isSelected(added));
            QCOMPARE(app.viewModel().configuration()->id(), ids[0]);
            const QRect row = list.visualRect(added);
            // Its highlight (a pixel inside the row at top and bottom) in sight.
            QVERIFY2(list.viewport()->rect().contains(row.adjusted(0, 1, 0, -1)),
                     qPrintable(QStringLiteral("the added row is out of sight: y %1 in %2")
                                    .arg(row.y())
                                    .arg(list.viewport()->height())));
            // The window system gives the window back the keyboard, and the window its focus.
            app.window().activateWindow();
            QTRY_COMPARE(QApplication::focusWidget(), &list);
            // The same rectangle is grabbed with and without the list's focus, so any difference
            // is the mark on the current row. The focus is given back afterwards, as the next
            // round and the Return below need it.
            const QImage marked = list.viewport()->grab(row).toImage();
            list.clearFocus();
            f.settle();
            QVERIFY2(list.viewport()->grab(row).toImage() != marked, "the added row shows no mark");
            list.setFocus(Qt::TabFocusReason);
            f.settle();
            if (round == 0) list.window()->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/added_row_current.png"));
        }
        // Return chooses it, as it chooses any current row.
        QTest::keyClick(&list, Qt::Key_Return);
        // The current row is now the one from the second round, hence "Basic Config 2". This is
        // the first point at which the chosen configuration changes from the seeded one.
        f.settle();
        QCOMPARE(QString::fromStdString(app.viewModel().configuration()->name()), QStringLiteral("Basic Config 2"));
    }

    void screenshot() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        // The folder is created first because QImage and QPixmap do not make missing folders when
        // saving.
        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        QVERIFY(sheet->grab().save(folder + "/add_config_sheet.png"));
    }
};

// When WidgetTestGroup.h is included first, this registers the test instead of defining main():
// the folder and extension are cut from the file's path, leaving add_config_sheet_test as the name
// to run it by. The moc file has to be included after the class, since Q_OBJECT is used in a
// source file.
QTEST_MAIN(AddConfigSheetTest)
#include "add_config_sheet_test.moc"
