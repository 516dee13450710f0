/*
 * Builds the help text of a target-key cell and picks its legend colour, without keeping any
 * state.
 */
#include "views/palettes/core/TargetKeyCell.h"

#include <string_view>

#include "model/actions/CustomizeKey.h"

namespace kq {

namespace {
// The group enumerations' names in category order, as the help text spells them.
constexpr std::string_view kGroupNames[] = {
#define KQ_GROUP_NAME(category, Enum) MemberEnumTraits<ToKeycode::Enum>::name,
    KQ_TO_CATEGORIES(KQ_GROUP_NAME)
#undef KQ_GROUP_NAME
};
// categoryIndex() is used as an index into this table without a check, so a missing name would
// mean a read past its end.
static_assert(std::size(kGroupNames) == ToKeycode::categoryCount);
} // namespace

std::string describeTargetKey(ToKeycode key) {
    std::string out(key.categoryKey());
    out += "(Keyquilt.";
    out += kGroupNames[key.categoryIndex()];
    out += '.';
    out += key.rawValue();
    out += ')';
    return out;
}

std::string targetKeyHelpText(const CustomizeKey_to& item) {
    if (item.helpText) return *item.helpText;
    return "keycode: " + describeTargetKey(item.output);
}

KeycapColor targetLegendColor(const std::optional<Layer>& layerKeyNumber) {
    // White for layer0 comes from layerTableColor(); only a missing layer is decided here.
    return layerKeyNumber ? layerTableColor(*layerKeyNumber) : KeycapColor::white;
}

} // namespace kq
