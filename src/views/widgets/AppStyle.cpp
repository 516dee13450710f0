/*
 * Paints a scroll bar into a pixmap the first time a key is seen, keeps it in QPixmapCache, and
 * copies it to the screen on later paints. Other controls, and scroll bars with no usable device
 * placement, go straight to the base style.
 */
#include "views/widgets/AppStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

#include "platform/PixelPlacement.h"

namespace kq {
namespace {

// Everything Fusion's scroll bar picture depends on.
QString scrollBarKey(const QStyleOptionSlider& o, qreal dpr) {
    // The position is left out because the picture is drawn at the origin, so equal bars in
    // different places share one entry. An input that changes the look but is missing here would
    // bring back a stale picture.
    return QStringLiteral("kq-scrollbar-%1x%2-%3-%4-%5-%6-%7-%8-%9-%10-%11-%12-%13-%14-%15")
        .arg(o.rect.width())
        .arg(o.rect.height())
        .arg(int(o.orientation))
        .arg(o.minimum)
        .arg(o.maximum)
        .arg(o.sliderPosition)
        .arg(o.pageStep)
        .arg(int(o.upsideDown))
        .arg(int(o.state))
        .arg(int(o.subControls))
        .arg(int(o.activeSubControls))
        .arg(o.palette.cacheKey())
        .arg(int(o.direction))
        .arg(dpr)
        .arg(o.singleStep);
}

} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const auto placed = control == CC_ScrollBar && slider && painter && !option->rect.isEmpty()
                            ? devicePlacement(*painter, QPointF(option->rect.topLeft()))
                            : std::nullopt;
    // A picture can be copied pixel for pixel only when its corner falls on a whole device pixel.
    if (!placed || placed->fractionX != 0 || placed->fractionY != 0) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QString key = scrollBarKey(*slider, placed->scale);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const qreal dpr = placed->scale;
        // Rounded up so the last partial pixel has room: 15 wide at scale 1.25 is 18.75, so 19
        // pixels.
        picture = QPixmap(QSize(int(std::ceil(option->rect.width() * dpr)), int(std::ceil(option->rect.height() * dpr))));
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QStyleOptionSlider atOrigin(*slider);
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter inPicture(&picture);
        QProxyStyle::drawComplexControl(control, &atOrigin, &inPicture, widget);
        // Painting ends before the cache takes its shared copy of the pixmap.
        inPicture.end();
        QPixmapCache::insert(key, picture);
    }
    // Draws the local copy, so this paint does not depend on the insert having succeeded.
    drawAtDevicePixel(*painter, placed->pixel, picture);
}

void installAppStyle() { QApplication::setStyle(new AppStyle); }

} // namespace kq
