// A configuration shared as a file and imported again exports the rule file it exported before.
// The targets are set up as a person sets them up in the remap and combo inspectors: their
// tap/hold and multi-tap controls used in any order, each only while the inspector shows it.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../CapturedDiagnostics.h"
#include "DocumentFixture.h"
#include "export/ExportError.h"
#include "export/RuleDocument.h"
#include "store/ConfigurationFileCoding.h"
#include "views/sidebar/core/TargetEditorContent.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;

// The rule file, or the message of the failure that stops it.
std::string ruleFile(Configuration& configuration) {
    try {
        return keymapAndCombo_allApp(configuration, kExportTime);
    } catch (const ExportError& error) {
        return "failed: " + error.message();
    }
}

// The configuration shared as a file and imported from it.
std::shared_ptr<Configuration> sharedAndImported(const Configuration& configuration) {
    const EncodedConfigurationFile shared = encodeConfigurationFile(configuration);
    EXPECT_TRUE(shared) << shared.error;
    const ConfigurationFileResult imported = readConfigurationFileBytes(shared.bytes);
    EXPECT_TRUE(imported) << imported.error;
    return imported.configuration;
}

// The first line where the two texts differ, with its number, for a readable failure.
std::string firstDifference(const std::string& before, const std::string& after) {
    std::istringstream a(before), b(after);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "no difference";
        if (!moreA || !moreB || lineA != lineB)
            return "line " + std::to_string(line) + ":\n  before: " + lineA + "\n  after:  " + lineB;
    }
}

// One control of the tap/hold and multi-tap groups, with when the inspector shows it and what
// using it writes (as the views write it).
struct Control {
    const char* name;
    bool (*shown)(const ToDetail&);
    void (*use)(ToDetail&, std::mt19937&);
};

bool always(const ToDetail&) { return true; }
bool tapHoldOptionsShown(const ToDetail& t) {
    return TapHoldOptionsContent::of(t).kind != TapHoldOptionsContent::Kind::notEnabled;
}
int pick(std::mt19937& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

const Control kControls[] = {
    {"Tap Hold switch", always, [](ToDetail& t, std::mt19937&) { t.setIsTapHoldEnabled(!t.isTapHoldEnabled()); }},
    {"Tap Hold Type", tapHoldOptionsShown,
     [](ToDetail& t, std::mt19937& r) {
         t.setTapHoldType(pick(r, 2) == 0 ? TapHoldType::chord : TapHoldType::duration);
     }},
    {"lazy", [](const ToDetail& t) { return t.lazyTakesEffect(); },
     [](ToDetail& t, std::mt19937&) { t.setIs_lazy(!t.is_lazy()); }},
    {"Threshold", tapHoldOptionsShown,
     [](ToDetail& t, std::mt19937&) {
         if (t.tapHoldType() == TapHoldType::chord) t.setIs_alone_timeout_enabled(!t.is_alone_timeout_enabled());
         else t.setIs_held_down_threshold_enabled(!t.is_held_down_threshold_enabled());
     }},
    {"Threshold slider", [](const ToDetail& t) { return TapHoldOptionsContent::of(t).thresholdEnabled; },
     [](ToDetail& t, std::mt19937& r) {
         const double value = 500 + 100 * pick(r, 11);
         if (t.tapHoldType() == TapHoldType::chord) t.setTo_if_alone_timeout_milliseconds(value);
         else t.setTo_if_held_down_threshold_milliseconds(value);
     }},
    {"Multi Tap Hold switch", always,
     [](ToDetail& t, std::mt19937&) { t.setIsMultiTapHoldEnabled(!t.isMultiTapHoldEnabled()); }},
    {"Repeat", [](const ToDetail& t) { return MultiActionsSwitches::of(t).repeat; },
     [](ToDetail& t, std::mt19937&) { t.setIs_repeat(!t.is_repeat()); }},
    {"multi-tap Threshold", [](const ToDetail& t) { return MultiActionsSwitches::of(t).threshold; },
     [](ToDetail& t, std::mt19937&) { t.setIsMultiTapThresholdEnabled(!t.isMultiTapThresholdEnabled()); }},
    {"multi-tap Threshold slider",
     [](const ToDetail& t) { return MultiActionsSwitches::of(t).threshold && t.isMultiTapThresholdEnabled(); },
     [](ToDetail& t, std::mt19937& r) { t.setMultiTapThreshold(10 + 10 * pick(r, 50)); }},
    {"add", [](const ToDetail& t) { return multiActionsContent(t) == MultiActionsContent::steps; },
     [](ToDetail& t, std::mt19937& r) {
         t.multiTapHoldCollection()->add(
             step(TK(TK::LetterKeys::x), pick(r, 2) == 0 ? std::optional<TK>() : TK(TK::LetterKeys::y)));
     }},
};

// Uses `count` controls picked at random among those shown, one after another; returns their names.
std::string useControls(ToDetail& target, std::mt19937& random, int count) {
    std::string used;
    for (int i = 0; i < count; ++i) {
        std::vector<const Control*> shown;
        for (const Control& control : kControls)
            if (control.shown(target)) shown.push_back(&control);
        const Control& control = *shown[static_cast<std::size_t>(pick(random, static_cast<int>(shown.size())))];
        control.use(target, random);
        used += used.empty() ? control.name : std::string(", ") + control.name;
    }
    return used;
}

} // namespace

