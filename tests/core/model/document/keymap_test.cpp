/*
 * Checks how a keymap walks its keys across devices, finds the device a key belongs to, replaces a
 * device through a binding, and is stored as JSON. The tests share a small layout with one letter
 * per key, so that a walk over the keys can be compared as a string. Walking covers only the
 * devices in use, while the lookup of a key's device covers the others too; both pass over
 * disabled blocks.
 */
#include <gtest/gtest.h>

#include "../NoticeRecorder.h"
#include "LayoutFixtures.h"

using namespace kq;
using kq::test::key;
using kq::test::letter;
using kq::test::letters;
using kq::test::NoticeRecorder;

namespace {

// other: a, spacer, b | main: c, d (+ sub block e, off) | mouse: f
struct Layout {
    // Tests keep these pointers to ask for ids and also reach the same keys through the keymap.
    // The initialisers run before the constructor body, which places the keys into rows.
    std::shared_ptr<KeyboardKey> a = key(letter('a')), gap = test::spacer(), b = key(letter('b')), c = key(letter('c')),
                                 d = key(letter('d')), e = key(letter('e')), f = key(letter('f'));
    std::shared_ptr<Keymap> keymap;

    explicit Layout(DeviceSet inUse) {
        // With builtinSize the device holds its sub block, and key e in it, without enabling it.
        // That gives the tests a key which is present but must not be found.
        auto main = std::make_shared<DeviceRows>(Devices::main, test::rows({{c}, {d}, {}, {}, {}, {}}),
                                                 test::rows({{e}, {}, {}, {}, {}, {}}), test::emptyRows(),
                                                 KeyboardSize::builtinSize, false);
        keymap = test::keymap(test::device(Devices::other, test::rows({{a, gap, b}, {}, {}, {}, {}, {}})), main,
                              test::device(Devices::mouse, test::rows({{f}, {}, {}, {}, {}, {}})), inUse);
    }
};

// Turns a missing key into text, so that one table can expect both keys and no key.
std::string letterOf(const std::shared_ptr<KeyboardKey>& k) { return k ? letters({k}) : "none"; }

} // namespace

TEST(Keymap, WalksTheDevicesInUseInFixedOrder) {
    // The set is written in the reverse of the expected order, which shows that the walk does not
    // follow the order given here.
    Layout all({Devices::mouse, Devices::main, Devices::other});
    // The second a is the spacer, which letters prints as an a; it disappears from the list
    // without spacers.
    EXPECT_EQ(letters(all.keymap->enabledOrderedRows()), "aabcdf");
    EXPECT_EQ(letters(all.keymap->enabledKeysWithoutSpacers()), "abcdf");

    Layout two({Devices::main, Devices::other});
    EXPECT_EQ(letters(two.keymap->enabledKeysWithoutSpacers()), "abcd");

    Layout none({});
    EXPECT_TRUE(none.keymap->enabledOrderedRows().empty());
    EXPECT_TRUE(none.keymap->enabledKeysWithoutSpacers().empty());
    EXPECT_EQ(none.keymap->keyAfter(none.a->id()), nullptr);
}

