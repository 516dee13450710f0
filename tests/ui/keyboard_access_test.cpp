// The editor by keyboard alone: the Tab order through the editor, focus marks on every stop, keys
// inside the drawn keyboard, the palettes and the lists, and the drawn keys' accessible names.

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QListView>
#include <QScrollBar>
#include <QtTest>

#include "AppFixture.h"
#include "SegmentClicks.h"
#include "app/ConfigurationView.h"
#include "app/SidebarView.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/SegmentedControl.h"
#include "views/canvas/AllDeviceView.h"
#include "views/palettes/PaletteSurface.h"
#include "views/widgets/Animations.h"

using namespace kq;
using namespace kq::test;

namespace {

// The focus chain of the window from `start`, once round.
std::vector<QWidget*> tabChain(QWidget* start) {
    std::vector<QWidget*> chain;
    start->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; i < 80 && at; ++i) {
        chain.push_back(at);
        QTest::keyClick(at, Qt::Key_Tab);
        AppFixture::settle();
        at = QApplication::focusWidget();
        if (at == chain.front()) break;
    }
    return chain;
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 '%2' '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->accessibleName());
}

} // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    std::shared_ptr<Configuration> config;

    void open(SelectedTab tab) {
        f = std::make_unique<AppFixture>();
        f->views = HostedViews::standard();
        config = AppFixture::templateConfiguration(tab);
        const auto ids = f->seedConfigurations({config});
        f->start();
        f->clickRow(ids.front());
        f->settle();
    }
    QWidget& window() { return f->app->window(); }
    ConfigurationView& editor() { return *f->content().editor(); }

private slots:
    void init() { Animations::setEnabled(false); }
    void cleanup() {
        f.reset();
        Animations::setEnabled(true);
    }

    void everyStopPaintsAFocusMark_data() {
        QTest::addColumn<QString>("tab");
        QTest::newRow("remap") << QStringLiteral("Remap");
        QTest::newRow("combo") << QStringLiteral("Combo");
        QTest::newRow("macro") << QStringLiteral("Macro");
        QTest::newRow("deviceEdit") << QStringLiteral("DeviceEdit");
    }
    void everyStopPaintsAFocusMark() {
        QFETCH(QString, tab);
        open(SelectedTab::remap);
        f->content().toggleInspectorAction()->trigger();
        clickSegment(editor().tabPicker(), tab);
        f->settle();
        const auto chain = tabChain(editor().tabPicker());
        QVERIFY(chain.size() > 5);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            QWidget* stop = chain[i];
            // Reached by Tab from the stop before, so that scroll areas bring it into view.
            chain[(i + chain.size() - 1) % chain.size()]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            f->settle();
            QCOMPARE(QApplication::focusWidget(), stop);
            // The stop and a little around it, where a ring may be drawn, without and with focus.
            const QRect area = QRect(stop->mapTo(&window(), QPoint(0, 0)), stop->size()).adjusted(-4, -4, 4, 4);
            stop->clearFocus();
            f->settle();
            const QImage before = window().grab(area).toImage();
            stop->setFocus(Qt::TabFocusReason);
            f->settle();
            const QImage after = window().grab(area).toImage();
            if (before == after) QFAIL(qPrintable(QStringLiteral("no focus mark on ") + describe(stop)));
        }
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
