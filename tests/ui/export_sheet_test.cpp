/*
 * Drives the export sheet through its real widgets, with the save panel, the desktop and the clock
 * replaced by fakes. Most tests build a configuration, put it in a view model, open the sheet on
 * it and then click or type, checking the configuration, the fakes' records, the files written and
 * the alert. The fakes and the temporary folder belong to the test class and are reset before each
 * test, so the counts and the folder contents start from nothing. Two tests open the sheet inside
 * the whole application window instead, to see a rename reach the list of configurations.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <cmath>

#include "../core/export/DocumentFixture.h"
#include "AppFixture.h"
#include "SegmentClicks.h"
#include "FakeServices.h"
#include "app/ConfigurationView.h"
#include "app/exporting/ExportSheetView.h"
#include "export/RuleDocument.h"
#include "views/widgets/SegmentedControl.h"
#include "store/ConfigurationFileCoding.h"
#include "viewstate/ViewModel.h"

using namespace kq;
using namespace kq::test;

namespace {

// Collects the labels in display order, so one comparison covers the wording, the number and the
// order of the segments.
QStringList segmentLabels(const SegmentedControl* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->label(i);
    return out;
}

// The alert as a person sees it, saved into the build folder.
void saveAlertPicture(ExportSheetView& sheet, const char* name) {
    // The checks here return from this helper only, so a failure is recorded but the calling test
    // carries on with its next line.
    QMessageBox* alert = sheet.alert();
    QVERIFY(alert);
    // Waits for the window before grabbing it, since the alert object may exist before it is on
    // screen.
    QTRY_VERIFY(alert->isVisible());
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/alerts"));
    QVERIFY(alert->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/alerts/%1.png").arg(QLatin1String(name))));
}

// A file that cannot be opened reads as empty, so callers compare with expected bytes that are not
// empty; a missing file then fails the comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ExportSheetTest : public QObject {
    Q_OBJECT

    FakeFileDialogs dialogs;
    // Records what the export asked of the desktop: the files it revealed and the addresses it
    // opened. Setting takesUrls to false plays a desktop on which nothing accepts the address.
    FakeDesktop desktop;
    // Holds pointers to the two fakes above, so it is usable only while they live; the sheets take
    // it from here.
    ExportServices services;
    QTemporaryDir dir;

    ModelWatcher watcher;

    // Returns a sheet already laid out and shown, since the tests click and type into visible
    // widgets. The view model is passed by reference, so each test declares it before the sheet;
    // locals are destroyed in reverse order and the sheet goes first. A window that is never
    // exposed gives only a warning, and the test goes on.
    std::unique_ptr<ExportSheetView> makeSheet(ViewModel& viewModel) {
        auto sheet = std::make_unique<ExportSheetView>(ViewContext{viewModel, watcher, dialogs}, services);
        sheet->resize(sheet->sizeHint());
        sheet->show();
        if (!QTest::qWaitForWindowExposed(sheet.get())) qWarning("sheet not exposed");
        return sheet;
    }

    // Presses OK on the sheet's alert.
    static void dismissAlert(ExportSheetView& sheet) {
        QMessageBox* alert = sheet.alert();
        QVERIFY(alert);
        alert->buttons().front()->click();
        QTRY_VERIFY(!sheet.showingAlert());
    }

private slots:
    // Qt Test runs this before every test function. The fakes are overwritten in place, so their
    // addresses stay the same and earlier counts, answers and records are gone. The clock is fixed
    // at kExportTime, which lets a test generate the expected document itself and compare it byte
    // for byte.
    void init() {
        dialogs = FakeFileDialogs();
        desktop = FakeDesktop();
        services.fileDialogs = &dialogs;
        services.desktop = &desktop;
        services.clock = [] { return kExportTime; };
        QVERIFY(dir.isValid());
        // The folder object lives as long as the test class, so its contents are removed and the
        // path is made again. The tests that expect an empty folder depend on this.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    void defaultsShowTheConfigurationBeingEdited() {
        Desk desk("Main Layout");
        // Set before the sheet is made, so the picker has to read the region from the keymap when
        // it is built.
        desk.keymap().setKeycodeRegion(KeycodeRegion::ISO);
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);

        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Main Layout"));
        QCOMPARE(sheet->nameField()->placeholderText(), QStringLiteral("ConfigurationName"));
        // Masked because the alignment value can also carry vertical flags, which are of no
        // interest here.
        QCOMPARE(sheet->nameField()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(segmentLabels(sheet->regionPicker()), (QStringList{"JIS", "ANSI", "ISO"}));
        QCOMPARE(sheet->regionPicker()->currentTag(), static_cast<int>(KeycodeRegion::ISO));
        QCOMPARE(sheet->shareButton()->text(), QStringLiteral("Share"));
        QCOMPARE(sheet->exportButton()->text(), QStringLiteral("Export to Karabiner-Elements"));
        QVERIFY(!sheet->showingAlert());
        QVERIFY(sheet->alertMessage().isEmpty());
        QVERIFY(sheet->minimumWidth() >= 300 && sheet->minimumHeight() >= 220);

        // The close button dismisses the sheet and nothing else.
        QSignalSpy rejected(sheet.get(), &QDialog::rejected);
        sheet->closeButton()->click();
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(desk.config->name(), std::string("Main Layout"));
        QCOMPARE(dialogs.saves, 0);
    }

    // Every keystroke renames the configuration; a change made elsewhere (an undo) shows in the
    // field; the next save proposes the new name.
    void nameFieldRenamesAtOnce() {
        Desk desk("Work");
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);
        QLineEdit* field = sheet->nameField();
        field->setFocus();
        // Puts the cursor after the last letter with nothing selected, so the typed "S" is
        // appended to "Work" and does not replace it.
        field->end(false);
        QTest::keyClicks(field, "S");
        QCOMPARE(desk.config->name(), std::string("WorkS"));
        QTest::keyClicks(field, "pace");
        QCOMPARE(desk.config->name(), std::string("WorkSpace"));

        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(desk.config->name(), std::string()); // an empty name is accepted

        // The field is empty at this point, so the text can only come from the configuration. The
        // wait allows the change to arrive through the event loop.
        desk.config->setName("Renamed");
        QTRY_COMPARE(field->text(), QStringLiteral("Renamed"));
        sheet->share();
        QCOMPARE(dialogs.proposedName, QStringLiteral("Renamed.json"));
        QCOMPARE(dialogs.saveFilters, QStringList{QStringLiteral("JSON (*.json)")});
    }

    void regionPickerWritesTheKeymap() {
        Desk desk;
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);
        // ANSI comes last on purpose: the picker then stands on ANSI, and the JIS set on the
        // keymap afterwards is a real change for it to follow.
        for (const auto& [label, region] : {std::pair{QStringLiteral("JIS"), KeycodeRegion::JIS},
                                            std::pair{QStringLiteral("ISO"), KeycodeRegion::ISO},
                                            std::pair{QStringLiteral("ANSI"), KeycodeRegion::ANSI}}) {
            clickSegment(sheet->regionPicker(), label);
            QCOMPARE(desk.keymap().keycodeRegion(), region);
        }
        desk.keymap().setKeycodeRegion(KeycodeRegion::JIS);
        QTRY_COMPARE(sheet->regionPicker()->currentTag(), static_cast<int>(KeycodeRegion::JIS));
    }

    // A failed export shows "Export Failed" with the warning icon and the error's message, and asks
    // for no file; "OK" closes only the alert, and the next failure shows its own message.
    void failedExportShowsItsMessage() {
        Desk empty("Nothing yet");
        ViewModel viewModel;
        viewModel.setConfiguration(empty.config);
        auto sheet = makeSheet(viewModel);
        // An answer is ready although none should be asked for. If the export opened the panel
        // anyway, the count of saves would show it below.
        dialogs.saveAnswers = {dir.filePath("rules.json")};

        sheet->exportButton()->click();
        QVERIFY(sheet->showingAlert());
        QCOMPARE(sheet->alert()->windowTitle(), QStringLiteral("Export Failed"));
        QCOMPARE(sheet->alert()->text(), QStringLiteral("Export Failed"));
        QCOMPARE(sheet->alert()->icon(), QMessageBox::Warning);
        QCOMPARE(sheet->alert()->informativeText(), QStringLiteral("This preset does not contain any customizations."));
        saveAlertPicture(*sheet, "export_failed");
        QCOMPARE(sheet->alert()->buttons().size(), 1);
        // The ampersand marks a button's keyboard shortcut and is not part of the label as shown.
        QCOMPARE(sheet->alert()->buttons().front()->text().remove('&'), QStringLiteral("OK"));
        QCOMPARE(dialogs.saves, 0);
        dismissAlert(*sheet);
        QVERIFY(sheet->isVisible());
        // The message can still be read after the alert is closed; only the alert itself is gone.
        QCOMPARE(sheet->alertMessage(), QStringLiteral("This preset does not contain any customizations."));

        Desk broken("Broken");
        // One valid mapping, so this export is not stopped for having no customizations and the
        // combo of a single key is what fails.
        broken.map(broken.a, Layer::layer0, ToKeycode(ToKeycode::LetterKeys::x), 1);
        auto lone = broken.combo({broken.j}, Layer::layer1, 7);
        setTap(*lone->toDetail(), ToKeycode(ToKeycode::ControlsAndSymbols::escape));
        viewModel.setConfiguration(broken.config); // the sheet acts on the configuration current now
        sheet->exportButton()->click();
        QVERIFY(sheet->showingAlert());
        QCOMPARE(sheet->alert()->windowTitle(), QStringLiteral("Export Failed"));
        QCOMPARE(sheet->alert()->icon(), QMessageBox::Warning);
        QCOMPARE(sheet->alert()->informativeText(),
                 QStringLiteral("Combo \u201CJ\u201D (condition \u201CDefault\u201D, Layer 1): A combo must include at "
                                "least two simultaneous key presses."));
        // With a single failure the message says everything, so there are no details to show.
        QVERIFY(sheet->alert()->detailedText().isEmpty());
        QCOMPARE(dialogs.saves, 0);
        QVERIFY(QDir(dir.path()).isEmpty());
        dismissAlert(*sheet);

        // More failures than the message names: all of them behind "Show Details...".
        for (const auto& key : {broken.a, broken.s, broken.d, broken.f, broken.g, broken.h, broken.k, broken.caps})
            setTapMacro(*key->toDetail(SpecificCondition::condition0, Layer::layer2), "deleted");
        sheet->exportButton()->click();
        QVERIFY(sheet->showingAlert());
        // Nine failures in all: the lone combo from before and the eight keys just given a macro
        // that does not exist. On a line each they are parted by eight line breaks. The message
        // names eight and its last line counts the ninth.
        QCOMPARE(sheet->alert()->detailedText().count(QLatin1Char('\n')), 8);
        QVERIFY(sheet->alert()->informativeText().endsWith(
            QStringLiteral("\u2026 and 1 more. Show Details lists them all.")));
        dismissAlert(*sheet);
    }

    // A successful export writes exactly the generated document and shows nothing.
    void successfulExportWritesTheDocument() {
        Desk desk("Main Layout");
        desk.map(desk.a, Layer::layer0, ToKeycode(ToKeycode::LetterKeys::x), 1);
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);
        const QString path = dir.filePath("Main Layout.json");
        dialogs.saveAnswers = {path};

        sheet->exportButton()->click();
        QVERIFY(!sheet->showingAlert());
        QCOMPARE(dialogs.proposedName, QStringLiteral("Main Layout.json"));
        // Compares the whole file with a document generated here for the same time the fake clock
        // gives, so any difference in the bytes fails.
        QCOMPARE(readAll(path), QByteArray::fromStdString(keymapAndCombo_allApp(*desk.config, kExportTime)));
        QCOMPARE(desktop.revealed, QStringList{path});
        QCOMPARE(desktop.opened.size(), 1);

        // Written, but nothing took the import address: the alert says where the file is.
        desktop.takesUrls = false;
        // The same path again: the file from the first run is already there, and the export must
        // still write and report it.
        dialogs.saveAnswers = {path};
        sheet->exportButton()->click();
        QVERIFY(sheet->showingAlert());
        QCOMPARE(sheet->alert()->windowTitle(), QStringLiteral("Export Result"));
        // The file was written, so this alert is a notice and must not look like a failure.
        QVERIFY(sheet->alert()->icon() != QMessageBox::Warning);
        QVERIFY2(!sheet->alert()->iconPixmap().isNull(), "the application's icon");
        QVERIFY(sheet->alertMessage().contains(QDir::toNativeSeparators(path)));
        saveAlertPicture(*sheet, "export_result");
        dismissAlert(*sheet);
    }

    // "Share" writes the configuration file, which reads back; a cancelled panel does nothing; a
    // failed save is shown and leaves an old file as it was.
    void shareSavesAConfigurationFile() {
        Desk desk("Shared");
        desk.map(desk.s, Layer::layer2, ToKeycode(ToKeycode::LetterKeys::q), 3);
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);

        // An empty answer stands for a cancelled panel. It still counts as one save asked for,
        // which shows that the panel did open.
        dialogs.saveAnswers = {std::nullopt};
        sheet->shareButton()->click();
        QCOMPARE(dialogs.saves, 1);
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(!sheet->showingAlert());

        const QString path = dir.filePath("Shared.json");
        dialogs.saveAnswers = {path};
        sheet->shareButton()->click();
        QVERIFY(!sheet->showingAlert());
        QCOMPARE(desktop.revealed, QStringList{path});
        const auto loaded = loadConfigurationFile(path.toStdString());
        QVERIFY2(loaded, loaded.error.c_str());
        // Comparing the JSON text of both configurations covers every value the format stores,
        // without naming each one.
        QCOMPARE(loaded.configuration->toJson().dump(), desk.config->toJson().dump());
        // Kept so that the failed save further down can be shown to leave these bytes alone.
        const QByteArray saved = readAll(path);

        // A number no file can hold: refused before anything is written.
        desk.config->setDisplayKeySize(std::nan(""));
        // Points at the existing file, since the refusal has to come before that file is touched.
        // JSON has no way to write NaN, and the message names the value at fault.
        dialogs.saveAnswers = {path};
        sheet->shareButton()->click();
        QVERIFY(sheet->showingAlert());
        QCOMPARE(sheet->alert()->windowTitle(), QStringLiteral("Share Failed"));
        QCOMPARE(sheet->alert()->icon(), QMessageBox::Warning);
        QVERIFY(sheet->alertMessage().startsWith(QStringLiteral("The configuration file could not be saved.\n")));
        QVERIFY(sheet->alertMessage().contains(QStringLiteral("displayKeySize")));
        QCOMPARE(readAll(path), saved);
        dismissAlert(*sheet);

        // A place that cannot be written.
        desk.config->setDisplayKeySize(65);
        // A folder cannot be opened as a file, so the write itself fails this time. The key size
        // is an ordinary number again, which leaves the path as the only cause.
        dialogs.saveAnswers = {dir.path()};
        sheet->shareButton()->click();
        QVERIFY(sheet->showingAlert());
        // Hidden files are listed too, so a temporary file left behind by the failed save would
        // also be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Shared.json"});
        // Still the one from the successful save: neither failure reveals anything.
        QCOMPARE(desktop.revealed.size(), 1);
        dismissAlert(*sheet);
    }

    // Renaming in the sheet renames the row of the list and the window at once.
    void renameShowsInTheWindow() {
        AppFixture f;
        // Gives the application the same fake services as the other tests, so nothing here reaches
        // the real desktop or a real save panel.
        f.views = HostedViews::standard(services);
        const auto ids = f.seed({"alpha", "beta"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        f.content().exportAction()->trigger();
        QTRY_VERIFY(f.content().editor()->exportSheet());
        auto* sheet = qobject_cast<ExportSheetView*>(f.content().editor()->exportSheet());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        sheet->nameField()->setFocus();
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), "zeta");
        // The row is not only renamed but moved: "alpha" stood before "beta", and as "zeta" it
        // comes after it.
        QTRY_COMPARE(f.rowNames(), (QStringList{"beta", "zeta"}));
        QTRY_COMPARE(app.window().windowTitle(), QStringLiteral("zeta"));
        sheet->reject();
    }

    // Either field that renames takes no more characters than a name may hold: typing stops at
    // the limit, a longer paste is cut there, and the field says so.
    void namesStopAtTheirLimitWithAMessage() {
        AppFixture f;
        f.views = HostedViews::standard(services);
        // Fills the name to the limit with characters that take three bytes each in UTF-8. A limit
        // that counted bytes would cut this name to a third, so the checks show that characters
        // are counted.
        const QString longest(int(maxShownTextLength), QChar(u'\u540D')); // 名, a character of three bytes
        const auto ids = f.seed({longest.toStdString()});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        QLineEdit* row = f.renameChosen();
        QVERIFY(row);
        const std::shared_ptr<Configuration> configuration = app.viewModel().configuration();
        QVERIFY(configuration);

        row->setFocus();
        row->end(false);
        QTest::keyClicks(row, "x");
        QCOMPARE(QString::fromStdString(configuration->name()), longest);
        QCOMPARE(row->text(), longest);
        const QString notice = QStringLiteral("This text holds at most 1000 characters: the rest was left out.");
        QTRY_COMPARE(QToolTip::text(), notice);
        // The paste below must raise the same notice, so the first one is taken down; otherwise
        // the later wait could be met by the old tooltip.
        QToolTip::hideText();
        // A full name can still be shortened: one character goes, and the rest stays as it was.
        QTest::keyClick(row, Qt::Key_Backspace);
        QCOMPARE(QString::fromStdString(configuration->name()), longest.chopped(1));

        f.content().exportAction()->trigger();
        QTRY_VERIFY(f.content().editor()->exportSheet());
        auto* sheet = qobject_cast<ExportSheetView*>(f.content().editor()->exportSheet());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QLineEdit* field = sheet->nameField();
        // Far beyond the limit. The paste replaces the whole selected name, so exactly the first
        // 1000 characters must remain, in the field and in the configuration alike.
        QGuiApplication::clipboard()->setText(QString(1'000'001, QChar(u'x')));
        field->setFocus();
        field->selectAll();
        field->paste();
        const QString cut(1000, QChar(u'x'));
        QCOMPARE(QString::fromStdString(configuration->name()), cut);
        QCOMPARE(field->text(), cut);
        QTRY_COMPARE(QToolTip::text(), notice);
        sheet->reject();
    }

    // Return acts on the button that has the focus, as Space does, and on the export from the name
    // field. The sheet opens with the focus on the export.
    void returnPressesTheFocusedButton_data() {
        // An empty value means that the test does not move the focus, so that row checks the
        // widget the sheet itself chose.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("shares"); // whether Share is pressed, else the export
        QTest::newRow("export, as the sheet opens") << QString() << false;
        QTest::newRow("share") << QStringLiteral("share") << true;
        QTest::newRow("name field") << QStringLiteral("name") << false;
    }
    void returnPressesTheFocusedButton() {
        QFETCH(QString, focus);
        QFETCH(bool, shares);
        Desk desk("Main Layout");
        desk.map(desk.a, Layer::layer0, ToKeycode(ToKeycode::LetterKeys::x), 1);
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);
        sheet->activateWindow();
        // Without an active window the application has no focus widget, and the check of the
        // opening focus would find none.
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        if (focus == QStringLiteral("share")) sheet->shareButton()->setFocus(Qt::TabFocusReason);
        if (focus == QStringLiteral("name")) sheet->nameField()->setFocus(Qt::TabFocusReason);
        if (focus.isEmpty()) QCOMPARE(QApplication::focusWidget(), sheet->exportButton());

        // Through the window, to whatever has the focus; every panel is cancelled.
        QSignalSpy shared(sheet->shareButton(), &QPushButton::clicked);
        QSignalSpy exported(sheet->exportButton(), &QPushButton::clicked);
        // Sent to the window and not to a chosen widget, so Qt's own focus handling decides who
        // gets the key, as with a real keyboard.
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
        // Either button opens one save panel, so this shows that Return acted exactly once; the
        // two spies then tell which button it was.
        QCOMPARE(dialogs.saves, 1);
        QCOMPARE(shared.size(), shares ? 1 : 0);
        QCOMPARE(exported.size(), shares ? 0 : 1);
        // Return must not close the dialog by accepting it, and a cancelled panel leaves the sheet
        // open.
        QVERIFY(sheet->isVisible());
        sheet->reject();
    }

    // Only the saving is checked; the picture is there for a person to look at.
    void screenshot() {
        Desk desk("Main Layout");
        ViewModel viewModel;
        viewModel.setConfiguration(desk.config);
        auto sheet = makeSheet(viewModel);
        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        QVERIFY(sheet->grab().save(folder + "/export_sheet.png"));
    }
};

// Supplies the main function with the application object that widgets need. The include after it
// brings in the meta-object code, needed because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(ExportSheetTest)
#include "export_sheet_test.moc"
