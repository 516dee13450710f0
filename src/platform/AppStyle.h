#pragma once

// The window's style: Fusion, with a scroll bar whose handle stands out, and two differences no one
// sees.
// - A scroll bar's handle reaches a contrast of 3:1 on its groove (Fusion draws both in nearly the
//   same light grey); it darkens under the pointer and while held.
// - Each scroll bar is drawn once per look and blitted from then on. Fusion fills a scroll bar's
//   groove and lines row by row, and Qt hands such long fills to its thread pool and waits; every
//   tab switch shows new scroll areas.
// - The arrow of a toolbar's or menu bar's overflow button is read when that button first shows,
//   not while the window is built. Reading it at once loads every image format plugin before the
//   first frame.

#include <QColor>
#include <QProxyStyle>

class QPalette;
class QStyleOptionSlider;

namespace kq {

// The colours of a scroll bar in `palette`: its groove, and its handle at rest, under the pointer
// and held, each at least 3:1 on the groove.
struct ScrollBarColors {
    QColor groove;
    QColor handle;
    QColor hovered;
    QColor pressed;
};
ScrollBarColors scrollBarColors(const QPalette& palette);

class AppStyle : public QProxyStyle {
public:
    // `keepPictures` off draws every scroll bar afresh (to compare the kept pictures with).
    explicit AppStyle(bool keepPictures = true);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keepPictures_;
    void drawScrollBar(const QStyleOptionSlider& option, QPainter& painter, const QWidget* widget) const;
};

} // namespace kq
