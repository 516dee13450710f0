#pragma once

// The font families the drawn keytops and symbol images rely on, loaded on first use. Each
// answers an empty text when the font is not installed, so callers can degrade softly.

#include <QString>

namespace kq::PlatformFonts {

// Material Icons, the source of most symbol images.
QString material();
// The file Material Icons is loaded from.
QString materialFile();
// DejaVu Sans: Latin text and the Unicode symbols of the keyboard (⌘ ⌥ ⇧ ⌫ …).
QString sans();
// DejaVu Sans Mono: a few symbols that only the monospaced cut carries (⎋).
QString mono();
// Noto Sans CJK JP: kana and kanji keytops.
QString cjk();

// A family that always exists: sans(), else the platform's general font.
QString textOrDefault();

} // namespace kq::PlatformFonts
