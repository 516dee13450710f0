/*
 * Checks the JSON text written for the conditions of a rule: the layer, the device, the condition
 * slot, and the joined lists for single keys and for combos. Expected strings are compared
 * character by character, spaces and line breaks included, and many of the texts then go through
 * expectValidConditions, which parses them and runs the linter, so a matching string must also be
 * valid in a manipulator. Refused values are checked through the ExportError they raise: its case,
 * its message and the device or slot it carries. Each test builds its own keys, devices and slots,
 * so the tests share no state and can run in any order. The later combo tests build a keymap,
 * change single targets in it and compare the lists that comboConditions returns before and after.
 */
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

// Builds a device with just the identifiers a row needs; an identifier passed as nullopt is
// expected to stay out of the condition. The location has no place in this constructor call, so it
// is set afterwards.
std::shared_ptr<DeviceDetail> device(Devices section, bool builtin, std::optional<std::string> vendor,
                                     std::optional<std::string> product, std::optional<std::string> location = {}) {
    // The constructor takes the product before the vendor, the reverse of this helper's
    // parameters. Both are optional strings, so swapping them would compile and only show as
    // exchanged numbers in the expected texts.
    auto d = std::make_shared<DeviceDetail>(section, builtin, product, vendor);
    if (location) {
        // Text and switch are both needed: an identifier that is stored but not enabled is left
        // out of the condition.
        d->setLocation_id(*location);
        d->setIs_location_id_Enabled(true);
    }
    return d;
}

// The condition texts parsed inside an array, each checked by the linter.
void expectValidConditions(const std::string& joined) {
    nlohmann::json conditions;
    // A joined list is objects separated by commas, with no brackets of its own, so it has to be
    // wrapped before it parses. The ASSERT leaves only this helper when parsing fails; the calling
    // test goes on.
    ASSERT_NO_THROW(conditions = asArray(joined)) << joined;
    KarabinerLint lint;
    // The linter takes a whole manipulator, so the conditions are put into a minimal one. The type
    // and the from key are there only to make it complete.
    nlohmann::json m = {{"type", "basic"}, {"from", {{"key_code", "a"}}}, {"conditions", conditions}};
    EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{}) << joined;
}

// The one condition list of a combo that no other slot touches.
std::string onlyList(const std::vector<std::string>& lists) {
    // EXPECT is used because ASSERT needs a function returning void. The fallback below keeps
    // front() off an empty vector, and "(none)" stays distinct from "", which is a proper result:
    // one list without conditions.
    EXPECT_EQ(lists.size(), 1u);
    return lists.empty() ? std::string("(none)") : lists.front();
}

TEST(RuleConditions, Layer) {
    // The base layer has no variable to test, so it yields nullopt rather than an empty string.
    EXPECT_EQ(layerCondition(Layer::layer0), std::nullopt);
    EXPECT_EQ(layerCondition(Layer::layer8), R"({ "type": "variable_if","name": "layer8", "value": true })");
}

TEST(RuleConditions, DeviceIdentifiers) {
    // In a row, nullopt in the last field means that no condition may be written at all.
    struct Row {
        const char* what;
        std::shared_ptr<DeviceDetail> device;
        std::optional<std::string> one;
    };
    // Identifiers come out as bare decimal numbers in a fixed order: built-in flag, vendor,
    // product, location. " 0042\t" loses its blanks and zeros and becomes 42, not the octal 34.
    // "0" is a value like any other and must not be taken for "not set".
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
        // Only rows that produce text can be linted; dereferencing the optional of the first row
        // would be undefined.
        if (row.one) expectValidConditions(*row.one);
    }
    // The stored text is left as typed.
    EXPECT_EQ(rows[3].device->vendor_id(), " 0042\t");
}

