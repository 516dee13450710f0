#pragma once

// Pictures of widgets for tests: a widget rendered at a device pixel ratio, and how far apart two
// pictures are.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace kq::test {

// The widget rendered onto `background` at `dpr`.
inline QImage renderedAt(QWidget& widget, qreal dpr, const QColor& background,
                         QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren) {
    QImage image((QSizeF(widget.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), flags);
    return image;
}

// How far apart two pictures of one size are: the largest difference of one channel and how many
// pixels differ at all.
struct PictureDifference {
    int largest = 0;
    int pixels = 0;

    QString text() const { return QStringLiteral("%1 pixels differ, by up to %2").arg(pixels).arg(largest); }
};

inline PictureDifference pictureDifference(const QImage& a, const QImage& b) {
    PictureDifference difference;
    if (a.size() != b.size()) return {256, a.width() * a.height()};
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < first.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (pa[x] == pb[x]) continue;
            ++difference.pixels;
            difference.largest = std::max(
                {difference.largest, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                 std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return difference;
}

} // namespace kq::test
