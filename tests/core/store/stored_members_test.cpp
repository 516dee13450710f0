// Every member that a class describes as stored, set to a value other than a new object's, must be
// carried by the file and the lossless coding and read back from both, read alike by the streaming
// reader and the tree decoder, reach the coding cache (the owning key is coded again and the text
// changes), come back with one undo and go with a reset. The cases come from the descriptions
// themselves: a member added to one is tested here without a line written for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "LibraryFixtures.h"
#include "../model/NoticeRecorder.h"
#include "model/ChangeHub.h"
#include "model/StoredMembers.h"
#include "model/document/Configuration.h"
#include "store/CodingCache.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationReader.h"

using namespace kq;
using kq::test::smallConfiguration;
using kq::test::StepRecorder;

namespace {

// A value of each described type other than a new object's `initial`.
bool otherValue(bool initial) { return !initial; }
double otherValue(double initial) { return initial + 17.5; }
std::string otherValue(const std::string& initial) { return initial + "·x"; }
template <MemberEnum E>
E otherValue(E initial) {
    return static_cast<E>((static_cast<std::size_t>(initial) + 1) % memberCount<E>());
}
std::shared_ptr<OutputAndDisplay> otherValue(const std::shared_ptr<OutputAndDisplay>&) {
    return std::make_shared<OutputAndDisplay>(ToKeycode::LetterKeys::r, "R", false, Layer::layer2);
}
std::shared_ptr<WithModifier> otherValue(const std::shared_ptr<WithModifier>&) {
    auto flags = std::make_shared<WithModifier>();
    flags->setIsWithShift(true);
    return flags;
}
Uuid otherValue(const Uuid&) { return Uuid::random(); }
std::shared_ptr<FromDetail> otherValue(const std::shared_ptr<FromDetail>&) {
    return std::make_shared<FromDetail>(FromKeycode(LetterKeys::z), "Zz", false, KeycodeRegion::ANSI);
}
std::shared_ptr<ToDetailForEachCondition> otherValue(const std::shared_ptr<ToDetailForEachCondition>&) {
    auto targets = ToDetailForEachCondition::makeDefault();
    targets->condition(SpecificCondition::condition1)->layer(Layer::layer1)->setIsTapHoldEnabled(true);
    return targets;
}
std::vector<CustomUUID> otherValue(const std::vector<CustomUUID>& initial) {
    auto ids = initial;
    ids.push_back(CustomUUID{Uuid::random()});
    return ids;
}
std::shared_ptr<ToDetail> otherValue(const std::shared_ptr<ToDetail>&) {
    auto target = std::make_shared<ToDetail>();
    target->setIsCustomized_tap(true);
    return target;
}
std::shared_ptr<Rows> otherValue(const std::shared_ptr<Rows>&) { return Rows::make({}, true, RowIndex::row3); }
std::shared_ptr<KeyboardSectionDetail> otherValue(const std::shared_ptr<KeyboardSectionDetail>&) {
    return std::make_shared<KeyboardSectionDetail>(Devices::mouse, true, "1452", "833");
}
std::shared_ptr<MultiTapHoldCollection> otherValue(const std::shared_ptr<MultiTapHoldCollection>&) {
    auto steps = std::make_shared<MultiTapHoldCollection>();
    auto step = std::make_shared<ToDetail_multi>();
    step->setIsCustomized_tap(true);
    steps->add(step);
    return steps;
}
ConditionType otherValue(ConditionType initial) {
    return kAllConditionTypes[(static_cast<std::size_t>(initial) + 1) % kAllConditionTypes.size()];
}
std::optional<std::string> otherValue(const std::optional<std::string>& initial) {
    return initial ? std::nullopt : std::optional<std::string>("library·x");
}
ToKeycode otherValue(ToKeycode initial) {
    const ToKeycode r = ToKeycode::LetterKeys::r;
    return initial == r ? ToKeycode(ToKeycode::LetterKeys::s) : r;
}
FromKeycode otherValue(FromKeycode initial) {
    const FromKeycode y = LetterKeys::y;
    return initial == y ? FromKeycode(LetterKeys::z) : y;
}
std::shared_ptr<ToDetail_macroCollection> otherValue(const std::shared_ptr<ToDetail_macroCollection>&) {
    return ToDetail_macroCollection::make({std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::q)});
}
std::shared_ptr<KeyboardKey> otherValue(const std::shared_ptr<KeyboardKey>&) {
    return std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::k), 1.5, KeyShape::square, false, KeycodeRegion::ANSI);
}
// A row without its last key (its order list still names it, which a reader passes over), or with
// one key where it had none.
Rows::Keys otherValue(const Rows::Keys& initial) {
    auto keys = initial;
    if (keys.empty()) keys.push_back(otherValue(std::shared_ptr<KeyboardKey>()));
    else keys.pop_back();
    return keys;
}
std::shared_ptr<DeviceDetail> otherValue(const std::shared_ptr<DeviceDetail>&) {
    return std::make_shared<DeviceDetail>(Devices::mouse, true, "1452", "833");
}
std::shared_ptr<ConditionDetailCollection> otherValue(const std::shared_ptr<ConditionDetailCollection>&) {
    auto slots = std::make_shared<ConditionDetailCollection>();
    slots->conditionDetail(SpecificCondition::condition1)->setName("Other");
    return slots;
}
std::shared_ptr<Selections> otherValue(const std::shared_ptr<Selections>&) {
    auto selections = std::make_shared<Selections>();
    selections->setLayer(Layer::layer3);
    return selections;
}
std::shared_ptr<Keymap> otherValue(const std::shared_ptr<Keymap>&) {
    auto keymap = kq::test::smallKeymap();
    keymap->main()->setIsEnableSub(true);
    return keymap;
}
KeycodeRegion otherValue(KeycodeRegion initial) {
    return initial == KeycodeRegion::JIS ? KeycodeRegion::ISO : KeycodeRegion::JIS;
}
// A full-size device, its ten-key block on, where the fixture's are built-in size.
std::shared_ptr<DeviceRows> otherValue(const std::shared_ptr<DeviceRows>&) {
    return std::make_shared<DeviceRows>(Devices::mouse, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                        KeyboardSize::fullSize, false);
}
DeviceSet otherValue(const DeviceSet& initial) {
    return initial.contains(Devices::other) ? DeviceSet{Devices::main} : DeviceSet{Devices::other, Devices::main};
}
std::shared_ptr<DeviceSections> otherValue(const std::shared_ptr<DeviceSections>& initial) {
    return std::make_shared<DeviceSections>(otherValue(initial->sections()));
}
std::shared_ptr<ComboForEachCondition> otherValue(const std::shared_ptr<ComboForEachCondition>&) {
    auto combos = std::make_shared<ComboForEachCondition>();
    combos->comboArray(SpecificCondition::condition1, Layer::layer1)
        ->setArray({std::make_shared<Combo>(std::make_shared<ToDetail>())});
    return combos;
}
std::shared_ptr<MacroCollection> otherValue(const std::shared_ptr<MacroCollection>&) {
    return MacroCollection::make({kq::test::macroNamed("Other")});
}

