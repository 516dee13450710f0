#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../CapturedDiagnostics.h"
#include "../export/KarabinerLint.h"
#include "export/RuleDocument.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Rows.h"
#include "store/ConfigurationFileCoding.h"
#include "store/SampleLayouts.h"

using namespace kq;
using nlohmann::json;

namespace {

const std::string kSampleFolder = std::string(KEYQUILT_TEST_DATA) + "/../../resources/samples/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string committedFile(StoredConfiguration sample, KeycodeRegion region) {
    return readFile(kSampleFolder + resourceName(sample, region) + ".json");
}

// The committed file, read as the import reads it.
std::shared_ptr<Configuration> importSample(StoredConfiguration sample, KeycodeRegion region) {
    auto result = readConfigurationFileBytes(committedFile(sample, region));
    EXPECT_TRUE(result) << resourceName(sample, region) << ": " << result.error;
    return result.configuration;
}

// The rule generator's document; its progress lines are kept out of the test output.
json exportRules(Configuration& configuration) {
    test::CapturedDiagnostics quiet;
    return json::parse(keymapAndCombo_allApp(configuration));
}

// Key name of the key that types `c` unshifted on a US keyboard, as Karabiner-Elements names it.
std::string usKeyName(char c) {
    static const std::map<char, std::string> punctuation{{'`', "grave_accent_and_tilde"},
                                                         {'-', "hyphen"},
                                                         {'=', "equal_sign"},
                                                         {'[', "open_bracket"},
                                                         {']', "close_bracket"},
                                                         {'\\', "backslash"},
                                                         {';', "semicolon"},
                                                         {'\'', "quote"},
                                                         {',', "comma"},
                                                         {'.', "period"},
                                                         {'/', "slash"}};
    if (auto found = punctuation.find(c); found != punctuation.end()) return found->second;
    return std::string(1, c);
}

struct Manipulator {
    json to;
    std::vector<std::string> variables; // the layer variables it waits for
};

// The manipulators of the default condition by the key they start from.
std::multimap<std::string, Manipulator> manipulatorsByKey(const json& document) {
    std::multimap<std::string, Manipulator> out;
    for (const auto& rule : document["rules"])
        for (const auto& m : rule["manipulators"]) {
            Manipulator entry{m.value("to", json::array()), {}};
            for (const auto& c : m.value("conditions", json::array()))
                if (c["type"] == "variable_if") entry.variables.push_back(c["name"]);
            out.emplace(m["from"]["key_code"].get<std::string>(), entry);
        }
    return out;
}

const std::map<std::string, StoredConfiguration>& samplesByReferenceName() {
    static const std::map<std::string, StoredConfiguration> names{
        {"Onishi", StoredConfiguration::onishi},
        {"onik", StoredConfiguration::onik},
        {"Wakasagi", StoredConfiguration::wakasagi},
        {"Astarte", StoredConfiguration::astarte},
        {"Eucalyn", StoredConfiguration::eucalyn},
        {"M-shiki", StoredConfiguration::m_shiki},
        {"DvorakJP", StoredConfiguration::dvorakJP},
        {"MTGAP", StoredConfiguration::mtgap},
        {"Colemak", StoredConfiguration::colemak},
        {"Workman", StoredConfiguration::workman},
        {"Dvorak", StoredConfiguration::dvorak},
        {"poqtea qp", StoredConfiguration::poqtea},
        {"Uciea vanilla", StoredConfiguration::uciea_vanilla}};
    return names;
}

json referenceLayouts() { return json::parse(readFile(std::string(KEYQUILT_TEST_DATA) + "/samples/layouts.json")); }

} // namespace

// The committed files are what the writer makes now; onik has none.
TEST(SampleLayouts, CommittedFilesEqualTheWrittenOnes) {
    for (StoredConfiguration sample : allStoredConfigurations())
        for (KeycodeRegion region : kAllKeycodeRegions) {
            const std::string name = resourceName(sample, region);
            if (!isSampleIncluded(sample)) {
                EXPECT_EQ(sampleFileText(sample, region), "");
                EXPECT_FALSE(std::ifstream(kSampleFolder + name + ".json").good()) << name;
                continue;
            }
            const std::string written = sampleFileText(sample, region);
            ASSERT_FALSE(written.empty()) << name;
            EXPECT_TRUE(written == committedFile(sample, region))
                << name << ".json differs from what the sample writer makes: run keyquilt_write_samples";
        }
}

