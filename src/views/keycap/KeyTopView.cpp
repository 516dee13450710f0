#include "views/keycap/KeyTopView.h"

#include <QCache>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/PixelPlacement.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/keycap/core/KeycapInks.h"
#include "views/keycap/core/KeytopOutline.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

// Three box blurs in a row approximate a Gaussian of deviation sigma (on the alpha channel).
void boxBlurAlpha(QImage& image, double sigma) {
    if (sigma <= 0.0) return;
    // Three passes of a box of radius r have the variance of a Gaussian with (2r + 1)² = 4σ² + 1.
    const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& { return horizontal ? image.scanLine(o)[i] : image.scanLine(i)[o]; };
            for (int i = 0; i < inner; ++i) line[static_cast<std::size_t>(i)] = at(i);
            int sum = 0;
            const int window = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[static_cast<std::size_t>(i)] : 0;
            for (int i = 0; i < inner; ++i) {
                at(i) = static_cast<uchar>(sum / window);
                const int add = i + radius + 1;
                const int drop = i - radius;
                sum += (add < inner ? line[static_cast<std::size_t>(add)] : 0) -
                       (drop >= 0 ? line[static_cast<std::size_t>(drop)] : 0);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

struct GlowKey {
    int shape, width, height, keySize, radius, dpr;
    friend bool operator==(const GlowKey&, const GlowKey&) = default;
};

size_t qHash(const GlowKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.shape, k.width, k.height, k.keySize, k.radius, k.dpr);
}

// The blurred outline's alpha, with the outline `spread` device pixels in from the image's edges.
QImage glowMask(KeyShape shape, const KeyMetrics& metrics, QSizeF size, double radius, qreal dpr, int& spread) {
    const double sigma = radius / 2.0;
    spread = static_cast<int>(std::ceil(3.0 * sigma * dpr)) + 1;
    const GlowKey key{static_cast<int>(shape),
                      static_cast<int>(std::lround(size.width() * dpr * 4)),
                      static_cast<int>(std::lround(size.height() * dpr * 4)),
                      static_cast<int>(std::lround(metrics.baseSizeX * 100)),
                      static_cast<int>(std::lround(radius * 100)),
                      static_cast<int>(std::lround(dpr * 100))};
    static QCache<GlowKey, QImage> cache(64);
    if (const QImage* cached = cache.object(key)) return *cached;
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)) + 2 * spread,
                       static_cast<int>(std::ceil(size.height() * dpr)) + 2 * spread);
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    fillInBands(mask,
                QTransform::fromTranslate(spread, spread)
                    .scale(dpr, dpr)
                    .map(keytopPath(shape, metrics, QRectF(QPointF(0, 0), size))),
                QBrush(Qt::black));
    boxBlurAlpha(mask, sigma * dpr);
    cache.insert(key, new QImage(mask));
    return mask;
}

} // namespace

QPainterPath painterPath(const KeyOutline& outline, QPointF origin) {
    QPainterPath path;
    bool started = false;
    for (const PathElement& e : outlineElements(outline)) {
        switch (e.kind) {
        case PathElement::Kind::moveTo:
            path.moveTo(origin + QPointF(e.point.x, e.point.y));
            started = true;
            break;
        case PathElement::Kind::lineTo:
            if (started) path.lineTo(origin + QPointF(e.point.x, e.point.y));
            else path.moveTo(origin + QPointF(e.point.x, e.point.y));
            started = true;
            break;
        case PathElement::Kind::arc: {
            const QRectF box(origin.x() + e.center.x - e.radius, origin.y() + e.center.y - e.radius, 2 * e.radius,
                             2 * e.radius);
            // Qt measures angles counter-clockwise with y up; ours run clockwise with y down.
            const double start = -e.startAngle;
            const double sweep = -(e.endAngle - e.startAngle);
            if (!started) {
                path.arcMoveTo(box, start);
                started = true;
            }
            path.arcTo(box, start, sweep);
            break;
        }
        }
    }
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath keytopPath(KeyShape shape, const KeyMetrics& metrics, const QRectF& rect) {
    return painterPath(keytopOutline(shape, metrics, Rect{0, 0, rect.width(), rect.height()}), rect.topLeft());
}

QColor KeyTopView::topColor(bool isSelected) { return toQColor(canvasFace(isSelected).top); }

QColor KeyTopView::bottomColor(bool isSelected) { return toQColor(canvasFace(isSelected).bottom); }

namespace {

// Everything a face's pixels depend on. The colours are part of the key, so a face of other
// colours is simply another entry.
struct FaceKey {
    int shape;
    double unitSize, keySize, width, height, scale;
    int fractionX, fractionY;
    QRgb top, bottom, glow;
    double glowRadius;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

size_t qHash(const FaceKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.shape, k.unitSize, k.keySize, k.width, k.height, k.scale, k.fractionX, k.fractionY, k.top,
                      k.bottom, k.glow, k.glowRadius);
}

struct Face {
    QPixmap pixmap;
    QPoint offset; // from the keytop's device pixel to the pixmap's top-left corner
};

// The face drawn once: its glow and its gradient-filled outline, placed in the image as the
// keytop falls into its first device pixel, so that one blit at a whole pixel gives the picture
// a direct paint gives.
Face renderFace(const FaceKey& key, KeyShape shape, const KeyMetrics& metrics, QSizeF size) {
    const double scale = key.scale;
    const QPointF fraction(key.fractionX / 256.0, key.fractionY / 256.0);
    int spread = 0;
    QImage glowMaskImage;
    if (key.glowRadius > 0) glowMaskImage = glowMask(shape, metrics, size, key.glowRadius, scale, spread);
    // A glow is placed at the whole pixel nearest to the keytop's corner less its spread.
    const QPoint glowShift(key.fractionX >= 128 ? 1 : 0, key.fractionY >= 128 ? 1 : 0);
    const int extra = key.glowRadius > 0 ? 1 : 0;
    const QSize pixels(static_cast<int>(std::ceil(size.width() * scale + fraction.x())) + 2 * spread + extra,
                       static_cast<int>(std::ceil(size.height() * scale + fraction.y())) + 2 * spread + extra);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!glowMaskImage.isNull()) {
        const QRgb ink = qPremultiply(key.glow);
        for (int y = 0; y < glowMaskImage.height(); ++y) {
            const uchar* alpha = glowMaskImage.constScanLine(y);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + glowShift.y())) + glowShift.x();
            for (int x = 0; x < glowMaskImage.width(); ++x) line[x] = byteMul(ink, alpha[x]);
        }
    }
    const QPointF origin(spread + fraction.x(), spread + fraction.y());
    const QTransform toPixels = QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale);
    QLinearGradient gradient(toPixels.map(QPointF(0, 0)), toPixels.map(QPointF(0, size.height())));
    gradient.setColorAt(0, QColor::fromRgba(key.top));
    gradient.setColorAt(1, QColor::fromRgba(key.bottom));
    fillInBands(image, toPixels.map(keytopPath(shape, metrics, QRectF(QPointF(0, 0), size))), gradient);
    image.setDevicePixelRatio(scale);
    return {QPixmap::fromImage(std::move(image)), QPoint(-spread, -spread)};
}

