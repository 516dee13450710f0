#include "views/keycap/core/KeyCellLegends.h"

#include <map>
#include <optional>
#include <string>

#include "model/actions/Combo.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "model/document/EffectiveTarget.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"

namespace kq {

namespace {

// The caption font the target keycap writes "Drop here" in, and the default spacing of a stack.
constexpr double kCaptionSize = 10.0;
constexpr double kDefaultSpacing = 8.0;
// How strongly a target keycap draws the key's own legend in place of a tap half that is not set.
constexpr double kOwnKeyOpacity = 0.45;

struct Scale {
    explicit Scale(double keySize) : scale(keySize) {}
    KeycapScale scale;
    double main() const { return scale.mainLegendSize(); }
    double hold() const { return scale.holdLegendSize(); }
    double small() const { return scale.smallLegendSize(); }
};

MacroLegend macroFor(const MacroCollection* macros, const std::string& id, Layer layer, double keySize,
                     std::optional<double> fontSize = std::nullopt) {
    if (macros) return macroLegend(*macros, id, layer, keySize, fontSize);
    const double size = fontSize ? *fontSize : KeycapScale(keySize).mainLegendSize();
    return {"Missing Macro", KeycapColor::red, size, false};
}

LegendItem roled(LegendItem item, LegendRole role) {
    item.role = role;
    return item;
}

LegendPart sourceLabel(const KeyboardKey& key, double size, KeycapColor color) {
    const FromDetail& from = *key.fromDetail();
    return LegendPart::label(from.display(), from.isSFSymbol(), size, color);
}

// The key's own name small and grey in the bottom-trailing corner, without padding. Where the
// layer overview's layer-4 label holds that corner already, the name stands right of it in the
// same legend instead of over it.
// A lone thin mark (` ' , . : ;) written small and grey in a corner is a dot hardly seen: the
// corner names it in a word instead.
std::optional<std::string> cornerNameOfThinMark(const FromDetail& from) {
    static const std::map<std::string, std::string, std::less<>> words{
        {"`", "grave"}, {"'", "quote"}, {",", "comma"}, {".", "period"}, {":", "colon"}, {";", "semicolon"}};
    if (from.isSFSymbol()) return std::nullopt;
    const auto found = words.find(from.display());
    if (found == words.end()) return std::nullopt;
    return found->second;
}

void addSourceCornerLegend(std::vector<LegendItem>& out, const KeyboardKey& key, const Scale& s) {
    LegendPart name = sourceLabel(key, s.small(), KeycapColor::gray);
    if (const auto word = cornerNameOfThinMark(*key.fromDetail())) name.text = *word;
    for (LegendItem& item : out) {
        if (item.alignment != Alignment::bottomTrailing) continue;
        item.parts.push_back(std::move(name));
        item.spacing = s.scale.overviewPadding();
        return;
    }
    out.push_back(roled(LegendItem::of(std::move(name), Alignment::bottomTrailing), LegendRole::corner));
}

KeycapColor tint(const OutputAndDisplay& output, Layer selected) { return outputTint(output.layerKey(), selected); }

// The hold label of a target: only with tap/hold on and the hold half customized. In the default
// condition's fallback a macro is written at the hold size.
std::optional<LegendPart> holdLabel(const ToDetail& target, const KeyCellContext& c, const Scale& s, bool fallback) {
    if (!target.isTapHoldEnabled() || !target.isCustomized_hold()) return std::nullopt;
    if (target.isMacro_hold())
        return LegendPart::macro(macroFor(c.macros, target.macro_id_hold(), c.layer, c.keySize,
                                          fallback ? std::optional<double>(s.hold()) : std::nullopt));
    const OutputAndDisplay& hold = *target.outputAndDisplay_hold();
    return LegendPart::label(hold.display(), hold.isSFSymbol(), s.hold(), tint(hold, c.layer));
}

// The tap label: the macro's name, or the modifier block (only for an output that switches to no
// layer, unless `alwaysModifiers`) and the output label, all in the output's tint.
std::vector<LegendPart> tapLabel(const ToDetail& target, const KeyCellContext& c, const Scale& s,
                                 bool alwaysModifiers) {
    if (target.isMacro_tap()) return {LegendPart::macro(macroFor(c.macros, target.macro_id_tap(), c.layer, c.keySize))};
    const OutputAndDisplay& tap = *target.outputAndDisplay_tap();
    const KeycapColor color = tint(tap, c.layer);
    std::vector<LegendPart> parts;
    const ModifierFlags flags = ModifierFlags::of(*target.withModifier_tap());
    if ((alwaysModifiers || tap.layerKey() == Layer::layer0) && flags.showsAny())
        parts.push_back(LegendPart::modifierBlock(flags, c.keySize, color));
    parts.push_back(LegendPart::label(tap.display(), tap.isSFSymbol(), s.main(), color));
    return parts;
}

LegendItem itemOf(std::vector<LegendPart> parts, double opacity = 1.0) {
    LegendItem item;
    item.parts = std::move(parts);
    item.opacity = opacity;
    return item;
}

// The main legend in the middle of the keycap.
LegendItem middleOf(std::vector<LegendPart> parts, double opacity = 1.0) {
    return roled(itemOf(std::move(parts), opacity), LegendRole::middle);
}
LegendItem middleOf(LegendPart part, double opacity = 1.0) {
    return roled(LegendItem::of(std::move(part), Alignment::center, 0.0, opacity), LegendRole::middle);
}

void addHoldLegend(std::vector<LegendItem>& out, const ToDetail& current, const KeyCellContext& c, const Scale& s) {
    if (auto label = holdLabel(current, c, s, false)) {
        LegendItem item = roled(LegendItem::of(std::move(*label), Alignment::center, 0.0, 0.5), LegendRole::hold);
        item.color = tint(*current.outputAndDisplay_hold(), c.layer);
        out.push_back(std::move(item));
    }
}

// Neither half of the current target customized.
void addUncustomizedLegend(std::vector<LegendItem>& out, const KeyboardKey& key, const KeyCellContext& c,
                           const Scale& s) {
    const bool base = c.layer == Layer::layer0;
    if (c.condition == SpecificCondition::condition0) {
        if (base) out.push_back(middleOf(sourceLabel(key, s.main(), KeycapColor::white)));
        return;
    }
    // Another condition leaves the key alone: what it types there instead, Default's target of the
    // layer, faded (effectiveTarget decides it for the rule file too).
    const EffectiveTarget shown = effectiveTarget(key, c.condition, c.layer);
    const bool fromDefault = shown.origin == EffectiveTarget::Origin::defaultLayer ||
                             (base && shown.origin == EffectiveTarget::Origin::defaultBase);
    if (!fromDefault) {
        if (base)
            out.push_back(middleOf(sourceLabel(
                key, s.main(),
                tint(*key.toDetail(SpecificCondition::condition0, c.layer)->outputAndDisplay_tap(), c.layer))));
        return;
    }
    const ToDetail& fallback = *shown.target;
    if (auto hold = holdLabel(fallback, c, s, true))
        out.push_back(roled(LegendItem::of(std::move(*hold), Alignment::center, 0.0, 0.5), LegendRole::hold));
    if (fallback.isCustomized_tap()) {
        out.push_back(middleOf(tapLabel(fallback, c, s, true), 0.5));
        if (base) addSourceCornerLegend(out, key, s);
    } else if (fallback.hasEffect()) {
        // Only its hold half: a tap types the key itself.
        out.push_back(middleOf(sourceLabel(key, s.main(), KeycapColor::white), 0.5));
    } else if (base) {
        out.push_back(middleOf(sourceLabel(key, s.main(), tint(*fallback.outputAndDisplay_tap(), c.layer))));
    }
}

void addTapLegend(std::vector<LegendItem>& out, const KeyboardKey& key, const ToDetail& current,
                  const KeyCellContext& c, const Scale& s) {
    if (current.isCustomized_tap()) {
        out.push_back(middleOf(tapLabel(current, c, s, false)));
        if (c.layer == Layer::layer0) addSourceCornerLegend(out, key, s);
    } else if (current.hasEffect()) {
        // Only its hold half, with tap/hold on: a tap types the key itself.
        out.push_back(middleOf(sourceLabel(key, s.main(), KeycapColor::white)));
    } else {
        // Nothing set, or a hold half that tap/hold off leaves dormant: the key is left alone.
        addUncustomizedLegend(out, key, c, s);
    }
}

// What the key sends on layers 1 to 8 at their edges and corners (base layer only): the selected
// condition's target when customized, else the default condition's, in the layer's own colour.
void addLayerOverview(std::vector<LegendItem>& out, const KeyboardKey& key, const KeyCellContext& c, const Scale& s) {
    if (c.layer != Layer::layer0) return;
    for (Layer layer : allLayers()) {
        if (layer == Layer::layer0) continue;
        // What the key types with the layer held, where that is a target of the layer itself.
        const EffectiveTarget effective = effectiveTarget(key, c.condition, layer);
        if (!effective.isLayerTarget() || !effective.target->hasEffect()) continue;
        const ToDetail* shown = effective.target.get();
        LegendPart label;
        const bool tap = shown->isCustomized_tap();
        if (tap ? shown->isMacro_tap() : shown->isMacro_hold()) {
            label = LegendPart::macro(
                macroFor(c.macros, tap ? shown->macro_id_tap() : shown->macro_id_hold(), layer, c.keySize, s.small()));
        } else {
            const OutputAndDisplay& output = tap ? *shown->outputAndDisplay_tap() : *shown->outputAndDisplay_hold();
            label = LegendPart::label(output.display(), output.isSFSymbol(), s.small(), layerTableColor(layer));
        }
        out.push_back(roled(LegendItem::of(std::move(label), layerOverviewAlignment(layer), s.scale.overviewPadding()),
                            LegendRole::overview));
    }
}

// The layer whose overview label sits at `alignment`.
Layer overviewLayerAt(Alignment alignment) {
    for (Layer layer : allLayers())
        if (layer != Layer::layer0 && layerOverviewAlignment(layer) == alignment) return layer;
    return Layer::layer0;
}

// The tabs whose keycaps show the recording marker.
bool showsMarker(SelectedTab tab) { return tab == SelectedTab::deviceEdit || tab == SelectedTab::remap; }

} // namespace

void placeKeyCellLegends(KeycapPlan& plan) {
    KeyCellLegendNeeds needs;
    for (const LegendItem& item : plan.legends) {
        switch (item.role) {
        case LegendRole::middle: needs.middle = true; break;
        case LegendRole::hold: needs.hold = true; break;
        case LegendRole::corner: needs.corner = true; break;
        case LegendRole::overview:
            needs.overview[static_cast<std::size_t>(overviewLayerAt(item.alignment))] = true;
            break;
        case LegendRole::free: break;
        }
    }
    needs.marker = plan.showsMarker && plan.indicator;
    needs.caution = plan.caution;
    const KeyCellLegendPlaces places = keyCellLegendPlaces(plan.shape, plan.metrics, needs);
    for (LegendItem& item : plan.legends) {
        switch (item.role) {
        case LegendRole::middle: item.place = places.middle; break;
        case LegendRole::hold: item.place = places.hold; break;
        case LegendRole::corner: item.place = places.corner; break;
        case LegendRole::overview:
            item.place = places.overview[static_cast<std::size_t>(overviewLayerAt(item.alignment))];
            break;
        case LegendRole::free: break;
        }
        fitLegendIntoPlace(item);
    }
}

KeyCellContext KeyCellContext::of(const Configuration& configuration) {
    const Selections& selections = *configuration.selections();
    return {selections.tab(), selections.condition(), selections.layer(), configuration.displayKeySize(),
            configuration.macroCollection().get()};
}

Alignment layerOverviewAlignment(Layer layer) {
    switch (layer) {
    case Layer::layer1: return Alignment::topLeading;
    case Layer::layer2: return Alignment::topTrailing;
    case Layer::layer3: return Alignment::bottomLeading;
    case Layer::layer4: return Alignment::bottomTrailing;
    case Layer::layer5: return Alignment::top;
    case Layer::layer6: return Alignment::leading;
    case Layer::layer7: return Alignment::trailing;
    case Layer::layer8: return Alignment::bottom;
    case Layer::layer0: break;
    }
    return Alignment::center;
}

KeycapColor keyCellHilightColor(SelectedTab tab, Layer layer) {
    return tab == SelectedTab::deviceEdit ? KeycapColor::white : layerTableColor(layer);
}

bool keyCellIsSelected(const Configuration& configuration, const KeyboardKey& key) {
    const Selections& selections = *configuration.selections();
    if (selections.tab() == SelectedTab::combo) {
        // Only a combo of the condition slot and layer on show marks its keys.
        const std::shared_ptr<Combo> combo = configuration.shownCombo();
        if (combo == Combo::placeholder()) return false;
        for (const CustomUUID& entry : combo->simultaneouses())
            if (key.hasID(entry.id)) return true;
        return false;
    }
    return configuration.isKeyboardKeySelected() && selections.keyboardKey().get() == &key;
}

std::vector<LegendItem> keyCellLegends(const KeyboardKey& key, const KeyCellContext& c) {
    std::vector<LegendItem> out;
    // The most a keycap holds (remap: the eight layers' overview labels; the hold and tap legends
    // and the key's own name in a corner): one allocation instead of one at each growth.
    out.reserve(c.tab == SelectedTab::remap ? 11 : c.tab == SelectedTab::combo ? 3 : 1);
    const Scale s(c.keySize);
    switch (c.tab) {
    case SelectedTab::deviceEdit:
        // A spacer is a gap in the row: the key it was made from ("A" for a new one) it no longer is.
        if (!key.isSpacer()) out.push_back(middleOf(sourceLabel(key, s.main(), KeycapColor::white)));
        break;
    case SelectedTab::remap: addLayerOverview(out, key, c, s); [[fallthrough]];
    case SelectedTab::combo: {
        const ToDetail& current = *key.toDetail(c.condition, c.layer);
        addHoldLegend(out, current, c, s);
        addTapLegend(out, key, current, c, s);
        break;
    }
    case SelectedTab::macro: break;
    }
    return out;
}

KeycapPlan keyCellPlan(const KeyboardKey& key, const KeyCellContext& c, bool isSelected) {
    KeycapPlan plan;
    plan.shape = key.keyShape();
    plan.metrics = KeyMetrics{key.unitSize(), c.keySize};
    plan.isSelected = isSelected;
    plan.hilightColor = keyCellHilightColor(c.tab, c.layer);
    plan.legends = keyCellLegends(key, c);
    plan.showsMarker = showsMarker(c.tab);
    plan.indicator = keyCellIndicator(key, c.tab);
    plan.caution = c.tab == SelectedTab::remap && key.toDetail(c.condition, c.layer)->error();
    plan.cautionColor = KeycapColor::red;
    placeKeyCellLegends(plan);
    return plan;
}

bool keyCellIndicator(const KeyboardKey& key, SelectedTab tab) { return showsMarker(tab) && key.indicator(); }

KeycapPlan keyCellPlan(const KeyboardKey& key, const Configuration& configuration) {
    return keyCellPlan(key, KeyCellContext::of(configuration), keyCellIsSelected(configuration, key));
}

bool tapShowsOwnKey(const ToDetail& target, const FromDetail* ownKey) {
    return ownKey && target.isTapHoldEnabled() && !target.isCustomized_tap() && target.isCustomized_hold();
}

std::vector<LegendPart> targetHalfLabel(const ToDetail& target, TapOrHold half, Layer selectedLayer, double keySize,
                                        const MacroCollection* macros, const FromDetail* ownKey) {
    const bool tap = half == TapOrHold::tap;
    if (tap && tapShowsOwnKey(target, ownKey))
        return {LegendPart::label(ownKey->display(), ownKey->isSFSymbol(), KeycapScale(keySize).mainLegendSize(),
                                  KeycapColor::white)};
    if (!(tap ? target.isCustomized_tap() : target.isCustomized_hold()))
        return {LegendPart::label("Drop here", false, kCaptionSize, KeycapColor::white)};
    if (tap ? target.isMacro_tap() : target.isMacro_hold())
        return {LegendPart::macro(
            macroFor(macros, tap ? target.macro_id_tap() : target.macro_id_hold(), Layer::layer0, keySize))};
    const OutputAndDisplay& output = tap ? *target.outputAndDisplay_tap() : *target.outputAndDisplay_hold();
    const KeycapColor color = tint(output, selectedLayer);
    std::vector<LegendPart> parts;
    const ModifierFlags flags = ModifierFlags::of(tap ? *target.withModifier_tap() : *target.withModifier_hold());
    if (output.layerKey() == Layer::layer0 && flags.showsAny())
        parts.push_back(LegendPart::modifierBlock(flags, keySize, color));
    const KeycapScale scale(keySize);
    parts.push_back(LegendPart::label(output.display(), output.isSFSymbol(),
                                      tap ? scale.mainLegendSize() : scale.holdLegendSize(), color));
    return parts;
}

bool targetHalfCaution(const ToDetail& target, const FromDetail* ownKey) {
    return target.isTapHoldEnabled() && target.isCustomized_tap() != target.isCustomized_hold() &&
           !tapShowsOwnKey(target, ownKey);
}

std::string targetHalfCautionText(const ToDetail& target, const FromDetail* ownKey) {
    if (!targetHalfCaution(target, ownKey)) return {};
    const std::string sender = ownKey ? "this key" : "this combo";
    if (target.isCustomized_tap())
        return "Nothing is set for a hold, so " + sender +
               " sends its tap key whether it is tapped or held. Drop a key on Hold, or switch Tap Hold off.";
    // Only a combo keeps the triangle with its hold half alone: a key taps as itself.
    return "Nothing is set for a tap. A combo has no key of its own to type, so it sends its hold key when tapped "
           "too. Drop a key on Tap to give it one.";
}

std::string targetHalfToolTip(const ToDetail& target, TapOrHold half, const FromDetail* ownKey) {
    if (half == TapOrHold::tap && tapShowsOwnKey(target, ownKey))
        return "Nothing is set for a tap, so a tap types this key itself; holding it sends the Hold key. Drop a "
               "key here to send another one on a tap.";
    return targetHalfCautionText(target, ownKey);
}

KeycapPlan targetHalfPlan(const ToDetail& target, TapOrHold half, KeyShape shape, const KeyMetrics& metrics,
                          Layer selectedLayer, const MacroCollection* macros, bool indicator,
                          const FromDetail* ownKey) {
    KeycapPlan plan;
    plan.shape = shape;
    plan.metrics = metrics;
    plan.isSelected = true;
    plan.hilightColor = layerTableColor(selectedLayer);
    LegendItem label = itemOf(targetHalfLabel(target, half, selectedLayer, metrics.baseSizeX, macros, ownKey));
    label.spacing = kDefaultSpacing * KeycapScale(metrics).keySize() / KeyMetrics::kDefaultKeySize;
    // The key's own legend stands for what a tap sends without a tap half of its own: dimmed.
    if (half == TapOrHold::tap && tapShowsOwnKey(target, ownKey)) label.opacity = kOwnKeyOpacity;
    plan.legends.push_back(std::move(label));
    plan.showsMarker = true;
    plan.indicator = indicator;
    plan.caution = targetHalfCaution(target, ownKey);
    plan.cautionColor = KeycapColor::yellow;
    return plan;
}

} // namespace kq
