#pragma once

// Drawing of keytop labels: a text or a symbol image name, as the key code catalogue gives them.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "keycodes/KeycodePresentation.h"

class QPainter;

namespace kq {

class KeytopText {
public:
    // True when the text holds kana, kanji or other East Asian characters.
    static bool isCJK(const QString& text);
    // The font for a keytop text: Noto Sans CJK for CJK text, DejaVu Sans otherwise.
    static QFont font(const QString& text, qreal pixelSize);

    // How a text is set in a rect: the font size used and whether it breaks at spaces.
    struct Fit {
        int pixelSize = 0;
        bool wrapped = false;
        bool elided = false;
    };
    // The largest size up to pixelSize at which the text fits the rect, on one line or broken at
    // spaces; below a floor of legibility the text is elided instead.
    static Fit fit(const QString& text, const QSizeF& size, qreal pixelSize);

    // Draws the text centred in rect in the fitted size.
    static void draw(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color, qreal pixelSize);

    // A label is laid out once and its lines drawn again from then on; off, every draw lays the
    // text out afresh (to compare the pictures).
    static void setLayoutCacheEnabled(bool enabled);
    // How often a label was fitted or laid out afresh, no kept one serving (for tests of the
    // drawing done ahead while the window is idle).
    static int labelsLaidOutSoFar();
};

// Draws a keytop label centred in rect: the symbol image named by display when isSymbol is set,
// else the text. pixelSize is the label's font size; both shrink to fit the rect.
void drawKeytop(QPainter& painter, const QRectF& rect, const QString& display, bool isSymbol, const QColor& color,
                qreal pixelSize);
void drawKeytop(QPainter& painter, const QRectF& rect, const DisplayInfo& info, const QColor& color, qreal pixelSize);

} // namespace kq
