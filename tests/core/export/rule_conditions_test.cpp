#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "KarabinerLint.h"
#include "export/ExportError.h"
#include "export/RuleConditions.h"
#include "model/document/Configuration.h"

using namespace kq;
using namespace kq::test;

namespace {

using Case = ExportError::Case;

std::shared_ptr<DeviceDetail> device(Devices section, bool builtin, std::optional<std::string> vendor,
                                     std::optional<std::string> product, std::optional<std::string> location = {}) {
    auto d = std::make_shared<DeviceDetail>(section, builtin, product, vendor);
    if (location) {
        d->setLocation_id(*location);
        d->setIs_location_id_Enabled(true);
    }
    return d;
}

// The condition texts parsed inside an array, each checked by the linter.
void expectValidConditions(const std::string& joined) {
    nlohmann::json conditions;
    ASSERT_NO_THROW(conditions = asArray(joined)) << joined;
    KarabinerLint lint;
    nlohmann::json m = {{"type", "basic"}, {"from", {{"key_code", "a"}}}, {"conditions", conditions}};
    EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{}) << joined;
}

TEST(RuleConditions, Layer) {
    EXPECT_EQ(layerCondition(Layer::layer0), std::nullopt);
    EXPECT_EQ(layerCondition(Layer::layer8), R"({ "type": "variable_if","name": "layer8", "value": true })");
}

TEST(RuleConditions, DeviceIdentifiers) {
    struct Row {
        const char* what;
        std::shared_ptr<DeviceDetail> device;
        std::optional<std::string> one;
    };
    const std::vector<Row> rows{
        {"nothing on", device(Devices::main, false, std::nullopt, std::nullopt), std::nullopt},
        {"product only", device(Devices::main, false, std::nullopt, "834"),
         R"({ "type": "device_if","identifiers": [{"product_id": 834}] })"},
        {"all four, in order", device(Devices::other, true, "1452", "834", "336592896"),
         R"({ "type": "device_if","identifiers": [{"is_built_in_keyboard": true, "vendor_id": 1452, "product_id": 834, "location_id": 336592896}] })"},
        {"blanks and leading zeros", device(Devices::mouse, false, " 0042\t", std::nullopt),
         R"({ "type": "device_if","identifiers": [{"vendor_id": 42}] })"},
        {"zero", device(Devices::mouse, false, "0", std::nullopt),
         R"({ "type": "device_if","identifiers": [{"vendor_id": 0}] })"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(deviceCondition(*row.device), row.one) << row.what;
        if (row.one) expectValidConditions(*row.one);
    }
    // The stored text is left as typed.
    EXPECT_EQ(rows[3].device->vendor_id(), " 0042\t");
}

TEST(RuleConditions, DeviceIdentifiersMustBeWholeNumbers) {
    struct Row {
        std::string value;
        const char* field;
        const char* problem; // each identifier named in the form's words
    };
    const char* notNumber = " must be a whole number.";
    const char* notSet = " is switched on but not set. Enter it, or switch it off.";
    for (const auto& row : std::vector<Row>{{"vendor_id", "vendor_id", notNumber},
                                            {"", "vendor_id", notSet},
                                            {" \t", "vendor_id", notSet},
                                            {"-5", "vendor_id", notNumber},
                                            {"12a", "product_id", notNumber},
                                            {"1.5", "product_id", notNumber},
                                            {"0x5ac", "location_id", notNumber},
                                            {"1 2", "location_id", notNumber},
                                            {"99999999999999999999999", "vendor_id", notNumber}}) {
        auto d = bareDevice(Devices::main);
        if (std::string_view(row.field) == "vendor_id") {
            d->setVendor_id(row.value);
            d->setIs_vendor_id_Enabled(true);
        } else if (std::string_view(row.field) == "product_id") {
            d->setProduct_id(row.value);
            d->setIs_product_id_Enabled(true);
        } else {
            d->setLocation_id(row.value);
            d->setIs_location_id_Enabled(true);
        }
        try {
            deviceCondition(*d);
            ADD_FAILURE() << row.value;
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), Case::invalidDeviceIdentifier);
            // Named as the device form labels the field.
            EXPECT_EQ(e.message(), "Its " + std::string(row.field) + row.problem) << row.value;
            EXPECT_EQ(e.deviceDetail(), d);
        }
    }
    // A switched-off identifier is never looked at.
    auto off = bareDevice();
    off->setVendor_id("not a number");
    EXPECT_EQ(deviceCondition(*off), std::nullopt);
}