// The catalogue lists exactly the layouts of the reference data; onik is the one without keys.
TEST(SampleLayouts, EveryReferenceLayoutHasItsSample) {
    const json layouts = referenceLayouts();
    ASSERT_EQ(layouts.size(), 13u);
    for (const auto& layout : layouts) {
        const auto sample = samplesByReferenceName().at(layout["name"]);
        EXPECT_EQ(isSampleIncluded(sample), layout["found"].get<bool>()) << layout["name"];
        EXPECT_EQ(sampleKeyChanges(sample).size(), layout["map"].size()) << layout["name"];
    }
    EXPECT_FALSE(isSampleIncluded(StoredConfiguration::onik));
    EXPECT_EQ(makeSampleConfiguration(StoredConfiguration::onik, KeycodeRegion::ANSI), nullptr);
}

// On each imported US sample, every key the reference arrangement changes types the layout's
// character, and no other key of the keyboard is remapped.
TEST(SampleLayouts, ChangedKeysTypeTheLayoutsCharactersOnUS) {
    for (const auto& layout : referenceLayouts()) {
        if (!layout["found"].get<bool>()) continue;
        const auto sample = samplesByReferenceName().at(layout["name"]);
        SCOPED_TRACE(layout["name"].get<std::string>());
        auto configuration = importSample(sample, KeycodeRegion::ANSI);
        ASSERT_TRUE(configuration);
        const auto manipulators = manipulatorsByKey(exportRules(*configuration));

        std::set<std::string> expectedKeys;
        for (const auto& [key, output] : layout["map"].items()) {
            const std::string from = usKeyName(key.at(0));
            expectedKeys.insert(from);
            ASSERT_EQ(manipulators.count(from), 1u) << "key " << key;
            const Manipulator& m = manipulators.find(from)->second;
            EXPECT_TRUE(m.variables.empty()) << "key " << key << " is not on the base layer";
            EXPECT_EQ(m.to, json::array({{{"key_code", usKeyName(output.get<std::string>().at(0))}}})) << "key " << key;
        }
        std::set<std::string> remapped;
        for (const auto& [from, m] : manipulators) remapped.insert(from);
        EXPECT_EQ(remapped, expectedKeys);
    }
}

