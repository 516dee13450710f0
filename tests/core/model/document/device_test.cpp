/*
 * Checks how device kinds, device details and three-block devices are coded as JSON, sized, listed
 * and changed, and how identifier text is read. The tests build values from small blocks, compare
 * them with fixed results, and read written JSON back. The decoding tests then drop or replace one
 * key and expect a DecodingError. Where notices are counted, the recorder is created after the
 * object, so it is compared with the calls that follow.
 */
#include <gtest/gtest.h>

#include "../NoticeRecorder.h"
#include "LayoutFixtures.h"
#include "model/document/DeviceDetail.h"

using namespace kq;
using kq::test::key;
using kq::test::letter;
using kq::test::letters;
using kq::test::NoticeRecorder;
using Fields = std::vector<std::string>;

namespace {

// A block whose row 1 is `width` units wide (one key) and whose rows 2 … `rowsInUse` hold a key.
std::shared_ptr<Rows> block(double width, int rowsInUse, char first = 'a') {
    // `rowsInUse` must be at least 1, because the first list is filled without a check. block(15,
    // 6) gives one key 15 units wide, then five rows of one key at the helper's default width.
    std::vector<Rows::Keys> lists(static_cast<std::size_t>(rowsInUse));
    lists[0].push_back(key(letter(first), width));
    for (int r = 1; r < rowsInUse; ++r) lists[static_cast<std::size_t>(r)].push_back(key(letter(first)));
    return test::rows(std::move(lists));
}

} // namespace

// A kind is coded as the one known key of an object. Names are case-sensitive and unknown ones are
// skipped, so `Mouse` and `x` leave the third input reading as main.
TEST(Devices, Coding) {
    for (Devices d : kAllDevices) EXPECT_EQ(devicesFromJson(toJson(d)), d);
    EXPECT_EQ(toJson(Devices::main).dump(), R"({"main":{}})");
    EXPECT_EQ(devicesFromJson(Json::parse(R"({"main":{},"Mouse":{},"x":1})")), Devices::main);
    // Two known keys and no known key fail alike, with the same kind and text. ADD_FAILURE is
    // reached only if the call returns.
    for (const char* bad : {R"({"main":{},"mouse":{}})", R"({})"}) {
        try {
            devicesFromJson(Json::parse(bad));
            ADD_FAILURE() << bad;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(e.description(), kInvalidNumberOfKeys);
        }
    }
    // The value under the key has to be an object, and the name alone, without an object around
    // it, fails too.
    for (const char* bad : {R"({"main":true})", R"({"main":1})", R"({"main":"x"})", R"({"main":[]})", R"("main")"})
        EXPECT_THROW(devicesFromJson(Json::parse(bad)), DecodingError) << bad;
}

// The sections are a set, so a kind read twice is kept and written once. An empty list is valid,
// but one unknown kind fails the whole read.
TEST(DeviceSections, ReadsASetAndNotifiesEveryChange) {
    const auto twice = DeviceSections::fromJson(Json::parse(R"({"sections":[{"main":{}},{"main":{}}]})"));
    EXPECT_EQ(twice->sections(), DeviceSet{Devices::main});
    EXPECT_EQ(twice->toJson().dump(), R"({"sections":[{"main":{}}]})");
    EXPECT_TRUE(DeviceSections::fromJson(Json::parse(R"({"sections":[]})"))->sections().empty());
    for (const char* bad : {R"({})", R"({"sections":{}})", R"({"sections":[{"main":{}},{"keyboard":{}}]})"})
        EXPECT_THROW(DeviceSections::fromJson(Json::parse(bad)), DecodingError) << bad;

    const auto sections = std::make_shared<DeviceSections>(DeviceSet{Devices::main});
    // insert and remove notify even when the set stays the same: four calls give four notices,
    // though only the last two change it, from {main} to {main, other} to {other}.
    NoticeRecorder notices;
    sections->insert(Devices::main);  // already there
    sections->remove(Devices::mouse); // not there
    sections->insert(Devices::other);
    sections->remove(Devices::main);
    EXPECT_EQ(notices.fieldsOf(sections.get()), (Fields{"sections", "sections", "sections", "sections"}));
    EXPECT_EQ(sections->sections(), DeviceSet{Devices::other});
}

