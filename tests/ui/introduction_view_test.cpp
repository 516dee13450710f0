/*
 * Tests kq::IntroductionView, a widget showing one paragraph picked from a list, for both its
 * choice of text and its layout. The first tests call pickMessage() and read currentMessage() with
 * no window shown; the others show or grab the view and measure its children. These are found by
 * object name, so renaming introductionHint, introductionMessage or applicationIcon in the view
 * breaks the tests. Each test builds its own views and shares no state with the others.
 */
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

#include "app/IntroductionView.h"

using kq::IntroductionView;

// Runs `seen` on each paint of the widget it watches.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(std::function<void()> seen) : seen_(std::move(seen)) {}
    // A filter runs before the watched widget handles the event, so seen_ gets the geometry as
    // painting starts. Returning false lets the paint go on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

class IntroductionViewTest : public QObject {
    Q_OBJECT
private slots:
    void showsOneOfItsParagraphsAtRandom() {
        QCOMPARE(kq::introductionMessages().size(), 4);
        QVERIFY(kq::introductionMessages()[0].contains(QStringLiteral("macros\u2014without directly editing")));

        IntroductionView view(kq::introductionMessages());
        QSet<QString> seen;
        // With four equally likely, independent picks, a given paragraph would be missed 400 times
        // with a chance of (3/4)^400, about 1 in 10^50, so the count of 4 below does not fail by
        // bad luck.
        for (int i = 0; i < 400; ++i) {
            view.pickMessage();
            QVERIFY(kq::introductionMessages().contains(view.currentMessage()));
            seen.insert(view.currentMessage());
        }
        QCOMPARE(seen.size(), 4);
    }

    void oneOrNoParagraph() {
        IntroductionView one(QStringList{QStringLiteral("Only this.")});
        // With an empty list pickMessage() must still return and leave the message empty.
        IntroductionView none(QStringList{});
        for (int i = 0; i < 20; ++i) {
            one.pickMessage();
            none.pickMessage();
            QCOMPARE(one.currentMessage(), QStringLiteral("Only this."));
            QVERIFY(none.currentMessage().isEmpty());
        }
    }

    // A long paragraph wraps; the help link does nothing.
    void longParagraphWrapsAndHelpDoesNothing() {
        const QString long_ = QString(QStringLiteral("word ")).repeated(200).trimmed();
        IntroductionView view(QStringList{long_});
        view.resize(600, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* paragraph = view.findChild<QLabel*>(QStringLiteral("introductionMessage"));
        QVERIFY(paragraph);
        QVERIFY(paragraph->width() <= view.width());
        // The width check alone would also pass for one clipped line; the height shows that the
        // text really wrapped.
        QVERIFY(paragraph->height() > 3 * paragraph->fontMetrics().height()); // many lines
        QVERIFY(paragraph->alignment() & Qt::AlignHCenter);
        QVERIFY(view.helpButton()->isVisible());
        view.helpButton()->click();
        QCOMPARE(view.currentMessage(), long_);
        QVERIFY(view.isVisible());
    }

    // Made current in a stack before its window is up (as the editor does at start), the view is
    // laid out at its real size by the time the window first paints, or when a view never shown
    // is grabbed; the paragraph picked before the first showing is the one shown.
    void laidOutWhenItsWindowComesUp() {
        const QString long_ = QString(QStringLiteral("word ")).repeated(120).trimmed();
        for (const bool shown : {true, false}) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* stack = new QStackedWidget(&window);
            layout->addWidget(stack);
            // With long_ added there are five entries, so the loop below ends once long_ is
            // picked. A fresh pick on showing would then usually give another text and fail the
            // comparison.
            auto* view = new IntroductionView(QStringList(kq::introductionMessages()) << long_, stack);
            stack->addWidget(view);
            stack->addWidget(new QWidget(stack));
            stack->setCurrentWidget(view);
            while (view->currentMessage() != long_) view->pickMessage();
            window.resize(900, 700);

            auto* paragraph = view->findChild<QLabel*>(QStringLiteral("introductionMessage"));
            QVERIFY(paragraph);
            QRect atFirstPaint;
            QString messageAtFirstPaint;
            // Declared after the window and the locals it captures by reference, so it is
            // destroyed before them.
            PaintProbe probe([&] {
                // Keeps only the first paint's value: a later paint could follow a corrected
                // layout and hide a late one.
                if (atFirstPaint.isNull()) atFirstPaint = paragraph->geometry();
                if (messageAtFirstPaint.isEmpty()) messageAtFirstPaint = view->currentMessage();
            });
            if (shown) {
                window.installEventFilter(&probe);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                // The window can count as exposed before its paint is delivered, so this keeps
                // running the event loop until the probe has fired.
                QTRY_VERIFY(!atFirstPaint.isNull());
                QCOMPARE(messageAtFirstPaint, long_);
            } else {
                (void)window.grab();
                atFirstPaint = paragraph->geometry();
            }
            QCOMPARE(view->size(), stack->size());
            QVERIFY2(atFirstPaint.width() > 300 && atFirstPaint.right() < view->width(), shown ? "shown" : "grabbed");
            QVERIFY(atFirstPaint.height() >= paragraph->heightForWidth(atFirstPaint.width()));
            QVERIFY(atFirstPaint.height() > 3 * paragraph->fontMetrics().height());
        }
    }

    // The hint, the paragraph, the icon and the link lie one below the other, whole, at any
    // size the detail column can have (the icon once covered the link at 1100 pixels).
    void nothingOverlapsAtAnySize() {
        for (const QString& message : kq::introductionMessages()) {
            IntroductionView view(QStringList{message});
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // Listed from top to bottom, since the loop below compares each part with the one
            // before.
            const QWidget* parts[] = {view.findChild<QLabel*>(QStringLiteral("introductionHint")),
                                      view.findChild<QLabel*>(QStringLiteral("introductionMessage")),
                                      view.findChild<QLabel*>(QStringLiteral("applicationIcon")), view.helpButton()};
            for (const QWidget* part : parts) QVERIFY(part);
            // One view goes through all the sizes, growing and shrinking, so a height kept from an
            // earlier width would show up.
            for (const QSize size : {QSize(1100 - 200, 800), QSize(1100 - 420, 700), QSize(360, 600), QSize(1800, 1000),
                                     QSize(500, 420)}) {
                view.resize(size);
                QCoreApplication::processEvents();
                const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                int bottom = 0;
                for (const QWidget* part : parts) {
                    const QRect box(part->mapTo(&view, QPoint(0, 0)), part->size());
                    QVERIFY2(box.top() >= bottom, qPrintable(at + " " + part->objectName()));
                    QVERIFY2(view.rect().contains(box), qPrintable(at + " " + part->objectName()));
                    // A widget whose height does not depend on its width returns -1 here and
                    // passes.
                    QVERIFY2(part->height() >= part->heightForWidth(part->width()),
                             qPrintable(at + " " + part->objectName()));
                    // QRect::bottom() is the last row inside: top 10 and height 20 give 29, so the
                    // next part may start at 30.
                    bottom = box.bottom() + 1;
                }
            }
        }
    }
};

QTEST_MAIN(IntroductionViewTest)
#include "introduction_view_test.moc"
