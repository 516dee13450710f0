#pragma once

// The modifier block and the macro name, the two legends a keycap shows beside or in place of an
// output label, and the plan of legends that the keycap painter draws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keycodes/Layer.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"
#include "views/widgets/core/KeycapColor.h"
#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

class MacroCollection;
class WithModifier;

// The six flags of a WithModifier, as a value.
struct ModifierFlags {
    bool isWithModifier = false; // the master switch: nothing shows while it is off
    bool shift = false;
    bool control = false;
    bool command = false;
    bool option = false;
    bool function = false;

    static ModifierFlags of(const WithModifier& withModifier);

    // How many of the five modifier flags are set (the master switch is not counted).
    int count() const { return int(shift) + int(control) + int(command) + int(option) + int(function); }
    // Whether the block draws anything: the master switch and at least one flag.
    bool showsAny() const { return isWithModifier && count() > 0; }

    friend bool operator==(const ModifierFlags&, const ModifierFlags&) = default;
};

// The font size of the modifier symbols: s = 50·B/190 for zero or one flag, s/2 for two, s/3 for
// three or more.
double modifierSymbolSize(const ModifierFlags& flags, double keySize);

// The symbol names of the modifier block, line by line from the top: "shift" and "control",
// "command" and "option", "globe". Lines without a set flag are left out; all of them while the
// master switch is off.
std::vector<std::vector<std::string_view>> modifierLines(const ModifierFlags& flags);

// The macro a target plays, as a keycap writes it.
struct MacroLegend {
    std::string text;  // the macro's name, or "Missing Macro"
    KeycapColor color; // the layer's table colour, red when the macro is missing
    double size;       // font size in points
    bool found;
};
// The identifier is looked up with MacroCollection::macro (built-in macros first). Without a font
// size the text is set at 50·B/190.
MacroLegend macroLegend(const MacroCollection& macros, std::string_view macroId, Layer layer, double keySize,
                        std::optional<double> fontSize = std::nullopt);

// One piece of a legend: a text, a symbol image, or a modifier block.
struct LegendPart {
    enum class Kind : std::uint8_t { text, symbol, modifiers };

    Kind kind = Kind::text;
    std::string text;                         // the text, or the symbol's name
    double size = 0.0;                        // font size in points (symbols are as large as text)
    KeycapColor color = KeycapColor::primary; // primary: the legend item's colour
    ModifierFlags modifiers;                  // Kind::modifiers
    double keySize = 0.0;                     // Kind::modifiers: B, for the symbol size

    // A display text or symbol name as a key code or the model gives it.
    static LegendPart label(std::string text, bool isSymbol, double size, KeycapColor color = KeycapColor::primary);
    static LegendPart modifierBlock(const ModifierFlags& flags, double keySize,
                                    KeycapColor color = KeycapColor::primary);
    static LegendPart macro(const MacroLegend& legend);

    friend bool operator==(const LegendPart&, const LegendPart&) = default;
};

// What a legend of a key cell is, for its place (KeyCellLegendPlaces).
enum class LegendRole : std::uint8_t {
    free,     // placed by its alignment and padding alone
    middle,   // the main legend
    hold,     // the hold legend
    overview, // a layer's label at its alignment's edge or corner
    corner,   // the key's own name, bottom trailing
};

// One legend of a keycap: its parts side by side (`spacing` apart, centred vertically), placed in
// the keytop frame at `alignment` after insetting the frame by `padding`, or, when it has a
// `place`, at `alignment` in that place and fitted into it. Later legends of a plan are drawn over
// earlier ones.
struct LegendItem {
    std::vector<LegendPart> parts;
    Alignment alignment = Alignment::center;
    double padding = 0.0;
    double opacity = 1.0;
    KeycapColor color = KeycapColor::primary; // for parts whose colour is primary
    double spacing = 0.0;                     // between neighbouring parts, in points
    LegendRole role = LegendRole::free;
    std::optional<Rect> place = std::nullopt; // in the keytop frame

    // A legend of one part.
    static LegendItem of(LegendPart part, Alignment alignment = Alignment::center, double padding = 0.0,
                         double opacity = 1.0);

    friend bool operator==(const LegendItem&, const LegendItem&) = default;
};

// How high a line of keycap text is, in font sizes: the keycap font's ascent and descent with a
// little room. A text legend in a place of its own asks for no larger a size than one line of it
// fits the place's height; the painter then fits it to the width.
inline constexpr double kLegendLineHeight = 1.2;
// Caps the sizes of the item's texts and symbols to what its place holds (nothing without a place).
void fitLegendIntoPlace(LegendItem& item);

// Everything a keycap shows, for the painter: the face, the legends, the badge and the marker.
struct KeycapPlan {
    KeyShape shape = KeyShape::square;
    KeyMetrics metrics;                            // unit width and B (clamped when drawn)
    bool isSelected = false;                       // the lighter face and the glow
    KeycapColor hilightColor = KeycapColor::white; // the glow's colour
    std::vector<LegendItem> legends;
    bool caution = false; // the warning triangle in the top-right corner
    KeycapColor cautionColor = KeycapColor::red;
    bool showsMarker = false; // whether this keycap has a recording marker at all
    bool indicator = false;   // a recording waits for this key: the marker shows

    friend bool operator==(const KeycapPlan&, const KeycapPlan&) = default;
};

// A keycap that shows one label in its middle at the main legend size, as palette cells and the
// drawn keyboards show their keys.
KeycapPlan labelledKeycap(KeyShape shape, const KeyMetrics& metrics, std::string display, bool isSymbol,
                          KeycapColor color = KeycapColor::white);

} // namespace kq