// A write inside a sub-object that its owner's coding shows (not a write of the owner's member).
void writeInside(OutputAndDisplay& record) { record.setDisplay("S"); }
void writeInside(WithModifier& flags) { flags.setIsWithControl(!flags.isWithControl()); }
void writeInside(MultiTapHoldCollection& steps) { steps.add(std::make_shared<ToDetail_multi>()); }
void writeInside(FromDetail& source) { source.setDisplay("S"); }
void writeInside(ToDetailForEachCondition& targets) {
    targets.condition(SpecificCondition::condition4)->layer(Layer::layer4)->setIsTapHoldEnabled(true);
}
void writeInside(Rows& block) { block.setEnableArrowKeys(!block.enableArrowKeys()); }
void writeInside(KeyboardSectionDetail& section) { section.deviceDetail()->setDevice_name("S"); }
void writeInside(ToDetail_macroCollection& steps) {
    auto more = steps.collection();
    more.push_back(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::w));
    steps.setCollection(std::move(more));
}
void writeInside(ToDetail& target) { target.setIsTapHoldEnabled(!target.isTapHoldEnabled()); }
void writeInside(KeyboardKey& key) { key.setUnitSize(key.unitSize() + 1.0); }
void writeInside(DeviceDetail& device) { device.setDevice_name("S"); }
void writeInside(ConditionDetailCollection& slots) {
    auto slot = slots.conditionDetail(SpecificCondition::condition5);
    slot->setIsEnabled(!slot->isEnabled());
}
void writeInside(Selections& selections) { selections.setToTab(otherValue(selections.toTab())); }
void writeInside(Keymap& keymap) { keymap.other()->setIsEnableTenkey(!keymap.other()->isEnableTenkey()); }
void writeInside(DeviceRows& device) { device.setIsEnableTenkey(!device.isEnableTenkey()); }
void writeInside(DeviceSections& sections) {
    if (sections.contains(Devices::mouse)) sections.remove(Devices::mouse);
    else sections.insert(Devices::mouse);
}
void writeInside(ComboForEachCondition& combos) {
    combos.comboArray(SpecificCondition::condition6, Layer::layer6)
        ->setArray({std::make_shared<Combo>(std::make_shared<ToDetail>())});
}
void writeInside(MacroCollection& macros) { macros.setCollection({kq::test::macroNamed("Inside")}); }

