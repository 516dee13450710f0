// The whole rule document of a configuration, against the golden file
// tests/data/export/document.json (the configuration it comes from is written beside it as
// document_configuration.json, for keyquilt_export_cli). Set KEYQUILT_REGENERATE_GOLDEN=1 to rewrite
// both after a deliberate change, then review the diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <iostream>
#include <sstream>

#include "../../../bench/LargestConfiguration.h"
#include "../CapturedDiagnostics.h"
#include "../model/NoticeRecorder.h"
#include "DocumentFixture.h"
#include "KarabinerLint.h"
#include "export/ExportError.h"
#include "export/ExportFileName.h"
#include "export/ImportURL.h"
#include "export/RuleDocument.h"
#include "model/ChangeHub.h"
#include "model/actions/ExportMark.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using Case = ExportError::Case;
using C = SpecificCondition;
using L = Layer;

// Slots condition2 and condition0, layers 1 and 0, devices other and main; keys of every target
// form; three combos of two, three and four keys.
struct FixtureDesk : Desk {
    std::shared_ptr<Combo> pair, triple, quadruple;

    FixtureDesk() : Desk("Work") {
        int id = 100;
        auto flagged = [](ToDetail& t, ToKeycode tap, ToKeycode hold) {
            t.setIsTapHoldEnabled(true);
            setTap(t, tap);
            setHold(t, hold);
        };
        // condition0, layer0
        setTap(target(a, L::layer0, ++id), TK(TK::LetterKeys::x), {true, false, false, true});
        map(s, L::layer0, TK(TK::LayerKeys::layer1), ++id);
        flagged(target(d, L::layer0, ++id), TK(TK::LetterKeys::d), TK(TK::ModifierKeys::left_control));
        {
            auto& t = target(f, L::layer0, ++id);
            flagged(t, TK(TK::LetterKeys::f), TK(TK::ModifierKeys::left_shift));
            t.setTapHoldType(TapHoldType::duration);
            t.setIs_held_down_threshold_enabled(true);
        }
        {
            auto& t = target(g, L::layer0, ++id);
            flagged(t, TK(TK::ArrowKeys::down_arrow), TK(TK::ModifierKeys::left_option));
            t.setIs_repeat(true);
        }
        {
            auto& t = map(h, L::layer0, TK(TK::LetterKeys::h), ++id);
            addSteps(t, {step(TK(TK::NumberKeys::one)), step(TK(TK::NumberKeys::two))});
        }
        config->setMacroCollection(
            macros({macro("hi", {{TK(TK::LetterKeys::h), {true, true}}, {TK(TK::LetterKeys::i), {false}}}, 90)}));
        setTapMacro(target(j, L::layer0, ++id), fixedId(90).text());
        {
            auto& t = target(caps, L::layer0, ++id);
            t.setIsUserCustomJSONEnabled(true);
            t.setUserJSONEContent(
                R"({"type": "basic", "from": {"key_code": "caps_lock"}, "to": [{"key_code": "escape"}]})");
        }
        {
            auto& t = target(space, L::layer0, ++id);
            flagged(t, TK(TK::ControlsAndSymbols::spacebar), TK(TK::ModifierKeys::left_shift));
            t.setTapHoldType(TapHoldType::duration);
            addSteps(t, {step(TK(TK::LetterKeys::w), TK(TK::ModifierKeys::left_command))});
        }
        map(tab, L::layer0, TK(TK::SoftwareFunction::CGEvent_double_click_left), ++id);
        map(o, L::layer0, TK(TK::MouseKeys::scroll_up), ++id);
        // condition0, layer1
        map(a, L::layer1, TK(TK::LetterKeys::y), ++id);
        map(p, L::layer1, TK(TK::LetterKeys::z), ++id);
        // condition2, layers 1 and 0
        map(k, L::layer1, TK(TK::ControlsAndSymbols::escape), ++id, C::condition2);
        map(a, L::layer0, TK(TK::LetterKeys::q), ++id, C::condition2);

        // Stored: the pair before the triple; rendered the other way round.
        pair = combo({j, k}, L::layer0, 201);
        pair->setIsThresholdEnabled(true);
        pair->setKey_down_order(OrderType::strict);
        pair->setKey_up_when_all_keys_up(true);
        setTap(*pair->toDetail(), TK(TK::ControlsAndSymbols::escape));
        triple = combo({a, s, d}, L::layer0, 202);
        triple->toDetail()->setIsTapHoldEnabled(true);
        triple->toDetail()->setTapHoldType(TapHoldType::duration);
        setTap(*triple->toDetail(), TK(TK::ControlsAndSymbols::return_or_enter));
        setHold(*triple->toDetail(), TK(TK::LayerKeys::layer2));
        quadruple = combo({o, f, g, h}, L::layer1, 203);
        setTap(*quadruple->toDetail(), TK(TK::LetterKeys::m));
        addSteps(*quadruple->toDetail(), {step(TK(TK::LetterKeys::n)), step(TK(TK::LetterKeys::b))});
    }

