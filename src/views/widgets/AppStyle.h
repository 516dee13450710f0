#pragma once

// The window's style: Fusion, with each scroll bar drawn once per look and blitted from then on.
// Fusion fills a scroll bar's groove and lines row by row, and Qt hands such long fills to its
// thread pool and waits; every tab switch shows new scroll areas.

#include <QProxyStyle>

namespace kq {

class AppStyle : public QProxyStyle {
public:
    AppStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Makes AppStyle the application's style.
void installAppStyle();

} // namespace kq
