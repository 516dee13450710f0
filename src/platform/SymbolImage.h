#pragma once

// Symbol images by name ("command", "speaker.wave.3", "1.square", …), drawn from our own table of
// Material Icons and Unicode glyphs. A name outside the table draws a neutral placeholder, never
// the name itself.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace kq {

class SymbolImage {
public:
    // Whether the table has an entry for the name.
    static bool isKnown(const QString& name);
    // Whether the name draws its own glyph rather than the placeholder: known, and its font is
    // installed and holds the glyph.
    static bool isAvailable(const QString& name);
    // Every name of the table, in table order.
    static QStringList knownNames();

    // Draws the symbol at pixelSize (a font size: the glyph is about as large as text of that
    // size), centred in rect and shrunk to fit it.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal pixelSize);
    // Draws the symbol as large as the smaller side of rect, centred.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

    // A square pixmap of pixelSize logical pixels with the symbol centred on a transparent ground.
    static QPixmap pixmap(const QString& name, int pixelSize, const QColor& color, qreal dpr = 1);

    // An icon for buttons and actions, drawn in the palette's text colours (dimmed when disabled).
    static QIcon icon(const QString& name);
    // An icon drawn in one colour in every mode.
    static QIcon icon(const QString& name, const QColor& color);

    // Starts building the outline of every symbol of the table not built yet, beside the main
    // thread (on Qt's thread pool, with fonts of that thread's own), in one piece of work: a view
    // that first draws many symbols (a palette of keys, shown when its tab is first chosen) then
    // finds them built. The main thread takes them once they are all built; a symbol it draws
    // before that it builds itself.
    static void buildOutlinesAhead();
    // Waits for the outlines being built ahead and takes them in (for tests).
    static void finishOutlinesAhead();
    // How many outlines the main thread built itself so far (for tests).
    static int outlinesBuiltOnThisThread();

    // Drops every outline, picture and font made so far, so that the next ones are made afresh
    // (tests compare outlines built beside the main thread, as a new icon's are at start, with its
    // own).
    static void forgetOutlines();
};

} // namespace kq
