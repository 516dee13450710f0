#pragma once

// The building blocks of every keycap, as painting helpers: the caution badge, the recording
// marker with its pulse, the legend primitive (a symbol image or a text), the modifier block and
// the macro name. Each paints into a keytop frame or a legend box it is given; none is a widget.

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <string>

#include "keycodes/Layer.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"
#include "views/keycap/core/KeycapLegends.h"

class QPainter;

namespace kq {

class Configuration;
class Transition;

// The warning triangle in the top-right corner of a keytop; nothing at all while `caution` is off.
struct CautionView {
    bool caution = false;
    KeyMetrics keyMetrics;
    KeyShape keyShape = KeyShape::square;
    QColor color = QColor(Qt::red);

    static inline const QString kSymbolName = QStringLiteral("exclamationmark.triangle.fill");

    // The triangle's box in the keytop frame `keytop`; empty while off.
    QRectF rect(const QRectF& keytop) const;
    void paint(QPainter& painter, const QRectF& keytop) const;
};

// The red dot at the leading edge of a keytop that shows a recording waits for this key. It keeps
// its place whether it shows or not; how much it shows is the opacity the caller passes (a
// RecordingPulse's, or 1 and 0 for a still picture).
struct RecordingIndicatorView {
    KeyMetrics keyMetrics;
    KeyShape keyShape = KeyShape::square;

    static QColor color();

    QRectF rect(const QRectF& keytop) const;
    void paint(QPainter& painter, const QRectF& keytop, qreal opacity) const;
};

// The opacity of a recording marker: while the indicator is on it fades in over 0.8 s and then
// keeps fading out and in, 0.8 s each way (ease in and out); when it goes off the marker fades out
// once with the default animation. With animations off it is simply 1 or 0.
class RecordingPulse : public QObject {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 800;

    explicit RecordingPulse(QObject* parent = nullptr);

    bool indicator() const { return indicator_; }
    void setIndicator(bool on);

    qreal opacity() const;
    // Whether the opacity is changing (pulsing, or fading out after the indicator went off).
    bool isAnimating() const;

signals:
    // The opacity changed: repaint the marker.
    void changed();

private:
    void pulseOnward();

    bool indicator_ = false;
    Transition* level_;
};

// The legend primitive: the symbol image named `symbolName`, or `symbolName` as plain text shown
// verbatim, at font size `size`; without a colour it takes the one the caller inherits.
struct SFSymbolOrTextView {
    QString symbolName;
    bool isSFSymbol = false;
    double size = 0.0;
    std::optional<QColor> color;

    // Its natural size: a text's advance and line height, a symbol's square of `size`.
    QSizeF naturalSize() const;
    // Paints centred in `rect`, shrinking a text that does not fit.
    void paint(QPainter& painter, const QRectF& rect, const QColor& inherited = QColor(Qt::white)) const;
};

// The modifier keys sent with an output, as up to three centred lines of symbols (shift and
// control, command and option, globe) at ModifierFlags' symbol size, in the vertical middle of the
// box it is given. Nothing while the master switch is off.
struct ModifierContentView {
    ModifierFlags withModifier;
    KeyMetrics keyMetrics; // only baseSizeX counts
    std::optional<QColor> color;

    double symbolSize() const;
    QSizeF naturalSize() const;
    void paint(QPainter& painter, const QRectF& rect, const QColor& inherited = QColor(Qt::white)) const;
};

// The name of the macro a target plays, in the layer's colour, or "Missing Macro" in red.
struct MacroTextView {
    Layer layer = Layer::layer0;
    std::string macro_id;
    std::optional<double> fontSize;

    // What it writes, looked up in the configuration's macros (built-in macros first); without a
    // font size the text is set at 50·B/190 of the configuration's key size.
    MacroLegend legend(const Configuration& configuration) const;
    SFSymbolOrTextView view(const Configuration& configuration) const;
};

} // namespace kq
