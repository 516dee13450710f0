// The macro step editor: rows of ten, the controls' clicks, the step cell's click, double click
// (recording into that step) and drops, and a picture of a twelve-step macro.

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "../../../core/CapturedDiagnostics.h"
#include "../../../core/model/document/LayoutFixtures.h"
#include "../../FakeServices.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/StoredMacros.h"
#include "model/Contrast.h"
#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "platform/RgbColor.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/macros/MacroView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/palettes/core/TargetPaletteTables.h"
#include "views/widgets/HoverButtons.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

struct StepEditorFixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration;
    std::shared_ptr<Macro> macro;

    explicit StepEditorFixture(std::size_t count) {
        auto keymap = test::keymap(test::device(Devices::other, test::emptyRows()),
                                   test::device(Devices::main, test::emptyRows()),
                                   test::device(Devices::mouse, test::emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>("steps", keymap);
        ToDetail_macroCollection::Steps steps;
        for (std::size_t i = 0; i < count; ++i)
            steps.push_back(std::make_shared<ToDetail_macro>(
                ToKeycode(ToKeycode::LetterKeys(int(ToKeycode::LetterKeys::b) + int(i % 20)))));
        macro = std::make_shared<Macro>("m", std::nullopt, ToDetail_macroCollection::make(steps));
        configuration->macroCollection()->setCollection({macro});
        configuration->selections()->setTab(SelectedTab::macro);
        configuration->selections()->setMacro(macro);
        viewModel.setConfiguration(configuration);
    }
    ToDetail_macroCollection::Steps steps() const { return macro->toDetailCollection()->collection(); }
    QString labels() const {
        QString text;
        for (const auto& step : steps()) text += QString::fromStdString(step->outputAndDisplay()->display());
        return text;
    }
};

template <typename Button>
QList<Button*> buttons(QWidget& view, const QString& name) {
    QList<Button*> found;
    for (auto* button : view.findChildren<Button*>(name)) found << button;
    return found;
}

void drop(QWidget* target, const DragClass& payload) {
    QMimeData* data = makeMimeData(payload);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    delete data;
}

} // namespace

class MacroStepEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void rowsAndControls_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("arrows");
        QTest::newRow("ten steps: one row") << 10 << 1 << 9;
        QTest::newRow("eleven steps: two rows") << 11 << 2 << 10;
    }
    void rowsAndControls() {
        QFETCH(int, steps);
        QFETCH(int, rows);
        QFETCH(int, arrows);
        StepEditorFixture f{std::size_t(steps)};
        SelectedMacro_ToDetail_macrosView view(f.context);
        QCOMPARE(view.rowCount(), rows);
        QCOMPARE(view.cells().size(), steps);
        QCOMPARE(buttons<QWidget>(view, QStringLiteral("rowStartButton")).size(), 1);
        QCOMPARE(buttons<QWidget>(view, QStringLiteral("insertAfterButton")).size(), arrows);
        QCOMPARE(buttons<QWidget>(view, QStringLiteral("appendButton")).size(), 1);
        QCOMPARE(buttons<QWidget>(view, QStringLiteral("trashButton")).size(), steps);
        // The recording marker follows only the last step, centred on its "plus".
        const auto markers = view.findChildren<QWidget*>(QStringLiteral("nextStepMarker"));
        QCOMPARE(markers.size(), 1);
        const QWidget* appendSlot = view.findChild<QWidget*>(QStringLiteral("appendButton"))->parentWidget();
        QCOMPARE(markers[0]->parentWidget(), appendSlot->parentWidget());
        QVERIFY((markers[0]->geometry().center() - appendSlot->geometry().center()).manhattanLength() <= 1);
    }

    // The insertion controls stand over the edges between the step columns: ten steps take ten
    // columns and one control (775 points at the tab's key size of 50), and every control is
    // centred on the edge between its step's cell and the next one. A click close to a cell's
    // edge, off the control's button, still lands on the cell.
    void controlsStandOverTheColumnEdges() {
        StepEditorFixture f(10);
        SelectedMacro_ToDetail_macrosView view(f.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.minimumSizeHint().width(), 10 * 75 + 25);
        const auto cells = view.cells();
        const auto arrows = buttons<QWidget>(view, QStringLiteral("insertAfterButton"));
        QCOMPARE(arrows.size(), 9);
        for (QWidget* arrow : arrows) {
            const QPoint centre = arrow->mapTo(&view, arrow->rect().center());
            // Between the right edge of one cell and the left edge of the next.
            bool between = false;
            for (int i = 0; i + 1 < cells.size(); ++i) {
                const int right = cells[i]->mapTo(&view, QPoint(cells[i]->width(), 0)).x();
                const int left = cells[i + 1]->mapTo(&view, QPoint(0, 0)).x();
                between = between || std::abs(centre.x() - (right + left) / 2) <= 1;
            }
            QVERIFY(between);
        }
        auto* third = cells[2];
        const QPoint nearEdge = third->mapTo(&view, QPoint(third->width() - 2, third->height() / 4));
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.mapTo(view.window(), nearEdge));
        QCOMPARE(f.configuration->selections()->toDetail_macro(), f.steps()[2]);
        QCOMPARE(f.steps().size(), std::size_t(10));
    }

    // A hundred steps in the macro tab: the tab stays within its height, the steps scroll, and
    // every cell keeps its size.
    void longMacroScrollsInTheTab() {
        StepEditorFixture f(100);
        MacroView tab(f.context);
        tab.resize(1000, 400);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QVERIFY(tab.height() <= 400);
        auto* editor = tab.findChild<SelectedMacro_ToDetail_macrosView*>();
        QVERIFY(editor);
        QCOMPARE(editor->rowCount(), 10);
        for (auto* cell : editor->cells()) QCOMPARE(cell->size(), cell->sizeHint());
        QScrollArea* scroll = tab.stepScrollArea();
        QVERIFY(scroll && scroll->isVisible());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The last step can be brought into view and clicked.
        auto* last = editor->cells().back();
        for (auto* cell : editor->cells())
            if (cell->step() == f.steps().back()) last = cell;
        scroll->ensureWidgetVisible(last);
        QCoreApplication::processEvents();
        QVERIFY(scroll->viewport()->rect().contains(last->mapTo(scroll->viewport(), last->rect().center())));
        QTest::mouseClick(tab.windowHandle(), Qt::LeftButton, {}, last->mapTo(&tab, last->rect().center()));
        QCOMPARE(f.configuration->selections()->toDetail_macro(), f.steps().back());
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros"));
        tab.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros/hundred_steps.png"));
    }

    void emptyMacroGetsTheSampleThenClicksInsert() {
        StepEditorFixture f(0);
        SelectedMacro_ToDetail_macrosView view(f.context);
        QCOMPARE(view.cells().size(), 0);
        auto* sample = view.findChild<HoverSymbolButton*>(QStringLiteral("sampleStepsButton"));
        QVERIFY(sample);
        sample->click();
        QCOMPARE(f.labels(), QStringLiteral("HELLO!"));
        f.watcher.flush();
        QCoreApplication::processEvents();
        QCOMPARE(view.cells().size(), 6);

        test::CapturedDiagnostics lines;
        buttons<HoverSymbolButton>(view, QStringLiteral("insertAfterButton"))[2]->click();
        QCOMPARE(f.labels(), QStringLiteral("HELaLO!"));
        QCOMPARE(QString::fromStdString(lines.text()), QStringLiteral("elementIndex: 2\n"));
        f.watcher.flush();
        QCoreApplication::processEvents();
        view.findChild<HoverSymbolButton*>(QStringLiteral("rowStartButton"))->click();
        QCOMPARE(f.labels(), QStringLiteral("aHELaLO!"));
    }

    // The step editor's controls read at rest on what lies behind them: its "plus" signs and arrows
    // as a legend does, 4.5:1 (the one "plus" of a macro without steps, and the leading "plus", the
    // arrows and the last "plus" of one with steps); the small trash on a cap's corner, half on the
    // cap and half off it, as the part of a control, 3:1. On the editor's white column and on the
    // window's grey.
    void restingControlsAreLegible_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("white");
        QTest::addColumn<double>("ratio");
        for (const bool white : {true, false}) {
            const char* ground = white ? "white" : "grey";
            QTest::addRow("empty macro's plus, %s", ground)
                << 0 << QStringLiteral("sampleStepsButton") << white << kTextContrast;
            QTest::addRow("leading plus, %s", ground)
                << 3 << QStringLiteral("rowStartButton") << white << kTextContrast;
            QTest::addRow("arrow, %s", ground) << 3 << QStringLiteral("insertAfterButton") << white << kTextContrast;
            QTest::addRow("last plus, %s", ground) << 3 << QStringLiteral("appendButton") << white << kTextContrast;
            QTest::addRow("trash, %s", ground) << 3 << QStringLiteral("trashButton") << white << kControlContrast;
        }
    }
    void restingControlsAreLegible() {
        QFETCH(int, steps);
        QFETCH(QString, name);
        QFETCH(bool, white);
        QFETCH(double, ratio);
        StepEditorFixture f{std::size_t(steps)};
        QWidget column;
        column.setAutoFillBackground(true);
        if (white) {
            QPalette palette = column.palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::Base));
            column.setPalette(palette);
        }
        auto* view = new SelectedMacro_ToDetail_macrosView(f.context, 50.0, &column);
        column.resize(view->sizeHint());
        view->resize(view->sizeHint());
        const QImage picture = column.grab().toImage();
        const auto found = buttons<HoverSymbolButton>(*view, name);
        QVERIFY(!found.isEmpty());
        // What lies behind the buttons: the same picture without them.
        for (HoverSymbolButton* button : found) button->hide();
        const QImage behind = column.grab().toImage();
        for (HoverSymbolButton* button : found) {
            QVERIFY(!button->isHovered());
            const QPoint origin = button->mapTo(&column, QPoint(0, 0));
            // The symbol's strongest pixel against its ground there: what lies behind, under the
            // button's resting disc.
            const QColor disc = button->discAt(0);
            double best = 1.0;
            const QRect image = button->imageRect().toAlignedRect().translated(origin);
            for (int y = image.top(); y <= image.bottom(); ++y)
                for (int x = image.left(); x <= image.right(); ++x) {
                    Rgb ground = toRgb(behind.pixelColor(x, y));
                    if (disc.isValid()) ground = blend(toRgb(disc), ground, disc.alphaF());
                    best = std::max(best, contrastRatio(toRgb(picture.pixelColor(x, y)), ground));
                }
            QVERIFY2(best >= ratio,
                     qPrintable(QStringLiteral("%1: %2").arg(button->symbolName()).arg(best, 0, 'f', 2)));
        }
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros"));
        picture.save(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros/resting_%1_%2.png")
                         .arg(name, white ? QStringLiteral("white") : QStringLiteral("grey")));
    }

    void cellClickDoubleClickAndDrops() {
        StepEditorFixture f(3);
        SelectedMacro_ToDetail_macrosView view(f.context);
        view.show();
        auto cells = view.cells();
        QCOMPARE(cells.size(), 3);
        QTest::mouseClick(cells[1], Qt::LeftButton);
        QCOMPARE(f.configuration->selections()->toDetail_macro(), f.steps()[1]);

        test::CapturedDiagnostics lines;
        QTest::mouseDClick(cells[2], Qt::LeftButton);
        QCOMPARE(f.configuration->selections()->toDetail_macro(), f.steps()[2]);
        KeyboardMonitor& monitor = f.context.keyboardMonitor();
        QVERIFY(monitor.isMonitoring());
        QVERIFY(f.steps()[2]->indicator()); // the recorder marks the step it fills
        monitor.stopMonitoring();
        QVERIFY(QString::fromStdString(lines.text()).contains(QStringLiteral("double clicked\n")));

        // A target key dropped on a cell replaces its output; on an arrow it is inserted.
        const DragClass key{.customizeKey = makeTargetKeyItem(catalogueEntry(ToKeycode::LetterKeys::z))};
        drop(cells[0], key);
        QCOMPARE(f.steps()[0]->outputAndDisplay()->output(), ToKeycode(ToKeycode::LetterKeys::z));
        drop(view.findChildren<HoverSymbolButton*>(QStringLiteral("insertAfterButton"))[0]->parentWidget(), key);
        QCOMPARE(f.steps().size(), std::size_t(4));
        QCOMPARE(f.steps()[1]->outputAndDisplay()->output(), ToKeycode(ToKeycode::LetterKeys::z));
        // A macro dropped on a cell changes nothing.
        f.watcher.flush();
        QCoreApplication::processEvents();
        // Cells kept from the last drawing and new ones alike are on screen, in step order.
        QCOMPARE(view.cells().size(), 4);
        for (std::size_t i = 0; i < 4; ++i) {
            auto* cell = view.cells()[int(i)];
            QVERIFY(cell->isVisible());
            QCOMPARE(cell->step(), f.steps()[i]);
        }
        drop(view.cells()[0], DragClass{.macro = storedMacro("か")});
        QCOMPARE(f.steps().size(), std::size_t(4));
    }

    void popoverOnlyForTheSelectedStep() {
        StepEditorFixture f(3);
        SelectedMacro_ToDetail_macrosView view(f.context);
        view.show();
        auto cells = view.cells();
        f.configuration->selections()->setToDetail_macro(f.steps()[1]);
        for (int i : {0, 1}) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), cells[i]->mapToGlobal(QPointF(10, 10)));
            QApplication::sendEvent(cells[i], &enter);
        }
        QVERIFY(!cells[0]->popover());
        QVERIFY(cells[1]->popover());
        // Its switches write the step's modifier flags.
        auto* toggles = cells[1]->popover()->findChild<ModifierToggleView*>();
        QVERIFY(toggles);
        toggles->masterSwitch()->click();
        QVERIFY(f.steps()[1]->withModifier()->isWithModifier());
        f.watcher.flush();
        QCoreApplication::processEvents();
        QVERIFY(cells[1]->popover()); // the edit repaints the cell and keeps the popover open
        QCOMPARE(view.cells().size(), 3);
        cells[1]->popover()->close();
    }

    void twelveStepPicture() {
        StepEditorFixture f(12);
        f.configuration->selections()->setToDetail_macro(f.steps()[4]);
        auto modified = f.steps()[4]->withModifier();
        modified->setIsWithModifier(true);
        modified->setIsWithShift(true);
        modified->setIsWithCommand(true);
        SelectedMacro_ToDetail_macrosView view(f.context);
        view.resize(view.sizeHint());
        view.show();
        QCoreApplication::processEvents();
        QCOMPARE(view.rowCount(), 2);
        // The trash removes the step it sits on.
        auto trash = buttons<HoverSymbolButton>(view, QStringLiteral("trashButton"));
        QCOMPARE(trash.size(), 12);
        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros");
        QDir().mkpath(folder);
        view.grab().save(folder + QStringLiteral("/step_editor.png"));
        const auto tenth = f.steps()[9];
        const auto eleventh = f.steps()[10];
        for (auto* button : trash)
            if (static_cast<ToDetail_macroView*>(button->parentWidget())->step() == tenth) button->click();
        QCOMPARE(f.steps().size(), std::size_t(11));
        QCOMPARE(f.steps()[9], eleventh);
    }
};

QTEST_MAIN(MacroStepEditorTest)
#include "macro_step_editor_test.moc"