    std::string document() { return keymapAndCombo_allApp(*config, kExportTime); }

    // The error that stops the export, or none.
    std::optional<ExportError> failure() {
        try {
            document();
        } catch (const ExportError& error) {
            return error;
        }
        return std::nullopt;
    }
};

// (rule index, first layer variable or "layer0", first from key) for every manipulator.
std::vector<std::string> walk(const nlohmann::json& doc) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < doc["rules"].size(); ++r)
        for (const auto& m : doc["rules"][r]["manipulators"]) {
            std::string layer = "layer0";
            for (const auto& c : m.value("conditions", nlohmann::json::array()))
                if (c.value("type", "") == "variable_if" && c.value("name", "").rfind("layer", 0) == 0)
                    layer = c["name"];
            const auto& from = m["from"];
            std::string key = from.contains("simultaneous") ? "combo" + std::to_string(from["simultaneous"].size())
                                                            : from.begin().value().get<std::string>();
            out.push_back(std::to_string(r) + " " + layer + " " + key);
        }
    return out;
}

TEST(RuleDocument, GoldenDocumentInTheWalkingOrder) {
    ScopedTimeZone utc("UTC0");
    FixtureDesk desk;
    const std::string text = desk.document();
    const std::string path = KEYQUILT_TEST_DATA "/export/document.json";
    if (regeneratingGoldenFiles())
        writeFile(KEYQUILT_TEST_DATA "/export/document_configuration.json", desk.config->toJson().dump(1));
    EXPECT_TRUE(matchesGoldenFile(text, path));

    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc["title"], "2024-05-01 13:05:09_Work");
    std::vector<std::string> descriptions;
    for (const auto& rule : doc["rules"]) descriptions.push_back(rule["description"]);
    EXPECT_EQ(descriptions,
              (std::vector<std::string>{"Keymap Layer1...8 and Default in Safari", "Combo Layer1...8 and Default",
                                        "Keymap Layer1...8 and Default"}));
    // Slots 2 then 0; combos before keys; layers 1 then 0; devices other then main; combos by
    // descending key count. Repeat and multi-tap targets give several manipulators. The pair is
    // written for layer 1 apart, kept out of Safari, which takes K there. In a keymap rule the keys
    // with a delayed action (duration, repeat, multi-tap) come first.
    EXPECT_EQ(walk(doc),
              (std::vector<std::string>{"0 layer1 k",        "0 layer0 a",                                          //
                                        "1 layer1 combo4",   "1 layer1 combo4",    "1 layer1 combo4",               //
                                        "1 layer0 combo3",   "1 layer1 combo2",    "1 layer0 combo2",               //
                                        "2 layer0 f",        "2 layer0 g",         "2 layer0 g",      "2 layer0 g", //
                                        "2 layer0 h",        "2 layer0 h",         "2 layer0 h",                    //
                                        "2 layer0 spacebar", "2 layer0 spacebar",                                   //
                                        "2 layer1 p",        "2 layer1 a",                                          //
                                        "2 layer0 o",        "2 layer0 a",         "2 layer0 s",      "2 layer0 d",
                                        "2 layer0 j",        "2 layer0 caps_lock", "2 layer0 tab"}));
    KarabinerLint lint;
    EXPECT_EQ(lint.document(doc), std::vector<std::string>{});
    EXPECT_EQ(text.find("this message"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n    ]\n}"));

    // The stored combo order is untouched, and nothing was marked.
    EXPECT_EQ(desk.config->comboCollection()->comboArray(C::condition0, L::layer0)->array(),
              (ComboArray::Combos{desk.pair, desk.triple}));
    EXPECT_FALSE(desk.triple->toDetail()->error());
}

// The benchmarks and keyquilt_export_cli --largest export this configuration: it must export.
TEST(RuleDocument, TheLargestConfigurationExports) {
    const CapturedDiagnostics quiet;
    auto configuration = bench::largestConfiguration();
    std::string text;
    ASSERT_NO_THROW(text = keymapAndCombo_allApp(*configuration, kExportTime));
    const auto doc = nlohmann::json::parse(text);
    ASSERT_EQ(doc["rules"].size(), 2u);
    EXPECT_EQ(doc["rules"][0]["manipulators"].size(), 9u) << "a combo on each layer";
    EXPECT_EQ(doc["rules"][1]["manipulators"].size(), 366u * 9u) << "every key on each layer";
    EXPECT_EQ(KarabinerLint().document(doc), std::vector<std::string>{});
}