TEST(DeviceDetail, ConstructorDefaults) {
    struct Case {
        Devices section;
        std::optional<std::string> product, vendor;
        const char* name;
    } cases[] = {
        {Devices::other, std::nullopt, std::nullopt, "otherDevice"},
        {Devices::main, std::nullopt, std::string("1452"), "mainKeyboard"},
        {Devices::mouse, std::string("34"), std::string("1133"), "mouse"},
    };
    // The name follows the section, and each flag follows whether its identifier was given: for
    // main, vendor 1452 is on while product is off and empty. The location is no argument here and
    // starts empty and off.
    for (const auto& c : cases) {
        const DeviceDetail d(c.section, c.section == Devices::main, c.product, c.vendor);
        EXPECT_EQ(d.device_name(), c.name);
        EXPECT_EQ(d.is_builtin_keyboard(), c.section == Devices::main);
        // An identifier not given is not set: empty (not its key name, which earlier versions
        // stored and which reads as it is).
        EXPECT_EQ(d.product_id(), c.product.value_or(""));
        EXPECT_EQ(d.is_product_id_Enabled(), c.product.has_value());
        EXPECT_EQ(d.vendor_id(), c.vendor.value_or(""));
        EXPECT_EQ(d.is_vendor_id_Enabled(), c.vendor.has_value());
        EXPECT_EQ(d.location_id(), "");
        EXPECT_FALSE(d.is_location_id_Enabled());
    }
}

TEST(DeviceDetail, CodingNeedsEveryKey) {
    // The constructor does not check identifier text: "not a number" is stored and written as
    // given, with its flag on.
    const KeyboardSectionDetail section(Devices::mouse, false, std::string("not a number"), std::nullopt);
    const Json stored = section.toJson();
    EXPECT_EQ(stored.dump(),
              R"({"section":{"mouse":{}},"deviceDetail":{"device_name":"mouse","is_builtin_keyboard":false,)"
              R"("product_id":"not a number","is_product_id_Enabled":true,"vendor_id":"",)"
              R"("is_vendor_id_Enabled":false,"location_id":"","is_location_id_Enabled":false}})");
    const auto back = KeyboardSectionDetail::fromJson(stored);
    EXPECT_EQ(back->toJson(), stored);
    EXPECT_EQ(back->section(), Devices::mouse);

    // Each pass drops one key from a fresh copy, so a failure has one cause and the iterator into
    // `stored` stays valid.
    for (auto it = stored["deviceDetail"].begin(); it != stored["deviceDetail"].end(); ++it) {
        Json missing = stored;
        missing["deviceDetail"].erase(it.key());
        EXPECT_THROW(KeyboardSectionDetail::fromJson(missing), DecodingError) << it.key();
    }
    // An identifier has to be text: the number 1452 is refused, not turned into "1452".
    Json numeric = stored;
    numeric["deviceDetail"]["vendor_id"] = 1452;
    EXPECT_THROW(KeyboardSectionDetail::fromJson(numeric), DecodingError);
    Json noSection = stored;
    noSection.erase("section");
    EXPECT_THROW(KeyboardSectionDetail::fromJson(noSection), DecodingError);
}