// Sets the switches that the file form asks for before it writes `member`, which is set already:
// every other flag, then each enumeration's cases in turn, until the file form writes it.
template <class Owner, class Described>
bool switchOnForFile(Owner& owner, const Described& described) {
    if (described.isInFile(owner)) return true;
    forEachStored<Owner>([&](const auto& other) {
        if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(other)>::Type, bool>)
            if (other.key != described.key) (owner.*other.set)(true);
    });
    bool written = described.isInFile(owner);
    forEachStored<Owner>([&](const auto& other) {
        using Other = std::remove_cvref_t<decltype(other)>;
        if constexpr (Other::kind == StoredKind::enumeration)
            if (!written && other.key != described.key)
                for (auto each : allMembers<typename Other::Type>()) {
                    (owner.*other.set)(each);
                    if ((written = described.isInFile(owner))) break;
                }
    });
    return written;
}

// The coding of a class with two forms, or with one.
template <class Owner>
Json coded(const Owner& owner, JsonForm form) {
    if constexpr (requires { owner.toJson(form); }) return owner.toJson(form);
    else return owner.toJson();
}

std::shared_ptr<KeyboardKey> homeKey(const Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
}

// Where each described class is found in a configuration, and how the window resets it.
struct TargetHome {
    using Owner = ToDetail;
    static constexpr bool inKey = true;
    static ToDetail& locate(const Configuration& configuration) {
        return *homeKey(configuration)->toDetail(SpecificCondition::condition3, Layer::layer2);
    }
    static void reset(ToDetail& target) { target.reset(); }
};

// A multi-tap step of the target above.
struct StepHome {
    using Owner = ToDetail_multi;
    static constexpr bool inKey = true;
    static void prepare(Configuration& configuration) {
        ToDetail& target = TargetHome::locate(configuration);
        target.setIsMultiTapHoldEnabled(true); // else the file form leaves the steps out
        target.multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    }
    // In stored order, as the combo below.
    static ToDetail_multi& locate(const Configuration& configuration) {
        return *TargetHome::locate(configuration).multiTapHoldCollection()->_collection().at(0);
    }
    static void reset(ToDetail_multi& step) { step.reset(); }
};

// The records of the target's tap half, customized so that the file form writes them.
struct OutputHome {
    using Owner = OutputAndDisplay;
    static constexpr bool inKey = true;
    static void prepare(Configuration& configuration) { TargetHome::locate(configuration).setIsCustomized_tap(true); }
    static OutputAndDisplay& locate(const Configuration& configuration) {
        return *TargetHome::locate(configuration).outputAndDisplay_tap();
    }
};

struct ModifiersHome {
    using Owner = WithModifier;
    static constexpr bool inKey = true;
    static void prepare(Configuration& configuration) { OutputHome::prepare(configuration); }
    static WithModifier& locate(const Configuration& configuration) {
        return *TargetHome::locate(configuration).withModifier_tap();
    }
};

// The source of the target's key.
struct SourceHome {
    using Owner = FromDetail;
    static constexpr bool inKey = true;
    static FromDetail& locate(const Configuration& configuration) { return *homeKey(configuration)->fromDetail(); }
};

// An arrow key: a key that no row's order lists, so that its id may change.
struct KeyHome {
    using Owner = KeyboardKey;
    static constexpr bool inKey = true;
    static KeyboardKey& locate(const Configuration& configuration) {
        return *configuration.keymap()->main()->mainRows()->arrow_up();
    }
};

