#include "app/support/ApplicationSetUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QWindow>

#include <vector>

#include "app/support/AppResources.h"
#include "platform/AppStyle.h"
#include "platform/FreedMemory.h"

namespace kq {

namespace {

// Gives the application its icon once a window has been exposed, posted behind the frame the
// exposure paints: no frame shows the window's own icon, which on X11 is drawn in four sizes and
// sent to the server as a window is made.
class WindowIconAfterFirstFrame : public QObject {
public:
    explicit WindowIconAfterFirstFrame(QCoreApplication* application) : QObject(application) {
        application->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QApplication::setWindowIcon(applicationIcon());
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void nameApplication() { QCoreApplication::setApplicationName(QStringLiteral("Keyquilt")); }

void setUpApplication() {
    returnLargeBlocksWhenFreed();
    nameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Keyquilt"));
    QApplication::setStyle(new AppStyle);
    // The introduction's icon, drawn while the store opens and the window is built, then the
    // sizes the X11 window's icon is given in (the icon has no sizes of its own).
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize introduction(kIntroductionIconSide, kIntroductionIconSide);
    std::vector<QSize> sizes{ratio > 1.0 ? introduction * ratio : introduction};
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        for (int side : {16, 32, 64, 128}) sizes.emplace_back(side, side);
    drawApplicationIconAhead(sizes);
    new WindowIconAfterFirstFrame(QCoreApplication::instance());
}

// Qt's font database is shared by all threads and guarded by its own lock: the first text the
// window measures waits for this thread if it is still reading.
FontListReader::FontListReader() : thread_([] { QFontDatabase::families(); }) {}

FontListReader::~FontListReader() { thread_.join(); }

} // namespace kq
