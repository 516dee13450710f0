/*
 * Checks the keyboard regions and the event type names, whose texts and order other code can rely
 * on. Regions are read from exact text or a JSON string and written back as a plain string, while
 * event types are only turned into text.
 */
#include <gtest/gtest.h>

#include "keycodes/KeycodePresentation.h"
#include "keycodes/KeycodeRegion.h"

using namespace kq;

TEST(KeycodeRegion, CasesInOrderWithTheirTexts) {
    ASSERT_EQ(kAllKeycodeRegions.size(), 3u);
    EXPECT_EQ(kAllKeycodeRegions[0], KeycodeRegion::JIS);
    EXPECT_EQ(kAllKeycodeRegions[1], KeycodeRegion::ANSI);
    EXPECT_EQ(kAllKeycodeRegions[2], KeycodeRegion::ISO);
    EXPECT_EQ(rawValue(KeycodeRegion::JIS), "JIS");
    EXPECT_EQ(rawValue(KeycodeRegion::ANSI), "ANSI");
    EXPECT_EQ(rawValue(KeycodeRegion::ISO), "ISO");
}

TEST(KeycodeRegion, ReadsOnlyTheExactRawValue) {
    EXPECT_EQ(keycodeRegionFromRawValue("ISO"), KeycodeRegion::ISO);
    EXPECT_EQ(keycodeRegionFromJson(Json("ISO")), KeycodeRegion::ISO);
    // Reading neither folds case nor trims: "iso" and " ISO" fail like unknown names. The text
    // reader reports this with an empty result, the JSON reader by throwing.
    for (const char* bad : {"iso", "UK", "US", "", " ISO"}) {
        EXPECT_FALSE(keycodeRegionFromRawValue(bad)) << bad;
        EXPECT_THROW(keycodeRegionFromJson(Json(bad)), DecodingError) << bad;
    }
    // Values that are not strings raise the same exception type as unknown texts.
    EXPECT_THROW(keycodeRegionFromJson(Json(1)), DecodingError);
    EXPECT_THROW(keycodeRegionFromJson(Json::object()), DecodingError);
}

TEST(KeycodeRegion, RoundTripsAsAPlainString) {
    for (KeycodeRegion region : kAllKeycodeRegions) {
        const Json written = toJson(region);
        ASSERT_TRUE(written.is_string());
        EXPECT_EQ(keycodeRegionFromJson(Json::parse(written.dump())), region);
    }
    EXPECT_EQ(toJson(KeycodeRegion::ANSI).dump(), "\"ANSI\"");
}

TEST(KarabinerEventType, TextsInDeclarationOrder) {
    const char* expected[] = {"apple_vendor_keyboard_key_code",
                              "apple_vendor_top_case_key_code",
                              "consumer_key_code",
                              "key_code",
                              "set_variable",
                              "mouse_key",
                              "pointing_button",
                              "software_function",
                              "generic_desktop"};
    // The index is cast straight to the enum, so the enumerators must run from 0 without gaps in
    // the order of the table.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(text(static_cast<KarabinerEventType>(i)), expected[i]) << i;
    // Ties the table's length to the last enumerator: generic_desktop must have value 8 for nine
    // texts. An enumerator inserted before it needs its text added above.
    EXPECT_EQ(static_cast<std::size_t>(KarabinerEventType::generic_desktop) + 1, std::size(expected));
}
