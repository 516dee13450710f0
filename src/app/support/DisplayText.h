#pragma once

// Texts from files (configuration names above all, up to a thousand characters) as the window
// shows them: on one line and cut short where a long one would crowd out everything else.

#include <QString>

namespace kq {

// Lengths at which names are cut, in characters.
inline constexpr int kMenuTextLength = 40;  // menu items such as Undo Delete "…"
inline constexpr int kTitleTextLength = 80; // the window title
inline constexpr int kToolTipTextLength = 300;

// `text` on one line (line breaks and tabs become spaces), cut to at most `maxLength` characters
// with "…" at the end when it is longer. A character made of two UTF-16 units is never split.
QString displayLine(const QString& text, int maxLength);

// A configuration's name in quotes for a step name: Delete "Dvorak".
QString quotedName(const QString& name);

// A window title that shows `text` as it is: Qt takes "[*]" in a title for the
// modified-document mark, so it is escaped.
QString literalWindowTitle(const QString& text);

} // namespace kq