// Variables are named after what the file keeps (keys' and combos' ids, slots and layers), never a
// target's own id, which each reading draws anew: the file's configuration exports the same bytes.
TEST(RuleDocument, SameDocumentFromTheConfigurationFile) {
    ScopedTimeZone utc("UTC0");
    FixtureDesk desk;
    auto decoded = Configuration::fromJson(nlohmann::json::parse(desk.config->toJson().dump()));
    const std::string original = desk.document();
    EXPECT_EQ(keymapAndCombo_allApp(*decoded, kExportTime), original);
    EXPECT_NE(original.find(desk.h->id().text() + "_condition0_layer0_1"), std::string::npos);
}

// Every variable name in a rule document.
std::set<std::string> variableNames(const std::string& document) {
    static const std::regex name("\"name\": \"([^\"]+)\"");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), name); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

// Two keys of one id on two devices (a hand-edited file may hold them) still get names of their
// own, the later in walking order told apart.
TEST(RuleDocument, KeysOfOneIdGetNamesOfTheirOwn) {
    ScopedTimeZone utc("UTC0");
    FixtureDesk desk;
    // Key p of the other device (walked first) and the space bar of the main one, both with
    // multi-tap steps and in no combo.
    addSteps(*desk.p->toDetail(C::condition0, L::layer0), {step(TK(TK::LetterKeys::x))});
    desk.p->setId(desk.space->id());
    desk.config->keymap()->other()->mainRows()->setOrderedKeys(RowIndex::row1, {desk.o, desk.p}); // the row's new ids
    const std::string base = desk.space->id().text() + "_condition0_layer0";
    const std::string document = desk.document();
    const std::set<std::string> names = variableNames(document);
    EXPECT_TRUE(names.contains(base + "_1"));
    EXPECT_TRUE(names.contains(base + "#2_1"));
    EXPECT_EQ(document, desk.document()) << "and the same ones every time";
}

// An edit of one key, saved and read back as after a restart, renames the variables of no other key
// or combo; the edited key's own keep their names too, and every name is the document's only one.
TEST(RuleDocument, AnEditOfOneKeyRenamesNothingElse) {
    ScopedTimeZone utc("UTC0");
    FixtureDesk desk;
    const std::set<std::string> before = variableNames(desk.document());
    ASSERT_GT(before.size(), 4u);
    // A third step on h, and g's target cleared.
    addSteps(*desk.h->toDetail(C::condition0, L::layer0), {step(TK(TK::LetterKeys::x))});
    desk.g->toDetail(C::condition0, L::layer0)->reset();
    auto reread = Configuration::fromJson(nlohmann::json::parse(desk.config->toJson().dump()));
    const std::set<std::string> after = variableNames(keymapAndCombo_allApp(*reread, kExportTime));
    const std::string g = desk.g->id().text();
    for (const std::string& name : before) {
        if (name.find(g) != std::string::npos) EXPECT_FALSE(after.contains(name)) << name;
        else EXPECT_TRUE(after.contains(name)) << name;
    }
    EXPECT_TRUE(after.contains(desk.h->id().text() + "_condition0_layer0_3"));
}

TEST(RuleDocument, TitleTimeAndName) {
    ScopedTimeZone tokyo("JST-9");
    FixtureDesk desk;
    desk.config->setName("My \"quoted\" \\ name\n");
    const auto doc = nlohmann::json::parse(desk.document());
    EXPECT_EQ(doc["title"], "2024-05-01 22:05:09_My \"quoted\" \\ name\n");
    EXPECT_EQ(exportTimestamp(kExportTime + std::chrono::milliseconds(999)), "2024-05-01 22:05:09");
    EXPECT_EQ(exportTimestamp(std::chrono::system_clock::time_point{}), "1970-01-01 09:00:00");
}

TEST(RuleDocument, OnlySwitchedOnSlots) {
    ScopedTimeZone utc("UTC0");
    FixtureDesk desk;
    desk.slotDetail(C::condition2).setIsEnabled(false);
    auto doc = nlohmann::json::parse(desk.document());
    EXPECT_EQ(doc["rules"].size(), 2u);

    desk.slotDetail(C::condition0).setIsEnabled(false);
    desk.slotDetail(C::condition2).setIsEnabled(true);
    doc = nlohmann::json::parse(desk.document());
    ASSERT_EQ(doc["rules"].size(), 1u) << "condition0 switched off contributes nothing, although it is the default";
    EXPECT_EQ(doc["rules"][0]["description"], "Keymap Layer1...8 and Default in Safari");

    // Switched on but empty adds no rule; the document then needs a rule from elsewhere.
    desk.slotDetail(C::condition5).setIsEnabled(true);
    EXPECT_EQ(nlohmann::json::parse(desk.document())["rules"].size(), 1u);
}

TEST(RuleDocument, EmptyPreset) {
    FixtureDesk desk;
    for (C condition : allConditions()) desk.slotDetail(condition).setIsEnabled(false);
    auto error = desk.failure();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), Case::emptyPreset);
    EXPECT_EQ(error->message(), "This preset does not contain any customizations.");

    Desk blank;
    EXPECT_THROW(keymapAndCombo_allApp(*blank.config, kExportTime), ExportError);
}

