#include "app/support/ApplicationSetUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

#include "app/support/AppResources.h"
#include "platform/AppStyle.h"
#include "platform/FreedMemory.h"

namespace kq {

void nameApplication() { QCoreApplication::setApplicationName(QStringLiteral("Keyquilt")); }

void setUpApplication() {
    returnLargeBlocksWhenFreed();
    nameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Keyquilt"));
    QApplication::setStyle(new AppStyle);
    QApplication::setWindowIcon(applicationIcon());
    // The introduction's icon, drawn while the store opens and the window is built.
    const QScreen* screen = QGuiApplication::primaryScreen();
    drawApplicationIconAhead(QSize(kIntroductionIconSide, kIntroductionIconSide), screen ? screen->devicePixelRatio() : 1.0);
    // The sizes the X11 window's icon is given in as the window is made (the icon has no sizes of
    // its own): otherwise drawn one after the other on the way to the first frame.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        for (int side : {16, 32, 64, 128}) drawApplicationIconAhead(QSize(side, side), 1.0);
}

// Qt's font database is shared by all threads and guarded by its own lock: the first text the
// window measures waits for this thread if it is still reading.
FontListReader::FontListReader() : thread_([] { QFontDatabase::families(); }) {}

FontListReader::~FontListReader() { thread_.join(); }

} // namespace kq