struct ComboHome {
    using Owner = Combo;
    static constexpr bool inKey = false;
    static const std::shared_ptr<ComboArray>& list(const Configuration& configuration) {
        return configuration.comboCollection()->comboArray(SpecificCondition::condition2, Layer::layer3);
    }
    static void prepare(Configuration& configuration) {
        list(configuration)->setArray({std::make_shared<Combo>(std::make_shared<ToDetail>())});
    }
    // In stored order: the order list names combos by id, and the id is one of the members changed.
    static Combo& locate(const Configuration& configuration) { return *list(configuration)->_array().at(0); }
};

// The other device: replacing its blocks replaces keys, so no count of keys coded is checked.
struct DeviceRowsHome {
    using Owner = DeviceRows;
    static constexpr bool inKey = false;
    static DeviceRows& locate(const Configuration& configuration) { return *configuration.keymap()->other(); }
};

struct DeviceHome {
    using Owner = DeviceDetail;
    static constexpr bool inKey = false;
    static DeviceDetail& locate(const Configuration& configuration) {
        return *configuration.keymap()->main()->sectionDetail()->deviceDetail();
    }
};

struct ConditionHome {
    using Owner = ConditionDetail;
    static constexpr bool inKey = false;
    static ConditionDetail& locate(const Configuration& configuration) {
        return *configuration.conditionDetailCollection()->conditionDetail(SpecificCondition::condition2);
    }
};

// A user macro of two steps.
struct MacroHome {
    using Owner = Macro;
    static constexpr bool inKey = false;
    static void prepare(Configuration& configuration) {
        auto steps = ToDetail_macroCollection::make({std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::m),
                                                     std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::n)});
        configuration.macroCollection()->setCollection({std::make_shared<Macro>("Macro", std::nullopt, steps)});
    }
    // In stored order: the order list names macros by id, and the id is one of the members changed.
    static Macro& locate(const Configuration& configuration) {
        return *configuration.macroCollection()->_collection().at(0);
    }
};

// The second step of that macro.
struct MacroStepHome {
    using Owner = ToDetail_macro;
    static constexpr bool inKey = false;
    static void prepare(Configuration& configuration) { MacroHome::prepare(configuration); }
    static ToDetail_macro& locate(const Configuration& configuration) {
        return *MacroHome::locate(configuration).toDetailCollection()->_collection().at(1);
    }
};

// A block of the main keyboard: replacing its rows replaces keys, so no count of keys coded is
// checked.
struct RowsHome {
    using Owner = Rows;
    static constexpr bool inKey = false;
    static Rows& locate(const Configuration& configuration) { return *configuration.keymap()->main()->mainRows(); }
};

struct SectionHome {
    using Owner = KeyboardSectionDetail;
    static constexpr bool inKey = false;
    static KeyboardSectionDetail& locate(const Configuration& configuration) {
        return *configuration.keymap()->main()->sectionDetail();
    }
};

// The selection, with a combo and a macro of two steps to select.
struct SelectionsHome {
    using Owner = Selections;
    static constexpr bool inKey = false;
    static void prepare(Configuration& configuration) {
        ComboHome::prepare(configuration);
        MacroHome::prepare(configuration);
    }
    static Selections& locate(const Configuration& configuration) { return *configuration.selections(); }
    // A selection points at the configuration's own objects.
    static std::shared_ptr<KeyboardKey> otherValue(const Configuration& configuration,
                                                   const std::shared_ptr<KeyboardKey>&) {
        return homeKey(configuration);
    }
    static std::shared_ptr<Combo> otherValue(const Configuration& configuration, const std::shared_ptr<Combo>&) {
        return ComboHome::list(configuration)->_array().at(0);
    }
    static std::shared_ptr<Macro> otherValue(const Configuration& configuration, const std::shared_ptr<Macro>&) {
        return configuration.macroCollection()->_collection().at(0);
    }
    static std::shared_ptr<ToDetail_macro> otherValue(const Configuration& configuration,
                                                      const std::shared_ptr<ToDetail_macro>&) {
        return MacroHome::locate(configuration).toDetailCollection()->_collection().at(1);
    }
    // It names them in the lossless form, so it is read back as a configuration reads it.
    static std::shared_ptr<Selections> decode(const Configuration& configuration, const Json& coding) {
        auto copy = Configuration::fromJson(configuration.toJson(JsonForm::lossless));
        copy->restoreSelections(coding);
        return copy->selections();
    }
};