TEST(DeviceRows, KeyboardSizeSetsTheBlockSwitches) {
    struct Case {
        KeyboardSize size;
        bool main, sub, tenkey;
    } cases[] = {{KeyboardSize::fullSize, true, true, true},
                 {KeyboardSize::tenkeyLessSize, true, true, false},
                 {KeyboardSize::builtinSize, true, false, false}};
    // The size only sets the switches at construction. All three blocks are passed whatever the
    // size, and the setters can change a switch later.
    for (const auto& c : cases) {
        const DeviceRows device(Devices::main, block(1, 1), block(1, 1), block(1, 1), c.size, true, std::string("1"),
                                std::nullopt);
        EXPECT_EQ(device.isEnableMain(), c.main) << displayName(c.size);
        EXPECT_EQ(device.isEnableSub(), c.sub) << displayName(c.size);
        EXPECT_EQ(device.isEnableTenkey(), c.tenkey) << displayName(c.size);
        EXPECT_EQ(device.sectionDetail()->section(), Devices::main);
        EXPECT_TRUE(device.sectionDetail()->deviceDetail()->is_builtin_keyboard());
        EXPECT_EQ(device.sectionDetail()->deviceDetail()->product_id(), "1");
    }
}

TEST(DeviceRows, LayoutSizeWorkedValues) {
    // m is the margin, about 7.184. The width is the enabled blocks' units times 65, plus a margin
    // at both ends and one between neighbours: main and sub give (15 + 3)·65 + 3m ≈ 1191.553. The
    // height is about 63.289 for each row of the tallest enabled block, plus 2m: six rows give
    // 394.105. With no block on, 2m is left each way.
    const double m = 21.0 * 65 / 190;
    struct Case {
        const char* name;
        bool main, sub, tenkey;
        double width, height;
    } cases[] = {
        {"main only", true, false, false, 989.3684210526316, 394.10526315789474},
        {"main and sub", true, true, false, 1191.5526315789475, 394.10526315789474},
        {"all three", true, true, true, 2 * m + (15 + 3 + 4) * 65 + 2 * m, 2 * m + 185.0 * 65 / 190 * 6},
        {"sub and ten-key", false, true, true, 2 * m + (3 + 4) * 65 + m, 2 * m + 185.0 * 65 / 190 * 5},
        {"none", false, false, false, 14.368421052631579, 14.368421052631579},
    };
    for (const auto& c : cases) {
        // The main block has the most rows, yet counts only while it is on.
        DeviceRows device(Devices::main, block(15, 6), block(3, 5), block(4, 5), KeyboardSize::fullSize, false);
        device.setIsEnableMain(c.main);
        device.setIsEnableSub(c.sub);
        device.setIsEnableTenkey(c.tenkey);
        // The unit size in the metrics must not matter: the width comes from the keys' own unit
        // sizes, so both passes expect the same device size.
        for (double unitSize : {1.0, 3.5}) {
            const Size size = device.layoutSize({unitSize, 65.0});
            EXPECT_NEAR(size.width, c.width, 1e-9) << c.name;
            EXPECT_NEAR(size.height, c.height, 1e-9) << c.name;
        }
    }
    DeviceRows empty(Devices::main, block(1, 1), block(1, 1), block(1, 1), KeyboardSize::fullSize, false);
    empty.setIsEnableMain(false);
    empty.setIsEnableSub(false);
    empty.setIsEnableTenkey(false);
    EXPECT_EQ(empty.maxRowCount(), 0.0);
    EXPECT_TRUE(empty.enabledKeysWithoutSpacers().empty());
    EXPECT_TRUE(empty.enabledOrderedRows().empty());

    // A key size from a file is clamped where it sizes the device.
    DeviceRows one(Devices::main, block(1, 1), block(1, 1), block(1, 1), KeyboardSize::builtinSize, false);
    EXPECT_EQ(one.layoutSize({1.0, 1e9}), one.layoutSize({1.0, 256}));
}

TEST(DeviceRows, KeyListsFollowMainSubTenkey) {
    // Empty rows after the last key do not count, so the ten-key block with its two rows sets the
    // maximum. The spacer shows as the second `a` in "aabcdd" and is gone from "abcdd".
    auto main = test::rows({{key(letter('a')), test::spacer(), key(letter('b'))}, {}, {}, {}, {}, {}});
    DeviceRows device(Devices::other, main, block(1, 1, 'c'), block(1, 2, 'd'), KeyboardSize::fullSize, false);
    EXPECT_EQ(letters(device.enabledOrderedRows()), "aabcdd");
    EXPECT_EQ(letters(device.enabledKeysWithoutSpacers()), "abcdd");
    EXPECT_EQ(device.maxRowCount(), 2.0);
    device.setIsEnableSub(false);
    EXPECT_EQ(letters(device.enabledKeysWithoutSpacers()), "abdd");
}