// An identifier is written as the number it stands for, in decimal; any other text is refused
// and named, with what is wrong with it. The key name earlier versions stored for none counts as
// not set, as the device form shows it.
TEST(RuleConditions, DeviceIdentifiersMustBeWholeNumbers) {
    // One row type serves both outcomes: a first character other than a space in the last field
    // means a number is expected, a leading space means a refusal. Every problem text must
    // therefore begin with a space, which also separates it from the field name in the message.
    struct Row {
        std::string value;
        const char* field;
        std::string written; // the entry's number, or the problem the message ends in
    };
    // The upper bound is 2^64 - 1. The rows try it in decimal and in hexadecimal, and then the
    // value one above it in both forms, which must be refused rather than wrap round to 0.
    const std::string range = " is not a whole number from 0 to 18446744073709551615, written in decimal or in "
                              "hexadecimal after 0x.";
    const std::string notSet = " is switched on but not set. Enter it, or switch it off.";
    // Hexadecimal is converted: 0x5ac is 5*256 + 10*16 + 12 = 1452, with either case of the prefix
    // and with a leading zero. Digits that only make sense as hexadecimal, such as 12a, get a
    // message suggesting the prefix instead of a silent conversion. Blanks are trimmed before the
    // value is quoted, so " 05ac " is reported as 05ac. The last row holds full-width digits,
    // which do not count as digits here.
    for (const auto& row :
         std::vector<Row>{{"1452", "vendor_id", "1452"},
                          {" 0042\t", "vendor_id", "42"},
                          {"0x5ac", "location_id", "1452"},
                          {"0X05AC", "product_id", "1452"},
                          {"18446744073709551615", "vendor_id", "18446744073709551615"},
                          {"0xffffffffffffffff", "vendor_id", "18446744073709551615"},
                          {"vendor_id", "vendor_id", notSet},
                          {"", "vendor_id", notSet},
                          {" \t", "vendor_id", notSet},
                          {"-5", "vendor_id", " \u201C-5\u201D" + range},
                          {"12a", "product_id",
                           " \u201C12a\u201D is hexadecimal without 0x in front. Write it as \u201C0x12a\u201D, "
                           "or in decimal."},
                          {" 05ac ", "product_id",
                           " \u201C05ac\u201D is hexadecimal without 0x in front. Write it as "
                           "\u201C0x05ac\u201D, or in decimal."},
                          {"1.5", "product_id", " \u201C1.5\u201D" + range},
                          {"0x", "location_id", " \u201C0x\u201D" + range},
                          {"1 2", "location_id", " \u201C1 2\u201D" + range},
                          {"18446744073709551616", "vendor_id", " \u201C18446744073709551616\u201D" + range},
                          {"0x10000000000000000", "vendor_id", " \u201C0x10000000000000000\u201D" + range},
                          {"\xEF\xBC\x91\xEF\xBC\x92", "vendor_id", " \u201C\uFF11\uFF12\u201D" + range}}) {
        SCOPED_TRACE(row.value);
        auto d = bareDevice(Devices::main);
        // The view makes this a comparison of characters; comparing the two const char pointers
        // directly would compare addresses.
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
        if (!row.written.empty() && row.written[0] != ' ') {
            // The raw string ends just after the quote that opens the field name, and the next
            // piece closes that quote. For 0x5ac the whole becomes an identifier object with
            // "location_id": 1452.
            EXPECT_EQ(deviceCondition(*d), R"({ "type": "device_if","identifiers": [{")" + std::string(row.field) +
                                               "\": " + row.written + "}] }");
            continue;
        }
        // A try block is used instead of EXPECT_THROW because the fields of the error are
        // inspected. If nothing is thrown, ADD_FAILURE records it and the loop still reaches the
        // remaining rows.
        try {
            deviceCondition(*d);
            ADD_FAILURE() << "written";
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), Case::invalidDeviceIdentifier);
            // Named as the device form labels the field.
            EXPECT_EQ(e.message(), "Its " + std::string(row.field) + row.written);
            // Shared pointers compare by address, so the error has to carry this very device and
            // not an equal copy.
            EXPECT_EQ(e.deviceDetail(), d);
        }
    }
    // A switched-off identifier is never looked at.
    auto off = bareDevice();
    // The text would be refused if it were read, so a nullopt without an exception shows that the
    // switch is tested before the value.
    off->setVendor_id("not a number");
    EXPECT_EQ(deviceCondition(*off), std::nullopt);
}

