/*
 * Binds the category list to data usable at run time: one constant array pairs each category's
 * name with its members' raw names, and feeds both the family table and the list of pickable keys.
 */
#include "keycodes/ToKeycode.h"

#include "keycodes/Layer.h"

namespace kq {

namespace {
constexpr KeycodeCategoryInfo kCategories[] = {
#define KQ_CATEGORY_INFO(category, Enum) {#category, MemberEnumTraits<ToKeycode::Enum>::rawValues},
    KQ_TO_CATEGORIES(KQ_CATEGORY_INFO)
#undef KQ_CATEGORY_INFO
};
static_assert(std::size(kCategories) == ToKeycode::categoryCount);
} // namespace

const KeycodeFamilyTable& ToKeycode::table() {
    static const KeycodeFamilyTable table("ToKeycode", kCategories);
    return table;
}

std::vector<ToKeycode> ToKeycode::allKeys() {
    std::vector<ToKeycode> out;
    out.reserve(363);
    out.push_back(DisableThisKey::vk_none);
    // Categories from here on are listed whole; of the two before it, only vk_none is added, by
    // hand.
    const auto first = static_cast<std::size_t>(Category::layer_keys);
    for (std::size_t c = first; c < std::size(kCategories); ++c)
        for (std::size_t m = 0; m < kCategories[c].rawValues.size(); ++m)
            out.push_back(ToKeycode(static_cast<Category>(c), static_cast<std::uint8_t>(m)));
    return out;
}

std::optional<Layer> ToKeycode::layerKeyNumber() const {
    // For example, layer3_off has index 8, and 8 / 3 + 1 = 3.
    if (category() != Category::layer_keys) return std::nullopt;
    // Members run layerN, layerN_on, layerN_off for N = 1…8.
    return static_cast<Layer>(memberIndex() / 3 + 1);
}

} // namespace kq
