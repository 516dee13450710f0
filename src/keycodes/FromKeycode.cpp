/*
 * Lists the key categories with their raw values in one table, from which table() and allKeys()
 * both draw.
 */
#include "keycodes/FromKeycode.h"

namespace kq {

namespace {
constexpr KeycodeCategoryInfo kCategories[] = {
#define KQ_CATEGORY_INFO(category, Enum) {#category, MemberEnumTraits<FromKeycode::Enum>::rawValues},
    KQ_FROM_CATEGORIES(KQ_CATEGORY_INFO)
#undef KQ_CATEGORY_INFO
};
static_assert(std::size(kCategories) == FromKeycode::categoryCount);
} // namespace

const KeycodeFamilyTable& FromKeycode::table() {
    static const KeycodeFamilyTable table("FromKeycode", kCategories);
    return table;
}

std::vector<FromKeycode> FromKeycode::allKeys() {
    std::vector<FromKeycode> out;
    // The 18 categories hold 333 members together, so the list is filled without a second
    // allocation; with more members it would still work, but reallocate.
    out.reserve(333);
    for (std::size_t c = 0; c < std::size(kCategories); ++c)
        for (std::size_t m = 0; m < kCategories[c].rawValues.size(); ++m)
            out.push_back(FromKeycode(static_cast<Category>(c), static_cast<std::uint8_t>(m)));
    return out;
}

} // namespace kq
