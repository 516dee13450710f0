#include "app/support/ApplicationSetUp.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include "app/support/AppResources.h"
#include "platform/AppStyle.h"
#include "platform/KeyRepeats.h"
#include "runtime/FreedMemory.h"

namespace kq {

namespace {

// Gives the application its icon once a window has been exposed, posted behind the frame the
// exposure paints: no frame shows the window's own icon, which on X11 is drawn in four sizes and
// sent to the server as a window is made, before its first frame when the icon is set already.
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
    // The introduction's icon, drawn while the store opens and the window is built.
    const QScreen* screen = QGuiApplication::primaryScreen();
    drawApplicationIconAhead(QSize(kIntroductionIconSide, kIntroductionIconSide),
                             screen ? screen->devicePixelRatio() : 1.0);
    new WindowIconAfterFirstFrame(QCoreApplication::instance());
    // From the first alert on (the store's, before the window), a held key acts once.
    markKeyRepeats();
}

} // namespace kq
