#pragma once

// Helpers for pictures drawn once and then blitted: where a painter puts a point in device
// pixels, and fills that stay on the painting thread.

#include <QBrush>
#include <QPoint>
#include <QPointF>
#include <QRgb>

#include <functional>
#include <optional>

class QImage;
class QPainter;
class QPainterPath;
class QPixmap;
class QRect;
class QRectF;
class QString;

namespace kq {

// A point as a painter puts it on its device: the device pixel it falls in and how far into that
// pixel (in 1/256 of a pixel), with the device pixel ratio the painter scales by.
struct DevicePlacement {
    QPoint pixel;
    int fractionX = 0;
    int fractionY = 0;
    qreal scale = 1.0;

    QPointF fraction() const { return {fractionX / 256.0, fractionY / 256.0}; }
};

// Only where an image drawn at a whole device pixel gives the same picture as drawing in place:
// the painter moves and scales by its device's pixel ratio, nothing else, and paints opaquely in
// the normal composition mode. Otherwise nothing.
std::optional<DevicePlacement> devicePlacement(const QPainter& painter, QPointF point);

// Off, devicePlacement gives nothing, so every picture that would be blitted is drawn in place
// (to compare the two).
void setKeptPicturesEnabled(bool enabled);

// Draws a pixmap (with the placement's device pixel ratio) with its top-left corner on a device
// pixel.
void drawAtDevicePixel(QPainter& painter, QPoint pixel, const QPixmap& pixmap);

// Draws the picture kept in QPixmapCache under `key` with its top-left corner on `rect`'s, first
// painting it with `paint` if it is missing (onto a transparent picture of `rect`'s size, its origin
// at that corner). Only where the corner falls on a whole device pixel; elsewhere nothing is drawn
// and the answer is false. The key need not name the device pixel ratio: it is added. A tall
// picture is drawn a band of rows at a time, so the raster engine keeps the blit on this thread.
// `bandRows` (device rows) paints a picture that is cheap to paint a band of rows at a time:
// Qt's raster engine hands a fill of many spans to its thread pool and waits for it, which costs
// more than painting a control's few rectangles and lines again for each band (a tall one's
// upright lines are a span a row). 0 paints it in one go.
bool drawKeptPicture(QPainter& painter, const QRect& rect, const QString& key,
                     const std::function<void(QPainter&)>& paint, int bandRows = 0);

// Fills a path given in the image's pixels a few rows at a time. Qt's raster engine hands a fill
// of many spans to its thread pool and waits for it; a band of a keycap never has that many, so
// each fill stays on the painting thread.
void fillInBands(QImage& image, const QPainterPath& path, const QBrush& brush);

// The same for painting straight onto a painter that turns or shears (nothing can be blitted
// there): runs `paint` once for each band of a few device rows across `bounds` (in the painter's
// current coordinates), clipped to that band. Antialiased coverage does not depend on the clip,
// so the picture is the one a single call gives. `bandRows` sets the band's height in device
// rows for simpler pictures (fewer spans a row); by default one for a keycap's outline.
void paintInBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& paint, int bandRows = 0);

// Qt's own rounding of a premultiplied pixel times an alpha.
inline QRgb byteMul(QRgb x, uint a) {
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

} // namespace kq
