/*
 * Paints a keycap plan in layers: the face, the legends, the recording marker if the plan shows
 * one, and the caution last. A legend is a row of parts: partRects measures and places them,
 * partInk settles their colours against the face, and a small view made for the part's kind draws
 * it into its rectangle. cellPixmap runs the same painting into a transparent pixmap the size of
 * the key's whole cell.
 */
#include "views/keycap/KeycapPainter.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapViews.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

QColor colorOf(KeycapColor color, const QColor& inherited) { return systemColor(color, inherited); }

SFSymbolOrTextView labelView(const LegendPart& part, const QColor& ink) {
    return {QString::fromStdString(part.text), part.kind == LegendPart::Kind::symbol, part.size, ink};
}

ModifierContentView modifierView(const LegendPart& part, const QColor& ink) {
    return {part.modifiers, KeyMetrics{1.0, part.keySize}, ink};
}

// The frame a legend is laid out in: its place, where it has one; else the keytop inset by its
// padding, a centred legend also clear of the keytop's rounded edge.
QRectF legendFrame(const QRectF& keytop, const KeyMetrics& metrics, const LegendItem& item) {
    // The place is relative to the keytop's top-left corner; padding and label margin don't apply
    // to it.
    if (item.place)
        return {keytop.x() + item.place->x, keytop.y() + item.place->y, item.place->width, item.place->height};
    double inset = item.padding;
    if (item.alignment == Alignment::center)
        inset = std::max(inset, KeycapScale(metrics).design(key_design::kLabelMargin));
    QRectF frame = keytop.adjusted(inset, inset, -inset, -inset);
    // Padding of more than half the keytop would turn the frame inside out; it collapses to an
    // empty one at the centre instead.
    if (frame.width() < 0 || frame.height() < 0) frame = QRectF(keytop.center(), QSizeF(0, 0));
    return frame;
}

} // namespace

// Measures through the same views that paint, so that layout and drawing agree; the white ink is
// only a filler for the measurement.
QSizeF KeycapPainter::partSize(const LegendPart& part) {
    switch (part.kind) {
    case LegendPart::Kind::modifiers: return modifierView(part, Qt::white).naturalSize();
    case LegendPart::Kind::text:
    case LegendPart::Kind::symbol: return labelView(part, Qt::white).naturalSize();
    }
    return {};
}

// Lays the parts out as one row: measure them, shrink what doesn't fit, align the row in the
// legend's frame, then walk along it from the left. There is one rectangle for each part in the
// same order, even for a part without width, because paintLegend pairs the two by index.
std::vector<QRectF> KeycapPainter::partRects(const QRectF& keytop, KeyShape, const KeyMetrics& metrics,
                                             const LegendItem& item) {
    const QRectF frame = legendFrame(keytop, metrics, item);
    std::vector<QSizeF> sizes;
    sizes.reserve(item.parts.size());
    double fixedWidth = 0.0, textWidth = 0.0, height = 0.0;
    for (const LegendPart& part : item.parts) {
        const QSizeF size = partSize(part);
        sizes.push_back(size);
        (part.kind == LegendPart::Kind::text ? textWidth : fixedWidth) += size.width();
        height = std::max(height, size.height());
    }
    // Parts without width (an empty modifier block) take no spacing either.
    int shown = 0;
    for (const QSizeF& size : sizes) shown += size.width() > 0 ? 1 : 0;
    double spacing = std::max(0.0, item.spacing);
    fixedWidth += spacing * std::max(0, shown - 1);
    // Texts give way when the row is wider than the frame; symbols and modifiers keep their size,
    // except in a place of the legend's own, which everything shrinks into alike.
    const double room = std::max(0.0, frame.width() - fixedWidth);
    // In a frame 50 wide, a symbol of 10, a text of 60 and a spacing of 2 make fixedWidth 12 and
    // leave room for 38, so the text is scaled by 38/60.
    double textScale = textWidth > room && textWidth > 0 ? room / textWidth : 1.0;
    if (item.place && fixedWidth + textWidth > frame.width()) {
        // The same parts in a place 36 wide need 72 in all, so everything is halved: 5 for the
        // symbol, 30 for the text and 1 for the spacing.
        const double all = fixedWidth + textWidth > 0 ? std::max(0.0, frame.width()) / (fixedWidth + textWidth) : 0.0;
        for (QSizeF& size : sizes) size.setWidth(size.width() * all);
        spacing *= all;
        // The texts have already been shrunk with the rest and must not be scaled a second time
        // below.
        textScale = 1.0;
    }
    double width = spacing * std::max(0, shown - 1);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (item.parts[i].kind == LegendPart::Kind::text) sizes[i].setWidth(sizes[i].width() * textScale);
        // Height is cut to the frame without touching the width, so a low frame doesn't narrow the
        // row.
        sizes[i].setHeight(std::min(sizes[i].height(), std::max(frame.height(), 0.0)));
        width += sizes[i].width();
    }
    height = std::min(height, frame.height());
    const Rect row = align({width, height}, Rect{frame.x(), frame.y(), frame.width(), frame.height()}, item.alignment);
    std::vector<QRectF> rects;
    rects.reserve(sizes.size());
    double x = row.x;
    for (const QSizeF& size : sizes) {
        // Parts of different heights are centred on the row's middle line.
        rects.emplace_back(x, row.y + (row.height - size.height()) / 2, size.width(), size.height());
        if (size.width() > 0) x += size.width() + spacing;
    }
    return rects;
}

