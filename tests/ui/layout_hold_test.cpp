// A held layout is laid out once, on the next turn of the event loop, with every change made
// meanwhile: widgets shown and hidden, and a resize.

#include "runtime/LayoutHold.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <array>
#include <memory>

using namespace kq;

namespace {

// Counts how often it lays its widgets out.
class CountingColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    int layouts = 0;
    void setGeometry(const QRect& rect) override {
        ++layouts;
        QVBoxLayout::setGeometry(rect);
    }
};

// A window of four labels, the last two hidden.
struct Column {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    CountingColumn* layout = new CountingColumn(window.get());
    std::array<QLabel*, 4> labels{};

    Column() {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            labels[i] = new QLabel(QStringLiteral("label %1").arg(i), window.get());
            labels[i]->setMinimumHeight(30);
            layout->addWidget(labels[i]);
            if (i >= 2) labels[i]->hide();
        }
        window->resize(300, 400);
        window->show();
        layout->activate();
        QCoreApplication::processEvents();
        layout->layouts = 0;
    }
};

// The label's place as the layout puts it once settled.
QRect settledPlace(Column& column, std::size_t label) {
    column.layout->invalidate();
    column.layout->activate();
    return column.labels[label]->geometry();
}

// A page whose layout waits for its window when shown early, as the application's pages do.
class WaitingPage : public QWidget {
public:
    CountingColumn* layout = new CountingColumn(this);
    QLabel* text = new QLabel(QStringLiteral("A paragraph long enough to wrap at a narrow width, and more."), this);
    WaitingPage() {
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    void setVisible(bool visible) override {
        const LayoutWithWindow wait(*this, visible);
        QWidget::setVisible(visible);
    }
};

} // namespace

class LayoutHoldTest : public QObject {
    Q_OBJECT
private slots:
    void widgetsShownAndHiddenAreLaidOutOnceOnTheNextTurn() {
        Column held;
        Column plain;
        holdLayout(held.layout);
        QVERIFY(isLayoutHeld(held.layout));
        for (Column* column : {&held, &plain}) {
            column->labels[2]->show();
            column->labels[3]->show();
            column->labels[0]->hide();
        }
        // Qt lays the plain column out at each widget shown; the held one waits.
        QVERIFY(plain.layout->layouts >= 2);
        QCOMPARE(held.layout->layouts, 0);
        QCoreApplication::processEvents();
        QVERIFY(!isLayoutHeld(held.layout));
        QVERIFY(held.layout->layouts >= 1);
        QVERIFY(held.layout->layouts <= 2); // its own turn, and at most the request that follows
        for (std::size_t i = 1; i < held.labels.size(); ++i) {
            QVERIFY(held.labels[i]->isVisible());
            QCOMPARE(held.labels[i]->geometry(), settledPlace(plain, i));
        }
    }

    void aResizeWhileHeldIsLaidOut() {
        Column column;
        holdLayout(column.layout);
        column.window->resize(500, 600);
        QCoreApplication::processEvents();
        QCOMPARE(column.labels[0]->width(),
                 500 - column.layout->contentsMargins().left() - column.layout->contentsMargins().right());
        QCOMPARE(column.labels[1]->geometry(), settledPlace(column, 1));
    }

    void releasedAtOnceBeforeAWidgetGoes() {
        Column column;
        holdLayout(column.layout);
        releaseLayout(column.layout);
        QVERIFY(!isLayoutHeld(column.layout));
        QVERIFY(column.layout->isEnabled());
        delete column.labels[1];
        QCOMPARE(column.layout->count(), 3);
        QCoreApplication::processEvents(); // the queued release finds nothing held
        QVERIFY(column.layout->isEnabled());
    }

    // Made the current page of a stack before its window is up, a page is laid out with the
    // window, where it lands as a plain page does; shown later, at once, as any widget.
    void aPageShownBeforeItsWindowIsLaidOutWithIt() {
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        auto* stack = new QStackedWidget(&window);
        outer->addWidget(stack);
        auto* page = new WaitingPage;
        stack->addWidget(page);
        QVERIFY(!page->isHidden());
        QCOMPARE(page->layout->layouts, 0); // a plain page would be laid out here, at its first size
        QVERIFY(page->layout->isEnabled());

        QWidget plainWindow;
        auto* plainOuter = new QVBoxLayout(&plainWindow);
        auto* plainStack = new QStackedWidget(&plainWindow);
        plainOuter->addWidget(plainStack);
        auto* plain = new QWidget;
        auto* plainColumn = new CountingColumn(plain);
        auto* plainText = new QLabel(page->text->text(), plain);
        plainText->setWordWrap(true);
        plainColumn->addWidget(plainText);
        plainStack->addWidget(plain);
        QVERIFY(plainColumn->layouts >= 1);

        for (QWidget* shown : {&window, &plainWindow}) {
            shown->resize(320, 200);
            shown->show();
        }
        QVERIFY(page->layout->layouts >= 1);
        QCOMPARE(page->text->geometry(), plainText->geometry());

        // Once the window is up, a page shown is laid out at once.
        auto* later = new WaitingPage;
        stack->addWidget(later);
        stack->setCurrentWidget(later);
        QVERIFY(later->layout->layouts >= 1);
        QCOMPARE(later->text->geometry(), page->text->geometry());
    }

    void aHiddenWindowsLayoutIsNotHeld() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        holdLayout(layout);
        QVERIFY(!isLayoutHeld(layout));
        QVERIFY(layout->isEnabled());
    }
};

QTEST_MAIN(LayoutHoldTest)
#include "layout_hold_test.moc"
