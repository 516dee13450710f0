#include "platform/KeytopText.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/PlatformFonts.h"
#include "platform/SymbolImage.h"

namespace kq {
namespace {

bool isCJKCodepoint(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF)       // Hangul Jamo
           || (c >= 0x2E80 && c <= 0x2FDF)    // CJK radicals
           || (c >= 0x3000 && c <= 0x30FF)    // CJK punctuation, hiragana, katakana
           || (c >= 0x3100 && c <= 0x31FF)    // bopomofo, katakana extensions
           || (c >= 0x3200 && c <= 0x33FF)    // enclosed CJK, compatibility
           || (c >= 0x3400 && c <= 0x4DBF)    // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF)    // CJK unified ideographs
           || (c >= 0xAC00 && c <= 0xD7AF)    // Hangul syllables
           || (c >= 0xF900 && c <= 0xFAFF)    // CJK compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFFEF)    // half- and full-width forms
           || (c >= 0x20000 && c <= 0x3FFFF); // CJK extensions B and later
}

// Below this share of the requested size a label stops shrinking and is elided instead.
constexpr qreal kSmallestShare = 0.4;
constexpr int kSmallestPixelSize = 6;

bool fitsOnOneLine(const QFontMetricsF& metrics, const QString& text, const QSizeF& size) {
    return metrics.horizontalAdvance(text) <= size.width() && metrics.height() <= size.height();
}

bool fitsWrapped(const QFontMetricsF& metrics, const QString& text, const QSizeF& size) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) return false;
    for (const QString& word : words) {
        if (metrics.horizontalAdvance(word) > size.width()) return false;
    }
    const QRectF bounds = metrics.boundingRect(QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap, text);
    return bounds.height() <= size.height();
}

struct FitKey {
    QString text;
    int width;
    int height;
    int pixelSize;
    friend bool operator==(const FitKey&, const FitKey&) = default;
};

size_t qHash(const FitKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.width, key.height, key.pixelSize);
}

struct SetTextKey {
    QString text;
    double width;
    double height;
    qreal pixelSize;
    friend bool operator==(const SetTextKey&, const SetTextKey&) = default;
};

size_t qHash(const SetTextKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.width, key.height, key.pixelSize);
}

// A text as laid out for one painter font and direction, with the place of its lines: what
// QPainter::drawText(rect, flags, text) works out on every call, kept so that a label is laid out
// and shaped once.
struct LaidOutText {
    QFont font; // as the painter resolved it for its device
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QTextLayout layout;
    qreal width = 0;
    qreal height = 0;
};

// A text as it is set in a box of one size: its fitted font, the text shown (elided when even
// the smallest size is too wide) and how it breaks. Worked out once.
struct SetText {
    QFont font;
    QString shown;
    bool rightToLeft = false; // the text's own direction, by its first strong letter
    int flags = Qt::AlignCenter;
    std::unique_ptr<LaidOutText> laidOut;
};

SetText layOut(const QString& text, const QSizeF& size, qreal pixelSize) {
    const KeytopText::Fit fitted = KeytopText::fit(text, size, pixelSize);
    SetText set;
    set.font = KeytopText::font(text, fitted.pixelSize);
    set.shown = fitted.elided ? QFontMetricsF(set.font).elidedText(text, Qt::ElideRight, size.width()) : text;
    set.flags = Qt::AlignCenter | (fitted.wrapped ? Qt::TextWordWrap : 0);
    set.rightToLeft = set.shown.isRightToLeft();
    return set;
}

int labelsLaidOut = 0;

SetText& setText(const QString& text, const QSizeF& size, qreal pixelSize) {
    static QCache<SetTextKey, SetText> cache(4096);
    const SetTextKey key{text, size.width(), size.height(), pixelSize};
    if (SetText* set = cache.object(key)) return *set;
    ++labelsLaidOut;
    auto* set = new SetText(layOut(text, size, pixelSize));
    cache.insert(key, set);
    return *set;
}

bool layoutCacheEnabled = true;

// Lays the text out as QPainter::drawText does for a centred text in a rect of `size`: the same
// text clean-up, options, line width and line positions, so the lines land on the same pixels.
std::unique_ptr<LaidOutText> layOutLines(const QString& shown, int flags, const QSizeF& size, const QFont& font,
                                         int dpi, Qt::LayoutDirection direction) {
    QString text = shown;
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\t') c = u' ';
        else if (c == u'\n') c = QChar::LineSeparator;
    }
    auto laid = std::make_unique<LaidOutText>();
    laid->font = font;
    laid->dpi = dpi;
    laid->direction = direction;
    QTextLayout& layout = laid->layout;
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const bool wrapped = flags & Qt::TextWordWrap;
    const qreal lineWidth = wrapped ? std::max<qreal>(0, size.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        height += leading;
        // Lines sit on whole pixels.
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= size.height()) break;
    }
    layout.endLayout();
    laid->width = width;
    laid->height = height;
    return laid;
}

