#pragma once

#include <QPushButton>
#include <QWidget>

namespace kq::test {

// A shown window with a button to anchor a popover at and another to click outside it.
struct PopoverWindow {
    QWidget window;
    QPushButton* anchor = new QPushButton(QStringLiteral("anchor"), &window);
    QPushButton* other = new QPushButton(QStringLiteral("other"), &window);

    PopoverWindow() {
        window.resize(400, 300);
        anchor->setGeometry(150, 120, 100, 30);
        other->setGeometry(10, 10, 80, 30);
    }
};

} // namespace kq::test
