#pragma once

// The one keycap painter of the editor: face, legends, caution badge and recording marker of a
// KeycapPlan, painted into a keytop frame. Canvas cells, palette cells, popovers and drag images
// all draw their keycaps through it.

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>

#include <optional>

#include "views/keycap/core/KeycapInks.h"
#include "views/keycap/core/KeycapLegends.h"

class QPainter;

namespace kq {

struct KeycapPaintOptions {
    // The marker's opacity (a RecordingPulse's); without one the marker shows fully while the
    // plan's indicator is on.
    std::optional<qreal> markerOpacity;
    // The colour of legends whose colour is `primary`.
    QColor foreground = QColor(Qt::white);
    // Growth about the keytop's centre (1.05 for a hovered key cell).
    qreal scale = 1.0;
};

class KeycapPainter {
public:
    // Paints the plan into `keytop`, the keytop frame (see keyCellLayout and keytopFrame). The
    // glow of a selected face reaches into the margin around it.
    static void paint(QPainter& painter, const QRectF& keytop, const KeycapPlan& plan,
                      const KeycapPaintOptions& options = {});

    // The legends alone, over the plan's face painted already.
    static void paintLegends(QPainter& painter, const QRectF& keytop, const KeycapPlan& plan,
                             const QColor& foreground = QColor(Qt::white));
    // One legend on `face`: each part in its colour at the item's opacity, made legible there
    // (legendInk).
    static void paintLegend(QPainter& painter, const QRectF& keytop, KeyShape shape, const KeyMetrics& metrics,
                            const LegendItem& item, const QColor& foreground = QColor(Qt::white),
                            const KeycapFace& face = canvasFace(false));
    // The colour a part of a legend is painted in on `face`.
    static QColor partInk(const LegendPart& part, const LegendItem& item, const QColor& foreground,
                          const KeycapFace& face);
    // legendInk for Qt colours, answered once per colour, opacity and face (and thread): every
    // legend of every keycap asks on every paint.
    static QColor ink(const QColor& color, qreal opacity, const KeycapFace& face);

    // The natural size of one part of a legend.
    static QSizeF partSize(const LegendPart& part);
    // Where a legend's parts go: one box per part, in keytop coordinates (for tests and for
    // accessibility rectangles).
    static std::vector<QRectF> partRects(const QRectF& keytop, KeyShape shape, const KeyMetrics& metrics,
                                         const LegendItem& item);

    // A keycap as an image of its whole cell (the glow included), for drag previews; dpr is the
    // screen's device pixel ratio.
    static QPixmap cellPixmap(const KeycapPlan& plan, qreal dpr = 1.0, const KeycapPaintOptions& options = {});
};

} // namespace kq
