#pragma once

// A whole drawn keyboard on one palette surface: the cells of the palette panel (grey keytops,
// hover growth, tap, long press, drag, tooltip), placed by the drawn keyboard's layout and
// hit-tested on their keytop outlines, so where a row reaches under a two-row Enter key the
// lower row's key is the one picked. Cell i is key i of the keyboard's key table. Given a width
// (setFitWidth), the keyboard is laid out to fit it (layOutToFit): scaled down, and a full-size
// keyboard's blocks wrapped where it would otherwise shrink too much.

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/DrawnKeyboardLayout.h"

namespace kq {

class DrawnKeyboardSurface : public PaletteSurface {
    Q_OBJECT
public:
    // What a build gives: the keyboard's layout tree, key geometry and key size, and one cell per
    // key-table index.
    struct Built {
        DrawnNode root;
        std::vector<DrawnKeyGeometry> keys;
        double keySize = 0.0;
        std::vector<PaletteCell> cells;
    };
    // Called on every build.
    using Builder = std::function<Built()>;

    explicit DrawnKeyboardSurface(QWidget* parent = nullptr);

    // A new builder, used at once.
    void setBuilder(Builder builder);
    const DrawnLayout& layout() const { return layout_; }
    // The width the keyboard must fit (unbounded until set); it is laid out anew when it changes.
    void setFitWidth(double width);
    double fitWidth() const { return fitWidth_; }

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
    void layOutKeys();

    Builder builder_;
    Built built_;
    double fitWidth_ = std::numeric_limits<double>::infinity();
    DrawnLayout layout_;
    std::vector<PaletteCell> cells_;
    std::vector<std::size_t> placedIndex_; // cell index → index in layout_.keys
};

} // namespace kq