TEST(RuleConditions, SeveralDevices) {
    auto main = device(Devices::main, true, std::nullopt, std::nullopt);
    auto other = device(Devices::other, false, "1452", "834");
    auto bare = bareDevice(Devices::mouse);
    // No devices and one device without identifiers both give nullopt. A single device with an
    // identifier keeps the one-line form of deviceCondition; the form over several lines starts
    // with two.
    EXPECT_EQ(deviceConditions({}), std::nullopt);
    EXPECT_EQ(deviceConditions({bare}), std::nullopt);
    EXPECT_EQ(deviceConditions({main}), R"({ "type": "device_if","identifiers": [{"is_built_in_keyboard": true}] })");
    // The bare device stands in the middle on purpose: it must vanish without leaving an empty
    // object or a second comma, and the other two keep the order in which they were passed.
    const auto two = deviceConditions({other, bare, main});
    EXPECT_EQ(two, "{\n    \"type\": \"device_if\",\n    \"identifiers\": [\n        "
                   "{ \"vendor_id\": 1452, \"product_id\": 834 }, { \"is_built_in_keyboard\": true }\n    ]\n}");
    expectValidConditions(*two);
    // Several devices without a single identifier: no condition rather than an empty list, which
    // would match no device at all.
    EXPECT_EQ(deviceConditions({bare, bareDevice(Devices::other)}), std::nullopt);
}

TEST(RuleConditions, SlotConditions) {
    // The indentation belongs to the expected text: 28 spaces for the members, 32 for the pattern
    // inside its array and 24 for the closing brace.
    const std::string in28(28, ' ');
    struct Row {
        const char* what;
        std::shared_ptr<ConditionDetail> detail;
        SpecificCondition condition;
        std::optional<std::string> expected;
    };
    // The checks after the loop pick rows 2 and 5 by index, so a row inserted before them means
    // changing those indexes too. The default slot gives no condition even when its detail is
    // enabled and filled in. The finger count " 03 " is written as the number 3, while the text of
    // the other types is escaped: one backslash in the value becomes two in the JSON.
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
         "{\n" + in28 + "\"type\": \"input_source_if\",\n" + in28 +
             "\"description\": \"in Japanese (input source)\",\n" + in28 +
             "\"input_sources\": [{ \"language\": \"ja\" }]\n" + std::string(24, ' ') + "}"},
        {"finger count", slot(ConditionType::finger_count, "Trackpad", " 03 "), SpecificCondition::condition3,
         "{\n" + in28 + "\"type\": \"variable_if\",\n" + in28 +
             "\"name\": \"multitouch_extension_finger_count_total\",\n" + in28 + "\"value\": 3\n" + in28 + "\n" +
             std::string(24, ' ') + "}"},
        {"name with a quote", slot(ConditionType::input_source, "My \"JP\" \\ input", "ja"),
         SpecificCondition::condition4,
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
    // Parsing undoes the escaping, so the comparison is with the single backslashes of the
    // original value. Escaping twice or not at all would fail here.
    EXPECT_EQ(asArray(*app)[0]["bundle_identifiers"][0], "^com\\.apple\\.Safari$");
    const auto quoted = appCondition(*rows[5].detail, SpecificCondition::condition4);
    EXPECT_EQ(asArray(*quoted)[0]["description"], "in My \"JP\" \\ input (input source)");
}

TEST(RuleConditions, SlotValuesKarabinerWouldRefuse) {
    // The slot type decides which check applies: applications and input sources must hold a valid
    // regular expression, a finger count must be a whole number. "2.0" is refused although its
    // value is whole.
    struct Row {
        ConditionType type;
        std::string value;
        Case expected;
    };
    for (const auto& row :
         std::vector<Row>{{ConditionType::appllication, "com.apple.(Safari", Case::invalidConditionPattern},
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
            // The slot passed here must come back in the error, and it cannot be condition0, for
            // which no condition is written.
            appCondition(*detail, SpecificCondition::condition5);
            // One value is 100000 characters long, so the failure text shows only its first 40.
            ADD_FAILURE() << row.value.substr(0, 40);
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), row.expected) << row.value.substr(0, 40);
            EXPECT_EQ(e.condition(), SpecificCondition::condition5);
            // Calling rfind with position 0 can match only at the start, so this tests that the
            // message begins with "Its ".
            EXPECT_EQ(e.message().rfind("Its ", 0), 0u) << e.message();
        }
        EXPECT_EQ(detail->value(), row.value) << "the stored text stays as typed";
    }
}

