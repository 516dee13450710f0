#include "app/exporting/ExportToKarabiner.h"
#include "app/exporting/ExportSheetView.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "../core/export/DocumentFixture.h"
#include "EditorWindow.h"
#include "FakeServices.h"
#include "export/ExportError.h"
#include "export/ImportURL.h"
#include "export/RuleDocument.h"
#include "model/ChangeHub.h"
#include "model/document/DeviceDetail.h"
#include "support/WindowSystemInput.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/SystemColors.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsView.h"
#include "views/keycap/KeycapViews.h"

using namespace kq;
using namespace kq::test;

namespace {

// While it lives, the files this process writes may not grow past `bytes`: a write that would is cut
// short there, as on a disk with that much room, and the next one is refused (EFBIG, its signal
// ignored).
class WrittenSizeLimit {
public:
    explicit WrittenSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WrittenSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    WrittenSizeLimit(const WrittenSizeLimit&) = delete;
    WrittenSizeLimit& operator=(const WrittenSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

// A configuration with one customised key.
struct Exportable {
    Desk desk{"Main Layout"};
    Exportable() { desk.map(desk.a, Layer::layer0, ToKeycode(ToKeycode::LetterKeys::x), 1); }
};

// An export as the export button runs it: its marks are no edits. Whether it stopped.
bool markingExportStops(Configuration& configuration) {
    const RecordingPause notAnEdit;
    try {
        (void)keymapAndCombo_allApp(configuration);
    } catch (const ExportError&) {
        return true;
    }
    return false;
}

// The message of `identifier` in the device's settings: on as many lines as it needs, inside the
// popover, the rows below it under it (waited for: the popover takes its new size a turn later).
void expectWholeLines(DeviceDetailView& detail, int identifier) {
    const IdentifierGroup* group = detail.identifierGroup(identifier);
    QWidget* popover = detail.window();
    const QLabel* line = group->problemLabel();
    QTRY_VERIFY(line->isVisible());
    const auto where = [&] {
        const QRect inPopover(line->mapTo(popover, QPoint(0, 0)), line->size());
        return QStringLiteral("%1 in %2, %3 high for %4")
            .arg(QDebug::toString(inPopover), QDebug::toString(popover->rect()))
            .arg(line->height())
            .arg(line->heightForWidth(line->width()));
    };
    QTRY_VERIFY2(line->height() >= line->heightForWidth(line->width()), qPrintable(where()));
    QTRY_VERIFY2(popover->rect().contains(QRect(line->mapTo(popover, QPoint(0, 0)), line->size())),
                 qPrintable(where()));
    QVERIFY2(line->width() >= group->field()->width() * 3 / 4, qPrintable(where()));
    const int bottom = line->mapTo(popover, QPoint(0, line->height())).y();
    for (int below = identifier + 1; below < 3; ++below) {
        const IdentifierGroup* next = detail.identifierGroup(below);
        QVERIFY2(next->mapTo(popover, QPoint(0, 0)).y() >= bottom, qPrintable(where()));
    }
}


// Sees every event the application delivers, before its receiver does, while it lives.
class ApplicationEventSpy : public QObject {
public:
    explicit ApplicationEventSpy(std::function<void(QObject*, QEvent*)> seen) : seen_(std::move(seen)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        seen_(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> seen_;
};

} // namespace

class ExportToKarabinerTest : public QObject {
    Q_OBJECT

    FakeFileDialogs dialog;
    FakeDesktop desktop;
    ExportServices services;
    QTemporaryDir dir;

    QStringList writtenFiles() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // A key remapped (so there is something to export) and one identifier of the main keyboard
    // switched on with a value the export refuses, each an undo step as the inspector makes it.
    static void refuseAnIdentifier(EditorWindow& e, DeviceIdentifier identifier, const std::string& stored) {
        {
            ActionScope step("Key");
            e.targetOfQ()->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0),
                                    WithModifier());
        }
        {
            ActionScope step("Identifier");
            auto& device = *e.config().keymap()->main()->sectionDetail()->deviceDetail();
            if (identifier == DeviceIdentifier::vendor) {
                device.setIs_vendor_id_Enabled(true);
                device.setVendor_id(stored);
            } else {
                device.setIs_product_id_Enabled(true);
                device.setProduct_id(stored);
            }
        }
        e.settle();
    }

private slots:
    void init() {
        dialog = FakeFileDialogs();
        desktop = FakeDesktop();
        desktop.takesUrls = false;
        services.fileDialogs = &dialog;
        services.desktop = &desktop;
        services.clock = [] { return kExportTime; };
        QVERIFY(dir.isValid());
        for (const QString& name : writtenFiles()) QFile::remove(dir.filePath(name));
    }

    // An export error is reported with its message and no panel opens; the culprit is selected.
    void errorShowsItsMessageAndNoDialog() {
        Exportable exportable;
        auto& desk = exportable.desk;
        auto lone = desk.combo({desk.j}, Layer::layer2, 7);
        setTap(*lone->toDetail(), ToKeycode(ToKeycode::ControlsAndSymbols::escape));
        dialog.saveAnswers = {dir.filePath("rules.json")};

        const ExportResult result = exportToKarabiner(*desk.config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::failed);
        QCOMPARE(result.alertMessage, QStringLiteral("Combo \u201CJ\u201D (condition \u201CDefault\u201D, Layer 2): "
                                                     "A combo must include at least two simultaneous key presses."));
        QVERIFY(result.alertDetails.isEmpty());
        QCOMPARE(dialog.saves, 0);
        QVERIFY(writtenFiles().isEmpty());
        QCOMPARE(desk.selections().combo(), lone);
        QCOMPARE(desk.selections().layer(), Layer::layer2);

        Desk empty;
        const ExportResult nothing = exportToKarabiner(*empty.config, nullptr, services);
        QCOMPARE(nothing.alertMessage, QStringLiteral("This preset does not contain any customizations."));
        QCOMPARE(dialog.saves, 0);
    }

    // Many failures: the alert names the first few and how many more; its details name them all.
    void manyFailuresShowTheFirstAndListAllInTheDetails() {
        Exportable exportable;
        auto& desk = exportable.desk;
        const std::vector<std::shared_ptr<KeyboardKey>> keys{desk.a, desk.s, desk.d, desk.f,    desk.g,
                                                             desk.h, desk.j, desk.k, desk.caps, desk.space};
        for (const auto& key : keys) {
            auto& t = *key->toDetail(SpecificCondition::condition0, Layer::layer3);
            setTapMacro(t, "deleted");
        }
        const ExportResult result = exportToKarabiner(*desk.config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::failed);
        const QStringList lines = result.alertMessage.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), kExportFailuresShown + 2);
        QCOMPARE(lines.front(), QStringLiteral("10 problems stop the export:"));
        QCOMPARE(lines[1],
                 QStringLiteral("\u2022 Key \u201CA\u201D on mainKeyboard (condition \u201CDefault\u201D, "
                                "Layer 3): The assigned macro could not be found. It may have been deleted."));
        QCOMPARE(lines.back(), QStringLiteral("\u2026 and 2 more. Show Details lists them all."));
        const QStringList details = result.alertDetails.split(QLatin1Char('\n'));
        QCOMPARE(details.size(), 10);
        QVERIFY(details.back().startsWith(QStringLiteral("Key \u201C\u2423\u201D on mainKeyboard")));
        QCOMPARE(desk.selections().keyboardKey(), desk.a);
        QCOMPARE(dialog.saves, 0);
    }