// The lines the export prints, all of them, written in one piece with one flush at the end, also
// when the export fails; a line that comes again and again (one per key) is written once with its
// count.
TEST(RuleDocument, DiagnosticLinesInOnePiece) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    auto count = [](const std::vector<std::string>& list, const std::string& line) {
        return std::count(list.begin(), list.end(), line);
    };

    FixtureDesk desk;
    {
        CapturedDiagnostics out;
        desk.document();
        EXPECT_EQ(out.flushes(), 1);
        const auto printed = lines(out.text());
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.front(), "Start keymapAndCombo_allApp function");
        EXPECT_EQ(count(printed, "now condition7 in SpecificCondition.allCases"), 1);
        EXPECT_EQ(count(printed, "now starting appAndItsLayers_keyboardKey (2 times)"), 1) << "two slots switched on";
        EXPECT_EQ(count(printed, "now layer5 in Layer.allCases... (2 times)"), 1);
        EXPECT_EQ(count(printed, "appMod_combo is succseed"), 1);
        EXPECT_EQ(count(printed, "appMod_combo is Appended"), 1);
        // One for each target that is not customised: 13 keys in use, 9 layers, 2 slots, less the
        // 15 targets the fixture sets; said once.
        EXPECT_EQ(
            count(printed, "Neither half of the target is customized (" + std::to_string(13 * 9 * 2 - 15) + " times)"),
            1);
        EXPECT_EQ(count(printed, "Neither half of the target is customized"), 0) << "not once a key";
    }

    for (C condition : allConditions()) desk.slotDetail(condition).setIsEnabled(false);
    CapturedDiagnostics out;
    EXPECT_EQ(desk.failure()->errorCase(), Case::emptyPreset);
    EXPECT_EQ(out.flushes(), 1);
    const auto printed = lines(out.text());
    ASSERT_EQ(printed.size(), 11u);
    EXPECT_EQ(printed[1], "now condition1 in SpecificCondition.allCases");
    EXPECT_EQ(printed[10], "now condition0 in SpecificCondition.allCases");
}

// An export writes nothing to the standard output, which the rule-file command and scripts read:
// its lines go to the log (standard error), in English.
TEST(RuleDocument, DiagnosticLinesGoToTheLog) {
    FixtureDesk desk;
    std::ostringstream out;
    std::ostringstream log;
    std::streambuf* const outWas = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const logWas = std::clog.rdbuf(log.rdbuf());
    std::streambuf* const errorWas = std::cerr.rdbuf(log.rdbuf());
    desk.document();
    std::cout.rdbuf(outWas);
    std::clog.rdbuf(logWas);
    std::cerr.rdbuf(errorWas);
    EXPECT_EQ(out.str(), "");
    const std::string logged = log.str();
    EXPECT_NE(logged.find("Neither half of the target is customized ("), std::string::npos) << logged;
    for (const char* line : {"Start keymapAndCombo_allApp function", "now condition0 in SpecificCondition.allCases"})
        EXPECT_NE(logged.find(line), std::string::npos) << line;
    // The lines that are the generator's own, not the rules it prints, are English.
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);) {
        if (line.find('"') == std::string::npos) {
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x80; })) << line;
        }
    }
}

struct Failure {
    const char* what;
    std::function<void(FixtureDesk&)> spoil;
    Case errorCase;
    const char* message;
    // What the selection and the marks must show.
    std::function<void(FixtureDesk&)> check;
};