QColor KeycapPainter::partInk(const LegendPart& part, const LegendItem& item, const QColor& foreground,
                              const KeycapFace& face) {
    // Colours nest: the item's colour is resolved against the foreground, and the result is what
    // the part's colour is resolved against.
    const QColor color = colorOf(part.color, colorOf(item.color, foreground));
    // Faded by its colour, not by the painter's opacity: the faded colour is then made legible.
    return ink(color, item.opacity, face);
}

namespace {

// The key under which ink() remembers an answer. The face is represented by its two gradient
// colours alone, so any further input to the ink has to be added here too, or old answers would be
// returned for it.
struct InkQuestion {
    QRgb color;
    int opacity; // in thousandths
    QRgb top;
    QRgb bottom;
    friend bool operator==(const InkQuestion&, const InkQuestion&) = default;
};

size_t qHash(const InkQuestion& q, size_t seed = 0) { return qHashMulti(seed, q.color, q.opacity, q.top, q.bottom); }

} // namespace

QColor KeycapPainter::ink(const QColor& color, qreal opacity, const KeycapFace& face) {
    // One table per thread, so lookups need no lock. Opacity is rounded to thousandths for the
    // key: 0.5 and 0.5004 both become 500 and share the answer worked out for whichever came
    // first.
    thread_local QHash<InkQuestion, QColor> answers;
    const InkQuestion question{color.rgba(), int(std::lround(opacity * 1000)), toQColor(face.top).rgb(),
                               toQColor(face.bottom).rgb()};
    if (const auto found = answers.constFind(question); found != answers.constEnd()) return *found;
    const QColor answer = toQColor(legendInk(toRgb(color), opacity, face));
    // Bounds the table by dropping it whole; this comes before the insert so that the newest
    // answer is kept.
    if (answers.size() > 4096) answers.clear();
    answers.insert(question, answer);
    return answer;
}

void KeycapPainter::paintLegend(QPainter& painter, const QRectF& keytop, KeyShape shape, const KeyMetrics& metrics,
                                const LegendItem& item, const QColor& foreground, const KeycapFace& face) {
    if (item.parts.empty() || item.opacity <= 0.0) return;
    const std::vector<QRectF> rects = partRects(keytop, shape, metrics, item);
    for (std::size_t i = 0; i < item.parts.size(); ++i) {
        const LegendPart& part = item.parts[i];
        const QColor ink = partInk(part, item, foreground, face);
        if (part.kind == LegendPart::Kind::modifiers) modifierView(part, ink).paint(painter, rects[i]);
        else labelView(part, ink).paint(painter, rects[i]);
    }
}

void KeycapPainter::paintLegends(QPainter& painter, const QRectF& keytop, const KeycapPlan& plan,
                                 const QColor& foreground) {
    const KeycapFace face = canvasFace(plan.isSelected);
    for (const LegendItem& item : plan.legends)
        paintLegend(painter, keytop, plan.shape, plan.metrics, item, foreground, face);
}

void KeycapPainter::paint(QPainter& painter, const QRectF& keytop, const KeycapPlan& plan,
                          const KeycapPaintOptions& options) {
    // Scales about the keytop's centre by moving it to the origin and back: with the centre at 50
    // and a scale of 1.2, an edge at 30 lands at 26. The inner call gets a scale of 1, which ends
    // the recursion; a scale of zero or less is ignored and paints at normal size.
    if (options.scale != 1.0 && options.scale > 0.0) {
        painter.save();
        painter.translate(keytop.center());
        painter.scale(options.scale, options.scale);
        painter.translate(-keytop.center());
        KeycapPaintOptions unscaled = options;
        unscaled.scale = 1.0;
        paint(painter, keytop, plan, unscaled);
        painter.restore();
        return;
    }
    KeyTopView face{plan.isSelected, systemColor(plan.hilightColor, options.foreground), plan.shape,
                    plan.metrics.unitSize};
    face.paint(painter, keytop, plan.metrics.baseSizeX);
    paintLegends(painter, keytop, plan, options.foreground);
    if (plan.showsMarker) {
        // An opacity given in the options wins over the plan's indicator, even when it is 0.
        const qreal opacity = options.markerOpacity.value_or(plan.indicator ? 1.0 : 0.0);
        RecordingIndicatorView{plan.metrics, plan.shape}.paint(painter, keytop, opacity);
    }
    CautionView{plan.caution, plan.metrics, plan.shape, systemColor(plan.cautionColor, options.foreground)}.paint(
        painter, keytop);
}

QPixmap KeycapPainter::cellPixmap(const KeycapPlan& plan, qreal dpr, const KeycapPaintOptions& options) {
    dpr = dpr > 0 ? dpr : 1.0;
    const KeyCellLayout layout = keyCellLayout(plan.shape, plan.metrics);
    // Rounded up so that a fractional cell isn't cut off: a width of 33.4 at a ratio of 2 is 66.8
    // and takes 67 pixels.
    const QSize pixels(static_cast<int>(std::ceil(layout.cell.width * dpr)),
                       static_cast<int>(std::ceil(layout.cell.height * dpr)));
    QPixmap pixmap(pixels);
    // Set before the painter is opened, so that the painting below works in the layout's own units
    // and not in device pixels.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(layout.keytop.x, layout.keytop.y, layout.keytop.width, layout.keytop.height), plan, options);
    return pixmap;
}

} // namespace kq
