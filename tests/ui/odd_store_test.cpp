// Odd things in the store and in names, as the window meets them: a row whose id is no UUID is
// listed and refused like a damaged row, an empty store file is refused untouched, and a very long
// name still proposes a file name the file system takes.

#include "AppFixture.h"
#include "../core/store/StoreTestSupport.h"
#include "store/ConfigurationFileCoding.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace kq;
using kq::test::AppFixture;

class OddStoreTest : public QObject {
    Q_OBJECT
private slots:
    void aRowWithABadIdIsListedAndRefusedWhenOpened() {
        AppFixture f;
        f.seed({"Good"});
        {
            kq::test::RawDb raw(f.storePath());
            raw.exec("INSERT INTO configurations (id, name, saved_at, parts, rest) VALUES ('not-a-uuid', 'Stray', 0, "
                     "'', '{}')");
        }
        KeyquiltApp& app = f.start();
        QCOMPARE(f.rowNames(), (QStringList{"Good", "Stray"}));
        const Uuid stray = *f.model().idAt(f.model().index(1, 0));
        f.clickRow(stray);
        QTRY_VERIFY(f.content().alert());
        const QString message = f.content().alert()->informativeText();
        QVERIFY2(message.startsWith(QStringLiteral("Failed to Load Configuration.\n")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("not a valid UUID")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("offers to copy")), qPrintable(message));
        QVERIFY(app.viewModel().isPlaceholder());

        // It can be deleted, which deletes the stored row.
        f.content().alert()->buttons().front()->click();
        f.content().deleteConfiguration(stray);
        QCOMPARE(f.rowNames(), QStringList{"Good"});
        kq::test::RawDb raw(f.storePath());
        QCOMPARE(raw.integer("SELECT count(*) FROM configurations"), 1LL);
    }

    void anEmptyStoreFileIsRefusedUntouched() {
        AppFixture f;
        std::filesystem::create_directories(f.storePath().parent_path());
        kq::test::writeBytes(f.storePath(), "");
        try {
            f.start();
            QFAIL("the empty store was opened");
        } catch (const StoreError& error) {
            QCOMPARE(error.kind(), StoreError::Kind::corrupt);
            // The dialog the application shows before it stops.
            const QString path = QString::fromStdString(f.storePath().string());
            std::unique_ptr<QMessageBox> alert(makeStoreErrorAlert(path, error));
            QVERIFY(alert->informativeText().contains(path));
            QVERIFY2(alert->informativeText().contains(QStringLiteral("empty")), qPrintable(alert->informativeText()));
        }
        QCOMPARE(std::filesystem::file_size(f.storePath()), std::uintmax_t(0));
        QVERIFY(!std::filesystem::exists(f.storePath().string() + "-wal"));
    }

    void aLongNameProposesAFileNameThatFits() {
        AppFixture f;
        std::string name;
        for (int i = 0; i < 333; ++i) name += "名前";
        name += "x"; // 1000 characters, 2,998 bytes
        auto configuration = kq::test::smallConfiguration(name);
        const Uuid id = f.seedConfigurations({configuration}).front();
        f.start();
        f.clickRow(id);
        f.content().shareMenuAction()->trigger();
        QCOMPARE(f.dialogs.saved, 1);
        const QByteArray proposed = f.dialogs.proposedName.toUtf8();
        QVERIFY2(proposed.size() <= 255, proposed.constData());
        QVERIFY(proposed.endsWith(".json"));
        QVERIFY(QString::fromUtf8(proposed).startsWith(QStringLiteral("名前名前")));
        QVERIFY(!proposed.contains('\xEF')); // no replacement character: no character was cut in half
    }
};

QTEST_MAIN(OddStoreTest)
#include "odd_store_test.moc"