TEST(RuleDocument, AFailureStopsTheExportAndSelectsTheCulprit) {
    const std::vector<Failure> failures{
        {"a one-key combo",
         [](FixtureDesk& desk) {
             auto lone = desk.combo({desk.a}, L::layer1, 301, C::condition2);
             setTap(*lone->toDetail(), TK(TK::ControlsAndSymbols::escape));
         },
         Case::shortageOfSimultaneous,
         "Combo \u201CA\u201D (condition \u201CSafari\u201D, Layer 1): A combo must include at least two "
         "simultaneous key presses.",
         [](FixtureDesk& desk) {
             const auto& lone = desk.selections().combo();
             ASSERT_TRUE(lone);
             EXPECT_EQ(lone->simultaneouses().size(), 1u);
             EXPECT_TRUE(lone->toDetail()->error());
             EXPECT_EQ(desk.selections().layer(), L::layer1);
             EXPECT_EQ(desk.selections().condition(), C::condition2);
         }},
        {"a combo key in a switched-off block",
         [](FixtureDesk& desk) {
             desk.pair->setSimultaneouses({{desk.j->id()}, {desk.keypad->id()}});
         },
         Case::invalidIDinKeymap,
         "Combo \u201CJ\u201D + \u201C1\u201D (condition \u201CDefault\u201D, Base): A key assigned to the combo "
         "could not be found on the keyboard.",
         [](FixtureDesk& desk) {
             EXPECT_EQ(desk.selections().combo(), desk.pair);
             EXPECT_TRUE(desk.pair->toDetail()->error());
             EXPECT_FALSE(desk.triple->toDetail()->error()) << "rendered before the pair";
             EXPECT_EQ(desk.selections().layer(), L::layer0);
             EXPECT_EQ(desk.selections().condition(), C::condition0);
         }},
        {"a macro that no longer exists, after the slot's combo rule succeeded",
         [](FixtureDesk& desk) {
             auto combo = desk.combo({desk.a, desk.s}, L::layer1, 302, C::condition2);
             setTap(*combo->toDetail(), TK(TK::ControlsAndSymbols::escape));
             setTapMacro(*desk.k->toDetail(C::condition2, L::layer1), "gone");
         },
         Case::invalidMacroInMacroCollection,
         "Key \u201CK\u201D on mainKeyboard (condition \u201CSafari\u201D, Layer 1): The assigned macro could not "
         "be found. It may have been deleted.",
         [](FixtureDesk& desk) {
             EXPECT_EQ(desk.selections().keyboardKey(), desk.k);
             EXPECT_TRUE(desk.k->toDetail(C::condition2, L::layer1)->error());
             EXPECT_EQ(desk.selections().layer(), L::layer1);
             EXPECT_EQ(desk.selections().condition(), C::condition2);
             EXPECT_FALSE(desk.config->isComboSelected());
         }},
        // A failure of a device or a slot is no key's or combo's: it marks and selects none of
        // them; a slot's selects the slot.
        {"a device's product id switched on but not set",
         [](FixtureDesk& desk) {
             desk.selections().setKeyboardKey(desk.space);
             desk.selections().setCombo(nullptr);
             auto& device = *desk.config->keymap()->main()->sectionDetail()->deviceDetail();
             device.setProduct_id("");
             device.setIs_product_id_Enabled(true);
         },
         Case::invalidDeviceIdentifier,
         "Device \u201CmainKeyboard\u201D: Its product_id is switched on but not set. Enter it, or switch it off.",
         [](FixtureDesk& desk) {
             EXPECT_EQ(desk.selections().keyboardKey(), desk.space);
             EXPECT_EQ(desk.selections().combo(), nullptr);
             EXPECT_EQ(desk.selections().condition(), C::condition0);
             EXPECT_FALSE(hasExportMarks(*desk.config));
         }},
        {"a finger count of \"two\"",
         [](FixtureDesk& desk) {
             desk.selections().setKeyboardKey(desk.space);
             desk.selections().setCombo(nullptr);
             desk.slotDetail(C::condition2).setType(ConditionType::finger_count);
             desk.slotDetail(C::condition2).setValue("two");
             auto combo = desk.combo({desk.a, desk.s}, L::layer1, 302, C::condition2);
             setTap(*combo->toDetail(), TK(TK::ControlsAndSymbols::escape));
         },
         Case::invalidFingerCount, "Condition \u201CSafari\u201D: Its finger count must be a whole number.",
         [](FixtureDesk& desk) {
             EXPECT_EQ(desk.selections().keyboardKey(), desk.space);
             EXPECT_EQ(desk.selections().combo(), nullptr);
             EXPECT_EQ(desk.selections().condition(), C::condition2);
             EXPECT_FALSE(hasExportMarks(*desk.config));
         }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        FixtureDesk desk;
        desk.selections().setTab(SelectedTab::deviceEdit);
        failure.spoil(desk);
        const auto error = desk.failure();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), failure.errorCase);
        EXPECT_EQ(error->message(), failure.message);
        failure.check(desk);
        EXPECT_EQ(desk.selections().tab(), SelectedTab::deviceEdit) << "the tab is never changed";
    }
}

