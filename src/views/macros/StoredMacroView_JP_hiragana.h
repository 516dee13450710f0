#pragma once

// The built-in macro page of the palette panel: the seion, dakuon and youon kana charts under
// "Japanese" (reading right to left), and the bracket row centred over the operator row under
// "Symbols". Every cell is a macro cell at key size 45; blanks are empty places that take no
// pointer events. Narrower than a chart, the page goes on below instead of scrolling sideways. The page keeps no state:
// its cells come from the built-in tables.

#include "views/palettes/PaletteSurface.h"
#include "views/macros/core/StoredMacroPage.h"

namespace kq {

struct ViewContext;

class StoredMacroPageSurface : public PaletteSurface {
    Q_OBJECT
public:
    explicit StoredMacroPageSurface(const ViewContext& context, QWidget* parent = nullptr);

    std::size_t cellCount() const override { return cells_.size(); }
    const PaletteCell& cell(std::size_t index) override { return cells_[index]; }
    PaletteCellGeometry cellGeometry(std::size_t index) const override { return geometries_[index]; }
    std::optional<std::size_t> cellAt(const QPointF& point) const override;

    // The cell showing a key, if any.
    std::optional<std::size_t> cellOf(const QString& key) const;
    const StoredMacroPageLayout& layout() const { return layout_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void buildCells() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StoredMacroPageLayout layout_;
    std::vector<PaletteCell> cells_;
    std::vector<PaletteCellGeometry> geometries_;
    std::vector<QString> keys_;
    int laidOutWidth_ = -1;
};

// The page inside its scroll area, as the palette panel shows it.
QWidget* makeStoredMacroPage(const ViewContext& context, QWidget* parent = nullptr);

} // namespace kq