// Item by item, the targets that lost what their export used on the way through a file: "lazy" in
// the chord style, and a multi-tap threshold left on after multi-tap was switched off, which still
// times a duration key and a repeat; on a key and on a combo alike.
TEST(ShareAndImport, KeepsWhatTheRuleFileUses) {
    const CapturedDiagnostics quiet;
    struct Case {
        const char* name;
        void (*setUp)(ToDetail&);
        const char* exported; // what the rule file holds because of it
    };
    const Case cases[] = {
        {"lazy, chord",
         [](ToDetail& t) {
             t.setIsTapHoldEnabled(true);
             t.setIs_lazy(true);
         },
         R"({"lazy": true, "key_code": "close_bracket"})"},
        {"multi-tap threshold left on, duration",
         [](ToDetail& t) {
             t.setIsTapHoldEnabled(true);
             t.setTapHoldType(TapHoldType::duration);
             t.setIsMultiTapHoldEnabled(true);
             t.setIsMultiTapThresholdEnabled(true);
             t.setMultiTapThreshold(300);
             t.setIsMultiTapHoldEnabled(false);
         },
         R"("basic.to_delayed_action_delay_milliseconds": 300)"},
        {"multi-tap threshold left on, repeat",
         [](ToDetail& t) {
             t.setIsTapHoldEnabled(true);
             t.setIsMultiTapHoldEnabled(true);
             t.setIs_repeat(true);
             t.setIsMultiTapThresholdEnabled(true);
             t.setMultiTapThreshold(300);
             t.setIsMultiTapHoldEnabled(false);
         },
         R"("basic.to_delayed_action_delay_milliseconds": 300)"},
    };
    for (const Case& c : cases) {
        for (const bool onCombo : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onCombo ? ", combo" : ", key"));
            Desk desk;
            ToDetail& t = onCombo ? *desk.combo({desk.a, desk.s}, Layer::layer0, 1)->toDetail()
                                  : desk.target(desk.a, Layer::layer0, 1);
            setTap(t, TK(TK::ControlsAndSymbols::open_square_bracket));
            setHold(t, TK(TK::ControlsAndSymbols::close_square_bracket));
            c.setUp(t);
            const std::string before = ruleFile(*desk.config);
            ASSERT_NE(before.find(c.exported), std::string::npos) << before;
            const std::string after = ruleFile(*sharedAndImported(*desk.config));
            EXPECT_EQ(before, after) << firstDifference(before, after);
        }
    }
}