TEST(DeviceRows, CodingWritesDisabledBlocksAndNeedsEveryKey) {
    const DeviceRows device(Devices::mouse, block(1, 1, 'm'), block(2, 1, 's'), block(1, 3, 't'),
                            KeyboardSize::builtinSize, false);
    const Json stored = device.toJson();
    // Seven top-level keys are written, and the loop below shows that reading needs each of them.
    EXPECT_EQ(stored.size(), 7u);
    EXPECT_EQ(stored["tenkeyRows"]["row3"].size(), 1u) << "switched-off blocks are written in full";
    const auto back = DeviceRows::fromJson(Json::parse(stored.dump()));
    EXPECT_EQ(back->toJson(), stored);
    EXPECT_FALSE(back->isEnableSub());
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        Json missing = stored;
        missing.erase(it.key());
        EXPECT_THROW(DeviceRows::fromJson(missing), DecodingError) << it.key();
    }
}

TEST(DeviceRows, FlagSettersNotify) {
    const auto device = test::device(Devices::main, block(1, 1));
    // Each setter reports its own field name, and the notices keep the order of the calls.
    NoticeRecorder notices;
    device->setIsEnableTenkey(true);
    device->setIsEnableSub(true);
    device->setIsEnableMain(false);
    EXPECT_EQ(notices.fieldsOf(device.get()), (Fields{"isEnableTenkey", "isEnableSub", "isEnableMain"}));
}

// What an identifier's text stands for: the field shows it and the export writes it so.
TEST(Devices, IdentifierReadings) {
    using Kind = IdentifierReading::Kind;
    // `decimal` is filled for numbers only: "0x5ac" gives 5·256 + 10·16 + 12 = 1452, and outer
    // blanks and leading zeros go. The limit is 64 unsigned bits, so sixteen F digits fit and
    // seventeen do not. Hex digits with a letter but no prefix have their own kind; a sign, an
    // inner blank or a lone "0x" is wrong.
    const struct {
        const char* text;
        Kind kind;
        const char* decimal;
    } rows[] = {
        {"1452", Kind::number, "1452"},
        {"  0042 ", Kind::number, "42"},
        {"0x5ac", Kind::number, "1452"},
        {"0X05AC", Kind::number, "1452"},
        {"18446744073709551615", Kind::number, "18446744073709551615"},
        {"0xFFFFFFFFFFFFFFFF", Kind::number, "18446744073709551615"},
        {"", Kind::empty, ""},
        {" \t", Kind::empty, ""},
        {"vendor_id", Kind::empty, ""},  // what earlier versions stored for none
        {"product_id", Kind::wrong, ""}, // another identifier's key name is no placeholder here
        {"05ac", Kind::hexWithoutPrefix, ""},
        {"abc", Kind::hexWithoutPrefix, ""},
        {"0x", Kind::wrong, ""},
        {"0x5ag", Kind::wrong, ""},
        {"-1", Kind::wrong, ""},
        {"+1", Kind::wrong, ""},
        {"1 2", Kind::wrong, ""},
        {"1.5", Kind::wrong, ""},
        {"99999999999999999999", Kind::wrong, ""},
        {"0xFFFFFFFFFFFFFFFFF", Kind::wrong, ""},
        {"\xEF\xBC\x91", Kind::wrong, ""}, // a full-width digit
    };
    for (const auto& row : rows) {
        // The second argument is the identifier's own key name. Found as the text, it reads as
        // empty, which is why "vendor_id" and "product_id" differ above.
        const IdentifierReading reading = readIdentifier(row.text, "vendor_id");
        EXPECT_EQ(reading.kind, row.kind) << row.text;
        EXPECT_EQ(reading.decimal, row.decimal) << row.text;
    }
}
