#pragma once

// A whole drawn keyboard on one palette surface: the cells of the palette panel (grey keytops,
// hover growth, tap, long press, drag, tooltip), placed by the drawn keyboard's layout and
// hit-tested on their keytop outlines, so where a row reaches under a two-row Enter key the
// lower row's key is the one picked. Cell i is key i of the keyboard's key table.

#include <functional>
#include <utility>
#include <vector>

#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/DrawnKeyboardLayout.h"

namespace kq {

class DrawnKeyboardSurface : public PaletteSurface {
    Q_OBJECT
public:
    // Called on every build: the layout and one cell per key-table index.
    using Builder = std::function<std::pair<DrawnLayout, std::vector<PaletteCell>>()>;

    explicit DrawnKeyboardSurface(QWidget* parent = nullptr);

    // A new builder, used at once.
    void setBuilder(Builder builder);
    const DrawnLayout& layout() const { return layout_; }

    std::size_t cellCount() const override { return cells_.size(); }
    const PaletteCell& cell(std::size_t index) override { return cells_.at(index); }
    PaletteCellGeometry cellGeometry(std::size_t index) const override;
    std::optional<std::size_t> cellAt(const QPointF& point) const override;

    // The keytop frame of a cell, in widget coordinates.
    QRectF keytopRect(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void buildCells() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Builder builder_;
    DrawnLayout layout_;
    std::vector<PaletteCell> cells_;
    std::vector<std::size_t> placedIndex_; // cell index → index in layout_.keys
};

} // namespace kq