// On JIS and UK keyboards the key in the US key's place is remapped, and the character is sent
// as that region's keyboard types it.
TEST(SampleLayouts, OtherRegionsRemapTheKeyInTheSamePlace) {
    struct Case {
        StoredConfiguration sample;
        KeycodeRegion region;
        std::string from;
        json to;
    };
    const json shift = json::array({"left_shift"});
    const Case cases[] = {
        // The JIS "-" key (US "-") types "[", which is the JIS "[" key, named close_bracket.
        {StoredConfiguration::dvorak, KeycodeRegion::JIS, "hyphen", {{{"key_code", "close_bracket"}}}},
        // The JIS "@" key in the place of US "[" types "/".
        {StoredConfiguration::dvorak, KeycodeRegion::JIS, "open_bracket", {{{"key_code", "slash"}}}},
        // "'" is shift+7 on JIS and "=" shift+"-": they stay there, and the keys the layout gives
        // them send the JIS keys from the places they came from, ":" (quote) and "^" (equal_sign).
        {StoredConfiguration::dvorak, KeycodeRegion::JIS, "q", {{{"key_code", "quote"}}}},
        {StoredConfiguration::dvorak, KeycodeRegion::JIS, "close_bracket", {{{"key_code", "equal_sign"}}}},
        // Dvorak's "]" is on the "^" key, so the JIS "]" key (backslash) takes the "@" key.
        {StoredConfiguration::dvorak, KeycodeRegion::JIS, "equal_sign", {{{"key_code", "backslash"}}}},
        {StoredConfiguration::dvorak, KeycodeRegion::JIS, "backslash", {{{"key_code", "open_bracket"}}}},
        {StoredConfiguration::uciea_vanilla, KeycodeRegion::JIS, "g", {{{"key_code", "quote"}}}},
        {StoredConfiguration::colemak, KeycodeRegion::JIS, "semicolon", {{{"key_code", "o"}}}},
        {StoredConfiguration::dvorak, KeycodeRegion::ISO, "quote", {{{"key_code", "hyphen"}}}},
        {StoredConfiguration::dvorak, KeycodeRegion::ISO, "open_bracket", {{{"key_code", "slash"}}}},
        {StoredConfiguration::uciea_vanilla, KeycodeRegion::ISO, "g", {{{"key_code", "quote"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(resourceName(c.sample, c.region) + " " + c.from);
        auto configuration = importSample(c.sample, c.region);
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->keymap()->keycodeRegion(), c.region);
        const auto manipulators = manipulatorsByKey(exportRules(*configuration));
        ASSERT_EQ(manipulators.count(c.from), 1u);
        EXPECT_EQ(manipulators.find(c.from)->second.to, c.to);
    }
    // Each region's remaps are as many as the layout's changes: none is lost to a missing key. JIS
    // has one more, the "]" key.
    for (KeycodeRegion region : kAllKeycodeRegions) {
        auto configuration = importSample(StoredConfiguration::dvorak, region);
        ASSERT_TRUE(configuration);
        EXPECT_EQ(manipulatorsByKey(exportRules(*configuration)).size(), region == KeycodeRegion::JIS ? 34u : 33u);
    }
}

TEST(SampleLayouts, PhysicalKeysPerRegion) {
    using CS = FromKeycode::ControlsAndSymbols;
    struct Case {
        char usKey;
        KeycodeRegion region;
        std::optional<FromKeycode> key;
    };
    const Case cases[] = {
        {'q', KeycodeRegion::JIS, FromKeycode(LetterKeys::q)},
        {'[', KeycodeRegion::ANSI, FromKeycode(CS::open_square_bracket)},
        {'[', KeycodeRegion::ISO, FromKeycode(CS::open_square_bracket)},
        {'[', KeycodeRegion::JIS, FromKeycode(CS::commercial_at_jis)},
        {']', KeycodeRegion::JIS, FromKeycode(CS::open_square_bracket_jis)},
        {'\'', KeycodeRegion::JIS, FromKeycode(CS::single_quotation_or_colon)},
        {'=', KeycodeRegion::JIS, FromKeycode(CS::equal_sign_or_caret)},
        {'\\', KeycodeRegion::ANSI, FromKeycode(CS::backslash_or_yen)},
        {'\\', KeycodeRegion::JIS, std::nullopt},
        {'\\', KeycodeRegion::ISO, std::nullopt},
        {'?', KeycodeRegion::ANSI, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(physicalKey(c.usKey, c.region), c.key) << c.usKey;
}

// Every sample of every region exports a rule document that the rule checks accept.
TEST(SampleLayouts, EverySampleExportsAcceptedRules) {
    test::KarabinerLint lint;
    for (StoredConfiguration sample : allStoredConfigurations()) {
        if (!isSampleIncluded(sample)) continue;
        for (KeycodeRegion region : kAllKeycodeRegions) {
            SCOPED_TRACE(resourceName(sample, region));
            auto configuration = importSample(sample, region);
            ASSERT_TRUE(configuration);
            EXPECT_EQ(configuration->name(), sampleConfigurationName(sample, region));
            json document;
            ASSERT_NO_THROW(document = exportRules(*configuration));
            EXPECT_EQ(lint.document(document), std::vector<std::string>{});
        }
    }
}

// The layer sample: Caps Lock held gives layer 2 with arrows on h j k l and navigation above
// them; g there switches layer 1 (a number pad) on, and g in layer 1 switches it off.
TEST(SampleLayouts, LayerSampleHoldsNavigationAndAToggledNumberLayer) {
    for (KeycodeRegion region : kAllKeycodeRegions) {
        SCOPED_TRACE(resourceName(StoredConfiguration::layerSample, region));
        auto configuration = importSample(StoredConfiguration::layerSample, region);
        ASSERT_TRUE(configuration);
        const auto manipulators = manipulatorsByKey(exportRules(*configuration));
        auto find = [&](const std::string& key, const std::string& layer) -> json {
            for (auto [it, end] = manipulators.equal_range(key); it != end; ++it)
                if (it->second.variables ==
                    (layer.empty() ? std::vector<std::string>{} : std::vector<std::string>{layer}))
                    return it->second.to;
            return nullptr;
        };
        const json layer2 =
            json::parse(R"([{"set_variable": {"name": "layer2", "value": true, "key_up_value": false}}])");
        EXPECT_EQ(find("caps_lock", ""), layer2);
        const std::pair<std::string, std::string> navigation[] = {
            {"h", "left_arrow"}, {"j", "down_arrow"}, {"k", "up_arrow"}, {"l", "right_arrow"},
            {"y", "home"},       {"u", "page_down"},  {"i", "page_up"},  {"o", "end"}};
        for (const auto& [key, arrow] : navigation)
            EXPECT_EQ(find(key, "layer2"), json::array({{{"key_code", arrow}}})) << key;
        EXPECT_EQ(find("g", "layer2"), json::parse(R"([{"set_variable": {"name": "layer1", "value": true}}])"));
        EXPECT_EQ(find("g", "layer1"), json::parse(R"([{"set_variable": {"name": "layer1", "value": false}}])"));
        const std::pair<std::string, std::string> numbers[] = {
            {"m", "1"}, {"comma", "2"}, {"period", "3"}, {"j", "4"}, {"k", "5"},
            {"l", "6"}, {"u", "7"},     {"i", "8"},      {"o", "9"}, {"spacebar", "0"}};
        for (const auto& [key, digit] : numbers)
            EXPECT_EQ(find(key, "layer1"), json::array({{{"key_code", digit}}})) << key;
        // Nothing else on the base layer: the letters still type themselves.
        EXPECT_EQ(find("h", ""), nullptr);
        EXPECT_EQ(manipulators.size(), 1u + 8u + 1u + 1u + 10u);

        // The layer keys carry labels of their own on their keytops.
        auto label = [&](FromKeycode code, Layer layer) -> std::string {
            for (const auto& key : configuration->keymap()->main()->mainRows()->orderedRowsWithoutSpacers())
                if (key->fromDetail()->output() == code)
                    return key->toDetail(SpecificCondition::condition0, layer)->outputAndDisplay_tap()->display();
            return "(no key)";
        };
        EXPECT_EQ(label(FromKeycode(ModifierKeys::caps_lock), Layer::layer0), "Layer 2");
        EXPECT_EQ(label(FromKeycode(LetterKeys::g), Layer::layer2), "123");
        EXPECT_EQ(label(FromKeycode(LetterKeys::g), Layer::layer1), "ABC");
    }
}

// What a key does in a given state of the layer variables, as Karabiner-Elements picks it: the
// first manipulator of the document, rule by rule, whose variable conditions all hold.
json firstMatch(const json& document, const std::string& key, const std::set<std::string>& layersOn) {
    for (const auto& rule : document["rules"])
        for (const auto& m : rule["manipulators"]) {
            if (m["from"].value("key_code", "") != key) continue;
            bool holds = true;
            for (const auto& c : m.value("conditions", json::array()))
                if (c["type"] == "variable_if")
                    holds = holds && (layersOn.contains(c["name"].get<std::string>()) == (c["value"] == true));
            if (holds) return m.value("to", json::array());
        }
    return nullptr;
}

// G with Caps Lock held switches the number layer on, and pressed again switches it off, with
// Caps Lock still held or let go; while the number layer is off, Caps Lock still gives arrows.
TEST(SampleLayouts, LayerSampleGSwitchesTheNumberLayerOnAndOff) {
    const json on = json::parse(R"([{"set_variable": {"name": "layer1", "value": true}}])");
    const json off = json::parse(R"([{"set_variable": {"name": "layer1", "value": false}}])");
    struct Case {
        std::set<std::string> layersOn;
        std::string key;
        json to;
    };
    const Case cases[] = {
        {{"layer2"}, "g", on},            // Caps Lock held
        {{"layer1", "layer2"}, "g", off}, // G again, Caps Lock still held
        {{"layer1"}, "g", off},           // G again after letting Caps Lock go
        {{}, "g", nullptr},               // neither: g types g
        {{"layer2"}, "j", json::array({{{"key_code", "down_arrow"}}})},
        {{"layer1"}, "j", json::array({{{"key_code", "4"}}})},
    };
    for (KeycodeRegion region : kAllKeycodeRegions) {
        SCOPED_TRACE(resourceName(StoredConfiguration::layerSample, region));
        auto configuration = importSample(StoredConfiguration::layerSample, region);
        ASSERT_TRUE(configuration);
        const json document = exportRules(*configuration);
        for (const auto& c : cases) EXPECT_EQ(firstMatch(document, c.key, c.layersOn), c.to) << c.key;
    }
}