    // A device name of a thousand characters (the longest a name may be), with its Vendor ID on but
    // not set (earlier versions stored the key name for none, which the form shows empty): the alert
    // names the identifier as the form does and shortens the name in its middle; the details hold
    // the name whole.
    void longNamesAreShortenedAndWholeInTheDetails() {
        Exportable exportable;
        auto& desk = exportable.desk;
        const std::string name = "Keyboard" + std::string(984, '-') + "Finished";
        auto& device = *desk.config->keymap()->main()->sectionDetail()->deviceDetail();
        device.setDevice_name(name);
        device.setVendor_id("vendor_id"); // as earlier versions stored it
        device.setIs_vendor_id_Enabled(true);
        const ExportResult result = exportToKarabiner(*desk.config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::failed);
        const QString shortened = QStringLiteral("Keyboard") + QString(22, QLatin1Char('-')) +
                                  QStringLiteral("\u2026") + QString(21, QLatin1Char('-')) + QStringLiteral("Finished");
        QCOMPARE(result.alertMessage,
                 QStringLiteral(
                     "Device \u201C%1\u201D: Its vendor_id is switched on but not set. Enter it, or switch it off.")
                     .arg(shortened));
        QCOMPARE(result.alertDetails,
                 QStringLiteral(
                     "Device \u201C%1\u201D: Its vendor_id is switched on but not set. Enter it, or switch it off.")
                     .arg(QString::fromStdString(name)));
        QCOMPARE(dialog.saves, 0);
    }