// Every key and combo that fails is named, in walking order, each by what the editor shows: the
// key's legend and its device, or the combo's keys, the condition slot's name and the layer; a
// failure of a device or a slot once, by it. No internal name appears. The first failure is
// selected, and every failing combo is marked.
TEST(RuleDocument, EveryFailureIsNamedWhereTheEditorShowsIt) {
    FixtureDesk desk;
    desk.slotDetail(C::condition2).setName("Work apps");
    // condition2: a combo of one key on layer 3, a deleted macro on K (layer 1), and a hold macro
    // on the tab key (sub block) that is empty, with tap/hold on.
    auto lone = desk.combo({desk.space}, L::layer3, 301, C::condition2);
    setTap(*lone->toDetail(), TK(TK::ControlsAndSymbols::escape));
    setTapMacro(*desk.k->toDetail(C::condition2, L::layer1), "gone");
    {
        auto kept = desk.config->macroCollection()->collection();
        kept.push_back(macro("empty", {}, 91));
        desk.config->macroCollection()->setCollection(std::move(kept));
    }
    {
        auto& t = *desk.tab->toDetail(C::condition2, L::layer0);
        t.setIsTapHoldEnabled(true);
        t.setTapHoldType(TapHoldType::duration);
        setHoldMacro(t, fixedId(91).text());
        t.setIsMultiTapHoldEnabled(true);
        addSteps(t, {step(TK(TK::LetterKeys::w))});
    }
    // condition0: the other device's vendor identifier spoilt, met by both of its customised keys
    // (P on layer 1, O on the base layer); a tap half marked set without a key, on G (layer 2) of the
    // main keyboard, which has no name; user JSON that is the inspector's own note, on the caps lock
    // key (a symbol legend).
    desk.keymap().other()->sectionDetail()->deviceDetail()->setVendor_id("Apple");
    desk.keymap().main()->sectionDetail()->deviceDetail()->setDevice_name("");
    desk.g->toDetail(C::condition0, L::layer2)->setIsCustomized_tap(true);
    desk.caps->toDetail(C::condition0, L::layer0)->setUserJSONEContent("there is no Valid Customization");

    const auto error = desk.failure();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), Case::shortageOfSimultaneous);
    const std::vector<std::string> expected{
        "Combo \u201C\u2423\u201D (condition \u201CWork apps\u201D, Layer 3): A combo must include at least two "
        "simultaneous key presses.",
        "Key \u201CK\u201D on the main keyboard (condition \u201CWork apps\u201D, Layer 1): The assigned macro "
        "could not be found. It may have been deleted.",
        "Key \u201Ctab\u201D on the main keyboard (condition \u201CWork apps\u201D, Base): The assigned macro is "
        "empty and contains no actions.",
        "Device \u201CotherDevice\u201D: Its vendor_id \u201CApple\u201D is not a whole number from 0 to "
        "18446744073709551615, written in decimal or in hexadecimal after 0x.",
        "Key \u201CG\u201D on the main keyboard (condition \u201CDefault\u201D, Layer 2): The key it sends when "
        "tapped cannot be written into a rule file. Set its tap half again, or reset it.",
        "Key \u201Ccaps lock\u201D on the main keyboard (condition \u201CDefault\u201D, Base): Its UserCustomJSON "
        "section holds a note from Keyquilt instead of a rule. When exporting to Karabiner-Elements, please switch "
        "this section off, or write a rule into it.",
    };
    EXPECT_EQ(error->failureLines(), expected);
    EXPECT_EQ(error->message().rfind("6 problems stop the export:\n\u2022 ", 0), 0u) << error->message();
    // Nothing a user never sees: key code cases, setting names, case names.
    for (const char* internal : {"not_customized", "letter_keys", "Output:", "Display:", "_key", "invalid",
                                 "condition2", "layer1", "mainKeyboard"})
        EXPECT_EQ(error->message().find(internal), std::string::npos) << internal;

    // The first failure is selected; the failing combo, and the key whose macro failed, are marked.
    EXPECT_EQ(desk.selections().combo(), lone);
    EXPECT_EQ(desk.selections().layer(), L::layer3);
    EXPECT_EQ(desk.selections().condition(), C::condition2);
    EXPECT_TRUE(lone->toDetail()->error());
    EXPECT_TRUE(desk.tab->toDetail(C::condition2, L::layer0)->error());
}

// --- the hand-over texts ----------------------------------------------------------------------

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A successful export takes off every mark, in any block, slot and layer, on keys, combos and
// macro steps; a failed one leaves only what failed in it marked.
TEST(RuleDocument, EachExportMarksOnlyWhatFailedInIt) {
    FixtureDesk desk;
    auto& stale = desk.keypad->toDetail(C::condition5, L::layer8); // a switched-off block
    stale->setError(true);
    desk.pair->toDetail()->setError(true);
    auto step = desk.config->macroCollection()->collection().front()->toDetailCollection()->collection().front();
    step->setError(true);
    ASSERT_TRUE(hasExportMarks(*desk.config));
    ASSERT_FALSE(desk.failure());
    EXPECT_FALSE(stale->error());
    EXPECT_FALSE(desk.pair->toDetail()->error());
    EXPECT_FALSE(step->error());
    EXPECT_FALSE(hasExportMarks(*desk.config));

    desk.pair->toDetail()->setError(true);
    setTapMacro(*desk.k->toDetail(C::condition0, L::layer1), "gone");
    ASSERT_TRUE(desk.failure());
    EXPECT_FALSE(desk.pair->toDetail()->error());
    EXPECT_TRUE(desk.k->toDetail(C::condition0, L::layer1)->error());
}