TEST(RuleConditions, SeveralDevices) {
    auto main = device(Devices::main, true, std::nullopt, std::nullopt);
    auto other = device(Devices::other, false, "1452", "834");
    auto bare = bareDevice(Devices::mouse);
    EXPECT_EQ(deviceConditions({}), std::nullopt);
    EXPECT_EQ(deviceConditions({bare}), std::nullopt);
    EXPECT_EQ(deviceConditions({main}), R"({ "type": "device_if","identifiers": [{"is_built_in_keyboard": true}] })");
    const auto two = deviceConditions({other, bare, main});
    EXPECT_EQ(two, "{\n    \"type\": \"device_if\",\n    \"identifiers\": [\n        "
                   "{ \"vendor_id\": 1452, \"product_id\": 834 }, { \"is_built_in_keyboard\": true }\n    ]\n}");
    expectValidConditions(*two);
    // Several devices without a single identifier: no condition rather than an empty list, which
    // would match no device at all.
    EXPECT_EQ(deviceConditions({bare, bareDevice(Devices::other)}), std::nullopt);
}

TEST(RuleConditions, SlotConditions) {
    const std::string in28(28, ' ');
    struct Row {
        const char* what;
        std::shared_ptr<ConditionDetail> detail;
        SpecificCondition condition;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows{
        {"default slot", slot(ConditionType::appllication, "Safari", "com.apple.Safari"), SpecificCondition::condition0,
         std::nullopt},
        {"switched off", slot(ConditionType::appllication, "Safari", "com.apple.Safari", false),
         SpecificCondition::condition1, std::nullopt},
        {"application", slot(ConditionType::appllication, "Safari", "^com\\.apple\\.Safari$"),
         SpecificCondition::condition1,
         "{\n" + in28 + "\"type\": \"frontmost_application_if\",\n" + in28 + "\"description\": \"in Safari (app)\",\n" +
             in28 + "\"bundle_identifiers\": [\n" + std::string(32, ' ') + "\"^com\\\\.apple\\\\.Safari$\"\n" + in28 +
             "]\n" + std::string(24, ' ') + "}"},
        {"input source", slot(ConditionType::input_source, "Japanese", "ja"), SpecificCondition::condition2,
         "{\n" + in28 + "\"type\": \"input_source_if\",\n" + in28 + "\"description\": \"in Japanese (input source)\",\n" +
             in28 + "\"input_sources\": [{ \"language\": \"ja\" }]\n" + std::string(24, ' ') + "}"},
        {"finger count", slot(ConditionType::finger_count, "Trackpad", " 03 "), SpecificCondition::condition3,
         "{\n" + in28 + "\"type\": \"variable_if\",\n" + in28 + "\"name\": \"multitouch_extension_finger_count_total\",\n" +
             in28 + "\"value\": 3\n" + in28 + "\n" + std::string(24, ' ') + "}"},
        {"name with a quote", slot(ConditionType::input_source, "My \"JP\" \\ input", "ja"), SpecificCondition::condition4,
         "{\n" + in28 + "\"type\": \"input_source_if\",\n" + in28 +
             "\"description\": \"in My \\\"JP\\\" \\\\ input (input source)\",\n" + in28 +
             "\"input_sources\": [{ \"language\": \"ja\" }]\n" + std::string(24, ' ') + "}"},
    };
    for (const auto& row : rows) {
        const auto text = appCondition(*row.detail, row.condition);
        EXPECT_EQ(text, row.expected) << row.what;
        if (text) expectValidConditions(*text);
    }
    // Escaped for JSON, the application pattern reaches Karabiner-Elements as typed.
    const auto app = appCondition(*rows[2].detail, SpecificCondition::condition1);
    EXPECT_EQ(asArray(*app)[0]["bundle_identifiers"][0], "^com\\.apple\\.Safari$");
    const auto quoted = appCondition(*rows[5].detail, SpecificCondition::condition4);
    EXPECT_EQ(asArray(*quoted)[0]["description"], "in My \"JP\" \\ input (input source)");
}

TEST(RuleConditions, SlotValuesKarabinerWouldRefuse) {
    struct Row {
        ConditionType type;
        std::string value;
        Case expected;
    };
    for (const auto& row : std::vector<Row>{{ConditionType::appllication, "com.apple.(Safari", Case::invalidConditionPattern},
                                            // Would have overflowed the stack while being checked.
                                            {ConditionType::appllication, std::string(100000, 'a'), Case::invalidConditionPattern},
                                            {ConditionType::input_source, std::string(10000, '(') + std::string(10000, ')'),
                                             Case::invalidConditionPattern},
                                            {ConditionType::appllication, "[a-", Case::invalidConditionPattern},
                                            {ConditionType::input_source, "*ja", Case::invalidConditionPattern},
                                            {ConditionType::finger_count, "", Case::invalidFingerCount},
                                            {ConditionType::finger_count, "two", Case::invalidFingerCount},
                                            {ConditionType::finger_count, "-1", Case::invalidFingerCount},
                                            {ConditionType::finger_count, "2.0", Case::invalidFingerCount}}) {
        auto detail = slot(row.type, "Name", row.value);
        try {
            appCondition(*detail, SpecificCondition::condition5);
            ADD_FAILURE() << row.value.substr(0, 40);
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), row.expected) << row.value.substr(0, 40);
            EXPECT_EQ(e.condition(), SpecificCondition::condition5);
            EXPECT_EQ(e.message().rfind("Its ", 0), 0u) << e.message();
        }
        EXPECT_EQ(detail->value(), row.value) << "the stored text stays as typed";
    }
}

