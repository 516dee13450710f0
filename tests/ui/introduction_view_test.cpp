#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include "app/IntroductionView.h"

using kq::IntroductionView;

class IntroductionViewTest : public QObject {
    Q_OBJECT
private slots:
    void showsOneOfItsParagraphsAtRandom() {
        QCOMPARE(kq::introductionMessages().size(), 4);
        QVERIFY(kq::introductionMessages()[0].contains(QStringLiteral("macros\u2014without directly editing")));

        IntroductionView view(kq::introductionMessages());
        QSet<QString> seen;
        for (int i = 0; i < 400; ++i) {
            view.pickMessage();
            QVERIFY(kq::introductionMessages().contains(view.currentMessage()));
            seen.insert(view.currentMessage());
        }
        QCOMPARE(seen.size(), 4);
    }

    void oneOrNoParagraph() {
        IntroductionView one(QStringList{QStringLiteral("Only this.")});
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
        QVERIFY(paragraph->height() > 3 * paragraph->fontMetrics().height()); // many lines
        QVERIFY(paragraph->alignment() & Qt::AlignHCenter);
        QVERIFY(view.helpButton()->isVisible());
        view.helpButton()->click();
        QCOMPARE(view.currentMessage(), long_);
        QVERIFY(view.isVisible());
    }
};

QTEST_MAIN(IntroductionViewTest)
#include "introduction_view_test.moc"