const Face& cachedFace(const FaceKey& key, KeyShape shape, const KeyMetrics& metrics, QSizeF size) {
    // Cost in kilobytes: a few thousand faces of a large keyboard at twice the pixels fit.
    static QCache<FaceKey, Face> cache(48 * 1024);
    if (const Face* face = cache.object(key)) return *face;
    auto* face = new Face(renderFace(key, shape, metrics, size));
    const qsizetype bytes = qsizetype(face->pixmap.width()) * face->pixmap.height() * 4;
    const Face* stored = face;
    if (!cache.insert(key, face, std::max<qsizetype>(1, bytes / 1024))) {
        // Too large to keep: keep it for this one paint.
        static Face last;
        last = renderFace(key, shape, metrics, size);
        return last;
    }
    return *stored;
}

// A face with its glow (none at a radius of 0): blitted from the kept picture where one blit gives
// the same pixels, else painted in place.
void paintFace(QPainter& painter, const QRectF& keytop, KeyShape shape, const KeyMetrics& metrics, const QColor& top,
               const QColor& bottom, const QColor& glowColor, double glowRadius) {
    if (keytop.isEmpty()) return;
    const bool glows = glowRadius > 0 && glowColor.alpha() > 0;
    if (const auto placed = devicePlacement(painter, keytop.topLeft())) {
        const FaceKey key{static_cast<int>(shape),
                          metrics.unitSize,
                          metrics.baseSizeX,
                          keytop.width(),
                          keytop.height(),
                          placed->scale,
                          placed->fractionX,
                          placed->fractionY,
                          top.rgba(),
                          bottom.rgba(),
                          glows ? glowColor.rgba() : 0,
                          glows ? glowRadius : 0.0};
        const Face& face = cachedFace(key, shape, metrics, keytop.size());
        drawAtDevicePixel(painter, placed->pixel + face.offset, face.pixmap);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (glows) {
        const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
        int spread = 0;
        const QImage mask = glowMask(shape, metrics, keytop.size(), glowRadius, dpr, spread);
        QImage glow(mask.size(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(glowColor);
        {
            QPainter tint(&glow);
            tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tint.drawImage(0, 0, mask);
        }
        glow.setDevicePixelRatio(dpr);
        const QPointF at = keytop.topLeft() - QPointF(spread / dpr, spread / dpr);
        paintInBands(painter, QRectF(at, QSizeF(glow.size()) / dpr), [&] { painter.drawImage(at, glow); });
    }
    QLinearGradient gradient(keytop.topLeft(), keytop.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    const QPainterPath path = keytopPath(shape, metrics, keytop);
    // Turned (the combo fan) or grown: painted in place, in bands so no fill leaves this thread.
    paintInBands(painter, path.controlPointRect(), [&] { painter.fillPath(path, gradient); });
    painter.restore();
}

} // namespace

void paintKeytopFace(QPainter& painter, const QRectF& keytop, KeyShape shape, const KeyMetrics& metrics,
                     const QColor& top, const QColor& bottom) {
    paintFace(painter, keytop, shape, metrics, top, bottom, QColor(), 0.0);
}

void KeyTopView::paint(QPainter& painter, const QRectF& keytop, double keySize) const {
    const KeyMetrics metrics = KeyMetrics{unitSize, keySize}.clamped();
    paintFace(painter, keytop, keyShape, metrics, topColor(isSelected), bottomColor(isSelected), hilightColor,
              KeycapScale(metrics).glowRadius(isSelected));
}

} // namespace kq
