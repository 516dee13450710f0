#include "platform/PixelPlacement.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRect>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kq {
namespace {
bool keptPicturesEnabled = true;
} // namespace

void setKeptPicturesEnabled(bool enabled) { keptPicturesEnabled = enabled; }

std::optional<DevicePlacement> devicePlacement(const QPainter& painter, QPointF point) {
    if (!keptPicturesEnabled) return std::nullopt;
    if (painter.opacity() < 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || std::abs(t.m11() - dpr) > 1e-9) return std::nullopt;
    const QPointF p = t.map(point);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::abs(p.x()) > 1e6 || std::abs(p.y()) > 1e6)
        return std::nullopt;
    DevicePlacement placed;
    placed.scale = dpr;
    auto split = [](double v, int& whole, int& fraction) {
        whole = static_cast<int>(std::floor(v));
        fraction = static_cast<int>(std::lround((v - whole) * 256));
        if (fraction == 256) {
            ++whole;
            fraction = 0;
        }
    };
    int x = 0, y = 0;
    split(p.x(), x, placed.fractionX);
    split(p.y(), y, placed.fractionY);
    placed.pixel = QPoint(x, y);
    return placed;
}

void drawAtDevicePixel(QPainter& painter, QPoint pixel, const QPixmap& pixmap) {
    const QTransform t = painter.deviceTransform();
    if (t.type() <= QTransform::TxTranslate) {
        // Exact in whole pixels: no round trip through the inverse.
        painter.drawPixmap(QPointF(pixel.x() - t.dx(), pixel.y() - t.dy()), pixmap);
        return;
    }
    painter.drawPixmap(t.inverted().map(QPointF(pixel)), pixmap);
}

// The rows a kept picture is drawn in at a time: a picture's row is one span.
constexpr int kPictureBandRows = 64;

namespace {

// Paints a kept picture, a band of `bandRows` device rows at a time when given, each band an image
// of its own over the picture's rows: the band's edges bound every fill, whatever clip `paint` sets
// (a style replaces the clip it is given). Only at a whole device pixel ratio, where a band starts
// on a whole logical coordinate and the bands together give the picture a single painter gives;
// else in one go.
QPixmap paintKeptPicture(QSize pixels, qreal scale, int bandRows, const std::function<void(QPainter&)>& paint) {
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    const int whole = int(std::lround(scale));
    if (bandRows <= 0 || whole < 1 || scale != whole || whole > bandRows || picture.height() <= bandRows) {
        QPainter inPicture(&picture);
        paint(inPicture);
    } else {
        const int rows = bandRows / whole * whole;
        for (int y = 0; y < picture.height(); y += rows) {
            QImage band(picture.scanLine(y), picture.width(), std::min(rows, picture.height() - y),
                        picture.bytesPerLine(), picture.format());
            band.setDevicePixelRatio(scale);
            QPainter inBand(&band);
            inBand.translate(0, -y / whole);
            paint(inBand);
        }
    }
    return QPixmap::fromImage(std::move(picture));
}

} // namespace

bool drawKeptPicture(QPainter& painter, const QRect& rect, const QString& key,
                     const std::function<void(QPainter&)>& paint, int bandRows) {
    if (rect.isEmpty()) return false;
    const auto placed = devicePlacement(painter, QPointF(rect.topLeft()));
    if (!placed || placed->fractionX != 0 || placed->fractionY != 0) return false;
    const QString scaledKey = key + QStringLiteral("@%1").arg(placed->scale);
    QPixmap picture;
    if (!QPixmapCache::find(scaledKey, &picture)) {
        const QSize pixels(int(std::ceil(rect.width() * placed->scale)), int(std::ceil(rect.height() * placed->scale)));
        picture = paintKeptPicture(pixels, placed->scale, bandRows, paint);
        QPixmapCache::insert(scaledKey, picture);
    }
    if (picture.height() <= kPictureBandRows) {
        drawAtDevicePixel(painter, placed->pixel, picture);
    } else {
        paintInBands(
            painter, QRectF(rect), [&] { drawAtDevicePixel(painter, placed->pixel, picture); }, kPictureBandRows);
    }
    return true;
}

// Each band fills the whole path again under its clip, so taller bands cost less; a band must
// still give the raster engine fewer spans than it hands to its thread pool (under a hundred: a
// few per row of a keycap's outline).
constexpr int kPlacementBandRows = 12;

void fillInBands(QImage& image, const QPainterPath& path, const QBrush& brush) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect bounds = path.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(image.rect());
    for (int y = bounds.top(); y <= bounds.bottom(); y += kPlacementBandRows) {
        p.setClipRect(QRect(0, y, image.width(), kPlacementBandRows));
        p.fillPath(path, brush);
    }
}

void paintInBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& paint, int bandRows) {
    const QTransform world = painter.worldTransform();
    // What lies under the world transform: the device pixel ratio, and for a child widget the
    // offset of its place in the window's backing store. Both only move and scale, so a band of
    // device rows is an upright rectangle in the coordinates they leave.
    const QTransform fromDevice = (world.inverted() * painter.deviceTransform()).inverted();
    const QRect device = painter.deviceTransform().mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (bandRows <= 0) bandRows = kPlacementBandRows;
    for (int y = device.top(); y <= device.bottom(); y += bandRows) {
        painter.save();
        // The band is set while the world transform is the identity, so the clip stays upright.
        painter.resetTransform();
        painter.setClipRect(fromDevice.mapRect(QRectF(device.left(), y, device.width(), bandRows)), Qt::IntersectClip);
        painter.setWorldTransform(world);
        paint();
        painter.restore();
    }
}

} // namespace kq