TEST(RuleConditions, KeyConditionsJoin) {
    auto detail = slot(ConditionType::input_source, "Japanese", "ja");
    // The detail is a usable input source, but condition0 is passed with it, so it adds nothing.
    // With the base layer and a bare device no part is left, and the result is nullopt.
    EXPECT_EQ(keyConditions(*bareDevice(), Layer::layer0, SpecificCondition::condition0, *detail), std::nullopt);
    EXPECT_EQ(keyConditions(*bareDevice(), Layer::layer1, SpecificCondition::condition0, *detail),
              R"({ "type": "variable_if","name": "layer1", "value": true })");
    // All three parts are present here, and the order is fixed: layer, device, slot, separated by
    // a comma and a line break.
    const auto all = keyConditions(*device(Devices::main, true, "1452", std::nullopt), Layer::layer2,
                                   SpecificCondition::condition6, *detail);
    ASSERT_TRUE(all);
    // Only the text up to the opening brace of the slot condition is compared; the form of the
    // slot condition itself is covered by SlotConditions.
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
    // The keys share one key code, so only their ids tell them apart. The search for a combo's
    // devices has to go by id.
    auto j = makeKey(letter), k = makeKey(letter), x = makeKey(letter);
    auto other =
        std::make_shared<DeviceRows>(Devices::other, rowOf({x}), makeDefaultRows(), makeDefaultRows(),
                                     KeyboardSize::builtinSize, false, std::string("834"), std::string("1452"));
    auto main = std::make_shared<DeviceRows>(Devices::main, rowOf({j, k}), makeDefaultRows(), makeDefaultRows(),
                                             KeyboardSize::builtinSize, true);
    auto mouse = std::make_shared<DeviceRows>(Devices::mouse, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                              KeyboardSize::builtinSize, false);
    // Only main is in use: the search still covers every device.
    Keymap keymap(other, main, mouse, KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
    auto detail = defaultSlot();
    const ConditionDetailCollection slots;
    const auto c0 = SpecificCondition::condition0;

    // A combo without any condition gives one empty list, not zero lists; zero would mean that
    // there is nothing to write it with.
    EXPECT_EQ(onlyList(comboConditions({}, keymap, Layer::layer0, c0, *detail, slots)), "");
    EXPECT_EQ(onlyList(comboConditions({{j->id()}, {k->id()}}, keymap, Layer::layer0, c0, *detail, slots)),
              R"({ "type": "device_if","identifiers": [{"is_built_in_keyboard": true}] })");
    // j and k both lie on main, yet main appears once. The expected text puts main before other,
    // although the keymap was given other first. Here the parts are joined with 24 spaces after
    // the line break, unlike in keyConditions.
    const std::string two =
        onlyList(comboConditions({{j->id()}, {x->id()}, {k->id()}}, keymap, Layer::layer3, c0, *detail, slots));
    EXPECT_EQ(
        two, "{ \"type\": \"variable_if\",\"name\": \"layer3\", \"value\": true },\n" + std::string(24, ' ') +
                 "{\n    \"type\": \"device_if\",\n    \"identifiers\": [\n        { \"is_built_in_keyboard\": true }, "
                 "{ \"vendor_id\": 1452, \"product_id\": 834 }\n    ]\n}");
    expectValidConditions(two);
}

// A base-layer combo stays out of each layer in which the slot remaps one of its keys (the layer's
// own key wins there), whatever the layer writes for it: a key, a hold alone, multi-tap steps or its
// own JSON. Layers and slots that leave its keys alone add nothing.
TEST(RuleConditions, BaseCombosStayOutOfLayersThatRemapTheirKeys) {
    const FromKeycode letter(FromKeycode::LetterKeys::a);
    auto j = makeKey(letter), k = makeKey(letter), other = makeKey(letter);
    auto main = std::make_shared<DeviceRows>(Devices::main, rowOf({j, k, other}), makeDefaultRows(), makeDefaultRows(),
                                             KeyboardSize::builtinSize, false);
    auto unused = [](Devices device) {
        return std::make_shared<DeviceRows>(device, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    Keymap keymap(unused(Devices::other), main, unused(Devices::mouse), KeycodeRegion::ANSI,
                  std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
    auto detail = defaultSlot();
    const ConditionDetailCollection slots;
    const auto c0 = SpecificCondition::condition0;
    const std::vector<CustomUUID> jk{{j->id()}, {k->id()}};
    auto unless = [](int layer) {
        return "{ \"type\": \"variable_unless\",\"name\": \"layer" + std::to_string(layer) + "\", \"value\": true }";
    };
    const std::string between = ",\n" + std::string(24, ' ');

    EXPECT_EQ(onlyList(comboConditions(jk, keymap, Layer::layer0, c0, *detail, slots)), "") << "no layer remaps J or K";
    // Set but without effect: a hold half while tap/hold is off, another slot, another key.
    j->toDetail(c0, Layer::layer2)->applyHold(*output(ToKeycode(ToKeycode::LetterKeys::x)), *flags());
    // These two settings stay in place for the rest of the test. The one in condition4 has no
    // effect on Default's combo, but accounts for Layer 3 in the Safari list further down.
    setTap(*j->toDetail(SpecificCondition::condition4, Layer::layer3), ToKeycode(ToKeycode::LetterKeys::x));
    setTap(*other->toDetail(c0, Layer::layer4), ToKeycode(ToKeycode::LetterKeys::x));
    EXPECT_EQ(onlyList(comboConditions(jk, keymap, Layer::layer0, c0, *detail, slots)), "");

    // Three kinds of remapping, spread over both keys: j gets a plain key on Layer 1, k gets
    // multi-tap steps on Layer 5 and its own JSON on Layer 7. Remapping one key of the combo is
    // enough to exclude a layer.
    setTap(*j->toDetail(c0, Layer::layer1), ToKeycode(ToKeycode::ArrowKeys::down_arrow));
    addSteps(*k->toDetail(c0, Layer::layer5), {step(ToKeycode(ToKeycode::LetterKeys::w))});
    k->toDetail(c0, Layer::layer7)->setIsUserCustomJSONEnabled(true);
    const std::string kept = onlyList(comboConditions(jk, keymap, Layer::layer0, c0, *detail, slots));
    EXPECT_EQ(kept, unless(1) + between + unless(5) + between + unless(7));
    expectValidConditions(kept);
    // In another slot, the layers of its own keys and those where the keys type Default's target of
    // the layer (the slot leaves them alone there); then the slot's other conditions.
    setTap(*k->toDetail(SpecificCondition::condition4, Layer::layer2), ToKeycode(ToKeycode::LetterKeys::x));
    auto app = slot(ConditionType::appllication, "Safari", "com.apple.Safari");
    const std::string inApp =
        onlyList(comboConditions(jk, keymap, Layer::layer0, SpecificCondition::condition4, *app, slots));
    // Layers 1, 5 and 7 come from Default's targets, 2 from k and 3 from j in this slot, merged in
    // ascending order. Layer 4 is missing because only the third key, which is not in the combo,
    // is set there. The final brace opens the Safari condition.
    EXPECT_EQ(inApp.rfind(unless(1) + between + unless(2) + between + unless(3) + between + unless(5) + between +
                              unless(7) + between + "{",
                          0),
              0u)
        << inApp;
    expectValidConditions(inApp);
    // A combo of a layer is that layer's own: it gets no such condition.
    EXPECT_EQ(onlyList(comboConditions(jk, keymap, Layer::layer1, c0, *detail, slots)),
              R"({ "type": "variable_if","name": "layer1", "value": true })");
}

} // namespace

namespace {

// A main keyboard of J, K and H alone, in use.
struct JKH {
    // Members are initialised in the order they are declared, so letter has to precede the keys
    // and the keys have to precede the keymap that is built from them.
    const FromKeycode letter{FromKeycode::LetterKeys::a};
    std::shared_ptr<KeyboardKey> j = makeKey(letter), k = makeKey(letter), h = makeKey(letter);
    Keymap keymap{std::make_shared<DeviceRows>(Devices::other, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                               KeyboardSize::builtinSize, false),
                  std::make_shared<DeviceRows>(Devices::main, rowOf({j, k, h}), makeDefaultRows(), makeDefaultRows(),
                                               KeyboardSize::builtinSize, false),
                  std::make_shared<DeviceRows>(Devices::mouse, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                               KeyboardSize::builtinSize, false),
                  KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main})};
};

} // namespace

// One of Default's combos is kept out of each enabled slot that sets one of its keys, in that slot's
// own form; where the slot sets it on a layer only, a base combo gets a list for that layer and
// one for the rest. Slots switched off, slots that set other keys, and a slot's own combos add
// nothing.
TEST(RuleConditions, DefaultCombosStandAsideInSlotsThatSetTheirKeys) {
    const auto c0 = SpecificCondition::condition0;
    // The rows below use the slot numbers directly: condition3 is Terminal, condition4 Japanese,
    // condition5 three fingers and condition6 the one switched off.
    const auto terminal = SpecificCondition::condition3, japanese = SpecificCondition::condition4,
               fingers = SpecificCondition::condition5, off = SpecificCondition::condition6;
    const std::string between = ",\n" + std::string(24, ' ');
    // The negated forms change both the type, from _if to _unless, and the description, from "in"
    // to "not in". The finger count has no description, so only its type changes.
    const std::string notTerminal = "{\n" + std::string(28, ' ') + "\"type\": \"frontmost_application_unless\",\n" +
                                    std::string(28, ' ') + "\"description\": \"not in Terminal (app)\",\n" +
                                    std::string(28, ' ') + "\"bundle_identifiers\": [\n" + std::string(32, ' ') +
                                    "\"^com\\\\.apple\\\\.Terminal$\"\n" + std::string(28, ' ') + "]\n" +
                                    std::string(24, ' ') + "}";
    const std::string notJapanese = "{\n" + std::string(28, ' ') + "\"type\": \"input_source_unless\",\n" +
                                    std::string(28, ' ') + "\"description\": \"not in Japanese (input source)\",\n" +
                                    std::string(28, ' ') + "\"input_sources\": [{ \"language\": \"^ja$\" }]\n" +
                                    std::string(24, ' ') + "}";
    const std::string notThree = "{\n" + std::string(28, ' ') + "\"type\": \"variable_unless\",\n" +
                                 std::string(28, ' ') + "\"name\": \"multitouch_extension_finger_count_total\",\n" +
                                 std::string(28, ' ') + "\"value\": 3\n" + std::string(28, ' ') + "\n" +
                                 std::string(24, ' ') + "}";
    auto layerIf = [](int n) {
        return "{ \"type\": \"variable_if\",\"name\": \"layer" + std::to_string(n) + "\", \"value\": true }";
    };
    auto layerUnless = [](int n) {
        return "{ \"type\": \"variable_unless\",\"name\": \"layer" + std::to_string(n) + "\", \"value\": true }";
    };
    using Lists = std::vector<std::string>;
    // Each row changes a fresh keymap through its function and then states the complete result,
    // including how many lists there are and in what order.
    struct Row {
        const char* name;
        std::function<void(JKH&)> set;
        Lists base, layer1; // of Default's J+K on the base layer and on Layer 1
    };
    const std::vector<Row> rows{
        {"no slot sets J or K",
         [](JKH& d) {
             // H is not part of the combo, and the slot on the next line is switched off. Neither
             // may leave a trace: the base combo keeps its single empty list.
             setTap(*d.h->toDetail(SpecificCondition::condition3, Layer::layer0), ToKeycode(ToKeycode::LetterKeys::x));
             setTap(*d.j->toDetail(SpecificCondition::condition6, Layer::layer0), ToKeycode(ToKeycode::LetterKeys::x));
         },
         {""},
         {layerIf(1)}},
        {"Terminal's base J",
         [](JKH& d) {
             // A key set on a slot's base layer keeps the combo out of that slot on Layer 1 as
             // well, so both expectations carry the Terminal condition and no split is needed.
             setTap(*d.j->toDetail(SpecificCondition::condition3, Layer::layer0), ToKeycode(ToKeycode::LetterKeys::x));
         },
         {notTerminal},
         {layerIf(1) + between + notTerminal}},
        {"Japanese's Layer 2 K, under Default's Layer 1 J",
         [](JKH& d) {
             // Default's own J on Layer 1 shuts the base combo out of that layer everywhere.
             // Japanese sets K only on Layer 2, so the combo is written twice: with Layer 2 on but
             // not in Japanese, and with Layers 1 and 2 both off. The Layer 1 combo is not
             // affected by either setting.
             setTap(*d.j->toDetail(SpecificCondition::condition0, Layer::layer1), ToKeycode(ToKeycode::LetterKeys::y));
             setTap(*d.k->toDetail(SpecificCondition::condition4, Layer::layer2), ToKeycode(ToKeycode::LetterKeys::x));
         },
         {layerIf(2) + between + notJapanese, layerUnless(1) + between + layerUnless(2)},
         {layerIf(1)}},
        {"three fingers' base K and Terminal's Layer 1 J",
         [](JKH& d) {
             // The base K for three fingers applies to both lists of the base combo, while
             // Terminal's J counts only while Layer 1 is on. Terminal precedes three fingers in
             // the result because slots are taken in their own order, not in the order set here.
             setTap(*d.k->toDetail(SpecificCondition::condition5, Layer::layer0), ToKeycode(ToKeycode::LetterKeys::x));
             setTap(*d.j->toDetail(SpecificCondition::condition3, Layer::layer1), ToKeycode(ToKeycode::LetterKeys::x));
         },
         {layerIf(1) + between + notTerminal + between + notThree, layerUnless(1) + between + notThree},
         {layerIf(1) + between + notTerminal + between + notThree}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Keys and slots are built anew for each row, since set changes the targets in place and
        // would otherwise leak into the next row.
        JKH d;
        ConditionDetailCollection slots;
        auto place = [&](SpecificCondition where, ConditionType type, std::string name, std::string value,
                         bool enabled = true) {
            slots.setConditionDetail(where, slot(type, std::move(name), std::move(value), enabled));
        };
        place(terminal, ConditionType::appllication, "Terminal", "^com\\.apple\\.Terminal$");
        place(japanese, ConditionType::input_source, "Japanese", "^ja$");
        place(fingers, ConditionType::finger_count, "Three", "3");
        // This slot is filled in like the others, so its switch alone is what keeps it out of the
        // results.
        place(off, ConditionType::appllication, "Off", "^com\\.apple\\.Safari$", false);
        row.set(d);
        const std::vector<CustomUUID> jk{{d.j->id()}, {d.k->id()}};
        const auto& detail = *slots.conditionDetail(c0);
        EXPECT_EQ(comboConditions(jk, d.keymap, Layer::layer0, c0, detail, slots), row.base);
        EXPECT_EQ(comboConditions(jk, d.keymap, Layer::layer1, c0, detail, slots), row.layer1);
        // The lists are alternatives, each the complete conditions of one manipulator, so they are
        // linted one at a time and not joined.
        for (const auto& list : comboConditions(jk, d.keymap, Layer::layer0, c0, detail, slots))
            expectValidConditions(list);
        // Terminal's own combo keeps to Terminal, whatever the other slots set.
        const auto own =
            comboConditions(jk, d.keymap, Layer::layer2, terminal, *slots.conditionDetail(terminal), slots);
        // ASSERT stops the test before front() could be called on an empty vector.
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own.front().find("_unless"), std::string::npos) << own.front();
    }
}
