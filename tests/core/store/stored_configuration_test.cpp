/*
 * Pins the strings derived from each sample configuration, namely its resource name per keyboard
 * region, display name and case name, and checks that the catalogue lists the samples in step with
 * their enum values.
 */
#include <gtest/gtest.h>

#include <set>

#include "store/StoredConfiguration.h"

using namespace kq;

TEST(StoredConfiguration, ResourceNamesPerRegion) {
    // The suffix is not always the region's own name: ANSI gives "_US" and ISO "_UK", while JIS
    // stays "_JIS".
    const std::tuple<StoredConfiguration, KeycodeRegion, std::string> cases[] = {
        {StoredConfiguration::onishi, KeycodeRegion::JIS, "Onishi_JIS"},
        {StoredConfiguration::onishi, KeycodeRegion::ANSI, "Onishi_US"},
        {StoredConfiguration::onishi, KeycodeRegion::ISO, "Onishi_UK"},
        {StoredConfiguration::m_shiki, KeycodeRegion::ANSI, "M_Shiki_US"},
        {StoredConfiguration::poqtea, KeycodeRegion::ISO, "poqtea_qp_UK"},
        {StoredConfiguration::layerSample, KeycodeRegion::JIS, "LayerSample_JIS"},
        {StoredConfiguration::uciea_vanilla, KeycodeRegion::ANSI, "Uciea_vanilla_US"},
    };
    for (const auto& [sample, region, name] : cases) EXPECT_EQ(resourceName(sample, region), name);
}

// Fourteen samples in declaration order, each with its own name, resources and an address.
TEST(StoredConfiguration, CatalogueIsComplete) {
    const auto& all = allStoredConfigurations();
    // Fatal, since front() and back() below are undefined on an empty list.
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all.front(), StoredConfiguration::onishi);
    EXPECT_EQ(all.back(), StoredConfiguration::layerSample);
    // Sets drop duplicates, so two samples sharing a name would leave 13 entries and fail the size
    // checks after the loop. They hold views, so the text must outlive each call.
    std::set<std::string_view> names, bases;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Catches a swap in the middle, which the front and back checks would miss.
        EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
        names.insert(displayName(all[i]));
        bases.insert(resourceBase(all[i]));
        const auto url = descriptionURL(all[i]);
        EXPECT_TRUE(url.starts_with("https://") || url.starts_with("http://")) << caseName(all[i]);
    }
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(bases.size(), 14u);
    EXPECT_EQ(displayName(StoredConfiguration::m_shiki), "M shiki");
    EXPECT_EQ(displayName(StoredConfiguration::poqtea), "poqtea qp");
    EXPECT_EQ(caseName(StoredConfiguration::dvorakJP), "dvorakJP");
}
