#pragma once

// The window's style: Fusion, with a menu bar that shows where the keyboard is, and two
// differences no one sees.
// - A menu bar title is marked while the menu bar has the keyboard (after Alt, or after Escape
//   closed a menu opened by Alt+letter), as it is while its menu is open. Fusion marks a title only
//   while its menu is open, so the keyboard's place in the menu bar would not show.
// - Each scroll bar is drawn once per look and blitted from then on. Fusion fills a scroll bar's
//   groove and lines row by row, and Qt hands such long fills to its thread pool and waits; every
//   tab switch shows new scroll areas.
// - The arrow of a toolbar's or menu bar's overflow button is read when that button first shows,
//   not while the window is built. Reading it at once loads every image format plugin before the
//   first frame.

#include <QProxyStyle>

namespace kq {

class AppStyle : public QProxyStyle {
public:
    AppStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kq