// Targets made as the inspector makes them, eight keys and four combos a configuration, each with
// its controls used in a random order: the rule file comes back byte for byte from a shared file.
TEST(ShareAndImport, TargetsMadeInTheInspectorExportAlikeAfterAFile) {
    const CapturedDiagnostics quiet;
    constexpr unsigned kSeed = 106;
    constexpr int kConfigurations = 150;
    std::mt19937 random(kSeed);
    for (int n = 0; n < kConfigurations; ++n) {
        Desk desk;
        std::string made;
        int id = 1;
        auto setUp = [&](ToDetail& target, const std::string& what) {
            setTap(target, TK(TK::ControlsAndSymbols::open_square_bracket));
            if (pick(random, 4) != 0) setHold(target, TK(TK::ControlsAndSymbols::close_square_bracket));
            made += what + ": " + useControls(target, random, 1 + pick(random, 14)) + "\n";
        };
        for (const auto& key : {desk.a, desk.s, desk.d, desk.f, desk.g, desk.h, desk.j, desk.k})
            setUp(desk.target(key, Layer::layer0, id++), "key " + key->fromDetail()->display());
        for (const auto& keys : {std::vector{desk.a, desk.s}, std::vector{desk.d, desk.f}, std::vector{desk.g, desk.h},
                                 std::vector{desk.j, desk.k}})
            setUp(*desk.combo(keys, Layer::layer0, id++)->toDetail(), "combo");
        SCOPED_TRACE("configuration " + std::to_string(n) + " of seed " + std::to_string(kSeed) + ":\n" + made);
        const std::string before = ruleFile(*desk.config);
        const std::string after = ruleFile(*sharedAndImported(*desk.config));
        ASSERT_EQ(before, after) << firstDifference(before, after);
    }
}

// Where the inspector shows a switch, using it changes the rule file; where it does not, the rule
// file does not depend on it. Every combination of the switches that decide it, on a key with both
// halves and a multi-tap step set.
TEST(ShareAndImport, TheInspectorShowsASwitchExactlyWhereItChangesTheRuleFile) {
    const CapturedDiagnostics quiet;
    struct Setting {
        const char* name;
        bool (*shown)(const ToDetail&);
        void (*toggle)(ToDetail&);
    };
    const Setting settings[] = {
        {"lazy", tapHoldOptionsShown, [](ToDetail& t) { t.setIs_lazy(!t.is_lazy()); }},
        {"chord Threshold",
         [](const ToDetail& t) { return TapHoldOptionsContent::of(t).kind == TapHoldOptionsContent::Kind::chord; },
         [](ToDetail& t) { t.setIs_alone_timeout_enabled(!t.is_alone_timeout_enabled()); }},
        {"duration Threshold",
         [](const ToDetail& t) { return TapHoldOptionsContent::of(t).kind == TapHoldOptionsContent::Kind::duration; },
         [](ToDetail& t) { t.setIs_held_down_threshold_enabled(!t.is_held_down_threshold_enabled()); }},
        {"Repeat", [](const ToDetail& t) { return MultiActionsSwitches::of(t).repeat; },
         [](ToDetail& t) { t.setIs_repeat(!t.is_repeat()); }},
        {"multi-tap Threshold", [](const ToDetail& t) { return MultiActionsSwitches::of(t).threshold; },
         [](ToDetail& t) { t.setIsMultiTapThresholdEnabled(!t.isMultiTapThresholdEnabled()); }},
    };
    for (int combination = 0; combination < 16; ++combination) {
        const bool tapHold = combination & 1, duration = combination & 2, repeat = combination & 4,
                   multiTap = combination & 8;
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(setting.name) + (tapHold ? ", tap/hold" : "") + (duration ? ", duration" : "") +
                         (repeat ? ", repeat" : "") + (multiTap ? ", multi-tap" : ""));
            Desk desk;
            ToDetail& t = desk.target(desk.a, Layer::layer0, 1);
            setTap(t, TK(TK::ControlsAndSymbols::open_square_bracket));
            setHold(t, TK(TK::ControlsAndSymbols::close_square_bracket));
            addSteps(t, {step(TK(TK::LetterKeys::x), TK(TK::LetterKeys::y))});
            t.setIsMultiTapHoldEnabled(multiTap);
            t.setIsTapHoldEnabled(tapHold);
            t.setTapHoldType(duration ? TapHoldType::duration : TapHoldType::chord);
            t.setIs_repeat(repeat);
            const std::string before = ruleFile(*desk.config);
            setting.toggle(t);
            EXPECT_EQ(setting.shown(t), ruleFile(*desk.config) != before);
        }
    }
}
