#pragma once

// The focus mark of a text field that stands in a selected row, on the row's highlight without a
// frame of its own (a list's rename field): a ring in the highlight's text colour while the field
// has the focus. A style sheet rule for QLineEdit.

#include <QColor>
#include <QPalette>
#include <QString>

namespace kq {

inline QString inRowFieldFocusStyle(const QPalette& palette) {
    const QColor ink = palette.color(QPalette::Active, QPalette::HighlightedText);
    return QStringLiteral("QLineEdit:focus { border: 1px solid rgba(%1, %2, %3, 0.85); border-radius: 4px; }")
        .arg(ink.red())
        .arg(ink.green())
        .arg(ink.blue());
}

} // namespace kq
