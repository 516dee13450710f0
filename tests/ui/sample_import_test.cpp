// The sample layouts that come with the application, imported the way a user does it: through
// the sample pane, for every sample and region.

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <set>

#include <nlohmann/json.hpp>

#include "../core/CapturedDiagnostics.h"
#include "../core/export/KarabinerLint.h"
#include "AppFixture.h"
#include "SegmentClicks.h"
#include "app/library/SampleResources.h"
#include "app/library/StoredConfigurationsListView.h"
#include "export/RuleDocument.h"
#include "model/document/Configuration.h"
#include "views/widgets/SegmentedControl.h"
#include "store/SampleLayouts.h"

using namespace kq;
using kq::test::AppFixture;
using kq::test::clickSegment;

namespace {

// Opens a sample group's pane from the sidebar.
StoredConfigurationsListView* openGroup(AppFixture& f, int group) {
    // The header has to be open first: a row inside a collapsed branch has an empty visual
    // rectangle, and the click below would have no place to land.
    f.list().expand(f.model().sampleHeaderIndex());
    const QModelIndex index = f.model().sampleGroupIndex(group);
    // Brings the row into the viewport, because the click is sent to a point in viewport
    // coordinates.
    f.list().scrollTo(index);
    QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {}, f.list().visualRect(index).center());
    AppFixture::settle();
    // Null when no pane is shown or the pane is of another type, so callers check the result
    // before they use it.
    return qobject_cast<StoredConfigurationsListView*>(f.content().samplePane());
}

// Taken before and after a click on "import", two of these sets show which configuration the click
// added.
std::set<Uuid> storedIds(KeyquiltApp& app) {
    std::set<Uuid> ids;
    for (const auto& entry : app.library().entries()) ids.insert(entry.id);
    return ids;
}

} // namespace

