/*
 * Pins the key catalogues themselves: which members each group has, in what order, and how a key
 * made from a member behaves. Lookups from text return an optional, while allKeys() lists the
 * members category by category. A key's identity is its category together with its member, so
 * equality, hashing and typed access are checked with texts that occur in two categories.
 */
#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"
#include "keycodes/Layer.h"

using namespace kq;

namespace {

// Gives the length of each run of neighbouring keys with the same category, in list order. Keys of
// categories A, A, B give {2, 1}. A category split over two places would show up as an extra run,
// so comparing the result checks grouping as well as counts. An empty list gives an empty result.
template <class Key>
std::vector<std::size_t> blockSizes(const std::vector<Key>& keys) {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The i == 0 test comes first: it opens the first run, so that sizes.back() is valid, and
        // keeps keys[i - 1] from reading before the start.
        if (i == 0 || keys[i].category() != keys[i - 1].category()) sizes.push_back(0);
        ++sizes.back();
    }
    return sizes;
}

} // namespace

TEST(KeyGroups, SharedGroupsInDeclarationOrder) {
    EXPECT_EQ(memberCount<ModifierKeys>(), 10u);
    EXPECT_EQ(rawValue(ModifierKeys::caps_lock), "caps_lock");
    EXPECT_EQ(rawValue(ModifierKeys::keyboard_fn), "keyboard_fn");
    EXPECT_EQ(memberCount<LetterKeys>(), 26u);
    EXPECT_EQ(rawValue(allMembers<LetterKeys>().back()), "z");
    // The digit row runs one…nine and ends with zero; the digits themselves are no raw values.
    EXPECT_EQ(rawValue(allMembers<NumberKeys>().front()), "one");
    EXPECT_EQ(rawValue(allMembers<NumberKeys>().back()), "zero");
    EXPECT_FALSE(memberFromRawValue<NumberKeys>("1"));
    EXPECT_EQ(memberCount<KeypadKeys>(), 19u);
    // The keypad digits do not start with zero: keypad_0 stands at index 15 of 19.
    EXPECT_EQ(allMembers<KeypadKeys>()[15], KeypadKeys::keypad_0);
    EXPECT_EQ(memberCount<MouseButtons>(), 32u);
    EXPECT_EQ(rawValue(MouseButtons::button32), "button32");
}

TEST(KeyGroups, ConstructionFromTextIsExact) {
    EXPECT_EQ(memberFromRawValue<KeypadKeys>("keypad_0"), KeypadKeys::keypad_0);
    // Neither a longer text that starts with a valid name nor one with a leading space may match.
    EXPECT_FALSE(memberFromRawValue<KeypadKeys>("keypad_10"));
    EXPECT_FALSE(memberFromRawValue<KeypadKeys>(" keypad_1"));
    EXPECT_FALSE(memberFromRawValue<ModifierKeys>("Caps_lock"));
    EXPECT_FALSE(memberFromRawValue<ModifierKeys>(""));
    // Long lists go through the hashed index; check both ends of one.
    EXPECT_EQ(memberFromRawValue<FromKeycode::ApplicationLaunchKeys>("al_contextaware_desktop_assistant"),
              FromKeycode::ApplicationLaunchKeys::al_contextaware_desktop_assistant);
    EXPECT_EQ(memberFromRawValue<FromKeycode::ApplicationLaunchKeys>("al_consumer_control_configuration"),
              FromKeycode::ApplicationLaunchKeys::al_consumer_control_configuration);
    // This spelling belongs to the target keys' launch group; the source group does not know it.
    EXPECT_FALSE(memberFromRawValue<FromKeycode::ApplicationLaunchKeys>("al_dictionalry"));
}

TEST(FromKeycodeValues, AllKeysOrderAndCounts) {
    const auto keys = FromKeycode::allKeys();
    ASSERT_EQ(keys.size(), 333u);
    // The eighteen runs add up to 333. When a member is added, the total, its run and the fixed
    // indexes further down may all need to change.
    EXPECT_EQ(blockSizes(keys),
              (std::vector<std::size_t>{10, 21, 8, 26, 10, 24, 17, 19, 17, 18, 5, 32, 4, 70, 8, 22, 1, 21}));
    EXPECT_EQ(keys.front(), FromKeycode(ModifierKeys::caps_lock));
    EXPECT_EQ(keys.back(), FromKeycode(FromKeycode::Others::fn));
    // The first sixteen runs add up to 311, so index 311 is the single generic desktop key and
    // index 312 opens the last run of 21.
    EXPECT_EQ(keys[311], FromKeycode(FromKeycode::GenericDesktopKeys::system_sleep));
    EXPECT_EQ(keys[312], FromKeycode(FromKeycode::Others::keypad_qual_sign_as400));
    // The set drops equal keys, so an unchanged size proves that no key is listed twice.
    const std::unordered_set<FromKeycode> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    // Stored forms keep their spelling letter for letter.
    EXPECT_EQ(FromKeycode(FromKeycode::MediaControls::volume_incremnt).rawValue(), "volume_incremnt");
    EXPECT_EQ(FromKeycode(FromKeycode::ApplicationLaunchKeys::al_Calendar_Or_Schedule).rawValue(),
              "al_Calendar_Or_Schedule");
    EXPECT_EQ(FromKeycode(FromKeycode::DPad::dpad_up).categoryKey(), "D_pad");
    EXPECT_EQ(FromKeycode(FromKeycode::FunctionKeys::f24).rawValue(), "f24");
}

