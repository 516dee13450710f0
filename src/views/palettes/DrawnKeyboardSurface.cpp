#include "views/palettes/DrawnKeyboardSurface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <cmath>

#include "views/keycap/KeycapPainter.h"
#include "views/keycap/core/KeycapLegends.h"
#include "views/widgets/Animations.h"

namespace kq {

namespace {

// Each drawn key is a button for assistive technology, named by its legend.
class DrawnKeyAccessible : public QAccessibleInterface {
public:
    DrawnKeyAccessible(DrawnKeyboardSurface* surface, std::size_t key) : surface_(surface), key_(key) {}

    bool isValid() const override { return surface_ && key_ < surface_->keyCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return surface_ ? surface_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(surface_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return surface_->accessibleKeyName(key_);
        if (t == QAccessible::Description || t == QAccessible::Help)
            return surface_->helpText(key_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = surface_->keytopRect(key_).toAlignedRect();
        return QRect(surface_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<DrawnKeyboardSurface> surface_;
    std::size_t key_;
};

class DrawnKeyboardAccessible : public QAccessibleWidget {
public:
    explicit DrawnKeyboardAccessible(DrawnKeyboardSurface* surface) : QAccessibleWidget(surface, QAccessible::Grouping) {}
    ~DrawnKeyboardAccessible() override {
        for (const auto& [index, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(surface()->keyCount()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || std::size_t(index) >= surface()->keyCount())
            return nullptr;
        // Interfaces are registered once per index and live as long as the surface's.
        auto& id = ids_[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new DrawnKeyAccessible(surface(), std::size_t(index)));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : ids_) {
            if (QAccessible::accessibleInterface(id) == child)
                return int(index);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto key = surface()->keyAt(surface()->mapFromGlobal(QPoint(x, y)));
        return key ? child(int(*key)) : nullptr;
    }

private:
    DrawnKeyboardSurface* surface() const { return static_cast<DrawnKeyboardSurface*>(widget()); }
    mutable std::map<std::size_t, QAccessible::Id> ids_;
};

QAccessibleInterface* drawnKeyboardAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("kq::DrawnKeyboardSurface") && object && object->isWidgetType())
        return new DrawnKeyboardAccessible(static_cast<DrawnKeyboardSurface*>(object));
    return nullptr;
}

} // namespace

DrawnKeyboardSurface::DrawnKeyboardSurface(QWidget* parent) : QWidget(parent), longPress_(new QTimer(this)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    static const bool accessible = [] {
        QAccessible::installFactory(drawnKeyboardAccessible);
        return true;
    }();
    (void)accessible;
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (!pressed_)
            return;
        longPressFired_ = true;
        emit keyLongPressed(*pressed_);
    });
}

DrawnKeyboardSurface::~DrawnKeyboardSurface() = default;

void DrawnKeyboardSurface::setKeyboard(DrawnLayout layout, std::vector<Face> faces) {
    layout_ = std::move(layout);
    faces_ = std::move(faces);
    hovered_.reset();
    pressed_.reset();
    longPress_->stop();
    for (auto& [key, transition] : growth_)
        transition->deleteLater();
    growth_.clear();
    setAccessibleName(tr("Keyboard with %n keys", nullptr, int(faces_.size())));
    updateGeometry();
    update();
}

QSize DrawnKeyboardSurface::sizeHint() const {
    return {int(std::ceil(layout_.size.width)), int(std::ceil(layout_.size.height))};
}

std::optional<std::size_t> DrawnKeyboardSurface::keyAt(const QPointF& point) const {
    return layout_.hit({point.x(), point.y()});
}

QRectF DrawnKeyboardSurface::keytopRect(std::size_t key) const {
    const PlacedKey* placed = layout_.placement(key);
    if (!placed)
        return {};
    return {placed->keytop.x, placed->keytop.y, placed->keytop.width, placed->keytop.height};
}

QRectF DrawnKeyboardSurface::cellRect(std::size_t key) const {
    const PlacedKey* placed = layout_.placement(key);
    if (!placed)
        return {};
    return {placed->cell.x, placed->cell.y, placed->cell.width, placed->cell.height};
}

QString DrawnKeyboardSurface::helpText(std::size_t key) const {
    return key < faces_.size() ? faces_[key].helpText : QString();
}

QString DrawnKeyboardSurface::accessibleKeyName(std::size_t key) const {
    if (key >= faces_.size())
        return {};
    // A symbol's name reads better without its dots ("delete.left" → "delete left").
    QString text = QString::fromStdString(faces_[key].display);
    if (faces_[key].isSymbol)
        text.replace(QLatin1Char('.'), QLatin1Char(' '));
    return text;
}

qreal DrawnKeyboardSurface::scaleOf(std::size_t key) const {
    const auto it = growth_.find(key);
    return it == growth_.end() ? 1.0 : it->second->value();
}

Transition* DrawnKeyboardSurface::growth(std::size_t key) {
    auto it = growth_.find(key);
    if (it != growth_.end())
        return it->second;
    auto* transition = new Transition(1.0, this);
    connect(transition, &Transition::valueChanged, this, qOverload<>(&QWidget::update));
    connect(transition, &Transition::finished, this, [this, key, transition] {
        // A key back at its normal size needs no transition of its own any more.
        if (transition->value() == 1.0 && hovered_ != key) {
            growth_.erase(key);
            transition->deleteLater();
        }
    });
    growth_.emplace(key, transition);
    return transition;
}

void DrawnKeyboardSurface::setHovered(std::optional<std::size_t> key) {
    if (key == hovered_)
        return;
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    if (hovered_)
        growth(*hovered_)->setTarget(1.0, kHoverMs, curve);
    hovered_ = key;
    if (hovered_)
        growth(*hovered_)->setTarget(kHoverScale, kHoverMs, curve);
    update();
}

bool DrawnKeyboardSurface::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto key = keyAt(help->pos());
        if (key && !helpText(*key).isEmpty()) {
            QToolTip::showText(help->globalPos(), helpText(*key), this, cellRect(*key).toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void DrawnKeyboardSurface::paintKey(QPainter& painter, std::size_t placedIndex) const {
    const PlacedKey& placed = layout_.keys[placedIndex];
    if (placed.key >= faces_.size())
        return;
    const Face& face = faces_[placed.key];
    const KeycapPlan plan = labelledKeycap(face.shape, {face.unitSize, layout_.keySize}, face.display, face.isSymbol);
    KeycapPaintOptions options;
    options.scale = scaleOf(placed.key);
    KeycapPainter::paint(painter, QRectF(placed.keytop.x, placed.keytop.y, placed.keytop.width, placed.keytop.height),
                         plan, options);
}

void DrawnKeyboardSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Growing keys last, so they lie over their neighbours; the hovered one on top of all.
    std::vector<std::size_t> grown;
    std::optional<std::size_t> hoveredPlaced;
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
        const std::size_t key = layout_.keys[i].key;
        if (hovered_ == key)
            hoveredPlaced = i;
        else if (growth_.count(key))
            grown.push_back(i);
        else
            paintKey(painter, i);
    }
    for (std::size_t i : grown)
        paintKey(painter, i);
    if (hoveredPlaced)
        paintKey(painter, *hoveredPlaced);
}

void DrawnKeyboardSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = keyAt(event->position());
    pressPos_ = event->position().toPoint();
    longPressFired_ = false;
    if (pressed_ && longPressEnabled_)
        longPress_->start();
    event->accept();
}

void DrawnKeyboardSurface::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        setHovered(keyAt(event->position()));
        return;
    }
    if (!pressed_ || longPressFired_)
        return;
    const int moved = (event->position().toPoint() - pressPos_).manhattanLength();
    if (moved > kLongPressSlop)
        longPress_->stop();
    if (moved >= QApplication::startDragDistance() && dragData_) {
        const std::size_t key = *pressed_;
        pressed_.reset();
        longPress_->stop();
        startDrag(key);
    }
}

void DrawnKeyboardSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    longPress_->stop();
    const auto pressed = pressed_;
    pressed_.reset();
    if (!pressed || longPressFired_)
        return;
    // A tap is a press and release on the same key.
    if (keyAt(event->position()) == pressed)
        emit keyTapped(*pressed);
}

void DrawnKeyboardSurface::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void DrawnKeyboardSurface::startDrag(std::size_t key) {
    QMimeData* data = dragData_(key);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (key < faces_.size()) {
        const Face& face = faces_[key];
        const KeycapPlan plan =
            labelledKeycap(face.shape, {face.unitSize, layout_.keySize}, face.display, face.isSymbol);
        const QPixmap preview = KeycapPainter::cellPixmap(plan, devicePixelRatioF());
        drag->setPixmap(preview);
        drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2) / devicePixelRatioF());
    }
    drag->exec(Qt::CopyAction);
}

} // namespace kq