// The layout: replacing a device replaces keys, so no count of keys coded is checked.
struct KeymapHome {
    using Owner = Keymap;
    static constexpr bool inKey = false;
    static Keymap& locate(const Configuration& configuration) { return *configuration.keymap(); }
};

struct DeviceSectionsHome {
    using Owner = DeviceSections;
    static constexpr bool inKey = false;
    static DeviceSections& locate(const Configuration& configuration) {
        return *configuration.keymap()->validSections();
    }
};

struct ConfigurationHome {
    using Owner = Configuration;
    static constexpr bool inKey = false;
    static Configuration& locate(const Configuration& configuration) {
        return const_cast<Configuration&>(configuration);
    }
};

// A value other than `initial` for the home's member, from the configuration where the home says.
template <class Home, class T>
T otherValueIn(const Configuration& configuration, const T& initial) {
    if constexpr (requires { Home::otherValue(configuration, initial); })
        return Home::otherValue(configuration, initial);
    else return otherValue(initial);
}

// The owner read back alone from its coding, or as the home says.
template <class Home>
auto decodedAlone(const Configuration& configuration, const Json& coding) {
    if constexpr (requires { Home::decode(configuration, coding); }) return Home::decode(configuration, coding);
    else return Home::Owner::fromJson(coding);
}

// What one read of `bytes` gives for the owner, both ways: the member's value `expected`, and the
// owner's coding in `form` as `original` codes.
template <class Home, class Member>
void expectBothReadersAgree(const std::string& bytes, ConfigurationSource source, const Member& member,
                            const typename Home::Owner& original, JsonForm form) {
    SCOPED_TRACE(form == JsonForm::file ? "file" : "stored row");
    const ConfigurationRead read = readConfiguration(bytes, source);
    ASSERT_TRUE(read) << read.reason;
    EXPECT_FALSE(read.keysReadAsTrees) << "the reader's events could not build a key the tree decoder reads";
    const auto tree = Configuration::fromJson(Json::parse(bytes));
    for (const auto* configuration : {read.configuration.get(), tree.get()}) {
        const auto& owner = Home::locate(*configuration);
        EXPECT_EQ(member.toJson(owner, JsonForm::lossless), member.toJson(original, JsonForm::lossless));
        EXPECT_EQ(coded(owner, form), coded(original, form));
    }
}

template <class Home, class Member>
void checkMember(const Member& member) {
    using Described = Member;
    using Owner = typename Home::Owner;
    SCOPED_TRACE(std::string(member.key));
    auto configuration = smallConfiguration("Members");
    if constexpr (requires { Home::prepare(*configuration); }) Home::prepare(*configuration);
    Owner& owner = Home::locate(*configuration);
    const Json initial = member.toJson(owner, JsonForm::lossless);

    CodingCache cache;
    const std::string before = cache.encode(*configuration);
    StepRecorder recorder;
    {
        ActionScope action("Set");
        (owner.*member.set)(otherValueIn<Home>(*configuration, owner.*member.member));
    }
    ASSERT_NE(member.toJson(owner, JsonForm::lossless), initial) << "no other value";

    // The cache codes the owning key again, and the saved text changes.
    const std::string after = cache.encode(*configuration);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, configuration->toJson(JsonForm::lossless).dump());
    if (Home::inKey) {
        EXPECT_EQ(cache.keysCodedLastTime(), 1u);
    }

    // The lossless form carries it and reads it back.
    const Json lossless = coded(owner, JsonForm::lossless);
    ASSERT_TRUE(lossless.contains(member.key));
    EXPECT_EQ(lossless[member.key], member.toJson(owner, JsonForm::lossless));
    EXPECT_EQ(coded(*decodedAlone<Home>(*configuration, lossless), JsonForm::lossless), lossless);
    expectBothReadersAgree<Home>(after, ConfigurationSource::storedRow, member, owner, JsonForm::lossless);

    // One undo restores it.
    ASSERT_EQ(recorder.count(), 1u);
    recorder.last().undo();
    EXPECT_EQ(member.toJson(owner, JsonForm::lossless), initial);
    EXPECT_EQ(cache.encode(*configuration), before);
    recorder.last().redo();
    EXPECT_NE(member.toJson(owner, JsonForm::lossless), initial);

    // The file form carries it once its switches are on, and reads it back.
    ASSERT_TRUE(switchOnForFile(owner, member)) << "the file form never writes it";
    const Json file = coded(owner, JsonForm::file);
    ASSERT_TRUE(file.contains(member.key));
    EXPECT_EQ(file[member.key], member.toJson(owner, JsonForm::file));
    const auto decoded = decodedAlone<Home>(*configuration, file);
    EXPECT_EQ(member.toJson(*decoded, JsonForm::lossless), member.toJson(owner, JsonForm::lossless));
    EXPECT_EQ(coded(*decoded, JsonForm::file), file);
    // The file writer, which writes a key at a time, writes what the file coding does.
    const EncodedConfigurationFile written = encodeConfigurationFile(*configuration);
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(written.bytes, configuration->toJson(JsonForm::file).dump());
    expectBothReadersAgree<Home>(written.bytes, ConfigurationSource::file, member, owner, JsonForm::file);

    // A write inside a sub-object reaches the cache too.
    if constexpr ((Described::kind == StoredKind::object || Described::kind == StoredKind::list) &&
                  !Described::isValueList) {
        const std::string beforeInside = cache.encode(*configuration);
        writeInside(*(owner.*member.member));
        const std::string afterInside = cache.encode(*configuration);
        EXPECT_NE(afterInside, beforeInside) << "a write inside the sub-object did not reach the saved text";
        EXPECT_EQ(afterInside, configuration->toJson(JsonForm::lossless).dump());
    }

    // A reset gives a new object's value back.
    if constexpr (Described::hasDefault) {
        if constexpr (requires { Home::reset(owner); }) {
            Home::reset(owner);
        } else {
            resetStored(owner);
        }
        EXPECT_TRUE(member.isDefault(owner));
    }
}