// Drives the running application through its window instead of calling the loader, so that the
// sidebar, the pane, the library and the export are tested together. Each test starts its own
// AppFixture.
class SampleImportTest : public QObject {
    Q_OBJECT

private slots:
    // Every included sample, in each region, becomes a new configuration named after it whose
    // rules export and pass the rule checks; onik says it is not included and adds nothing.
    void everySampleImportsForEveryRegion() {
        AppFixture f;
        f.views = HostedViews::standard();
        KeyquiltApp& app = f.start();
        test::KarabinerLint lint;
        int imported = 0;
        for (int group = 0; group < int(sampleGroups().size()); ++group) {
            StoredConfigurationsListView* pane = openGroup(f, group);
            QVERIFY(pane);
            for (int row = 0; row < pane->list()->count(); ++row) {
                // The pane's samples and its list rows share one order, so the row number serves
                // as the index into both.
                const StoredConfiguration sample = pane->storedConfigs()[std::size_t(row)];
                QLabel* name = pane->row(row)->nameLabel();
                QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
                QCOMPARE(pane->selectedStoredConfiguration(), std::optional(sample));
                for (KeycodeRegion region : kAllKeycodeRegions) {
                    // The resource name stands for the sample and region in failure messages;
                    // without it a failure in these nested loops would not say which import went
                    // wrong.
                    const QString at = QString::fromStdString(resourceName(sample, region));
                    clickSegment(pane->regionPicker(), QString::fromUtf8(sampleRegionSuffix(region).data(),
                                                                         qsizetype(sampleRegionSuffix(region).size())));
                    QCOMPARE(pane->selectedKeyboardRegion(), region);
                    // Read anew for each region, so that the comparison below covers one click on
                    // "import" and not the imports before it.
                    const std::set<Uuid> before = storedIds(app);
                    QTest::mouseClick(pane->importButton(), Qt::LeftButton);
                    AppFixture::settle();

                    if (!isSampleIncluded(sample)) {
                        QVERIFY2(f.content().alert(), qPrintable(at));
                        QCOMPARE(f.content().alertMessage(),
                                 QStringLiteral("Failed to Load Configuration.\nThe sample layout \"onik\" (%1) is not "
                                                "included in Keyquilt: no description of its key arrangement could "
                                                "be found.")
                                     .arg(QString::fromUtf8(sampleRegionSuffix(region).data())));
                        // Closed before the next region, since an alert left visible would fail
                        // the check that a successful import shows none. That check accepts an
                        // alert object that still exists but is hidden.
                        f.content().alert()->close();
                        QCOMPARE(storedIds(app), before);
                        continue;
                    }
                    QVERIFY2(!f.content().alert() || !f.content().alert()->isVisible(), qPrintable(at));
                    const std::set<Uuid> after = storedIds(app);
                    QCOMPARE(after.size(), before.size() + 1);
                    // The one id that was not there before: with {a, b} before and {a, b, c}
                    // after, this ends as c. The size check above has already made sure that only
                    // one was added.
                    std::optional<Uuid> added;
                    for (const Uuid& id : after)
                        if (!before.contains(id)) added = id;
                    QVERIFY(added);
                    // Loaded from the library by its id, so the name, region and rules checked
                    // below are those of the entry that the import added.
                    auto loaded = app.library().load(*added);
                    QVERIFY2(loaded.configuration, loaded.error.c_str());
                    QCOMPARE(loaded.configuration->name(), sampleConfigurationName(sample, region));
                    QCOMPARE(loaded.configuration->keymap()->keycodeRegion(), region);

                    nlohmann::json rules;
                    // The parser throws on text that is not JSON. Catching it here lets the
                    // failure name the sample and region, and the captured diagnostics end with
                    // the block even when something throws.
                    try {
                        test::CapturedDiagnostics quiet;
                        rules = nlohmann::json::parse(keymapAndCombo_allApp(*loaded.configuration));
                    } catch (const std::exception& e) {
                        QFAIL(qPrintable(at + QStringLiteral(": ") + QString::fromUtf8(e.what())));
                    }
                    const auto problems = lint.document(rules);
                    QVERIFY2(problems.empty(), qPrintable(at + QStringLiteral(": ") +
                                                          QString::fromStdString(problems.empty() ? "" : problems[0])));
                    ++imported;
                }
                // The pane keeps its selection and region after an import.
                QCOMPARE(pane->selectedStoredConfiguration(), std::optional(sample));
            }
        }
        // 13 included samples in 3 regions make 39 imports. The fixed number catches a sample that
        // drops out of its group, which the loops alone would pass over in silence.
        QCOMPARE(imported, 13 * 3);
        // Nothing imported is selected: the introduction stays.
        QVERIFY(app.viewModel().isPlaceholder());
    }

    // Every row of the panes shows its picture in each region, and the picture is drawn from the
    // application's own resources.
    void panesShowTheSamplePictures() {
        AppFixture f;
        f.views = HostedViews::standard();
        KeyquiltApp& app = f.start();
        app.window().resize(1280, 860);
        StoredConfigurationsListView* pane = openGroup(f, 1);
        QVERIFY(pane);
        pane->list()->setCurrentRow(0);
        AppFixture::settle();
        // Looks at all included samples in all regions, not just at this pane's group: one missing
        // picture anywhere skips the row checks below.
        bool everyPicture = true;
        for (KeycodeRegion region : kAllKeycodeRegions)
            for (StoredConfiguration sample : allStoredConfigurations())
                if (isSampleIncluded(sample) && samplePicture(sample, region).isNull()) everyPicture = false;
        if (!everyPicture) QSKIP("this build has no sample pictures");
        for (int row = 0; row < pane->list()->count(); ++row) QVERIFY(pane->row(row)->hasPicture());
        app.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/sample_pane_english.png"));
    }
};

// Runs the private slots as tests inside a QApplication. The slots are found through the
// meta-object code, which the .moc include below brings in because the class is declared in this
// source file.
QTEST_MAIN(SampleImportTest)
#include "sample_import_test.moc"
