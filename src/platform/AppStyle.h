#pragma once

// The window's style: Fusion, with two differences no one sees.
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

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kq
