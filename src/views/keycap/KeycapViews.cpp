/*
 * Turns the core's keytop geometry and legend data into QPainter calls, one small value type per
 * building block. The painting types share one pattern: a const method works out a box or a
 * natural size from the fields, and paint draws into a rectangle the caller supplies, so layout
 * and drawing agree on the same numbers. RecordingPulse is the one piece with state that changes
 * over time; it paints nothing and only supplies the opacity that the recording marker is then
 * painted with. The macro name has no painting of its own: it is resolved against a configuration
 * into the text primitive, which does the measuring and drawing.
 */
#include "views/keycap/KeycapViews.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "platform/KeytopText.h"
#include "platform/SymbolImage.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

// Core rectangles are relative to the keytop's top-left corner, so this only shifts them: x 4 in a
// keytop at x 100 becomes 104. Width and height pass through unscaled.
QRectF toQRect(const Rect& r, const QRectF& keytop) { return {keytop.x() + r.x, keytop.y() + r.y, r.width, r.height}; }

QString qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// --- CautionView -------------------------------------------------------------------------------

QRectF CautionView::rect(const QRectF& keytop) const {
    const auto badge = cautionBadgeRect(caution, keyShape, keyMetrics);
    // No badge gives a null QRectF, not an empty one at the keytop's corner.
    return badge ? toQRect(*badge, keytop) : QRectF();
}

void CautionView::paint(QPainter& painter, const QRectF& keytop) const {
    if (!caution) return;
    SymbolImage::paint(painter, rect(keytop), kSymbolName, color, KeycapScale(keyMetrics).cautionSymbolSize());
}

// --- RecordingIndicatorView --------------------------------------------------------------------

QColor RecordingIndicatorView::color() { return systemColor(KeycapColor::red); }

QRectF RecordingIndicatorView::rect(const QRectF& keytop) const {
    return toQRect(recordingMarkerRect(keyShape, keyMetrics), keytop);
}

void RecordingIndicatorView::paint(QPainter& painter, const QRectF& keytop, qreal opacity) const {
    if (opacity <= 0.0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's current opacity, so a keycap drawn at 0.5 with a marker at 0.5
    // shows the marker at 0.25.
    painter.setOpacity(painter.opacity() * std::min<qreal>(opacity, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(rect(keytop));
    painter.restore();
}

// --- RecordingPulse ----------------------------------------------------------------------------

RecordingPulse::RecordingPulse(QObject* parent) : QObject(parent), level_(new Transition(0.0, this)) {
    connect(level_, &Transition::valueChanged, this, &RecordingPulse::changed);
    // This connection keeps the pulse going: each finished fade asks pulseOnward for the next one.
    connect(level_, &Transition::finished, this, &RecordingPulse::pulseOnward);
}

void RecordingPulse::setIndicator(bool on) {
    // Repeating the current state must not restart a fade that is under way.
    if (on == indicator_) return;
    indicator_ = on;
    if (on) level_->setTarget(1.0, kPulseMs, QEasingCurve(QEasingCurve::InOutSine));
    else level_->setTarget(0.0);
}

qreal RecordingPulse::opacity() const { return level_->value(); }

bool RecordingPulse::isAnimating() const { return level_->isRunning(); }

void RecordingPulse::pulseOnward() {
    // Still pictures while animations are off: no endless turning back and forth.
    if (!indicator_ || !Animations::enabled()) return;
    // The level a fade ended on picks the next direction: from 1.0 it goes to 0.0, from 0.0 back
    // to 1.0.
    level_->setTarget(level_->value() >= 0.5 ? 0.0 : 1.0, kPulseMs, QEasingCurve(QEasingCurve::InOutSine));
}

// --- SFSymbolOrTextView ------------------------------------------------------------------------

QSizeF SFSymbolOrTextView::naturalSize() const {
    if (size <= 0.0) return {};
    if (isSFSymbol) return {size, size};
    // An empty text takes no width but keeps a height.
    if (symbolName.isEmpty()) return {0.0, size};
    // Measured once per text and size: keycaps are laid out on every paint.
    static QHash<QPair<QString, double>, QSizeF> measured;
    const QPair<QString, double> key(symbolName, size);
    if (const auto found = measured.constFind(key); found != measured.constEnd()) return *found;
    const QFontMetricsF metrics(KeytopText::font(symbolName, size));
    // A whole pixel more than the advance, so the fitted size is the full size.
    const QSizeF natural(std::ceil(metrics.horizontalAdvance(symbolName)) + 1.0, std::ceil(metrics.height()));
    // The table is dropped whole once it has grown past the limit, so it never holds more than
    // 8193 entries; later calls measure again.
    if (measured.size() > 8192) measured.clear();
    measured.insert(key, natural);
    return natural;
}

void SFSymbolOrTextView::paint(QPainter& painter, const QRectF& rect, const QColor& inherited) const {
    drawKeytop(painter, rect, symbolName, isSFSymbol, color.value_or(inherited), size);
}

// --- ModifierContentView -----------------------------------------------------------------------

double ModifierContentView::symbolSize() const { return modifierSymbolSize(withModifier, keyMetrics.baseSizeX); }

QSizeF ModifierContentView::naturalSize() const {
    const auto lines = modifierLines(withModifier);
    // The longest line sets the width: lines of 2, 2 and 1 symbols at size 20 give 40 by 60.
    std::size_t widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.size());
    const double s = symbolSize();
    return {s * static_cast<double>(widest), s * static_cast<double>(lines.size())};
}

void ModifierContentView::paint(QPainter& painter, const QRectF& rect, const QColor& inherited) const {
    const auto lines = modifierLines(withModifier);
    // Must come before the divisions by the line count and the widest line below.
    if (lines.empty()) return;
    // Smaller in a box smaller than the block.
    std::size_t widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.size());
    // Symbols stay square, so the tightest limit wins: lines of 2, 2 and 1 at size 20 in a box 30
    // wide and 60 high give min(20, 15, 20) = 15.
    const double s = std::min(
        {symbolSize(), rect.width() / static_cast<double>(widest), rect.height() / static_cast<double>(lines.size())});
    if (s <= 0.0) return;
    const QColor ink = color.value_or(inherited);
    double y = rect.center().y() - s * static_cast<double>(lines.size()) / 2;
    for (const auto& line : lines) {
        // Each line is centred by its own length, so a single symbol sits under the middle of a
        // pair.
        double x = rect.center().x() - s * static_cast<double>(line.size()) / 2;
        for (std::string_view name : line) {
            // A string_view need not end in a null character, so its length is passed along.
            SymbolImage::paint(painter, QRectF(x, y, s, s), QString::fromLatin1(name.data(), qsizetype(name.size())),
                               ink, s);
            x += s;
        }
        y += s;
    }
}

// --- MacroTextView -----------------------------------------------------------------------------

MacroLegend MacroTextView::legend(const Configuration& configuration) const {
    // Used when the configuration has no macro collection, so the dereference below has an object
    // to work on; made once and kept.
    static const std::shared_ptr<MacroCollection> none = MacroCollection::make();
    const auto& macros = configuration.macroCollection() ? configuration.macroCollection() : none;
    return macroLegend(*macros, macro_id, layer, configuration.displayKeySize(), fontSize);
}

SFSymbolOrTextView MacroTextView::view(const Configuration& configuration) const {
    const MacroLegend shown = legend(configuration);
    // The colour is set here, so the inherited one passed to paint has no effect on a macro name.
    return {qs(shown.text), false, shown.size, systemColor(shown.color)};
}

} // namespace kq