TEST(RuleConditions, KeyConditionsJoin) {
    auto detail = slot(ConditionType::input_source, "Japanese", "ja");
    EXPECT_EQ(keyConditions(*bareDevice(), Layer::layer0, SpecificCondition::condition0, *detail), std::nullopt);
    EXPECT_EQ(keyConditions(*bareDevice(), Layer::layer1, SpecificCondition::condition0, *detail),
              R"({ "type": "variable_if","name": "layer1", "value": true })");
    const auto all = keyConditions(*device(Devices::main, true, "1452", std::nullopt), Layer::layer2,
                                   SpecificCondition::condition6, *detail);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->rfind("{ \"type\": \"variable_if\",\"name\": \"layer2\", \"value\": true },\n"
                         "{ \"type\": \"device_if\",\"identifiers\": [{\"is_built_in_keyboard\": true, "
                         "\"vendor_id\": 1452}] },\n{\n",
                         0),
              0u)
        << *all;
    expectValidConditions(*all);
}

TEST(RuleConditions, ComboConditionsFindTheDevicesOfTheKeys) {
    const FromKeycode letter(FromKeycode::LetterKeys::a);
    auto j = makeKey(letter), k = makeKey(letter), x = makeKey(letter);
    auto other = std::make_shared<DeviceRows>(Devices::other, rowOf({x}), makeDefaultRows(), makeDefaultRows(),
                                              KeyboardSize::builtinSize, false, std::string("834"), std::string("1452"));
    auto main = std::make_shared<DeviceRows>(Devices::main, rowOf({j, k}), makeDefaultRows(), makeDefaultRows(),
                                             KeyboardSize::builtinSize, true);
    auto mouse = std::make_shared<DeviceRows>(Devices::mouse, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                              KeyboardSize::builtinSize, false);
    // Only main is in use: the search still covers every device.
    Keymap keymap(other, main, mouse, KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
    auto detail = defaultSlot();

    EXPECT_EQ(comboConditions({}, keymap, Layer::layer0, SpecificCondition::condition0, *detail), "");
    EXPECT_EQ(comboConditions({{j->id()}, {k->id()}}, keymap, Layer::layer0, SpecificCondition::condition0, *detail),
              R"({ "type": "device_if","identifiers": [{"is_built_in_keyboard": true}] })");
    const std::string two =
        comboConditions({{j->id()}, {x->id()}, {k->id()}}, keymap, Layer::layer3, SpecificCondition::condition0, *detail);
    EXPECT_EQ(two, "{ \"type\": \"variable_if\",\"name\": \"layer3\", \"value\": true },\n" + std::string(24, ' ') +
                       "{\n    \"type\": \"device_if\",\n    \"identifiers\": [\n        { \"is_built_in_keyboard\": true }, "
                       "{ \"vendor_id\": 1452, \"product_id\": 834 }\n    ]\n}");
    expectValidConditions(two);
}

} // namespace
