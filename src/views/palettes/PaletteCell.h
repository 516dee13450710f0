#pragma once

// One cell of a palette: a grey keycap with a white or coloured glyph (a symbol image or a text),
// legible on it, and what the cell hands over. Every palette (source, target, drawn keyboard) describes its keys as
// cells and gives them to a PaletteSurface, which draws, hovers, taps and drags them.
//
//   PaletteCell::source(key)         a source key: two items equal in all but id, the first shown
//                                    and tapped, the second inside the drag payload
//   PaletteCell::target(item, color) a target key: one item, shown, tapped and dragged; the glyph in
//                                    `color` (the item's layer colour)
//
// A cell is built afresh whenever its palette builds its content, so its items carry new ids each
// time; nothing may identify a cell by an item's id.

#include <QColor>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

#include "model/actions/DragClass.h"
#include "model/document/KeyShape.h"
#include "views/palettes/core/PaletteGeometry.h"
#include "views/palettes/core/SourcePaletteTables.h"

class QPainter;

namespace kq {

class CustomizeKey_from;
class CustomizeKey_to;

// The fill of a palette keytop: a vertical gradient from `top` to `bottom` (equal for a flat fill).
struct PaletteKeytopFill {
    QColor top;
    QColor bottom;
    bool operator==(const PaletteKeytopFill&) const = default;
};

// Source keys: a flat grey (sourcePaletteFace).
PaletteKeytopFill sourceKeytopFill();
// Target keys: a grey gradient, lighter at the top (targetPaletteFace).
PaletteKeytopFill targetKeytopFill();

struct PaletteCell {
    // What is drawn.
    QString display; // a text, or a symbol image's name
    bool isSFSymbol = false;
    double unitSize = 1.0;
    KeyShape keyShape = KeyShape::square;
    QColor glyphColor = QColor(Qt::white);
    PaletteKeytopFill fill = sourceKeytopFill();
    QString toolTip;               // the item's help text, else "keycode: " and the key code
    QString accessibleName;        // the label as a person says it, with the side where keys are twins
    QString accessibleDescription; // the help text, or none

    // What is handed over. Exactly one of the two items is set.
    std::shared_ptr<CustomizeKey_from> sourceItem;
    std::shared_ptr<CustomizeKey_to> targetItem;
    DragClass drag; // handed to the drag unchanged

    static PaletteCell source(const SourceKeyEntry& key);
    static PaletteCell target(std::shared_ptr<CustomizeKey_to> item, const QColor& glyphColor = QColor(Qt::white));
};

// A titled section of rows of cells (the sectioned palettes).
struct PaletteCellSection {
    QString title;
    std::vector<std::vector<PaletteCell>> rows;
};

// Paints a cell's keycap: the keytop of `geometry` filled grey, the glyph centred on it, all grown
// by `scale` about the cell's centre (1.1 while hovered).
void paintPaletteCell(QPainter& painter, const PaletteCellGeometry& geometry, const PaletteCell& cell,
                      qreal scale = 1.0);

// The image under the pointer while a cell is dragged: the keytop alone, at the configuration's
// key size clamped to 30…65 (dragPreviewGeometry), one key unit wide for a target key. Its logical
// size is the keytop's, rounded up.
QPixmap paletteDragPreview(const PaletteCell& cell, double storedKeySize, qreal devicePixelRatio = 1.0);

} // namespace kq