// Draws what drawText(rect, Qt::AlignCenter [| Qt::TextWordWrap], text) draws, from the kept layout.
void drawLaidOut(QPainter& painter, const QRectF& r, const LaidOutText& laid) {
    const qreal yoff = (r.height() - laid.height) / 2;
    const QRectF bounds(r.x() + (r.width() - laid.width) / 2, r.y() + yoff, laid.width, laid.height);
    const bool clip = !r.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    for (int i = 0; i < laid.layout.lineCount(); ++i) {
        const QTextLine line = laid.layout.lineAt(i);
        const qreal xoff = (r.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    }
    if (clip) painter.restore();
}

} // namespace

bool KeytopText::isCJK(const QString& text) {
    const QList<uint> codepoints = text.toUcs4();
    return std::any_of(codepoints.begin(), codepoints.end(),
                       [](uint c) { return isCJKCodepoint(static_cast<char32_t>(c)); });
}

QFont KeytopText::font(const QString& text, qreal pixelSize) {
    QString family;
    if (isCJK(text)) family = PlatformFonts::cjk();
    if (family.isEmpty()) family = PlatformFonts::textOrDefault();
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

KeytopText::Fit KeytopText::fit(const QString& text, const QSizeF& size, qreal pixelSize) {
    const int largest = std::max(1, static_cast<int>(std::lround(pixelSize)));
    const FitKey key{text, static_cast<int>(std::floor(size.width())), static_cast<int>(std::floor(size.height())),
                     largest};
    // Keytops are redrawn often with the same few labels and sizes.
    static QHash<FitKey, Fit> cache;
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    const QSizeF box(key.width, key.height);
    const int smallest =
        std::min(largest, std::max(kSmallestPixelSize, static_cast<int>(std::ceil(largest * kSmallestShare))));
    Fit result{smallest, false, true};
    for (int px = largest; px >= smallest; --px) {
        const QFontMetricsF metrics(font(text, px));
        if (fitsOnOneLine(metrics, text, box)) {
            result = {px, false, false};
            break;
        }
        if (fitsWrapped(metrics, text, box)) {
            result = {px, true, false};
            break;
        }
    }
    if (cache.size() > 8192) cache.clear();
    cache.insert(key, result);
    return result;
}

void KeytopText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                      qreal pixelSize) {
    if (text.isEmpty() || rect.isEmpty() || pixelSize <= 0) return;
    SetText& set = setText(text, rect.size(), pixelSize);
    // What this changes of the painter, put back after: cheaper than saving its whole state, for
    // each of the hundreds of labels of a keyboard.
    const QPen pen = painter.pen();
    const QFont shownFont = painter.font();
    const bool antialiased = painter.testRenderHint(QPainter::TextAntialiasing);
    const auto putBack = qScopeGuard([&] {
        painter.setPen(pen);
        painter.setFont(shownFont);
        painter.setRenderHint(QPainter::TextAntialiasing, antialiased);
    });
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(set.font);
    // A text of several length variants is left to drawText, which picks one.
    if (!layoutCacheEnabled || set.shown.isEmpty() || set.shown.contains(QChar(0x9c))) {
        painter.drawText(rect, set.flags, set.shown);
        return;
    }
    const QFont& font = painter.font();
    const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
    // A painter on a widget sets the widget's direction; one on an image or a pixmap (a grab, a
    // picture kept to blit) leaves it to the text. Where the two agree, one layout serves both.
    Qt::LayoutDirection direction = painter.layoutDirection();
    if (direction == Qt::LayoutDirectionAuto) direction = set.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    if (!set.laidOut || set.laidOut->dpi != dpi || set.laidOut->direction != direction ||
        !(set.laidOut->font == font)) {
        ++labelsLaidOut;
        set.laidOut = layOutLines(set.shown, set.flags, rect.size(), font, dpi, direction);
    }
    drawLaidOut(painter, rect, *set.laidOut);
}

void KeytopText::setLayoutCacheEnabled(bool enabled) { layoutCacheEnabled = enabled; }

int KeytopText::labelsLaidOutSoFar() { return labelsLaidOut; }

void drawKeytop(QPainter& painter, const QRectF& rect, const QString& display, bool isSymbol, const QColor& color,
                qreal pixelSize) {
    if (isSymbol) SymbolImage::paint(painter, rect, display, color, pixelSize);
    else KeytopText::draw(painter, rect, display, color, pixelSize);
}

void drawKeytop(QPainter& painter, const QRectF& rect, const DisplayInfo& info, const QColor& color, qreal pixelSize) {
    drawKeytop(painter, rect, QString::fromUtf8(info.display.data(), static_cast<qsizetype>(info.display.size())),
               info.isSFSymbol, color, pixelSize);
}

} // namespace kq
