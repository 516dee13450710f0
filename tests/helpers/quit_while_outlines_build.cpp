// Quits while the symbol outlines are still being built beside the window's thread, as an
// application does that is closed right after a configuration opens. It must end normally.

#include <QApplication>

#include "platform/SymbolImage.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kq::SymbolImage::buildOutlinesAhead();
    return 0;
}
