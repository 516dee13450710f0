#pragma once

// The target palettes of the remap, combo and macro tabs: "Layer and Modifiers", "Contorols",
// "Symbols", "Mouse" and the searchable "All" grid. The section palettes are a TargetPaletteSurface
// in a scroll area; "All" is a SearchablePaletteGrid. Cells are target-key cells
// (CustomizeKeyView_to), built anew on every build of a surface.

#include <QRectF>
#include <QSize>

#include <vector>

#include "model/document/PaletteTabs.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/TargetPaletteTables.h"
#include "viewstate/ViewContext.h"

class QScrollArea;

namespace kq {

class SearchablePaletteGrid;

// Titled sections of touching rows, or of inverted-T speed groups (the mouse palette). Narrower
// than its rows, it narrows its keys down to 40 points, then wraps the rows that still do not fit,
// so it never scrolls sideways.
class TargetPaletteSurface : public WidthFittedPaletteSurface {
    Q_OBJECT
public:
    explicit TargetPaletteSurface(const TargetPalette& palette, QWidget* parent = nullptr);

    QRectF headerRect(std::size_t section) const;
    std::size_t cellCount() const override { return cells_.size(); }
    const PaletteCell& cell(std::size_t index) override { return cells_[index]; }
    PaletteCellGeometry cellGeometry(std::size_t index) const override { return geometries_[index]; }
    std::optional<std::size_t> cellAt(const QPointF& point) const override;
    QSize sizeHint() const override { return natural_; }
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void buildCells() override;
    void paintEvent(QPaintEvent* event) override;
    void layOutCells() override;

private:
    const TargetPalette& palette_;
    std::vector<PaletteCell> cells_;
    std::vector<PaletteCellGeometry> geometries_;
    std::vector<QRectF> headers_;
    QSize content_;
    QSize natural_; // at 65 points a key, every row on one line
};

// The palette of a target tab in its scroll area (object name: the palette's name); nullptr for
// the drawn keyboard, which is made elsewhere.
QWidget* makeTargetPalette(ToTab tab, const ViewContext& context, QWidget* parent = nullptr);

// The "All" grid: every target key whose keytop text contains the search text.
SearchablePaletteGrid* makeAllKeysViewTo(const ViewContext& context, QWidget* parent = nullptr);

} // namespace kq
