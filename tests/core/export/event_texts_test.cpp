/*
 * Checks how a key to be sent is turned into the text of a rule's event. A key yields an event for
 * a keyboard region; the event's type and value become one JSON member, and its implied modifiers
 * join the user's flags in another. A separate lookup picks the tap and hold halves of a target or
 * a multi-tap step, and throws an ExportError naming the half that cannot be used. Where an
 * expected text is written out, it is compared exactly, spacing and order included.
 */
#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "export/EventTexts.h"
#include "export/ExportError.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;

// The event is dereferenced without a check, so pass only keys that yield one for the region.
// Modifiers the key itself implies arrive with the event, the user's own with f.
std::optional<std::string> modifiersOf(ToKeycode key, Flags f, KeycodeRegion region = KeycodeRegion::ANSI) {
    const auto event = key.karabinerEvent(region);
    return modifiersJSON(event->type, event->modifiers, *flags(f));
}

TEST(ModifiersJSON, OrderImpliedModifiersAndLayerKeys) {
    struct Case {
        const char* what;
        ToKeycode key;
        // Filled by position: the master switch, then shift, control, command, option and fn, with
        // a left-out tail counting as off. So {true, true, false, true} asks for left_shift and
        // left_command.
        Flags flags;
        // nullopt stands for no "modifiers" member at all, which differs from a member with an
        // empty list.
        std::optional<std::string> expected;
    };
    // The master switch gates the flags only while the key implies no modifier. The letter a with
    // shift and control flagged but the master off gives nothing, while exclamation with only
    // command flagged gives left_shift and left_command.
    const std::vector<Case> cases{
        {"plain key, nothing on", TK(TK::LetterKeys::a), {false}, std::nullopt},
        {"master on, no flag", TK(TK::LetterKeys::a), {true}, std::nullopt},
        {"flags without the master switch", TK(TK::LetterKeys::a), {false, true, true}, std::nullopt},
        {"shift and command",
         TK(TK::LetterKeys::a),
         {true, true, false, true},
         R"("modifiers": ["left_shift", "left_command"])"},
        {"all five in fixed order",
         TK(TK::LetterKeys::a),
         {true, true, true, true, true, true},
         R"("modifiers": ["left_shift", "left_control", "left_command", "left_option", "fn"])"},
        {"option and fn only",
         TK(TK::LetterKeys::a),
         {true, false, false, false, true, true},
         R"("modifiers": ["left_option", "fn"])"},
        {"implied shift alone", TK(TK::ShiftSymbols::exclamation), {false}, R"("modifiers": ["left_shift"])"},
        {"implied shift counts flags without master",
         TK(TK::ShiftSymbols::exclamation),
         {false, false, false, true},
         R"("modifiers": ["left_shift", "left_command"])"},
        {"implied shift and the same flag once",
         TK(TK::ShiftSymbols::exclamation),
         {true, true},
         R"("modifiers": ["left_shift"])"},
        {"implied option", TK(TK::OptionSymbols::pound), {false}, R"("modifiers": ["left_option"])"},
        {"implied shift and option",
         TK(TK::ShiftOptionSymbols::euro),
         {false},
         R"("modifiers": ["left_shift", "left_option"])"},
        {"layer key never", TK(TK::LayerKeys::layer1), {true, true, true, true, true, true}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(modifiersOf(c.key, c.flags), c.expected) << c.what;
}

TEST(ToEventJSON, QuotesKeyNamesButNotObjects) {
    EXPECT_EQ(toEventJSON(KarabinerEventType::key_code, "left_control"), R"("key_code": "left_control")");
    const auto disabled = TK(TK::DisableThisKey::vk_none).karabinerEvent(KeycodeRegion::ANSI);
    EXPECT_EQ(toEventJSON(disabled->type, disabled->value), R"("key_code": "vk_none")");
    // This event's value is already the text of an object. Quotes around it would turn the object
    // into a string, so quoting has to depend on the event type.
    const auto layer = TK(TK::LayerKeys::layer2_on).karabinerEvent(KeycodeRegion::ANSI);
    EXPECT_EQ(toEventJSON(layer->type, layer->value), R"("set_variable": {"name": "layer2","value": true})");
    for (ToKeycode key : {TK(TK::SoftwareFunction::CGEvent_double_click_left), TK(TK::MouseKeys::scroll_up)}) {
        const auto event = key.karabinerEvent(KeycodeRegion::ANSI);
        const std::string member = toEventJSON(event->type, event->value);
        // The member is a bare name and value pair, so it needs braces to parse as a document. A
        // value quoted by mistake would still parse, but as a string, and is_object() would fail.
        const auto parsed = nlohmann::json::parse("{" + member + "}");
        EXPECT_TRUE(parsed.begin().value().is_object()) << member;
    }
}

TEST(KeycodeInfoLookup, HalvesFollowTheSwitches) {
    auto t = target();
    setTap(*t, TK(TK::LetterKeys::a));
    setHold(*t, TK(TK::LetterKeys::b));
    auto info = getKeycodeInfo_TapHold(*t, KeycodeRegion::ANSI);
    EXPECT_EQ(info.hold.value, "a") << "tap/hold off: both sides are the tap half";

    t->setIsTapHoldEnabled(true);
    info = getKeycodeInfo_TapHold(*t, KeycodeRegion::ANSI);
    EXPECT_EQ(info.tap.value, "a");
    EXPECT_EQ(info.hold.value, "b");

    // Tap/hold stays on here, so the lookup falls back on the hold half only because the tap half
    // is no longer customized.
    t->setIsCustomized_tap(false);
    info = getKeycodeInfo_TapHold(*t, KeycodeRegion::ANSI);
    EXPECT_EQ(info.tap.value, "b") << "only the hold half: both sides are the hold half";

    // The tap half was switched off above. It has to count again after this call, or both sides
    // would still show the hold half.
    setTapMacro(*t, "か");
    info = getKeycodeInfo_TapHold(*t, KeycodeRegion::ANSI);
    EXPECT_TRUE(info.tap.isMacroPlaceholder);
    EXPECT_EQ(info.hold.value, "b");
}

TEST(KeycodeInfoLookup, Failures) {
    // Tap/hold off: the tap half is looked up even when only the hold half is set.
    auto holdOnly = target();
    setHold(*holdOnly, TK(TK::LetterKeys::b));
    try {
        getKeycodeInfo_TapHold(*holdOnly, KeycodeRegion::ANSI);
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), ExportError::Case::invalidKeycodeList_tap);
        EXPECT_EQ(e.toDetail(), holdOnly);
    }
    // The lookup reports by throwing and leaves the record's own error mark unset.
    EXPECT_FALSE(holdOnly->error());

    // Both halves fail: the tap is reported.
    auto both = target();
    both->setIsTapHoldEnabled(true);
    both->setIsCustomized_tap(true);
    both->setIsCustomized_hold(true);
    try {
        getKeycodeInfo_TapHold(*both, KeycodeRegion::ANSI);
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), ExportError::Case::invalidKeycodeList_tap);
    }
    // With the tap half usable, the same call gets as far as the hold half, which is still
    // switched on without a key.
    setTap(*both, TK(TK::LetterKeys::a));
    try {
        getKeycodeInfo_TapHold(*both, KeycodeRegion::ANSI);
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), ExportError::Case::invalidKeycodeList_hold);
    }

    // Neither half set (a target kept for its multi-tap steps): refused as its unset tap half.
    auto neither = target();
    neither->setIsTapHoldEnabled(true);
    // The inner handler checks the case and rethrows, so that EXPECT_THROW still sees the
    // exception and its type.
    EXPECT_THROW(
        try { getKeycodeInfo_TapHold(*neither, KeycodeRegion::ANSI); } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), ExportError::Case::invalidKeycodeList_tap);
            throw;
        },
        ExportError);
    auto emptyStep = std::make_shared<ToDetail_multi>();
    EXPECT_THROW(getKeycodeInfo_TapHold_Multi(*emptyStep, KeycodeRegion::ANSI), ExportError);

    // A step whose hold half fails names that half's record.
    auto s = step(TK(TK::LetterKeys::a));
    // Switches the hold half on without giving it a key, so the tap half passes and the hold half
    // fails.
    s->setIsCustomized_hold(true);
    try {
        getKeycodeInfo_TapHold_Multi(*s, KeycodeRegion::ANSI);
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), ExportError::Case::invalidKeycodeList_multiAction);
        EXPECT_EQ(e.outputAndDisplay(), s->outputAndDisplay_hold());
    }
}

TEST(EventMembers, MacroPlaceholderIsNeverWritten) {
    // The type and text would make a writable member; the final true, which marks a macro
    // placeholder, is what must cause the refusal.
    KeycodeInfo placeholder{KarabinerEventType::key_code, "this message should not exist in json", {}, true};
    EXPECT_THROW(eventMembers(placeholder, *flags()), ExportError);
}

} // namespace
