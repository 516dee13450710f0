// The macro tab in the window, at the sizes people use: the blanks beside the step editor give way
// before the steps scroll sideways, the steps take the tab's height before they scroll down, and
// the inspector's step list and the step editor each bring the step chosen in the other into sight.

#include <QDir>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include "../../AppFixture.h"
#include "../../UserPointer.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "views/macros/MacroView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/sidebar/SidebarView_Macro.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

// The template with a selected macro of `count` letter steps, showing the macro tab.
std::shared_ptr<Configuration> withMacro(int count) {
    auto configuration = AppFixture::templateConfiguration(SelectedTab::macro);
    ToDetail_macroCollection::Steps steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(std::make_shared<ToDetail_macro>(TK(TK::LetterKeys(int(TK::LetterKeys::a) + i % 26))));
    auto macro = std::make_shared<Macro>("Steps", std::nullopt, ToDetail_macroCollection::make(steps));
    configuration->macroCollection()->setCollection({macro});
    configuration->selections()->setMacro(macro);
    return configuration;
}

struct MacroTabWindow {
    AppFixture f;

    MacroTabWindow(int steps, QSize size, bool inspector = true) {
        const Uuid id = f.seedConfigurations({withMacro(steps)}).front();
        f.views = HostedViews::standard();
        f.start();
        f.app->window().resize(size);
        f.clickRow(id);
        f.content().setInspectorPresented(inspector);
        settle();
    }
    void settle() {
        AppFixture::settle();
        QTest::qWait(10);
        AppFixture::settle();
    }
    QWidget& window() { return f.app->window(); }
    Selections& selections() { return *f.app->viewModel().configuration()->selections(); }
    ToDetail_macroCollection::Steps steps() { return selections().macro()->toDetailCollection()->collection(); }
    MacroView* tab() { return window().findChild<MacroView*>(); }
    QListWidget* list() { return window().findChild<SidebarView_Macro*>()->steps(); }
    ToDetail_macroView* cellOf(std::size_t index) {
        for (auto* cell : tab()->stepPane()->cells())
            if (cell->step() == steps().at(index)) return cell;
        return nullptr;
    }
};

// Whether `widget` lies whole inside the viewport of `area`.
bool inViewport(const QAbstractScrollArea* area, const QWidget* widget) {
    const QRect box(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return area->viewport()->rect().contains(box);
}

} // namespace

class MacroTabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Animations::setEnabled(false); }
    void cleanupTestCase() { Animations::setEnabled(true); }

    // Ten steps (one row) and a hundred steps at four window sizes; the inspector hidden at
    // 1,280×800.
    void stepsTakeTheRoomBeforeTheBlanks_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("inspector");
        for (int steps : {10, 100})
            for (QSize size : {QSize(1024, 700), QSize(1280, 800), QSize(1440, 900), QSize(1920, 1080)})
                QTest::addRow("%d steps, %dx%d", steps, size.width(), size.height())
                    << steps << size << (size != QSize(1280, 800));
    }
    void stepsTakeTheRoomBeforeTheBlanks() {
        QFETCH(int, steps);
        QFETCH(QSize, size);
        QFETCH(bool, inspector);
        MacroTabWindow w(steps, size, inspector);
        QCOMPARE(w.window().size(), size);
        MacroView* tab = w.tab();
        QVERIFY(tab && tab->isVisible());
        QScrollArea* area = tab->stepScrollArea();
        QVERIFY(area->isVisible());
        QWidget* steps_ = area->widget();
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros"));
        w.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros/tab_%1_steps_%2x%3.png")
                                   .arg(steps)
                                   .arg(size.width())
                                   .arg(size.height()));

        // Sideways: the blanks beside the steps are alike (but for the layout's spacing) while
        // the steps show whole, and down to a margin each once they scroll.
        const QRect inside = tab->contentsRect();
        const QRect box(area->mapTo(tab, QPoint(0, 0)), area->size());
        const int listRight = tab->list()->mapTo(tab, QPoint(tab->list()->width(), 0)).x();
        const int leftBlank = box.left() - listRight;
        const int rightBlank = inside.right() - box.right();
        const int margin = tab->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + tab->layout()->spacing();
        const QString where = QStringLiteral("blanks %1 and %2, steps %3 wide of %4")
                                  .arg(leftBlank)
                                  .arg(rightBlank)
                                  .arg(area->width())
                                  .arg(steps_->sizeHint().width());
        if (area->horizontalScrollBar()->isVisible()) {
            QVERIFY2(leftBlank <= margin && rightBlank <= margin, qPrintable(where));
        } else {
            QVERIFY2(std::abs(leftBlank - rightBlank) <= tab->layout()->spacing() + 1, qPrintable(where));
            QVERIFY(steps_->width() <= area->viewport()->width());
        }
        // A row of ten shows whole from 1,280×800 up (beside the inspector from 1,440×900).
        if (size.width() >= 1280) QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(where));

        // Down: the steps take the tab's height before they scroll, and no more than they need.
        const int below = inside.bottom() - box.bottom();
        const QString height = QStringLiteral("steps %1 high of %2, %3 left below")
                                   .arg(area->height())
                                   .arg(steps_->sizeHint().height())
                                   .arg(below);
        if (area->verticalScrollBar()->isVisible())
            QVERIFY2(below <= tab->layout()->contentsMargins().bottom(), qPrintable(height));
        else QVERIFY2(area->viewport()->height() >= steps_->sizeHint().height(), qPrintable(height));
        if (steps == 10) QVERIFY2(!area->verticalScrollBar()->isVisible(), qPrintable(height));
    }

    // A row clicked in the inspector's list brings its step into sight in the step editor.
    void theListRevealsItsStepInTheEditor() {
        MacroTabWindow w(100, QSize(1024, 700));
        QScrollArea* area = w.tab()->stepScrollArea();
        QListWidget* list = w.list();
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        // The 95th row, scrolled to in the list by hand and clicked.
        list->scrollToItem(list->item(94));
        w.settle();
        QVERIFY(!inViewport(area, w.cellOf(94)));
        pointerClick(screenPoint(list->viewport(), list->visualItemRect(list->item(94))));
        w.settle();
        QCOMPARE(w.selections().toDetail_macro(), w.steps().at(94));
        ToDetail_macroView* cell = w.cellOf(94);
        QVERIFY(cell);
        QTRY_VERIFY2(inViewport(area, cell), "the chosen step is out of the editor's sight");
    }

    // A step clicked in the editor brings its row into sight in the inspector's list.
    void theEditorRevealsItsStepInTheList() {
        MacroTabWindow w(100, QSize(1024, 700));
        QScrollArea* area = w.tab()->stepScrollArea();
        QListWidget* list = w.list();
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        // The list scrolled to its end by hand; the third step clicked in the editor.
        list->scrollToBottom();
        w.settle();
        QVERIFY(!list->viewport()->rect().contains(list->visualItemRect(list->item(2))));
        ToDetail_macroView* third = w.cellOf(2);
        QVERIFY(third && inViewport(area, third));
        pointerClick(screenPoint(third));
        w.settle();
        QCOMPARE(w.selections().toDetail_macro(), w.steps().at(2));
        QTRY_VERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(2))),
                     "the chosen step's row is out of the list's sight");
    }
};

QTEST_MAIN(MacroTabTest)
#include "macro_tab_test.moc"