template <class Home>
void checkEveryMember() {
    forEachStored<typename Home::Owner>([](const auto& member) { checkMember<Home>(member); });
}

// Every key the class's codings write is a described one.
template <class Owner>
void expectOnlyDescribedKeys(const Json& coding, std::initializer_list<std::string_view> others = {}) {
    for (const auto& [key, value] : coding.items()) {
        const bool other = std::find(others.begin(), others.end(), key) != others.end();
        EXPECT_TRUE(other || storedPosition<Owner>(key) >= 0) << key << " is written but not described";
    }
}

} // namespace

TEST(StoredMembers, EveryTargetMemberIsStoredReadAndUndone) { checkEveryMember<TargetHome>(); }
TEST(StoredMembers, EveryMultiTapStepMemberIsStoredReadAndUndone) { checkEveryMember<StepHome>(); }
TEST(StoredMembers, EveryKeyMemberIsStoredReadAndUndone) { checkEveryMember<KeyHome>(); }
TEST(StoredMembers, EveryOutputRecordMemberIsStoredReadAndUndone) { checkEveryMember<OutputHome>(); }
TEST(StoredMembers, EveryModifierFlagIsStoredReadAndUndone) { checkEveryMember<ModifiersHome>(); }
TEST(StoredMembers, EveryKeySourceMemberIsStoredReadAndUndone) { checkEveryMember<SourceHome>(); }
TEST(StoredMembers, EveryComboMemberIsStoredReadAndUndone) { checkEveryMember<ComboHome>(); }
TEST(StoredMembers, EveryDeviceBlockMemberIsStoredReadAndUndone) { checkEveryMember<DeviceRowsHome>(); }
TEST(StoredMembers, EveryDeviceMemberIsStoredReadAndUndone) { checkEveryMember<DeviceHome>(); }

TEST(StoredMembers, EveryMacroMemberIsStoredReadAndUndone) { checkEveryMember<MacroHome>(); }
TEST(StoredMembers, EveryMacroStepMemberIsStoredReadAndUndone) { checkEveryMember<MacroStepHome>(); }

TEST(StoredMembers, EveryConditionMemberIsStoredReadAndUndone) { checkEveryMember<ConditionHome>(); }

