// Popovers in an application made after an earlier one of the same process was destroyed (as a
// program that restarts its application does) still close on a click outside them and on Escape:
// what watches the application's events for them lives and dies with the application.

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "PopoverWindow.h"
#include "views/widgets/PopoverFrame.h"

using namespace kq;

class PopoverSecondApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void closesOnAClickOutsideAndOnEscape() {
        test::PopoverWindow shown;
        auto& window = shown.window;
        auto* anchor = shown.anchor;
        auto* other = shown.other;
        QSignalSpy otherClicked(other, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* popover = new PopoverFrame(&window);
        popover->setContent(new QWidget);
        QSignalSpy closed(popover, &PopoverFrame::closed);

        popover->popup(anchor, {}, Qt::BottomEdge);
        QVERIFY(popover->isVisible());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, other->geometry().center());
        QTRY_VERIFY(!popover->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(otherClicked.count(), 1);

        popover->popup(anchor, {}, Qt::BottomEdge);
        QVERIFY(popover->isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!popover->isVisible());
        QCOMPARE(closed.count(), 2);
    }
};

namespace {

// The test in a first application, then again in a second one made once the first is gone.
int runInTwoApplications(int argc, char* argv[]) {
    int failed = 0;
    for (int round = 1; round <= 2; ++round) {
        int count = argc;
        QApplication application(count, argv);
        PopoverSecondApplicationTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

} // namespace

#ifdef KEYQUILT_WIDGET_TEST_GROUP
static const bool popoverSecondApplicationRegistered = ::kq::test::registerWidgetTest(__FILE__, &runInTwoApplications);
#else
int main(int argc, char* argv[]) { return runInTwoApplications(argc, argv); }
#endif

#include "popover_second_application_test.moc"
