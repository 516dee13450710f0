// The reference of the start-up budget: a minimal Qt Widgets window, a main window with a label,
// shown at the size Keyquilt's window opens at.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Keyquilt")));
    QSize size(1400, 860);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize() * 0.9);
    window.resize(size);
    window.show();
    return QApplication::exec();
}
