// Every message about a file names the file and says in plain words what is wrong with it, under
// a title that says what failed: imports that are refused, and configuration and rule files that
// cannot be written.

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtTest>

#include <memory>

#include "AppFixture.h"
#include "StoreFaults.h"
#include "../core/store/FullDisk.h"
#include "../core/store/LibraryFixtures.h"
#include "store/ConfigurationFileCoding.h"
#include "app/ConfigurationView.h"
#include "app/exporting/ExportSheetView.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"

using namespace kq;
using kq::test::AppFixture;
using kq::test::SmallFileSystem;

namespace {

void putLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

// A ZIP archive of empty files (whose checksum is 0) stored under the given names, as they are.
QByteArray zipOfEmptyFiles(const QStringList& names) {
    QByteArray local;
    QByteArray central;
    for (const QString& each : names) {
        const QByteArray name = each.toUtf8();
        const quint32 offset = quint32(local.size());
        auto common = [&name](QByteArray& out) {
            putLittleEndian(out, 20, 2);    // version needed
            putLittleEndian(out, 0x800, 2); // names in UTF-8
            putLittleEndian(out, 0, 2);     // stored
            putLittleEndian(out, 0, 2);     // time
            putLittleEndian(out, 0x21, 2);  // 1 January 1980
            putLittleEndian(out, 0, 4);     // checksum of nothing
            putLittleEndian(out, 0, 4);     // sizes
            putLittleEndian(out, 0, 4);
            putLittleEndian(out, quint32(name.size()), 2);
            putLittleEndian(out, 0, 2); // no extra field
        };
        putLittleEndian(local, 0x04034b50, 4);
        common(local);
        local.append(name);
        putLittleEndian(central, 0x02014b50, 4);
        putLittleEndian(central, 20, 2); // made by
        common(central);
        putLittleEndian(central, 0, 2); // no comment
        putLittleEndian(central, 0, 2); // disk
        putLittleEndian(central, 0, 2); // internal attributes
        putLittleEndian(central, 0, 4); // external attributes
        putLittleEndian(central, offset, 4);
        central.append(name);
    }
    QByteArray archive = local + central;
    putLittleEndian(archive, 0x06054b50, 4);
    putLittleEndian(archive, 0, 2);
    putLittleEndian(archive, 0, 2);
    putLittleEndian(archive, quint32(names.size()), 2);
    putLittleEndian(archive, quint32(names.size()), 2);
    putLittleEndian(archive, quint32(central.size()), 4);
    putLittleEndian(archive, quint32(local.size()), 4);
    putLittleEndian(archive, 0, 2);
    return archive;
}

} // namespace

class FileMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // What the user does, the file it is done with (and what it holds), and the plain reason the
    // message must give besides the file's path, under a title that says what failed.
    void messagesNameTheFileAndTheReason_data() {
        QTest::addColumn<QString>("action");   // "import", "share", "export"
        QTest::addColumn<QString>("file");     // under the test's folder; "full/..." on a full file system
        QTest::addColumn<QByteArray>("bytes"); // what an imported file holds
        QTest::addColumn<QString>("reason");
        QTest::newRow("import of an empty file") << "import"
                                                 << "empty.json" << QByteArray() << "The file is empty.";
        QTest::newRow("import of a file cut in half")
            << "import"
            << "half.json" << QByteArray(R"({"name": "Mine", "keymap": {"other": {"sectionDetail": )")
            << "The file is cut short";
        QTest::newRow("import of a file that is no JSON")
            << "import"
            << "notes.json" << QByteArray("notes, not a configuration")
            << "The file is not a JSON document: it holds a word that JSON does not know";
        QTest::newRow("import of blank space") << "import"
                                               << "blank.json" << QByteArray(" \n\t\n") << "The file is empty.";
        QTest::newRow("import of a ZIP whose JSON leads out of it")
            << "import"
            << "unsafe.zip" << zipOfEmptyFiles({"../../evil.json", "notes.txt"})
            << "No JSON file found in ZIP: \"../../evil.json\" was skipped as unsafe (its path leads out of the "
               "archive).";
        QTest::newRow("import of a ZIP whose JSON is absolute")
            << "import"
            << "absolute.zip" << zipOfEmptyFiles({"/tmp/evil.json"})
            << "\"/tmp/evil.json\" was skipped as unsafe (its path is absolute)";
        QTest::newRow("import of a ZIP whose JSON lies in a folder")
            << "import"
            << "nested.zip" << zipOfEmptyFiles({"configs/", "configs/mine.json"})
            << "No JSON file found in ZIP: only the archive's top level is read, and \"configs/mine.json\" lies in a "
               "folder.";
        QTest::newRow("import of an empty JSON file in a ZIP")
            << "import"
            << "hollow.zip" << zipOfEmptyFiles({"mine.json"}) << "The file \"mine.json\" in the ZIP archive is empty.";
        QTest::newRow("import of a file that is gone") << "import"
                                                       << "gone.json" << QByteArray("-") << "The file does not exist.";
        QTest::newRow("share onto a full disk") << "share"
                                                << "full/mine.json" << QByteArray() << "No space left on device";
        QTest::newRow("share into a folder that is gone") << "share"
                                                          << "gone/mine.json" << QByteArray() << "";
        QTest::newRow("export onto a full disk") << "export"
                                                 << "full/rules.json" << QByteArray() << "No space left on device";
    }
    void messagesNameTheFileAndTheReason() {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString title = action == QStringLiteral("import")  ? QStringLiteral("Import Failed")
                              : action == QStringLiteral("share") ? QStringLiteral("Share Failed")
                                                                  : QStringLiteral("Export Failed");
        AppFixture f;
        // The export sheet asks the test's panels and desktop.
        ExportServices services;
        services.fileDialogs = &f.dialogs;
        services.desktop = &f.desktop;
        f.views = HostedViews::standard(services);
        const auto ids = f.seed({"Mine"});
        f.start();
        const QString path = f.dir.filePath(file);
        std::unique_ptr<SmallFileSystem> disk;
        const QByteArray old("the file written before");
        if (file.startsWith(QStringLiteral("full/"))) {
            disk = std::make_unique<SmallFileSystem>(f.dir.filePath(QStringLiteral("full")).toStdString(), 64u << 10);
            if (!disk->mounted())
                QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + disk->whyNot()));
            // A file of an earlier save is there; the failed one leaves it as it was.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write(old);
            earlier.close();
            disk->fill();
        }
        // The file system goes after the application.
        struct CloseFirst {
            AppFixture& f;
            ~CloseFirst() { f.app.reset(); }
        } closeFirst{f};

        QString message;
        if (action == QStringLiteral("import")) {
            if (bytes != "-") {
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(bytes);
            }
            f.dialogs.answers = {path};
            f.content().importConfiguration();
            QTRY_VERIFY(f.content().alert());
            QCOMPARE(f.content().alert()->windowTitle(), title);
            message = f.content().alert()->informativeText();
            QVERIFY(message.startsWith(QStringLiteral("Failed to Load Configuration.\n")));
            QCOMPARE(f.model().configurationCount(), 1);
        } else if (action == QStringLiteral("share")) {
            f.clickRow(ids.front());
            f.dialogs.saveAnswers = {path};
            f.content().shareMenuAction()->trigger();
            QTRY_VERIFY(f.content().alert());
            QCOMPARE(f.content().alert()->windowTitle(), title);
            message = f.content().alert()->informativeText();
            QVERIFY(message.startsWith(QStringLiteral("The configuration file could not be saved.\n")));
        } else {
            f.clickRow(ids.front());
            // Something to export: one key remapped.
            const auto edited = f.app->viewModel().configuration();
            const auto key = edited->keymap()->enabledKeysWithoutSpacers().front();
            key->toDetail(edited->selections()->condition(), edited->selections()->layer())
                ->applyTap(CustomizeKey_to(ToKeycode(ToKeycode::LetterKeys::x), "X", false));
            f.content().exportMenuAction()->trigger();
            auto* sheet = qobject_cast<ExportSheetView*>(f.content().editor()->exportSheet());
            QVERIFY(sheet);
            f.dialogs.saveAnswers = {path};
            sheet->exportConfiguration();
            QTRY_VERIFY(sheet->alert());
            QCOMPARE(sheet->alert()->windowTitle(), title);
            message = sheet->alert()->informativeText();
            sheet->alert()->close();
            sheet->reject();
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        // The reason stands on its own line, after the file; nothing of the file's text is shown.
        QVERIFY2(message.split(QLatin1Char('\n')).size() >= 3 || action == QStringLiteral("export"),
                 qPrintable(message));
        if (disk) {
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), old);
        } else if (action != QStringLiteral("import")) {
            QVERIFY(!QFile::exists(path));
        }
        QVERIFY(f.desktop.revealed.isEmpty()); // nothing is shown as written
    }

    // A file that reads but does not fit in the store (its disk full) is headed as what failed,
    // keeping it, not as a file that could not be loaded.
    void anImportThatDoesNotFitInTheStoreSaysSo() {
        AppFixture f;
        f.seed({"Mine"});
        f.start();
        const QString path = f.dir.filePath(QStringLiteral("imported.json"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(
                QByteArray::fromStdString(encodeConfigurationFile(*kq::test::smallConfiguration("Imported")).bytes));
        }
        kq::test::FullDisk disk(f.storePath().parent_path());
        disk.refuseEveryWrite();
        f.dialogs.answers = {path};
        f.content().importConfiguration();
        QTRY_VERIFY(f.content().alert());
        QCOMPARE(f.content().alert()->windowTitle(), QStringLiteral("Import Failed"));
        const QString message = f.content().alert()->informativeText();
        QVERIFY2(message.startsWith(QStringLiteral("Failed to Save the Imported Configuration.\n") +
                                    QDir::toNativeSeparators(path)),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("the disk is full")), qPrintable(message));
        QVERIFY(disk.refusals() > 0);
        QCOMPARE(f.model().configurationCount(), 1);
        f.content().alert()->close();
        disk.makeRoom();
    }
};

QTEST_MAIN(FileMessagesTest)
#include "file_messages_test.moc"