TEST(StoredMembers, EveryBlockMemberIsStoredReadAndUndone) { checkEveryMember<RowsHome>(); }
TEST(StoredMembers, EverySectionDetailMemberIsStoredReadAndUndone) { checkEveryMember<SectionHome>(); }
TEST(StoredMembers, EverySelectionMemberIsStoredReadAndUndone) { checkEveryMember<SelectionsHome>(); }
TEST(StoredMembers, EveryKeymapMemberIsStoredReadAndUndone) { checkEveryMember<KeymapHome>(); }
TEST(StoredMembers, EveryDeviceSetMemberIsStoredReadAndUndone) { checkEveryMember<DeviceSectionsHome>(); }
TEST(StoredMembers, EveryConfigurationMemberIsStoredReadAndUndone) { checkEveryMember<ConfigurationHome>(); }

TEST(StoredMembers, TheFileFormWritesTheMembersInItsOrder) {
    // The file form writes a style's own flag right after the style, ahead of the timings.
    auto target = std::make_shared<ToDetail>();
    target->setIsTapHoldEnabled(true);
    target->setTapHoldType(TapHoldType::duration);
    target->setIs_lazy(true);
    target->setIs_held_down_threshold_enabled(true);
    EXPECT_EQ(target->toJson().dump(),
              R"({"isTapHoldEnabled":true,"tapHoldType":"duration","is_lazy":true,)"
              R"("is_held_down_threshold_enabled":true,"to_if_held_down_threshold_milliseconds":200.0})");
    EXPECT_EQ(target->toJson(JsonForm::lossless).dump(),
              R"({"isTapHoldEnabled":true,"tapHoldType":"duration","is_held_down_threshold_enabled":true,)"
              R"("is_lazy":true})");
    expectOnlyDescribedKeys<ToDetail>(target->toJson(JsonForm::lossless));
}

TEST(StoredMembers, TheRecordsWriteOnlyDescribedMembers) {
    auto output = std::make_shared<OutputAndDisplay>(ToKeycode::LetterKeys::r, "R", true, Layer::layer2);
    expectOnlyDescribedKeys<OutputAndDisplay>(output->toJson(JsonForm::lossless));
    auto flags = std::make_shared<WithModifier>();
    forEachStored<WithModifier>([&](const auto& member) { ((*flags).*member.set)(true); });
    expectOnlyDescribedKeys<WithModifier>(flags->toJson(JsonForm::lossless));
    auto source = std::make_shared<FromDetail>(FromKeycode(LetterKeys::z), "Zz", true, KeycodeRegion::ANSI);
    expectOnlyDescribedKeys<FromDetail>(source->toJson());
}

namespace probe {

// A class with a property left out of its description, one listed as not stored, and one both
// described and listed.
class Probe : public ModelObject {
public:
    KQ_PROPERTY(bool, described, setDescribed) = false;
    KQ_PROPERTY(bool, forgotten, setForgotten) = false;
    KQ_SHOWN_TEXT_PROPERTY(marker, setMarker);
    KQ_PROPERTY(double, twice, setTwice) = 0.0;
    friend struct kq::StoredMembers<Probe>;
};

} // namespace probe

template <>
struct kq::StoredMembers<probe::Probe> {
    using T = probe::Probe;
    static constexpr auto list = std::tuple{
        persist::value("described", &T::described_, &T::setDescribed, false),
        persist::value("twice", &T::twice_, &T::setTwice, 0.0),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::marker_, "shown only while it is set"),
        persist::notStored(&T::twice_, "listed by mistake"),
    };
};

// The check that keeps a class's properties and its description together (a coding of the probe
// would not compile) finds the property that a description forgot and the one it names twice;
// every described class passes it, and tests name properties as the description does.
TEST(StoredMembers, APropertyOutsideTheDescriptionIsFound) {
    EXPECT_EQ(propertiesNotDescribedOnce<probe::Probe>(), (std::vector<std::string_view>{"forgotten", "twice"}));
    EXPECT_TRUE(propertiesNotDescribedOnce<ToDetail>().empty());
    EXPECT_TRUE(propertiesNotDescribedOnce<Combo>().empty());
    EXPECT_TRUE(propertiesNotDescribedOnce<Configuration>().empty());
    // The property's name, where the file's key differs from it.
    const auto names = storedPropertyNames<ToDetail>();
    EXPECT_EQ(names.size(), storedCount<ToDetail>);
    EXPECT_NE(std::ranges::find(names, "userJSONEContent"), names.end());
    EXPECT_EQ(std::ranges::find(names, "userJSONContent"), names.end());
}
