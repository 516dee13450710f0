/*
 * Reshapes a copy of the text for display; quoted names go through the same flattening and cutting
 * as other lines.
 */
#include "app/support/DisplayText.h"

namespace kq {

QString displayLine(const QString& text, int maxLength) {
    QString line = text;
    for (QChar& c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    // A limit below 1 means no cut at all.
    if (maxLength < 1 || line.size() <= maxLength) return line;
    qsizetype cut = maxLength - 1; // room for the ellipsis
    // With a limit of 40, a pair starting at index 38 is dropped whole, leaving 38 units before
    // the ellipsis.
    if (cut > 0 && line.at(cut - 1).isHighSurrogate()) --cut;
    return line.left(cut) + QChar(0x2026);
}

QString quotedName(const QString& name) {
    // The quotes come on top of the limit: up to 42 units.
    return QLatin1Char('"') + displayLine(name, kMenuTextLength) + QLatin1Char('"');
}

QString literalWindowTitle(const QString& text) {
    QString title = text;
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

} // namespace kq
