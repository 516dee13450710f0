// A held layout is laid out once, on the next turn of the event loop, with every change made
// meanwhile: widgets shown and hidden, and a resize.

#include "views/widgets/LayoutHold.h"

#include <QLabel>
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
        QCOMPARE(column.labels[0]->width(), 500 - column.layout->contentsMargins().left() -
                                                column.layout->contentsMargins().right());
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
