#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "app/support/AppResources.h"
#include "app/support/ApplicationSetUp.h"
#include "platform/AppStyle.h"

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

// Whether this process has mapped a plugin of Qt's plugin folder `kind`.
bool pluginLoaded(const char* kind) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(QByteArray("/") + kind + "/");
}
bool imagePluginLoaded() { return pluginLoaded("imageformats"); }

// Whether the application had a window icon when the watched widget was first painted.
class FirstPaint : public QObject {
public:
    bool seen = false;
    bool iconWasNull = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            iconWasNull = QApplication::windowIcon().isNull();
        }
        return false;
    }
};

QToolButton* overflowButton(QWidget* owner, const char* name) {
    return owner->findChild<QToolButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

} // namespace

class ApplicationSetUpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(new kq::AppStyle); }

    // As at start, a window is made and shown without the application's icon: no frame waits for
    // it. Right after the first frame the window has it, every size the X11 window's icon is given
    // in drawn as the picture is, and later windows have it from the start. First, so that the
    // icon's picture is parsed by its drawing ahead and handed over.
    void windowsGetTheIconRightAfterTheFirstFrame() {
        kq::setUpApplication();
        QMainWindow window;
        auto* content = new QWidget;
        window.setCentralWidget(content);
        window.resize(400, 300);
        FirstPaint firstPaint;
        content->installEventFilter(&firstPaint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(firstPaint.seen);
        QVERIFY2(firstPaint.iconWasNull, "the first frame waited for the window's icon");
        QWindow* handle = window.windowHandle();
        QTRY_VERIFY2(!handle->icon().isNull(), "no icon after the first frame");
        QSvgRenderer picture(QStringLiteral(":/keyquilt/icons/keyquilt.svg"));
        for (const int side : {16, 32, 64, 128}) {
            QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(0x00000000);
            QPainter painter(&drawn);
            picture.render(&painter);
            painter.end();
            QVERIFY2(handle->icon().pixmap(QSize(side, side), 1.0).toImage() == drawn,
                     qPrintable(QString::number(side)));
        }
        QMainWindow later;
        QVERIFY(!later.windowIcon().isNull());
    }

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

    // The application icon draws its picture without Qt's icon engine plugin, and to the pixel
    // as that plugin draws it: every size (a wide one keeps the picture square), mode and device
    // pixel ratio, drawn ahead on the thread pool, painted too.
    void applicationIconDrawsAsQtsSvgEngine() {
        if (pluginLoaded("iconengines")) QSKIP("an icon engine plugin was loaded before this test");
        const QIcon ours = kq::applicationIcon();
        QVERIFY(!ours.isNull());
        QVERIFY(!ours.pixmap(QSize(100, 100), 2.0).isNull());
        QVERIFY(!pluginLoaded("iconengines"));

        const QIcon qts(QStringLiteral(":/keyquilt/icons/keyquilt.svg"));
        QVERIFY(pluginLoaded("iconengines"));
        for (const QSize size : {QSize(16, 16), QSize(64, 64), QSize(100, 100), QSize(256, 256), QSize(100, 50)}) {
            QCOMPARE(ours.actualSize(size), qts.actualSize(size));
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                for (const qreal ratio : {1.0, 1.5, 2.0}) {
                    const QString at = QStringLiteral("%1x%2 mode %3 at %4")
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(int(mode))
                                           .arg(ratio);
                    const QPixmap mine = ours.pixmap(size, ratio, mode);
                    const QPixmap theirs = qts.pixmap(size, ratio, mode);
                    QVERIFY2(mine.devicePixelRatio() == theirs.devicePixelRatio(), qPrintable(at));
                    QVERIFY2(mine.toImage() == theirs.toImage(), qPrintable(at));
                }
            }
        }
        // A size drawn ahead on the thread pool, as the introduction's is at start.
        kq::drawApplicationIconAhead(QSize(73, 73), 1.5);
        kq::drawApplicationIconAhead(QSize(37, 37), 1.0);
        QCOMPARE(ours.pixmap(QSize(73, 73), 1.5).toImage(), qts.pixmap(QSize(73, 73), 1.5).toImage());
        QCOMPARE(ours.pixmap(QSize(37, 37), 1.0).toImage(), qts.pixmap(QSize(37, 37), 1.0).toImage());
        for (const qreal ratio : {1.0, 2.0}) {
            auto painted = [ratio](const QIcon& icon) {
                QImage image(QSize(120, 90) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter painter(&image);
                icon.paint(&painter, QRect(10, 5, 100, 80));
                return image;
            };
            QCOMPARE(painted(ours), painted(qts));
        }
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
