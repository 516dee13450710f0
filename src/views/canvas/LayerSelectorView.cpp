#include "views/canvas/LayerSelectorView.h"

#include <QPainter>
#include <QPainterPath>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>

#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/PixelPlacement.h"
#include "views/canvas/core/SelectorTexts.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

QPainterPath slantedPath(const QSizeF& size) {
    const auto corners = parallelogram(Size{size.width(), size.height()});
    QPainterPath path(QPointF(corners[0].x, corners[0].y));
    for (std::size_t i = 1; i < corners.size(); ++i) path.lineTo(corners[i].x, corners[i].y);
    path.closeSubpath();
    return path;
}

// Room around the 80 by 30 button for its shadow.
constexpr int kShadowRoom = 6;
// In a narrow editor the buttons narrow down to this, so that all of them stay in the row.
constexpr int kLeastButtonWidth = 58;

} // namespace

LayerSelectButton::LayerSelectButton(const ViewContext& context, Layer layer, QWidget* parent)
    : QAbstractButton(parent), context_(context), layer_(layer) {
    // The row of buttons is the focus stop (see SelectLayerButtonViews).
    setFocusPolicy(Qt::NoFocus);
    setText(QString::fromStdString(layerButtonText(layer)));
    setAccessibleName(text());
    // Checked while its layer is the chosen one, so a change of layer is heard as the button's
    // state (a click chooses; it never unchecks).
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(kLeastButtonWidth + kShadowRoom, sizeHint().height());
    setMaximumSize(sizeHint());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LayerSelectButton::sizeHint() const {
    return QSize(int(kLayerButtonSize.width) + kShadowRoom, int(kLayerButtonSize.height) + kShadowRoom);
}

bool LayerSelectButton::showsFocus() const {
    const QWidget* row = parentWidget();
    return row && row->hasFocus() && context_.viewModel.configuration()->selections()->layer() == layer_;
}

QColor LayerSelectButton::fill() const {
    const Layer selected = context_.viewModel.configuration()->selections()->layer();
    return systemColor(layerButtonFill(layer_, selected));
}

void LayerSelectButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(std::min(kLayerButtonSize.width, double(width() - kShadowRoom)), kLayerButtonSize.height);
    const QPainterPath shape = slantedPath(size);
    const bool pressed = isDown();
    // Scale about the button's centre while pressed.
    painter.translate(size.width() / 2, size.height() / 2);
    painter.scale(pressScale(), pressScale());
    painter.translate(-size.width() / 2, -size.height() / 2);

    // The shape's drop shadow: a few offset layers of falling opacity stand in for the blur.
    const qreal offset = pressed ? 1.0 : 2.0;
    const qreal opacity = pressed ? 0.1 : 0.3;
    const int radius = pressed ? 2 : 4;
    // In bands: fills of this many spans would otherwise be handed to Qt's thread pool.
    const qreal reach = offset + radius * 0.25 + 1.5;
    paintInBands(painter, shape.boundingRect().adjusted(-reach, -reach, reach, reach), [&] {
        for (int i = radius; i >= 1; --i) {
            QColor shadow(0, 0, 0);
            shadow.setAlphaF(opacity / radius);
            painter.fillPath(shape.translated(offset + i * 0.25, offset + i * 0.25), shadow);
        }
        painter.fillPath(shape, fill());
        if (showsFocus()) {
            // Wide enough to read on any layer's colour.
            painter.setPen(QPen(accentColor(), 2.5));
            painter.drawPath(shape);
        }
    });
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, text());
}

SelectLayerButtonViews::SelectLayerButtonViews(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One stop for the row, as a tab bar is: reached by Tab, the arrows choose inside it. A click
    // chooses without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    // Screen readers hear the chosen layer's button as the arrows choose it.
    makeAccessibleGroup(this, [this] { return chosenButton(); });
    setAccessibleName(QStringLiteral("Layer"));
    for (Layer layer : allLayers()) {
        auto* button = new LayerSelectButton(context, layer, this);
        buttons_[static_cast<std::size_t>(layer)] = button;
        connect(button, &QAbstractButton::clicked, this,
                [this, layer] { context_.viewModel.configuration()->selections()->setLayer(layer); });
    }
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &SelectLayerButtonViews::follow);
    follow();
}

namespace {
constexpr int kButtonSpacing = 2;
} // namespace

QSize SelectLayerButtonViews::sizeHint() const {
    const QSize button = buttons_.front()->sizeHint();
    const int count = int(buttons_.size());
    return {count * button.width() + (count - 1) * kButtonSpacing, button.height()};
}

QSize SelectLayerButtonViews::minimumSizeHint() const {
    const QSize button = buttons_.front()->minimumSize();
    const int count = int(buttons_.size());
    return {count * button.width() + (count - 1) * kButtonSpacing, button.height()};
}

void SelectLayerButtonViews::keyPressEvent(QKeyEvent* event) {
    const auto& configuration = context_.viewModel.configuration();
    const int count = int(buttons_.size());
    const int at = int(configuration->selections()->layer());
    int to = at;
    switch (event->key()) {
    case Qt::Key_Left: to = at - 1; break;
    case Qt::Key_Right: to = at + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    to = std::clamp(to, 0, count - 1);
    if (to != at) buttons_[std::size_t(to)]->click();
}

LayerSelectButton* SelectLayerButtonViews::chosenButton() const {
    return button(context_.viewModel.configuration()->selections()->layer());
}

void SelectLayerButtonViews::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    announcer_.announceSoon();
    for (auto* button : buttons_) button->update();
}

void SelectLayerButtonViews::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    for (auto* button : buttons_) button->update();
}

void SelectLayerButtonViews::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void SelectLayerButtonViews::placeButtons() {
    const int count = int(buttons_.size());
    const QSize most = buttons_.front()->maximumSize();
    const int least = buttons_.front()->minimumWidth();
    const int each = std::clamp((width() - (count - 1) * kButtonSpacing) / count, least, most.width());
    const int used = count * each + (count - 1) * kButtonSpacing;
    int x = std::max(0, (width() - used) / 2);
    const int y = std::max(0, (height() - most.height()) / 2);
    for (LayerSelectButton* button : buttons_) {
        button->setGeometry(x, y, each, most.height());
        x += each + kButtonSpacing;
    }
}

void SelectLayerButtonViews::follow() {
    const auto& selections = context_.viewModel.configuration()->selections();
    context_.watcher.unwatch(this);
    context_.watcher.watch(this, {{selections.get(), Selections::layerField}}, [this] {
        showChosen();
        announcer_.announce();
    });
    showChosen();
}

void SelectLayerButtonViews::showChosen() {
    const Layer chosen = context_.viewModel.configuration()->selections()->layer();
    for (auto* button : buttons_) {
        button->setChecked(button->layer() == chosen);
        button->update();
    }
}

} // namespace kq
