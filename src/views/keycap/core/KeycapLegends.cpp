/*
 * Builds the legends of a keycap as plain values that a painter can draw later. A modifier block
 * is worked out from a WithModifier snapshot: its flags decide both which symbols stand on which
 * line and how large they are. Labels, macro names and modifier blocks become parts, a part is
 * wrapped into an item with its alignment, padding and opacity, and items go into a plan. Items
 * that have a place can have their sizes capped to it as a last step.
 */
#include "views/keycap/core/KeycapLegends.h"

#include <algorithm>

#include "model/actions/Macro.h"
#include "model/actions/WithModifier.h"

namespace kq {

ModifierFlags ModifierFlags::of(const WithModifier& w) {
    return {w.isWithModifier(), w.isWithShift(),  w.isWithControl(),
            w.isWithCommand(),  w.isWithOption(), w.isWithFunction()};
}

double modifierSymbolSize(const ModifierFlags& flags, double keySize) {
    const double s = KeycapScale(keySize).mainLegendSize();
    const int n = flags.count();
    // The master switch is not looked at, so a block that is off still gets a size. Where the main
    // legend is 50 points, one flag gives 50, two give 25 and three to five give about 16.7.
    if (n <= 1) return s;
    return n == 2 ? s / 2 : s / 3;
}

std::vector<std::vector<std::string_view>> modifierLines(const ModifierFlags& flags) {
    std::vector<std::vector<std::string_view>> lines;
    if (!flags.isWithModifier) return lines;
    auto addLine = [&lines](std::initializer_list<std::pair<bool, std::string_view>> symbols) {
        std::vector<std::string_view> line;
        // Shift with option gives two lines, {"shift"} and {"option"}: a line whose flags are all
        // off is dropped, not kept empty. The views point at string literals, so they outlive the
        // flags.
        for (const auto& [on, name] : symbols)
            if (on) line.push_back(name);
        if (!line.empty()) lines.push_back(std::move(line));
    };
    addLine({{flags.shift, "shift"}, {flags.control, "control"}});
    addLine({{flags.command, "command"}, {flags.option, "option"}});
    addLine({{flags.function, "globe"}});
    return lines;
}

MacroLegend macroLegend(const MacroCollection& macros, std::string_view macroId, Layer layer, double keySize,
                        std::optional<double> fontSize) {
    const double size = fontSize ? *fontSize : KeycapScale(keySize).mainLegendSize();
    if (const std::shared_ptr<Macro> macro = macros.macro(macroId))
        return {macro->name(), layerTableColor(layer), size, true};
    // A given font size holds here too. Callers should test `found`, as a macro could itself be
    // named "Missing Macro".
    return {"Missing Macro", KeycapColor::red, size, false};
}

LegendPart LegendPart::label(std::string text, bool isSymbol, double size, KeycapColor color) {
    LegendPart part;
    part.kind = isSymbol ? Kind::symbol : Kind::text;
    part.text = std::move(text);
    part.size = size;
    part.color = color;
    return part;
}

LegendPart LegendPart::modifierBlock(const ModifierFlags& flags, double keySize, KeycapColor color) {
    LegendPart part;
    part.kind = Kind::modifiers;
    part.modifiers = flags;
    part.keySize = KeyMetrics::clampedKeySize(keySize);
    part.size = modifierSymbolSize(flags, keySize);
    part.color = color;
    return part;
}

LegendPart LegendPart::macro(const MacroLegend& legend) { return label(legend.text, false, legend.size, legend.color); }

LegendItem LegendItem::of(LegendPart part, Alignment alignment, double padding, double opacity) {
    LegendItem item;
    item.parts.push_back(std::move(part));
    item.alignment = alignment;
    item.padding = padding;
    item.opacity = opacity;
    return item;
}

void fitLegendIntoPlace(LegendItem& item) {
    if (!item.place) return;
    // A negative height counts as 0. Sizes only ever shrink: in a place 24 high a text is capped
    // at 24 / 1.2 = 20 points, a symbol at 24.
    const double height = std::max(0.0, item.place->height);
    for (LegendPart& part : item.parts) {
        switch (part.kind) {
        case LegendPart::Kind::text: part.size = std::min(part.size, height / kLegendLineHeight); break;
        case LegendPart::Kind::symbol: part.size = std::min(part.size, height); break;
        case LegendPart::Kind::modifiers: break; // drawn into whatever box it gets
        }
    }
}

KeycapPlan labelledKeycap(KeyShape shape, const KeyMetrics& metrics, std::string display, bool isSymbol,
                          KeycapColor color) {
    KeycapPlan plan;
    plan.shape = shape;
    plan.metrics = metrics;
    plan.legends.push_back(
        LegendItem::of(LegendPart::label(std::move(display), isSymbol, KeycapScale(metrics).mainLegendSize(), color)));
    return plan;
}

} // namespace kq
