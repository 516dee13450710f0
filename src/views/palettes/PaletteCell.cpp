#include "model/document/KeyShape.h"
#include "views/palettes/PaletteCell.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "keycodes/SpokenNames.h"
#include "model/actions/CustomizeKey.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/KeycapViews.h"
#include "views/keycap/core/KeycapInks.h"
#include "views/palettes/core/PaletteText.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

QRectF toQt(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

QString spokenName(const QString& display, bool isSymbol, std::string_view member) {
    return QString::fromStdString(spokenKeyName(display.toStdString(), isSymbol, member));
}

// A screen reader hears the help text, else the key's group in words ("Media controls"), which
// tells apart two keys of one legend; never the key code's stored form.
QString spokenDescription(const std::optional<std::string>& helpText, std::string_view category) {
    if (helpText) return QString::fromStdString(*helpText);
    QString words =
        QString::fromUtf8(category.data(), qsizetype(category.size())).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

// `rect` moved to the device pixel nearest its corner, unless the painter scales beyond the
// device's pixel ratio (a cell growing under the pointer, which would jitter).
QRectF onWholePixels(const QPainter& painter, const QRectF& rect) {
    const QTransform& device = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (device.type() > QTransform::TxScale || device.m11() != ratio || device.m22() != ratio) return rect;
    const QPointF at = device.map(rect.topLeft());
    const QPointF whole(std::round(at.x()), std::round(at.y()));
    return rect.translated((whole - at) / ratio);
}

void paintKeytop(QPainter& painter, const QRectF& keytop, KeyShape shape, double unitSize, double keySize,
                 const PaletteCell& cell, double glyphSize) {
    const KeyMetrics metrics = KeyMetrics{unitSize, keySize}.clamped();
    // A face is drawn once for each size and place within a pixel, then copied; the cells of a
    // palette lie at every fraction of a pixel, so on whole pixels one drawing serves each size.
    paintKeytopFace(painter, onWholePixels(painter, keytop), shape, metrics, cell.fill.top, cell.fill.bottom);
    // The glyph in its colour where that is legible on the fill, else a little lighter.
    const QColor ink = KeycapPainter::ink(cell.glyphColor, 1.0, {toRgb(cell.fill.top), toRgb(cell.fill.bottom)});
    const SFSymbolOrTextView glyph{cell.display, cell.isSFSymbol, glyphSize, ink};
    glyph.paint(painter, keytop, ink);
}

} // namespace

PaletteCell PaletteCell::source(const SourceKeyEntry& key) {
    SourceCellItems items = sourceCellItems(key);
    PaletteCell cell;
    cell.display = QString::fromStdString(key.display);
    cell.isSFSymbol = key.isUsingSFSymbol;
    cell.unitSize = key.unitSize;
    cell.keyShape = key.keyShape;
    cell.toolTip = QString::fromStdString(cellToolTip(items.shown->helpText, key.output));
    cell.accessibleName = spokenName(cell.display, cell.isSFSymbol, key.output.rawValue());
    cell.accessibleDescription = spokenDescription(items.shown->helpText, key.output.categoryKey());
    cell.sourceItem = std::move(items.shown);
    cell.drag = std::move(items.drag);
    return cell;
}

PaletteCell PaletteCell::target(std::shared_ptr<CustomizeKey_to> item, const QColor& glyphColor) {
    PaletteCell cell;
    if (!item) return cell;
    cell.display = QString::fromStdString(item->display);
    cell.isSFSymbol = item->isUsingSFSymbol;
    cell.unitSize = item->unitSize;
    cell.keyShape = item->keyShape;
    cell.glyphColor = glyphColor;
    cell.fill = targetKeytopFill();
    cell.toolTip = QString::fromStdString(cellToolTip(item->helpText, item->output));
    cell.accessibleName = spokenName(cell.display, cell.isSFSymbol, item->output.rawValue());
    cell.accessibleDescription = spokenDescription(item->helpText, item->output.categoryKey());
    cell.drag = DragClass{.customizeKey = item};
    cell.targetItem = std::move(item);
    return cell;
}

// Opaque: a keycap half see-through on a light window is light grey, and white or coloured glyphs
// on it were faint (under 2:1).
PaletteKeytopFill sourceKeytopFill() {
    const KeycapFace face = sourcePaletteFace();
    return {toQColor(face.top), toQColor(face.bottom)};
}

PaletteKeytopFill targetKeytopFill() {
    const KeycapFace face = targetPaletteFace();
    return {toQColor(face.top), toQColor(face.bottom)};
}

void paintPaletteCell(QPainter& painter, const PaletteCellGeometry& geometry, const PaletteCell& cell, qreal scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (scale != 1.0) {
        const QPointF centre = toQt(geometry.cell).center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    const double keySize = geometry.glyphSize * key_design::kUnit / 50.0;
    paintKeytop(painter, toQt(geometry.keytop), cell.keyShape, cell.unitSize, keySize, cell, geometry.glyphSize);
    painter.restore();
}

QPixmap paletteDragPreview(const PaletteCell& cell, double storedKeySize, qreal devicePixelRatio) {
    // A target key is dragged as a one-unit keycap whatever its width in the palette; only its
    // shape and legend carry over.
    const double unitSize = cell.targetItem ? 1.0 : cell.unitSize;
    const DragPreviewGeometry g = dragPreviewGeometry(cell.keyShape, unitSize, storedKeySize);
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize logical(int(std::ceil(g.keytop.width)), int(std::ceil(g.keytop.height)));
    QPixmap pixmap(QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr))));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintKeytop(painter, QRectF(0, 0, g.keytop.width, g.keytop.height), cell.keyShape, unitSize, g.keySize, cell,
                g.glyphSize);
    return pixmap;
}

} // namespace kq
