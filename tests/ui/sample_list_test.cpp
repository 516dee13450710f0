/*
 * Tests the pane of sample layouts, first alone and then inside the application's window. The pane
 * alone gets hooks that write down the imports and links it hands over, so its behaviour can be
 * checked without a library or a browser. A temporary folder with a few configuration files and
 * pictures takes the place of the application's resources where a test needs to know exactly what
 * is present. The window tests go through the sidebar instead and check what the user is told and
 * how the pane fits. Recorders and folders are created before the panes that use them, and so
 * outlive them.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "AppFixture.h"
#include "SegmentClicks.h"
#include "app/library/SampleResources.h"
#include "app/library/StoredConfigurationsListView.h"
#include "views/widgets/SegmentedControl.h"

using namespace kq;
using kq::test::AppFixture;
using kq::test::clickSegment;

namespace {

// Selects a row the way a user does, with the mouse, so a name label that kept the click to itself
// would make the selection checks fail.
void clickRow(StoredConfigurationsListView& pane, int row) {
    QListWidget* list = pane.list();
    const QRect rect = list->visualItemRect(list->item(row));
    // On the row's name, which passes the click on to the list.
    QLabel* name = pane.row(row)->nameLabel();
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    QVERIFY(rect.isValid());
}

// The group that most tests here use. Its index, 1, is also the one to pass to sampleGroupIndex()
// to reach the same group in the sidebar.
const SampleGroup& english() { return sampleGroups()[1]; }

// Keeps what the pane hands to its hooks, in order and with repeats. The hooks hold a pointer to
// this object, so it must stay in place for as long as the pane may call them.
struct Recorded {
    std::vector<std::pair<StoredConfiguration, KeycodeRegion>> imports;
    QList<QUrl> opened;
    bool linksOpen = true;

    SampleListHooks hooks() {
        return {[this](StoredConfiguration s, KeycodeRegion r) { imports.emplace_back(s, r); },
                [this](const QUrl& url) {
                    // Noted before answering, so a link that is then refused through linksOpen
                    // still counts as tried.
                    opened.push_back(url);
                    return linksOpen;
                }};
    }
};

// A folder of sample resources: Colemak's configuration file for the US region and pictures.
class SampleFolder {
public:
    // Sets up three cases for Colemak: a good file for US, a broken one for UK and none for JIS.
    // The pictures are for US only, and of the English group only the first three rows have one.
    SampleFolder() {
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("Colemak_US.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(kq::test::smallConfiguration("Colemak")->toJson().dump()));
        file.close();
        QFile broken(dir.filePath("Colemak_UK.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Cut off before the closing brace, so the file is found by its name but cannot be parsed.
        broken.write("{\"name\": \"half a file\"");
        for (const char* name : {"Colemak_US", "MTGAP_US", "Dvorak_US"}) picture(name);
    }
    QString path() const { return dir.path(); }

private:
    // A keyboard-like drawing, 1000 by 340 pixels.
    void picture(const QString& name) {
        QPixmap pixmap(1000, 340);
        pixmap.fill(QColor(0x2b, 0x30, 0x38));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xe8, 0xe8, 0xe8));
        painter.setPen(Qt::NoPen);
        // The drawing stays inside the pixmap: the last key of the bottom row starts at x = 30 +
        // 10 * 78 + 3 * 20 = 870 and ends at 938 of 1000, and its lower edge is at 30 + 3 * 75 +
        // 65 = 320 of 340.
        for (int row = 0; row < 4; ++row)
            for (int key = 0; key < 11; ++key)
                painter.drawRoundedRect(QRectF(30 + key * 78 + row * 20, 30 + row * 75, 68, 65), 8, 8);
        painter.end();
        QVERIFY(pixmap.save(dir.filePath(name + ".png")));
    }
    // Removes the folder and its files when the object goes, so a test keeps the SampleFolder for
    // as long as its pane may look up pictures.
    QTemporaryDir dir;
};

} // namespace

// The tests share no state: each makes its own pane or application, and its own recorder or folder
// where it needs one.
class SampleListTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing selected: neither the picker nor "import" can be used; selecting a row enables
    // both, and "import" hands over the sample and the region, as often as it is pressed.
    void selectionEnablesImport() {
        Recorded recorded;
        StoredConfigurationsListView pane(english(), recorded.hooks());
        pane.resize(760, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        QCOMPARE(pane.list()->count(), 6);
        QStringList names;
        for (int i = 0; i < pane.list()->count(); ++i) names << pane.row(i)->nameLabel()->text();
        QCOMPARE(names, (QStringList{"Colemak", "MTGAP", "Dvorak", "poqtea qp", "Uciea Vanilla", "Workman"}));
        // The three labels joined in order, JIS, US and UK, which checks the texts and their order
        // at once. US is the segment for ANSI and UK the one for ISO.
        QCOMPARE(pane.regionPicker()->label(0) + pane.regionPicker()->label(1) + pane.regionPicker()->label(2),
                 QStringLiteral("JISUSUK"));
        QCOMPARE(pane.selectedKeyboardRegion(), KeycodeRegion::ANSI);
        QCOMPARE(pane.regionPicker()->width(), 250);
        QVERIFY(!pane.regionPicker()->isEnabled());
        QVERIFY(!pane.importButton()->isEnabled());
        // Disabled, they say why: a hint under them, and as their tooltips.
        QVERIFY(pane.chooseHint()->isVisible());
        QVERIFY(pane.chooseHint()->text().startsWith(QStringLiteral("Choose a layout")));
        QCOMPARE(pane.regionPicker()->toolTip(), pane.chooseHint()->text());
        QCOMPARE(pane.importButton()->toolTip(), pane.chooseHint()->text());
        // Called directly, since a click on the disabled button would not get this far: without a
        // selection the method itself must hand over nothing.
        pane.importSelected();
        QVERIFY(recorded.imports.empty());

        clickRow(pane, 3);
        QCOMPARE(pane.selectedStoredConfiguration(), std::optional(StoredConfiguration::poqtea));
        QVERIFY(pane.regionPicker()->isEnabled());
        QVERIFY(pane.importButton()->isEnabled());
        QVERIFY(!pane.chooseHint()->isVisible());
        QVERIFY(pane.importButton()->toolTip().isEmpty());

        clickSegment(pane.regionPicker(), QStringLiteral("UK"));
        QCOMPARE(pane.selectedKeyboardRegion(), KeycodeRegion::ISO);
        // All rows follow the picker, not just the selected one, because each row shows the
        // picture for the region.
        for (int i = 0; i < pane.list()->count(); ++i)
            QCOMPARE(pane.row(i)->selectedKeyboardRegion(), KeycodeRegion::ISO);
        // Pressed twice without selecting again: the first import must leave the selection, the
        // region and the button as they were, and the second must not be dropped as a duplicate.
        pane.importButton()->click();
        pane.importButton()->click();
        const std::pair expected{StoredConfiguration::poqtea, KeycodeRegion::ISO};
        QCOMPARE(recorded.imports.size(), std::size_t(2));
        QVERIFY(recorded.imports[0] == expected && recorded.imports[1] == expected);
    }

    // A link opens its address; one that is no address opens nothing; a link that nothing can
    // open says so in an alert.
    // By keyboard: the list shows that it has the focus, and its first Down chooses the first
    // sample (the one the keys are at), the next Down the second.
    void keysChooseFromTheFirstSample() {
        Recorded recorded;
        StoredConfigurationsListView pane(english(), recorded.hooks());
        pane.resize(760, 600);
        pane.show();
        pane.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pane));
        QListWidget* list = pane.list();
        list->clearFocus();
        QCoreApplication::processEvents();
        // The list as drawn without the focus. It is compared with a second grab after the focus
        // arrives, and as nothing is selected in between, a difference comes from the focus and
        // not from a selection.
        const QImage unfocused = list->viewport()->grab().toImage();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QCoreApplication::processEvents();
        QVERIFY(list->viewport()->grab().toImage() != unfocused);
        QVERIFY(!pane.selectedStoredConfiguration());
        // Goes to the first sample, not the second: the focus alone selected nothing, so there is
        // no earlier row for Down to move on from.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(pane.selectedStoredConfiguration(), std::optional(english().samples[0]));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(pane.selectedStoredConfiguration(), std::optional(english().samples[1]));
    }

    // Follows a link from the row's button to the hook, and tests the address check of openURL()
    // apart from the pane.
    void linksOpenTheirPage() {
        Recorded recorded;
        StoredConfigurationsListView pane(english(), recorded.hooks());
        pane.show();
        pane.row(0)->linkButton()->click();
        QCOMPARE(recorded.opened, QList<QUrl>{QUrl(QStringLiteral("https://colemak.com/"))});
        QCOMPARE(pane.row(0)->linkButton()->toolTip(), QStringLiteral("https://colemak.com/"));
        QVERIFY(!pane.alert());

        QList<QUrl> opened;
        // Accepts whatever it is given, so a false from openURL() below must come from its own
        // check. The empty list then shows that the address was turned down before the opener was
        // called.
        auto open = [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        QVERIFY(!openURL(QStringLiteral("not a link"), open));
        // Has a scheme but no host, so it names no page.
        QVERIFY(!openURL(QStringLiteral("https://"), open));
        QVERIFY(opened.isEmpty());
        QVERIFY(openURL(QStringLiteral("https://example.org/"), open));

        // From here the hook reports failure. The second row's link is still passed to it, which
        // makes two entries, and the alert must end with that same address.
        recorded.linksOpen = false;
        pane.row(1)->linkButton()->click();
        QCOMPARE(recorded.opened.size(), 2);
        QVERIFY(pane.alert());
        QCOMPARE(pane.alert()->windowTitle(), QStringLiteral("Link Not Opened"));
        QVERIFY(pane.alert()->informativeText().startsWith(QStringLiteral("The link could not be opened.\n")));
        QVERIFY(pane.alert()->informativeText().endsWith(recorded.opened.back().toString()));
        pane.alert()->close();
    }

    // Sample files and pictures are found by their resource names; a missing one is said to be
    // missing, a broken one says why.
    void resourcesAreFoundByName() {
        SampleFolder folder;
        QCOMPARE(sampleResourcePath(StoredConfiguration::colemak, KeycodeRegion::ANSI, folder.path()),
                 std::optional(folder.path() + "/Colemak_US.json"));
        // With no JIS file in the folder the result is empty: the lookup does not fall back to the
        // US file.
        QVERIFY(!sampleResourcePath(StoredConfiguration::colemak, KeycodeRegion::JIS, folder.path()));
        QVERIFY(!samplePicture(StoredConfiguration::colemak, KeycodeRegion::ANSI, folder.path()).isNull());
        // A missing picture is a null pixmap, not an error, which lets a row do without one.
        QVERIFY(samplePicture(StoredConfiguration::workman, KeycodeRegion::ANSI, folder.path()).isNull());

        const auto loaded = loadSampleConfiguration(StoredConfiguration::colemak, KeycodeRegion::ANSI, folder.path());
        QVERIFY2(loaded, loaded.error.c_str());
        QCOMPARE(loaded.configuration->name(), std::string("Colemak"));
        const auto missing = loadSampleConfiguration(StoredConfiguration::colemak, KeycodeRegion::JIS, folder.path());
        QVERIFY(!missing);
        QCOMPARE(QString::fromStdString(missing.error),
                 QStringLiteral("The sample layout \"Colemak\" (JIS) is missing from this copy of Keyquilt."));
        // This file exists, so the lookup succeeds and the failure comes from reading its cut-off
        // JSON.
        QVERIFY(!loadSampleConfiguration(StoredConfiguration::colemak, KeycodeRegion::ISO, folder.path()));

        // The rows show the pictures of the region; a row without one keeps its name and link.
        StoredConfigurationsListView pane(english(), {}, nullptr, folder.path());
        // A new pane starts with the US region, the one region this folder has pictures for.
        QVERIFY(pane.row(0)->hasPicture());
        QVERIFY(!pane.row(5)->hasPicture());
        QCOMPARE(pane.row(5)->nameLabel()->text(), QStringLiteral("Workman"));
        // The region picker is disabled until a row is selected, so this has to come before the
        // click on its segment.
        pane.list()->setCurrentRow(0);
        clickSegment(pane.regionPicker(), QStringLiteral("JIS"));
        // The folder has Colemak's picture for US but not for JIS, so the row must drop the old
        // picture instead of keeping it from the region before.
        QVERIFY(!pane.row(0)->hasPicture());
    }

    // From the window: a sample that does not come with the application (onik, whose key
    // arrangement is unknown) is reported in "Import Failed" and adds nothing.
    void missingSampleIsReported() {
        AppFixture f;
        f.views = HostedViews::standard();
        KeyquiltApp& app = f.start();
        const QModelIndex group = f.model().sampleGroupIndex(0);
        f.list().expand(f.model().sampleHeaderIndex());
        QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {}, f.list().visualRect(group).center());
        AppFixture::settle();
        auto* pane = qobject_cast<StoredConfigurationsListView*>(f.content().samplePane());
        QVERIFY(pane);
        // Makes sure that row 1, selected next, is the sample that is not included; in another
        // order the test would import a different one.
        QCOMPARE(pane->storedConfigs()[1], StoredConfiguration::onik);
        pane->list()->setCurrentRow(1);
        pane->importButton()->click();
        QTRY_VERIFY(f.content().alert());
        QCOMPARE(f.content().alert()->windowTitle(), QStringLiteral("Import Failed"));
        // The region was not touched, so the message names US, the pane's starting region.
        QCOMPARE(f.content().alertMessage(),
                 QStringLiteral("Failed to Load Configuration.\nThe sample layout \"onik\" (US) is not included in "
                                "Keyquilt: no description of its key arrangement could be found."));
        QCOMPARE(f.model().configurationCount(), 0);
        QVERIFY(app.viewModel().isPlaceholder());
    }

    // In a window of 1024 by 700 with the inspector open, the pane fits its column: the pictures
    // narrow and the links stay whole. The sidebar's group rows show their full label as a
    // tooltip, since the narrow column cuts them short.
    void paneFitsASmallWindow() {
        SampleFolder folder;
        AppFixture f;
        f.views = HostedViews::standard();
        const QString resources = folder.path();
        // Replaced before start(), so that the window builds its pane on the test folder. The path
        // is captured by value because the fixture, declared earlier, keeps this function until
        // after the local string is gone.
        f.views.sampleList = [resources](const ViewContext&, const SampleGroup& group, SampleListHooks hooks,
                                         QWidget* parent) -> QWidget* {
            return new StoredConfigurationsListView(group, std::move(hooks), parent, resources);
        };
        KeyquiltApp& app = f.start();
        app.window().resize(1024, 700);
        f.content().toggleInspectorAction()->trigger();
        const QModelIndex header = f.model().sampleHeaderIndex();
        f.list().expand(header);
        for (int i = 0; i < int(sampleGroups().size()); ++i)
            QCOMPARE(f.model().sampleGroupIndex(i).data(Qt::ToolTipRole).toString(),
                     sampleGroups()[std::size_t(i)].label);
        QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {},
                          f.list().visualRect(f.model().sampleGroupIndex(1)).center());
        AppFixture::settle();
        auto* pane = qobject_cast<StoredConfigurationsListView*>(f.content().samplePane());
        QVERIFY(pane);
        // The window must settle at the size asked for: content with too large a minimum width
        // would push it wider, and the checks below would then pass without testing a small
        // window.
        QTRY_COMPARE(app.window().size(), QSize(1024, 700));
        pane->list()->setCurrentRow(0);
        AppFixture::settle();
        QWidget* viewport = pane->list()->viewport();
        for (int i = 0; i < pane->list()->count(); ++i) {
            StoredConfigurationView* row = pane->row(i);
            const QString at = QStringLiteral("row %1").arg(i);
            // The picture may shrink with the column, but only within 200 to 500 pixels, so it
            // neither crowds out the link nor becomes too small to make out.
            QVERIFY2(row->pictureView()->width() <= 500, qPrintable(at));
            QVERIFY2(row->pictureView()->width() >= 200, qPrintable(at));
            // The cast gives both entries of the braced list the same type, without which the loop
            // would not compile.
            for (const QWidget* part : {row->pictureView(), static_cast<QWidget*>(row->linkButton())}) {
                const QRect box(part->mapTo(viewport, QPoint(0, 0)), part->size());
                // Checks the sides only, as rows further down may be scrolled out of view.
                // QRect::right() is left + width - 1, so in a viewport 300 wide a part that fills
                // it ends at 299 and still passes.
                QVERIFY2(box.left() >= 0 && box.right() < viewport->width(), qPrintable(at));
            }
        }
        QVERIFY(app.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/keyquilt_samples_1024x700.png")));
    }

    // Compares nothing: it saves a picture of the pane for a person to look at, with a selected
    // row that has a picture in the folder.
    void screenshot() {
        SampleFolder folder;
        StoredConfigurationsListView pane(english(), {}, nullptr, folder.path());
        pane.resize(760, 620);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.list()->setCurrentRow(1);
        const QString shots = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots");
        // Saving a pixmap does not create missing folders, so the folder is made first; mkpath()
        // also succeeds when it is already there.
        QDir().mkpath(shots);
        QVERIFY(pane.grab().save(shots + "/sample_list.png"));
    }
};

// Supplies main() with a QApplication, which the widgets and pixmaps here need before any of them
// is created.
QTEST_MAIN(SampleListTest)
#include "sample_list_test.moc"