    // Cancelling writes nothing and shows nothing.
    void cancelWritesNothing() {
        Exportable exportable;
        dialog.saveAnswers = {std::nullopt};
        const ExportResult result = exportToKarabiner(*exportable.desk.config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::cancelled);
        QVERIFY(!result.showsAlert());
        QCOMPARE(dialog.saves, 1);
        QCOMPARE(dialog.proposedName, QStringLiteral("Main Layout.json"));
        QCOMPARE(dialog.saveFilters, QStringList{QStringLiteral("JSON (*.json)")});
        QVERIFY(writtenFiles().isEmpty());
        QVERIFY(desktop.revealed.isEmpty());
        QVERIFY(desktop.opened.isEmpty());
    }

    // The file holds exactly the generated document; when no program takes the import address
    // the user is told where the file is.
    void successWritesTheExactDocument() {
        Exportable exportable;
        auto& config = *exportable.desk.config;
        const QString path = dir.filePath(QStringLiteral("My rules #1 & 100% sure?.json"));
        dialog.saveAnswers = {path};

        const ExportResult result = exportToKarabiner(config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::savedOnly);
        QCOMPARE(result.path, path);
        QVERIFY(result.alertMessage.contains(path));
        QVERIFY(result.alertMessage.contains(QStringLiteral("Karabiner-Elements")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes, QByteArray::fromStdString(keymapAndCombo_allApp(config, kExportTime)));
        QCOMPARE(writtenFiles(), QStringList{QFileInfo(path).fileName()});

        QCOMPARE(desktop.revealed, QStringList{path});
        QCOMPARE(desktop.opened.size(), 1);
        // The address reaches the desktop exactly as built, and its query decodes back to the file.
        const QUrl url = desktop.opened.front();
        QCOMPARE(url.toString(QUrl::FullyEncoded).toStdString(), karabinerImportURL(path.toStdString()));
        QCOMPARE(url.scheme(), QStringLiteral("karabiner"));
        QCOMPARE(url.path(), QStringLiteral("/assets/complex_modifications/import"));
        const QUrl file_url(QUrlQuery(url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
        QCOMPARE(file_url.toLocalFile(), path);
    }

    void handedOverShowsNothing() {
        Exportable exportable;
        const QString path = dir.filePath(QStringLiteral("rules.json"));
        dialog.saveAnswers = {path};
        desktop.takesUrls = true;
        const ExportResult result = exportToKarabiner(*exportable.desk.config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::handedOver);
        QVERIFY(!result.showsAlert());
        QVERIFY(QFile::exists(path));
    }

    // A file that cannot be written is reported; nothing is revealed or handed over.
    void writeFailureIsReported() {
        Exportable exportable;
        dialog.saveAnswers = {dir.filePath(QStringLiteral("missing folder/rules.json"))};
        const ExportResult result = exportToKarabiner(*exportable.desk.config, nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::failed);
        // In English, with the file and the system's reason on lines of their own.
        QVERIFY2(result.alertMessage.startsWith(QStringLiteral("The rule file could not be saved.\n")),
                 qPrintable(result.alertMessage));
        QVERIFY(result.alertMessage.contains(QStringLiteral("missing folder")));
        QVERIFY(result.alertMessage.count(QLatin1Char('\n')) >= 2);
        QVERIFY(desktop.revealed.isEmpty());
        QVERIFY(desktop.opened.isEmpty());
    }

    // A disk that fills up in the middle of the file: the system cuts the write short without a
    // reason (a limit on the size a process may write makes that short write, as a nearly full disk
    // does). The message says the disk is full and how much the file needs; an older file stays.
    void aShortWriteIsToldAsAFullDisk() {
        const QString path = dir.filePath(QStringLiteral("rules.json"));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an older file");
        }
        // 2,400,000 bytes of valid JSON.
        std::string document = "{\"title\": \"";
        document.append(2'400'000 - document.size() - 2, 'x');
        document += "\"}";
        QCOMPARE(document.size(), std::size_t(2'400'000));
        dialog.saveAnswers = {path};
        ExportResult result;
        {
            const WrittenSizeLimit limit(2'000'000);
            result = writeExportedJSON(document, "rules.json", nullptr, services);
        }
        QCOMPARE(result.status, ExportResult::Status::failed);
        QVERIFY2(result.alertMessage.startsWith(QStringLiteral("The rule file could not be saved.\n")),
                 qPrintable(result.alertMessage));
        QVERIFY2(result.alertMessage.contains(QStringLiteral("No space left on device. The file needs 2.4 MB")),
                 qPrintable(result.alertMessage));
        QVERIFY(!result.alertMessage.contains(QStringLiteral("Unknown error")));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an older file"));
        QCOMPARE(writtenFiles(), QStringList{QStringLiteral("rules.json")});
        QVERIFY(desktop.revealed.isEmpty());
    }

    // The last guard: a document that does not parse is never offered for saving.
    void brokenDocumentIsNotWritten() {
        dialog.saveAnswers = {dir.filePath(QStringLiteral("rules.json"))};
        const ExportResult result = writeExportedJSON("{\"title\": \"x\", \"rules\": [", "x.json", nullptr, services);
        QCOMPARE(result.status, ExportResult::Status::failed);
        QVERIFY(result.alertMessage.startsWith(QStringLiteral("The export stopped on an internal error.")));
        QCOMPARE(dialog.saves, 0);
        QVERIFY(writtenFiles().isEmpty());
    }

    // The desktop's own services report an address that nothing handles as not taken.
    void systemDesktopRefusesAnUnhandledScheme() {
        QVERIFY(!ExportDesktop::system().openUrl(QUrl(QStringLiteral("keyquilt-no-such-scheme://x/y?url=z"))));
    }

    // The desktop's save panel adds ".json" to a name typed without it.
    void systemSavePanelAddsTheExtension() {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel) return;
            poll.stop();
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("typed"));
            QMetaObject::invokeMethod(panel, "accept", Qt::QueuedConnection);
        });
        poll.start();
        const auto chosen = FileDialogs::system().saveFile(nullptr, QStringLiteral("Export"), dir.filePath("Main.json"),
                                                           {QStringLiteral("JSON (*.json)")});
        QVERIFY(chosen);
        QCOMPARE(QFileInfo(*chosen).fileName(), QStringLiteral("typed.json"));
        QCOMPARE(FileDialogs::defaultSuffix({QStringLiteral("Configuration (*.json *.zip)")}), QStringLiteral("json"));
        QCOMPARE(FileDialogs::defaultSuffix({QStringLiteral("All files (*)")}), QString());
    }

    void proposedNameIsAFileName() {
        Exportable exportable;
        exportable.desk.config->setName("Work/Home");
        exportToKarabiner(*exportable.desk.config, nullptr, services);
        QCOMPARE(dialog.proposedName, QStringLiteral("Work_Home.json"));
        exportable.desk.config->setName("");
        exportToKarabiner(*exportable.desk.config, nullptr, services);
        QCOMPARE(dialog.proposedName, QStringLiteral("Untitled.json"));
    }

    // A device whose Product ID is switched on but empty stops the export: the editor turns to the
    // deviceEdit tab with that device's plate and its settings' gear in sight; the selected key stays
    // as it was and nothing is marked.
    void deviceFailureShowsTheDeviceAndMarksNoKey() {
        EditorWindow e(SelectedTab::remap);
        e.clickKey(e.keyQ());
        QCOMPARE(e.view().keyboardKey(), e.keyQ());
        const auto selectedCombo = e.view().combo();
        auto& device = *e.config().keymap()->main()->sectionDetail()->deviceDetail();
        {
            ActionScope step("Key");
            e.targetOfQ()->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0),
                                    WithModifier());
        }
        {
            ActionScope step("Product ID");
            device.setIs_product_id_Enabled(true);
            device.setProduct_id("");
        }
        e.settle();

        // The export button of the sheet, as the person presses it.
        ModelWatcher watcher;
        ExportSheetView sheet(ViewContext{e.f.app->viewModel(), watcher, dialog}, services);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.exportButton()->click();
        QVERIFY(sheet.showingAlert());
        QVERIFY2(sheet.alertMessage().startsWith(QStringLiteral("Device \u201C")), qPrintable(sheet.alertMessage()));
        QCOMPARE(dialog.saves, 0);
        QCOMPARE(e.view().tab(), SelectedTab::deviceEdit);
        QCOMPARE(e.view().keyboardKey(), e.keyQ());
        QCOMPARE(e.view().combo(), selectedCombo);
        QVERIFY(!hasExportMarks(e.config()));

        auto* canvas = e.shown<AllDeviceView>();
        QVERIFY(canvas);
        const auto gearInSight = [canvas] {
            const DeviceView* plate = canvas->deviceView(Devices::main);
            const QWidget* gear = plate ? plate->gearButton() : nullptr;
            if (!gear || !gear->isVisible()) return false;
            return canvas->viewport()->rect().contains(
                QRect(gear->mapTo(canvas->viewport(), QPoint(0, 0)), gear->size()));
        };
        QTRY_VERIFY(gearInSight());

        // The alert read, the sheet makes way and the device's settings open at the gear, with the
        // Product ID's group open and its field in sight and focused, ready to be typed into.
        QMessageBox* alert = sheet.alert();
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        pointerClick(screenPoint(alert->button(QMessageBox::Ok)));
        QTRY_VERIFY(!sheet.isVisible());
        DeviceView* plate = canvas->deviceView(Devices::main);
        QVERIFY(plate);
        QTRY_VERIFY(plate->showingPopover());
        auto* detail = qobject_cast<DeviceDetailView*>(plate->popover()->content());
        QVERIFY(detail);
        const IdentifierGroup* product = detail->identifierGroup(static_cast<int>(DeviceIdentifier::product));
        QVERIFY(product->isExpanded());
        QVERIFY(!detail->identifierGroup(static_cast<int>(DeviceIdentifier::vendor))->isExpanded());
        QLineEdit* field = product->field();
        QTRY_VERIFY(
            field->isVisible() && field->height() >= field->sizeHint().height() &&
            plate->popover()->rect().contains(QRect(field->mapTo(plate->popover(), QPoint(0, 0)), field->size())));
        QTRY_VERIFY(field->hasFocus());
    }

    // A message that comes while the device's settings are open (a number typed too long) gets its
    // lines: the popover grows to hold them, nothing cut, nothing under the next row.
    void aMessageShownInAnOpenPopoverGetsItsLines() {
        EditorWindow e(SelectedTab::deviceEdit, QSize(1440, 870));
        auto* canvas = e.shown<AllDeviceView>();
        QVERIFY(canvas);
        DeviceView* plate = canvas->deviceView(Devices::main);
        QVERIFY(plate && plate->gearButton());
        pointerClick(screenPoint(plate->gearButton()));
        QTRY_VERIFY(plate->showingPopover());
        auto* detail = qobject_cast<DeviceDetailView*>(plate->popover()->content());
        QVERIFY(detail);
        IdentifierGroup* vendor = detail->identifierGroup(int(DeviceIdentifier::vendor));
        pointerClick(screenPoint(vendor->headerSwitch()));
        QTRY_VERIFY(vendor->field()->isVisible());
        vendor->field()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(vendor->field()->hasFocus());
        QTest::keyClicks(vendor->field(), QStringLiteral("123456789012345678901234567890"));
        QTest::keyClick(vendor->field(), Qt::Key_Tab);
        QTRY_COMPARE(vendor->problem(), kIdentifierNotice);
        expectWholeLines(*detail, int(DeviceIdentifier::vendor));
        plate->popover()->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/message_in_an_open_popover.png"));
    }

    // An identifier the export refuses opens the device's settings at its field, at the smallest
    // window too, and the field says why at once, on lines that fit the popover: no sliver, nothing
    // cut, also for the longest message and for a "0x" the focus would otherwise take as begun.
    void aRefusedIdentifierOpensItsFieldSayingWhy_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("identifier");
        const int product = int(DeviceIdentifier::product);
        for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
            const QByteArray at = QByteArray::number(size.width());
            QTest::newRow("0x " + at) << QStringLiteral("0x") << kIdentifierNotice << size << product;
            QTest::newRow("05ac " + at) << QStringLiteral("05ac")
                                        << QStringLiteral("Hexadecimal is written after 0x, as in 0x05ac.") << size
                                        << product;
            QTest::newRow("-1 " + at) << QStringLiteral("-1") << kIdentifierNotice << size << product;
            QTest::newRow("twenty nines " + at)
                << QString(20, QLatin1Char('9')) << kIdentifierNotice << size << product;
        }
        // The first identifier, its message over the two below it, in a window a window manager
        // has framed.
        for (const QSize size : {QSize(1024, 700), QSize(1440, 870)})
            QTest::newRow("thirty digits, vendor_id " + QByteArray::number(size.width()))
                << QStringLiteral("123456789012345678901234567890") << kIdentifierNotice << size
                << int(DeviceIdentifier::vendor);
    }
    void aRefusedIdentifierOpensItsFieldSayingWhy() {
        QFETCH(QString, stored);
        QFETCH(QString, said);
        QFETCH(QSize, window);
        QFETCH(int, identifier);
        EditorWindow e(SelectedTab::remap, window);
        refuseAnIdentifier(e, DeviceIdentifier(identifier), stored.toStdString());
        ModelWatcher watcher;
        ExportSheetView sheet(ViewContext{e.f.app->viewModel(), watcher, dialog}, services);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.exportButton()->click();
        QVERIFY(sheet.showingAlert());
        QMessageBox* alert = sheet.alert();
        QTRY_VERIFY(alert && alert->isVisible());
        pointerClick(screenPoint(alert->button(QMessageBox::Ok)));
        QTRY_VERIFY(!sheet.isVisible());
        auto* canvas = e.shown<AllDeviceView>();
        QVERIFY(canvas);
        DeviceView* plate = canvas->deviceView(Devices::main);
        QVERIFY(plate);
        QTRY_VERIFY(plate->showingPopover());
        // Held guarded: a popover closed meanwhile fails the test here, not in freed memory.
        QPointer<DeviceDetailView> detail = qobject_cast<DeviceDetailView*>(plate->popover()->content());
        QVERIFY(detail);
        QPointer<const IdentifierGroup> product = detail->identifierGroup(identifier);
        QTRY_VERIFY(product && product->field()->hasFocus());
        e.settle();
        QVERIFY2(product && plate->showingPopover(), "the settings closed once they had the keyboard");
        QCOMPARE(product->problem(), said);
        QCOMPARE(product->field()->palette().color(QPalette::Text), systemColor(KeycapColor::red));
        QWidget* popover = plate->popover();
        expectWholeLines(*detail, identifier);
        popover->grab().save(
            QStringLiteral(KEYQUILT_BUILD_DIR "/refused_identifier_%1_%2.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))
                .arg(window.width()));
    }

    // Once the alert is read, the window system passes the keyboard on to the settings it opens; on
    // a busy desktop it first takes it from the application (its window manager behind). The
    // settings stay for the person, who has not left: only once they have the keyboard does the
    // application losing it close them.
    void theSettingsStayWhileTheKeyboardIsPassedOn() {
        EditorWindow e(SelectedTab::remap, QSize(1024, 700));
        refuseAnIdentifier(e, DeviceIdentifier::product, "-1");
        ModelWatcher watcher;
        ExportSheetView sheet(ViewContext{e.f.app->viewModel(), watcher, dialog}, services);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.exportButton()->click();
        QMessageBox* alert = sheet.alert();
        QTRY_VERIFY(alert && alert->isVisible());
        // As the settings show, the window system still passes the keyboard on: to the editor's
        // window, then to no window of the application for a moment, and only then to the settings.
        bool keyboardPassed = false;
        ApplicationEventSpy shown([&](QObject* watched, QEvent* event) {
            if (event->type() != QEvent::Show || keyboardPassed || !qobject_cast<PopoverFrame*>(watched)) return;
            keyboardPassed = true;
            windowSystemFocus(e.window().windowHandle(), Delivery::queued);
            windowSystemFocus(nullptr, Delivery::queued);
        });
        pointerClick(screenPoint(alert->button(QMessageBox::Ok)));
        auto* canvas = e.shown<AllDeviceView>();
        QVERIFY(canvas);
        DeviceView* plate = canvas->deviceView(Devices::main);
        QVERIFY(plate);
        QTRY_VERIFY(keyboardPassed);
        QTRY_VERIFY(plate->showingPopover());
        QPointer<DeviceDetailView> detail = qobject_cast<DeviceDetailView*>(plate->popover()->content());
        QVERIFY(detail);
        QPointer<const IdentifierGroup> product = detail->identifierGroup(int(DeviceIdentifier::product));
        QTRY_VERIFY(product && product->field()->hasFocus());
        e.settle();
        QVERIFY2(product && plate->showingPopover(), "the settings closed while the keyboard was passed on");
        // Once they have it, a window manager can still report the keyboard gone for a moment and
        // back in one breath (openbox when our own request to pass it and its own move cross).
        windowSystemFocus(nullptr, Delivery::queued);
        windowSystemFocus(plate->popover()->windowHandle(), Delivery::queued);
        QTRY_COMPARE(windowSystemEventsQueued(), 0);
        e.settle();
        QVERIFY2(product && plate->showingPopover(), "the settings closed on a moment without the keyboard");
        // The person leaves for another application: the settings close.
        windowSystemFocus(nullptr);
        QTRY_VERIFY(!plate->showingPopover());
        QVERIFY(!detail);
    }

    // A row an earlier version saved with the marks of an export, on a key mended since, opens with
    // no mark, and opening it makes nothing due for saving: the row stays as it was stored.
    void aRowSavedWithMarksOpensUnmarkedAndUnwritten() {
        AppFixture f;
        auto configuration = AppFixture::templateConfiguration(SelectedTab::remap);
        configuration->keymap()
            ->enabledKeysWithoutSpacers()
            .at(5)
            ->toDetail(SpecificCondition::condition0, Layer::layer0)
            ->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0),
                       WithModifier());
        const Uuid id = f.seedConfigurations({configuration}).front();
        std::string marked;
        {
            ConfigurationStore store(f.storePath());
            nlohmann::json coding = nlohmann::json::parse(*store.loadCoding(id));
            // Every key target marked, as an earlier version stored the marks of an export.
            const auto markTargets = [](nlohmann::json& key) {
                if (!key.contains("toDetailCollection")) return;
                for (auto& [slot, layers] : key["toDetailCollection"].items())
                    for (auto& [layer, target] : layers.items()) target["error"] = true;
            };
            for (auto& [name, device] : coding["keymap"].items())
                for (const char* block : {"mainRows", "subRows", "tenkeyRows"}) {
                    if (!device.is_object() || !device.contains(block)) continue;
                    for (auto& [member, row] : device[block].items())
                        if (row.is_array())
                            for (auto& key : row) markTargets(key);
                }
            marked = coding.dump();
            QVERIFY(marked.find("\"error\":true") != std::string::npos);
            QVERIFY(store.save(id, configuration->name(), marked));
        }
        f.views = HostedViews::standard();
        f.start();
        f.clickRow(id);
        QTRY_VERIFY(!f.app->viewModel().isPlaceholder() && f.app->viewModel().configuration()->id() == id);
        QVERIFY(!hasExportMarks(*f.app->viewModel().configuration()));
        QVERIFY(!f.app->autosave().isDirty(id));
        QVERIFY(f.app->autosave().flushAll());
        QVERIFY(f.app->store().loadCoding(id) == marked);
    }

    // A key stopped by its deleted macro is marked; an edit elsewhere leaves the mark, and undoing
    // the deletion takes it off.
    void undoingTheDeletionTakesTheMarkOff() {
        Animations::Disabled still;
        EditorWindow e(SelectedTab::remap);
        const auto macro = e.macro();
        const auto target = e.targetOfQ();
        const auto other =
            e.config().keymap()->enabledKeysWithoutSpacers().at(5)->toDetail(e.view().condition(), e.view().layer());
        {
            ActionScope step("Macro");
            target->applyTap(*macro);
        }
        {
            ActionScope step("Delete Macro");
            e.config().macroCollection()->setCollection({});
        }
        e.settle();
        QVERIFY(markingExportStops(e.config()));
        QVERIFY(target->error());

        {
            ActionScope step("Key");
            other->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0),
                            WithModifier());
        }
        e.settle();
        QVERIFY2(target->error(), "an edit that mends nothing leaves the mark");

        e.undo()->trigger(); // the other key
        e.settle();
        QVERIFY(target->error());
        e.undo()->trigger(); // the deletion
        QTRY_VERIFY(!target->error());
        QVERIFY(!markingExportStops(e.config()));
    }

    // In the window, as drawn: the export that fails marks its key with the caution badge; a good
    // export after it leaves no mark on any key, and an Undo that brings the failing target back
    // marks the key again.
    void marksAsTheWindowDrawsThem() {
        Animations::Disabled still;
        EditorWindow e(SelectedTab::remap);
        e.clickKey(e.keyQ());
        auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
        auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(e.keyQ().get()));
        QVERIFY(cell);
        // Whether the cell draws the red caution badge: red ink in the badge's place on its keytop.
        const auto drawsMark = [cell] {
            const KeycapPlan plan = cell->plan();
            const QRect place =
                CautionView{true, plan.metrics, plan.shape, Qt::red}.rect(cell->keytopRect()).toAlignedRect();
            const QImage drawn = cell->grab().toImage().copy(place);
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor ink = drawn.pixelColor(x, y);
                    if (ink.red() > 180 && ink.green() < 120 && ink.blue() < 120) return true;
                }
            return false;
        };
        QVERIFY(!drawsMark());
        const auto target = e.targetOfQ();
        {
            ActionScope step("Macro");
            target->applyTap(*e.macro());
        }
        {
            ActionScope step("Delete Macro");
            e.config().macroCollection()->setCollection({});
        }
        e.settle();
        const auto exportFromTheSheet = [&] {
            ModelWatcher watcher;
            ExportSheetView sheet(ViewContext{e.f.app->viewModel(), watcher, dialog}, services);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            sheet.exportButton()->click();
            sheet.close();
            e.settle();
        };
        exportFromTheSheet();
        QVERIFY(target->error());
        QVERIFY2(drawsMark(), "the failed export draws its mark");

        // The deletion undone: the macro is back and the mark goes.
        e.undo()->trigger();
        e.settle();
        QTRY_VERIFY(!drawsMark());
        // A good export after the failed one: nothing marked, nothing drawn.
        dialog.saveAnswers = {dir.filePath(QStringLiteral("rules.json"))};
        exportFromTheSheet();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("rules.json"))));
        QVERIFY(!hasExportMarks(e.config()));
        QVERIFY(!drawsMark());

        // Failed again, then mended by a key of the palette: the mark goes; the Undo of that key
        // brings the failing target back, marked.
        e.redo()->trigger();
        e.settle();
        exportFromTheSheet();
        QVERIFY(drawsMark());
        const auto [key, sends] = e.targetPaletteKey(0);
        QVERIFY(!key.isNull());
        e.click(key);
        QVERIFY(!target->error());
        QTRY_VERIFY(!drawsMark());
        e.undo()->trigger();
        e.settle();
        QVERIFY(target->error());
        QVERIFY2(drawsMark(), "the Undo that brings the failing target back draws its mark");
    }
};

QTEST_MAIN(ExportToKarabinerTest)
#include "export_to_karabiner_test.moc"
