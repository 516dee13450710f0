#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "app/support/ApplicationSetUp.h"
#include "views/widgets/AppStyle.h"

namespace {

// A window whose menu bar and toolbar hold more than fits at `width`.
std::unique_ptr<QMainWindow> crowdedWindow(int width) {
    auto window = std::make_unique<QMainWindow>();
    for (int i = 0; i < 12; ++i) window->menuBar()->addMenu(QStringLiteral("Menu %1").arg(i));
    QToolBar* toolBar = window->addToolBar(QStringLiteral("Tools"));
    for (int i = 0; i < 12; ++i) toolBar->addAction(QStringLiteral("Action %1").arg(i));
    window->setCentralWidget(new QWidget);
    window->resize(width, 200);
    return window;
}

// Whether this process has mapped an image format plugin.
bool imagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("/imageformats/");
}

QToolButton* overflowButton(QWidget* owner, const char* name) {
    return owner->findChild<QToolButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

} // namespace

class ApplicationSetUpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(new kq::AppStyle); }

    // Building a window with a menu bar and a toolbar reads no picture: no image plugin is loaded
    // before the overflow arrows are needed.
    void buildingAWindowLoadsNoImagePlugin() {
        if (imagePluginLoaded()) QSKIP("an image plugin was loaded before this test");
        auto window = crowdedWindow(900);
        window->menuBar();
        QVERIFY(!imagePluginLoaded());
        QToolButton* menuArrow = overflowButton(window->menuBar(), "qt_menubar_ext_button");
        QVERIFY(menuArrow);
        QVERIFY(menuArrow->icon().isNull());
    }

    // The font list is read beside the caller, whether the caller measures text meanwhile or
    // goes before the thread is done; either way the reader waits for its thread.
    void fontListReadBesideTheCaller() {
        { const kq::FontListReader early; }
        const kq::FontListReader reader;
        QVERIFY(QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Keyquilt")) > 0);
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    // Where the bars run out of room, their overflow buttons show Fusion's arrows: the window looks
    // the same to the pixel as under plain Fusion, and a wide one too.
    void crowdedBarsLookAsUnderFusion() {
        for (const int width : {260, 1400}) {
            QApplication::setStyle(new kq::AppStyle);
            auto ours = crowdedWindow(width);
            ours->show();
            QVERIFY(QTest::qWaitForWindowExposed(ours.get()));
            const QImage ourShot = ours->grab().toImage();
            QToolButton* menuArrow = overflowButton(ours->menuBar(), "qt_menubar_ext_button");
            QToolButton* toolArrow = overflowButton(ours->findChild<QToolBar*>(), "qt_toolbar_ext_button");
            QVERIFY(menuArrow && toolArrow);
            QCOMPARE(menuArrow->isVisible(), width < 1000);
            QCOMPARE(toolArrow->isVisible(), width < 1000);
            if (width < 1000) {
                QVERIFY(!menuArrow->icon().isNull());
                QVERIFY(!toolArrow->icon().isNull());
                ourShot.save(QStringLiteral(KEYQUILT_BUILD_DIR "/app_style_crowded_bars.png"));
            }
            ours.reset();

            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            auto fusion = crowdedWindow(width);
            fusion->show();
            QVERIFY(QTest::qWaitForWindowExposed(fusion.get()));
            QCOMPARE(ourShot, fusion->grab().toImage());
        }
    }
};

QTEST_MAIN(ApplicationSetUpTest)
#include "application_set_up_test.moc"
