#include "views/palettes/DrawnKeyboardSurface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kq {

namespace {

// Each drawn key is a button for assistive technology, named by its legend.
class DrawnKeyAccessible : public QAccessibleInterface {
public:
    DrawnKeyAccessible(DrawnKeyboardSurface* surface, std::size_t key) : surface_(surface), key_(key) {}

    bool isValid() const override { return surface_ && key_ < surface_->cellCount(); }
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
            return surface_->cell(key_).accessibleName;
        if (t == QAccessible::Description || t == QAccessible::Help)
            return surface_->cell(key_).toolTip;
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

    int childCount() const override { return int(surface()->cellCount()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || std::size_t(index) >= surface()->cellCount())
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
        const auto key = surface()->cellAt(surface()->mapFromGlobal(QPoint(x, y)));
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

DrawnKeyboardSurface::DrawnKeyboardSurface(QWidget* parent) : PaletteSurface(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(drawnKeyboardAccessible);
        return true;
    }();
    (void)accessible;
}

void DrawnKeyboardSurface::setBuilder(Builder builder) {
    builder_ = std::move(builder);
    buildNow();
}

void DrawnKeyboardSurface::buildCells() {
    const QSize before = sizeHint();
    if (builder_) {
        auto [layout, cells] = builder_();
        layout_ = std::move(layout);
        cells_ = std::move(cells);
    } else {
        layout_ = {};
        cells_.clear();
    }
    placedIndex_.assign(cells_.size(), layout_.keys.size());
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
        const std::size_t key = layout_.keys[i].key;
        if (key < placedIndex_.size() && placedIndex_[key] == layout_.keys.size())
            placedIndex_[key] = i;
    }
    setAccessibleName(tr("Keyboard with %n keys", nullptr, int(cells_.size())));
    if (sizeHint() != before)
        updateGeometry();
    update();
}

PaletteCellGeometry DrawnKeyboardSurface::cellGeometry(std::size_t index) const {
    if (index >= placedIndex_.size() || placedIndex_[index] >= layout_.keys.size())
        return {};
    const PlacedKey& placed = layout_.keys[placedIndex_[index]];
    const PaletteCell& c = cells_[index];
    return paletteCellGeometry(c.keyShape, c.unitSize, layout_.keySize, placed.cell.origin());
}

std::optional<std::size_t> DrawnKeyboardSurface::cellAt(const QPointF& point) const {
    const auto key = layout_.hit({point.x(), point.y()});
    if (key && *key < cells_.size())
        return key;
    return std::nullopt;
}

QRectF DrawnKeyboardSurface::keytopRect(std::size_t index) const {
    const Rect keytop = cellGeometry(index).keytop;
    return {keytop.x, keytop.y, keytop.width, keytop.height};
}

QSize DrawnKeyboardSurface::sizeHint() const {
    return {int(std::ceil(layout_.size.width)), int(std::ceil(layout_.size.height))};
}

void DrawnKeyboardSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCells(painter, event->rect());
}

} // namespace kq
