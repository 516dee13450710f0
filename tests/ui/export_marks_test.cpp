// The marks an export leaves on what stopped it, in the real window: they stay while what they name
// still fails, and go when it is mended, by an undo too.

#include <QtTest>

#include "EditorWindow.h"
#include "export/ExportError.h"
#include "export/RuleDocument.h"
#include "model/ChangeHub.h"

using namespace kq;
using namespace kq::test;

namespace {

// An export as the export button runs it: its marks are no edits.
bool exportStops(Configuration& configuration) {
    const RecordingPause notAnEdit;
    try {
        (void)keymapAndCombo_allApp(configuration);
    } catch (const ExportError&) {
        return true;
    }
    return false;
}

} // namespace

class ExportMarksTest : public QObject {
    Q_OBJECT
private slots:
    // A key stopped by its deleted macro is marked; an edit elsewhere leaves the mark, and undoing
    // the deletion takes it off.
    void undoingTheDeletionTakesTheMarkOff() {
        Animations::Disabled still;
        EditorWindow e(SelectedTab::remap);
        const auto macro = e.macro();
        const auto target = e.targetOfQ();
        const auto other = e.config().keymap()->enabledKeysWithoutSpacers().at(5)->toDetail(e.view().condition(),
                                                                                            e.view().layer());
        {
            ActionScope step("Macro");
            target->applyTap(*macro);
        }
        {
            ActionScope step("Delete Macro");
            e.config().macroCollection()->setCollection({});
        }
        e.settle();
        QVERIFY(exportStops(e.config()));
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
        QVERIFY(!exportStops(e.config()));
    }
};

QTEST_MAIN(ExportMarksTest)
#include "export_marks_test.moc"