// A mark goes once what it named is mended, an undone deletion too; a mark on what still fails
// stays, and the selection is left as it is.
TEST(RuleDocument, AMendedFailureLosesItsMark) {
    const CapturedDiagnostics quiet;
    FixtureDesk desk;
    auto& macros = *desk.config->macroCollection();
    const auto all = macros.collection();
    // The macro j plays is deleted, and j is marked by the export that meets it.
    macros.set_collection({});
    auto& deleted = desk.j->toDetail(C::condition0, L::layer0);
    auto& broken = desk.k->toDetail(C::condition0, L::layer1);
    setTapMacro(*broken, "gone");
    ASSERT_TRUE(desk.failure());
    ASSERT_TRUE(deleted->error());
    ASSERT_TRUE(broken->error());
    desk.selections().setKeyboardKey(desk.a);
    desk.selections().setLayer(L::layer2);
    // The deletion undone: j's mark goes, k's stays.
    macros.set_collection(all);
    refreshExportMarks(*desk.config);
    EXPECT_FALSE(deleted->error());
    EXPECT_TRUE(broken->error());
    EXPECT_EQ(desk.selections().keyboardKey(), desk.a);
    EXPECT_EQ(desk.selections().layer(), L::layer2);
    // k set again: no mark is left.
    setTap(*broken, TK(TK::LetterKeys::v));
    EXPECT_FALSE(broken->error()) << "a new key in a half takes its mark off";
    refreshExportMarks(*desk.config);
    EXPECT_FALSE(hasExportMarks(*desk.config));
}

