#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/NameOrder.h"

using namespace kq;

TEST(NameOrder, OrdersLikeAFileBrowser) {
    // Each name sorts strictly before the next.
    const std::vector<std::string> ordered{
        "",
        "1 first",
        "2",
        "007", // equal to 7 by value; the exact bytes put it before "7"
        "7",
        "10",
        "Alpha",
        "alpha", // differs from "Alpha" only in case: "A" < "a" in bytes
        "alpha2",
        "Alpha10",
        "beta",
        "Layout 2",
        "layout 10",
        "Layout 10b",
        "zeta",
        "Zeta 99999999999999999999999", // longer than any integer type
        "Zeta 100000000000000000000000",
        "\xC3\x84pfel", // non-ASCII letters by code point
    };
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(compareNamesNaturally(ordered[i], ordered[i + 1]), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(compareNamesNaturally(ordered[i + 1], ordered[i]), 0) << ordered[i + 1] << " > " << ordered[i];
    }
    for (const auto& name : ordered) EXPECT_EQ(compareNamesNaturally(name, name), 0) << name;

    std::vector<std::string> shuffled(ordered.rbegin(), ordered.rend());
    std::sort(shuffled.begin(), shuffled.end(), namesNaturallyLess);
    EXPECT_EQ(shuffled, ordered);
}