// The key after a given one is looked up in the list of enabled keys without spacers. An id
// outside that list, such as a spacer's or one from a disabled block, has no successor, and
// neither has the last key.
TEST(Keymap, KeyAfter) {
    Layout l({Devices::other, Devices::main});
    struct Case {
        const char* name;
        std::optional<Uuid> id;
        std::string expected;
    } cases[] = {
        {"next in row, over a spacer", l.a->id(), "b"},
        {"last of other to first of main", l.b->id(), "c"},
        {"across rows", l.c->id(), "d"},
        {"last key of the list", l.d->id(), "none"},
        {"a spacer", l.gap->id(), "none"},
        {"a key of a disabled block", l.e->id(), "none"},
        {"a key of a device not in use", l.f->id(), "none"},
        {"an unknown id", Uuid::random(), "none"},
        {"no id", std::nullopt, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(letterOf(l.keymap->keyAfter(c.id)), c.expected) << c.name;
    // The devices in use are read at each call: d was the last key above, and once the mouse is
    // inserted its successor is f.
    l.keymap->validSections()->insert(Devices::mouse);
    EXPECT_EQ(letterOf(l.keymap->keyAfter(l.d->id())), "f");
}

// This search is wider than the one for the next key: it includes spacers and devices that are not
// in use. Disabled blocks are left out in both.
TEST(Keymap, SectionDetailOfAKey) {
    Layout l({Devices::main});
    EXPECT_EQ(l.keymap->sectionDetail(l.f->id()), l.keymap->mouse()->sectionDetail()) << "mouse is not in use";
    EXPECT_EQ(l.keymap->sectionDetail(l.gap->id()), l.keymap->other()->sectionDetail()) << "spacers count";
    EXPECT_EQ(l.keymap->sectionDetail(l.d->id()), l.keymap->main()->sectionDetail());
    EXPECT_EQ(l.keymap->sectionDetail(l.e->id()), nullptr) << "disabled blocks do not";
    EXPECT_EQ(l.keymap->sectionDetail(std::nullopt), nullptr);
    EXPECT_FALSE(l.keymap->deviceRowsBinding(std::nullopt).has_value());
    // The explicit optional makes this the lookup by key id. The function also takes a device, and
    // then returns a binding directly instead of an optional one.
    EXPECT_FALSE(l.keymap->deviceRowsBinding(std::optional<Uuid>(Uuid::random())).has_value());

    auto binding = l.keymap->deviceRowsBinding(std::optional<Uuid>(l.c->id()));
    ASSERT_TRUE(binding.has_value());
    EXPECT_EQ(binding->get(), l.keymap->main());
}

TEST(Keymap, DeviceBindingReplacesThePropertyWithANotice) {
    Layout l({Devices::main});
    auto binding = l.keymap->deviceRowsBinding(Devices::main);
    const auto replacement = test::device(Devices::main, test::emptyRows());
    NoticeRecorder notices;
    binding.set(replacement);
    // Exactly one notice from the keymap, carrying the property's name; the binding writes through
    // the keymap and reads the new value back from it.
    EXPECT_EQ(notices.fieldsOf(l.keymap.get()), (std::vector<std::string>{"main"}));
    EXPECT_EQ(l.keymap->main(), replacement);
    EXPECT_EQ(binding.get(), replacement);
}

TEST(Keymap, RoundTripAndRequiredKeys) {
    Layout l({Devices::main, Devices::mouse});
    l.keymap->setKeycodeRegion(KeycodeRegion::JIS);
    const Json stored = l.keymap->toJson();
    std::vector<std::string> keys;
    for (auto it = stored.begin(); it != stored.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"other", "main", "mouse", "validSections", "keycodeRegion"}));
    EXPECT_EQ(stored["keycodeRegion"], Json("JIS"));

    // Goes through text rather than handing over the Json value, so whatever dump and parse would
    // lose is noticed as well.
    const auto back = Keymap::fromJson(Json::parse(stored.dump()));
    EXPECT_EQ(back->toJson(), stored);
    EXPECT_EQ(back->keycodeRegion(), KeycodeRegion::JIS);
    EXPECT_EQ(back->validSections()->sections(), (DeviceSet{Devices::main, Devices::mouse}));
    EXPECT_EQ(letters(back->enabledKeysWithoutSpacers()), letters(l.keymap->enabledKeysWithoutSpacers()));
    // d ends the main device and the mouse is in use, so the next key is f. Finding it with the
    // old id shows that ids are read back and not made anew.
    EXPECT_EQ(back->keyAfter(l.d->id())->id(), l.f->id()) << "key ids survive the file";

    for (const char* name : {"other", "main", "mouse", "validSections", "keycodeRegion"}) {
        // Each round starts from a fresh copy, so exactly one member is missing at a time.
        Json missing = stored;
        missing.erase(name);
        EXPECT_THROW(Keymap::fromJson(missing), DecodingError) << name;
    }
    Json badRegion = stored;
    badRegion["keycodeRegion"] = "US";
    EXPECT_THROW(Keymap::fromJson(badRegion), DecodingError);
}