TEST(ToKeycodeValues, AllKeysOrderAndCounts) {
    const auto keys = ToKeycode::allKeys();
    ASSERT_EQ(keys.size(), 363u);
    // Twenty-one runs adding up to 363. The second one is the layer keys, eight layers with three
    // members each.
    EXPECT_EQ(blockSizes(keys),
              (std::vector<std::size_t>{1, 24, 10, 18, 21, 46, 40, 8, 26, 10, 20, 21, 19, 7, 4, 2, 32, 28, 8, 10, 8}));
    EXPECT_EQ(keys[0], ToKeycode(ToKeycode::DisableThisKey::vk_none));
    EXPECT_EQ(keys[1], ToKeycode(ToKeycode::LayerKeys::layer1));
    EXPECT_EQ(keys.back(), ToKeycode(ToKeycode::Others::illumination_increment));
    for (const auto& k : keys) EXPECT_FALSE(k.isNotCustomized());
    // The table holds one key more than allKeys() returns: the "not customized" value, which the
    // loop above shows is not in the list.
    EXPECT_EQ(ToKeycode::table().keyCount(), 364u);
    const std::unordered_set<ToKeycode> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    EXPECT_EQ(ToKeycode(ToKeycode::ShiftOptionSymbols::acute_accent_).rawValue(), "acute_accent_");
    EXPECT_EQ(ToKeycode(ToKeycode::ApplicationLaunchKeys::al_dictionalry).rawValue(), "al_dictionalry");
    EXPECT_EQ(ToKeycode(ToKeycode::FunctionKeys::f20).rawValue(), "f20");
}

// Some texts occur in more than one category. Comparing only rawValue() would merge such keys, so
// the category has to take part in equality.
TEST(KeycodeEquality, SameTextInDifferentCategoriesDiffers) {
    const FromKeycode pcStop = FromKeycode::KeysInPCKeyboards::stop;
    const FromKeycode mediaStop = FromKeycode::MediaControls::stop;
    EXPECT_EQ(pcStop.rawValue(), mediaStop.rawValue());
    EXPECT_NE(pcStop, mediaStop);
    EXPECT_NE(FromKeycode(FromKeycode::MediaControls::mute), FromKeycode(FromKeycode::Others::mute));
    // Unequal keys may in general share a hash; this pair must not, which shows that the hash
    // depends on more than the text.
    EXPECT_NE(std::hash<FromKeycode>{}(pcStop), std::hash<FromKeycode>{}(mediaStop));

    const ToKeycode optionSection = ToKeycode::OptionSymbols::section;
    const ToKeycode plainSection = ToKeycode::ControlsAndSymbols::section;
    EXPECT_NE(optionSection, plainSection);
    EXPECT_EQ(optionSection, ToKeycode(ToKeycode::OptionSymbols::section));
    EXPECT_TRUE(optionSection.is(ToKeycode::OptionSymbols::section));
    EXPECT_FALSE(plainSection.is(ToKeycode::OptionSymbols::section));
    // member<Group>() gives the typed member when the key belongs to that group and an empty
    // optional otherwise, even if the other group has a member with the same text.
    EXPECT_EQ(plainSection.member<ToKeycode::ControlsAndSymbols>(), ToKeycode::ControlsAndSymbols::section);
    EXPECT_FALSE(plainSection.member<ToKeycode::OptionSymbols>());
}

TEST(ToKeycodeValues, LayerKeyNumber) {
    std::vector<int> layers;
    for (auto m : allMembers<ToKeycode::LayerKeys>())
        layers.push_back(static_cast<int>(*ToKeycode(m).layerKeyNumber()));
    // Each layer has its plain, on and off member next to one another, so every number appears
    // three times, and Layer values count from 1.
    EXPECT_EQ(layers, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8}));
    EXPECT_EQ(ToKeycode(ToKeycode::LayerKeys::layer5_off).layerKeyNumber(), Layer::layer5);
    // Keys outside the layer group have no layer number, so callers must test the optional before
    // using it.
    EXPECT_FALSE(ToKeycode(ModifierKeys::left_shift).layerKeyNumber());
    EXPECT_FALSE(ToKeycode(ToKeycode::DisableThisKey::vk_none).layerKeyNumber());
    EXPECT_FALSE(ToKeycode::notCustomized().layerKeyNumber());
}

TEST(KeycodeValues, MakeFromCategoryAndText) {
    EXPECT_EQ(FromKeycode::make(FromKeycode::Category::letter_keys, "a"), FromKeycode(LetterKeys::a));
    EXPECT_FALSE(FromKeycode::make(FromKeycode::Category::arrow_keys, "caps_lock"));
    // The lookup takes the stored spelling. The correctly spelt text is no member here, while the
    // stored "volume_incremnt" is.
    EXPECT_FALSE(ToKeycode::make(ToKeycode::Category::media_controls, "volume_increment"));
    EXPECT_EQ(ToKeycode::make(ToKeycode::Category::media_controls, "volume_incremnt"),
              ToKeycode(ToKeycode::MediaControls::volume_incremnt));
}