// The watch the window refreshes the marks through knows of a mark that Undo or Redo puts back
// (the undone edit had taken it off) or brings back (an undone deletion of what carried it), so
// that what mends it later takes it off; with no mark left it walks nothing.
TEST(RuleDocument, TheMarkWatchFollowsMarksThatUndoBringsBack) {
    const CapturedDiagnostics quiet;
    FixtureDesk desk;
    ExportMarkWatch watch;
    StepRecorder steps;
    auto& macros = *desk.config->macroCollection();
    const auto all = macros.collection();
    auto& j = desk.j->toDetail(C::condition0, L::layer0); // plays the macro
    const auto pair = desk.pair;
    setTapMacro(*pair->toDetail(), fixedId(90).text());
    macros.set_collection({});
    {
        const RecordingPause notAnEdit;
        ASSERT_TRUE(desk.failure());
    }
    ASSERT_TRUE(j->error());
    ASSERT_TRUE(pair->toDetail()->error());
    EXPECT_TRUE(watch.mayHaveMarks(*desk.config));

    // j set again, which takes its mark off; its undo puts the mark back.
    {
        ActionScope edit("Key");
        setTap(*j, TK(TK::LetterKeys::v));
    }
    const UndoStep setJ = std::move(steps.last());
    EXPECT_FALSE(j->error());
    // The pair deleted: the walk does not reach its mark, nothing is left to refresh.
    auto& list = *desk.config->comboCollection()->comboArray(C::condition0, L::layer0);
    {
        ActionScope edit("Delete Combo");
        auto combos = list.array();
        std::erase(combos, pair);
        list.setArray(std::move(combos));
    }
    const UndoStep deletePair = std::move(steps.last());
    watch.refresh(*desk.config);
    EXPECT_FALSE(watch.mayHaveMarks(*desk.config));
    EXPECT_TRUE(pair->toDetail()->error()) << "the deleted combo keeps its mark for its undo";

    struct Case {
        const char* what;
        const UndoStep& step;
        std::function<bool()> marked;
    } cases[] = {
        {"an undone edit puts a mark back", setJ, [&] { return j->error(); }},
        {"an undone deletion brings a mark back", deletePair, [&] { return pair->toDetail()->error(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.step.undo();
        ASSERT_TRUE(c.marked());
        EXPECT_TRUE(watch.mayHaveMarks(*desk.config));
        watch.refresh(*desk.config);
        EXPECT_TRUE(c.marked()) << "what still fails keeps its mark";
        // The macro back, as another edit: the mark goes.
        macros.set_collection(all);
        watch.refresh(*desk.config);
        EXPECT_FALSE(c.marked());
        EXPECT_FALSE(watch.mayHaveMarks(*desk.config));
        EXPECT_FALSE(hasExportMarks(*desk.config));
        macros.set_collection({});
        c.step.redo();
        watch.refresh(*desk.config);
    }
}

// Every mark set in the process is counted, on targets and macro steps, also where an undo step
// keeps one to put back, until it is taken off or what holds it goes: an export walks the targets
// to take marks off only while one is set somewhere, and with none it still writes its document.
TEST(RuleDocument, MarksAreCountedUntilTakenOffOrGone) {
    const std::size_t before = ExportMark::setCount();
    auto target = std::make_shared<ToDetail>();
    auto step = std::make_shared<ToDetail_macro>(TK(TK::LetterKeys::a));
    target->setError(true);
    target->setError(true);
    step->setError(true);
    EXPECT_EQ(ExportMark::setCount(), before + 2);
    step->setError(false);
    EXPECT_EQ(ExportMark::setCount(), before + 1);
    {
        StepRecorder steps;
        {
            ActionScope edit("Key");
            target->setError(false);
        }
        EXPECT_EQ(ExportMark::setCount(), before + 1) << "the undo step keeps the mark it puts back";
        steps.last().undo();
        EXPECT_TRUE(target->error());
        steps.last().redo();
        EXPECT_FALSE(target->error());
    }
    EXPECT_EQ(ExportMark::setCount(), before);
    target->setError(true);
    target.reset();
    step.reset();
    EXPECT_EQ(ExportMark::setCount(), before) << "a mark goes with its object";

    FixtureDesk desk;
    EXPECT_FALSE(desk.failure());
    auto& marked = desk.keypad->toDetail(C::condition5, L::layer8);
    marked->setError(true);
    EXPECT_TRUE(ExportMark::anySet());
    EXPECT_FALSE(desk.failure());
    EXPECT_FALSE(marked->error());
    EXPECT_EQ(ExportMark::setCount(), before);
}

TEST(ImportURL, DecodesBackToThePath) {
    const std::string prefix = "karabiner://karabiner/assets/complex_modifications/import?url=";
    for (const std::string path :
         {"/Users/me/rules.json", "/Users/me/My Rules/Work layout.json", "/tmp/a#b/c&d=e/100%/what?.json",
          "/tmp/%20 not a space.json", "/Users/me/日本語 レイアウト.json", "/tmp/plus+semi;colon:at@.json"}) {
        SCOPED_TRACE(path);
        const std::string url = karabinerImportURL(path);
        ASSERT_EQ(url.rfind(prefix, 0), 0u);
        const std::string value = url.substr(prefix.size());
        // One query value: nothing in it ends or splits the query.
        EXPECT_EQ(value.find_first_of("&#?= /"), std::string::npos);
        const std::string file = percentDecoded(value);
        EXPECT_EQ(file, fileURL(path));
        ASSERT_EQ(file.rfind("file:///", 0), 0u);
        EXPECT_EQ(file.find_first_of("&#? "), std::string::npos);
        EXPECT_EQ(percentDecoded(file.substr(7)), path);
    }
    EXPECT_EQ(fileURL("/a b/c.json"), "file:///a%20b/c.json");
    EXPECT_EQ(karabinerImportURL("/a b"), prefix + "file%3A%2F%2F%2Fa%2520b");
}

TEST(ImportURL, SuggestedFileName) {
    struct Row {
        std::string name;
        std::string file;
    };
    for (const auto& row : std::vector<Row>{{"Main Layout", "Main Layout.json"},
                                            {"", "Untitled.json"},
                                            {"a/b", "a_b.json"},
                                            {"tab\there\nnew\x7f", "tab_here_new_.json"},
                                            {"日本語", "日本語.json"},
                                            {"..", "...json"},
                                            // Too long for a file name: cut to 255 bytes with the
                                            // extension, never inside a character.
                                            {std::string(1000, 'a'), std::string(250, 'a') + ".json"},
                                            {std::string(250, 'b'), std::string(250, 'b') + ".json"},
                                            {std::string(251, 'c'), std::string(250, 'c') + ".json"},
                                            {[] {
                                                 std::string name;
                                                 for (int i = 0; i < 400; ++i) name += "日";
                                                 return name;
                                             }(),
                                             [] {
                                                 std::string name;
                                                 for (int i = 0; i < 83; ++i) name += "日";
                                                 return name + ".json";
                                             }()}})
        EXPECT_EQ(exportFileName(row.name), row.file) << row.name;
    EXPECT_LE(exportFileName(std::string(5000, 'x')).size(), kMaxFileNameBytes);
}

} // namespace

// A slot whose bundle identifier is broken, met only where one of Default's combos stands aside in
// it: the failure names that slot, not Default.
TEST(RuleDocument, ABrokenSlotMetByDefaultsComboIsNamedAsItself) {
    Desk desk;
    auto& terminal = desk.slotDetail(C::condition3);
    terminal.setName("Terminal");
    terminal.setType(ConditionType::appllication);
    terminal.setValue("com.apple.(Terminal");
    terminal.setIsEnabled(true);
    // Terminal's only key writes its own JSON, which carries no slot condition.
    auto& own = *desk.j->toDetail(C::condition3, L::layer0);
    own.setIsUserCustomJSONEnabled(true);
    own.setUserJSONEContent(R"({"type": "basic", "from": {"key_code": "j"}, "to": [{"key_code": "x"}]})");
    setTap(*desk.combo({desk.j, desk.k}, L::layer0, 10)->toDetail(), TK(TK::ControlsAndSymbols::escape));
    try {
        (void)keymapAndCombo_allApp(*desk.config, kExportTime);
        FAIL() << "exported";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), Case::invalidConditionPattern);
        EXPECT_EQ(error.failureLines(),
                  std::vector<std::string>{
                      "Condition \u201CTerminal\u201D: Its bundle identifier is not a valid regular expression."});
    }
    EXPECT_EQ(desk.selections().condition(), C::condition3);
}
