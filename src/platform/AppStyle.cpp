#include "platform/AppStyle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

#include "model/Contrast.h"
#include "platform/PixelPlacement.h"
#include "platform/RgbColor.h"

namespace kq {
namespace {

// Everything Fusion's scroll bar picture depends on.
QString scrollBarKey(const QStyleOptionSlider& o) {
    return QStringLiteral("kq-scrollbar-%1x%2-%3-%4-%5-%6-%7-%8-%9-%10-%11-%12-%13-%14")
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
        .arg(o.singleStep);
}

// A scroll bar's picture is painted in bands of this many device rows: the edges of a vertical
// bar's groove and handle are lines a span a row, which at a bar's length would go to the raster
// engine's thread pool. (Fusion's horizontal lines cannot be cut into pieces without drawing a
// corner pixel twice, so a horizontal bar, a band high, is painted in one go.)
constexpr int kScrollBarBandRows = 16;

// The overflow buttons Qt makes inside a menu bar and a toolbar.
constexpr auto kMenuBarOverflowButton = "qt_menubar_ext_button";
constexpr auto kToolBarOverflowButton = "qt_toolbar_ext_button";
// On a waiting button: the arrow it asked for and its direction, read when it shows.
constexpr auto kWaitingArrow = "kq_waitingArrow";
constexpr auto kWaitingDirection = "kq_waitingDirection";

bool isOverflowArrow(QStyle::StandardPixmap which) {
    return which == QStyle::SP_ToolBarHorizontalExtensionButton || which == QStyle::SP_ToolBarVerticalExtensionButton;
}

// A hidden overflow button without an arrow yet.
bool isWaitingOverflowButton(const QObject* object) {
    const auto* button = qobject_cast<const QToolButton*>(object);
    if (!button || button->isVisible() || !button->icon().isNull()) return false;
    const QString name = button->objectName();
    return name == QLatin1String(kMenuBarOverflowButton) || name == QLatin1String(kToolBarOverflowButton);
}

// The overflow button that asks, if it is one that can wait.
QToolButton* waitingOverflowButton(const QStyleOption* option, const QWidget* owner) {
    if (option && isWaitingOverflowButton(option->styleObject)) return static_cast<QToolButton*>(option->styleObject);
    if (owner)
        for (QObject* child : owner->children())
            if (isWaitingOverflowButton(child)) return static_cast<QToolButton*>(child);
    return nullptr;
}

// The handle's contrast on the groove at rest, under the pointer and held.
constexpr double kHandleContrast = kControlContrast;
constexpr double kHoveredContrast = 3.8;
constexpr double kPressedContrast = 4.6;

} // namespace

ScrollBarColors scrollBarColors(const QPalette& palette) {
    const QColor groove = palette.color(QPalette::Active, QPalette::Window).darker(106);
    const Rgb ground = toRgb(groove);
    // A shade of the text colour on the groove, as dark (or, on a dark window, as light) as it
    // takes to stand out.
    const Rgb start = blend(toRgb(palette.color(QPalette::Active, QPalette::WindowText)), ground, 0.3);
    return {groove, toQColor(legibleOn(start, ground, kHandleContrast)),
            toQColor(legibleOn(start, ground, kHoveredContrast)), toQColor(legibleOn(start, ground, kPressedContrast))};
}

AppStyle::AppStyle(bool keepPictures)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), keepPictures_(keepPictures) {}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    // The menu bar holds the focus only while the keyboard works in it: its current title is
    // drawn as an open one.
    if (element == CE_MenuBarItem && option && (option->state & State_Selected) && !(option->state & State_Sunken) &&
        widget && widget->hasFocus()) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem marked(*item);
            marked.state |= State_Sunken;
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
    }
    // A default button is framed in the highlight colour already, which is also Fusion's focus
    // mark: its focus is a second ring inside, so that focused and not look different.
    if (element == CE_PushButton && option && (option->state & State_HasFocus)) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button && (button->features & QStyleOptionButton::DefaultButton)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(3.5, 3.5, -3.5, -3.5), 2.5, 2.5);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_ScrollBar && slider && painter) {
        const bool kept = keepPictures_ && drawKeptPicture(
                                               *painter, option->rect, scrollBarKey(*slider),
                                               [&](QPainter& inPicture) {
                                                   QStyleOptionSlider atOrigin(*slider);
                                                   atOrigin.rect.moveTopLeft(QPoint(0, 0));
                                                   drawScrollBar(atOrigin, inPicture, widget);
                                               },
                                               kScrollBarBandRows);
        if (kept) return;
        drawScrollBar(*slider, *painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void AppStyle::drawScrollBar(const QStyleOptionSlider& option, QPainter& painter, const QWidget* widget) const {
    // Fusion's arrow buttons, then the groove and the handle in colours that tell them apart.
    QStyleOptionSlider arrows(option);
    arrows.subControls = option.subControls & (SC_ScrollBarAddLine | SC_ScrollBarSubLine);
    QProxyStyle::drawComplexControl(CC_ScrollBar, &arrows, &painter, widget);
    const ScrollBarColors colors = scrollBarColors(option.palette);
    const QRect groove = subControlRect(CC_ScrollBar, &option, SC_ScrollBarGroove, widget);
    painter.fillRect(groove, colors.groove);
    if (!(option.subControls & SC_ScrollBarSlider) || option.maximum <= option.minimum) return;
    QRect handle = subControlRect(CC_ScrollBar, &option, SC_ScrollBarSlider, widget);
    const bool across = option.orientation == Qt::Horizontal;
    handle = across ? handle.adjusted(1, 3, -1, -3) : handle.adjusted(3, 1, -3, -1);
    if (handle.isEmpty()) return;
    const bool onHandle = option.activeSubControls & SC_ScrollBarSlider;
    const QColor& fill = onHandle && (option.state & State_Sunken)      ? colors.pressed
                         : onHandle && (option.state & State_MouseOver) ? colors.hovered
                                                                        : colors.handle;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
    painter.drawRoundedRect(QRectF(handle), radius, radius);
    painter.restore();
}

QIcon AppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    if (isOverflowArrow(which)) {
        // The button asks while it is made (a toolbar's with itself as the option's object, a
        // menu bar's with the menu bar as `widget`) and stays hidden until there is no room:
        // it gets its arrow when it shows, before it is painted.
        if (QToolButton* button = waitingOverflowButton(option, widget)) {
            // Without an option the arrow follows the application's direction at the time of asking.
            const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
            button->setProperty(kWaitingArrow, int(which));
            button->setProperty(kWaitingDirection, int(direction));
            button->installEventFilter(const_cast<AppStyle*>(this));
            return {};
        }
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

bool AppStyle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* button = qobject_cast<QToolButton*>(watched); button && button->property(kWaitingArrow).isValid()) {
            QStyleOption option;
            option.direction = Qt::LayoutDirection(button->property(kWaitingDirection).toInt());
            const auto which = StandardPixmap(button->property(kWaitingArrow).toInt());
            button->setProperty(kWaitingArrow, QVariant());
            button->setProperty(kWaitingDirection, QVariant());
            button->removeEventFilter(this);
            button->setIcon(QProxyStyle::standardIcon(which, &option, button->parentWidget()));
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

} // namespace kq
