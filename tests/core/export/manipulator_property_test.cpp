// For many random valid targets, every key manipulator parses as JSON, passes the linter and holds
// no placeholder text.

#include <gtest/gtest.h>

#include <random>

#include "ExportFixtures.h"
#include "KarabinerLint.h"
#include "export/JSONExporter.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using FK = FromKeycode;

// Draws the arguments of a keyManipulators call from one seeded generator. Each draw advances the
// shared rng_, so adding, removing or reordering one changes the cases that follow it.
class RandomTargets {
public:
    explicit RandomTargets(unsigned seed) : rng_(seed) {
        // The two macros differ in shape: two steps of ordinary keys against a single step on a
        // layer key. Both must be in macros_, since fill hands out their identifiers.
        user_ = macro("user", {{TK(TK::LetterKeys::h), {true, true}}, {TK(TK::ShiftSymbols::colon), {false}}}, 90);
        single_ = macro("single", {{TK(TK::LayerKeys::layer3_on), {true, true}}}, 91);
        macros_ = macros({user_, single_});
    }

    // The drawn number lies in [0, 1), so a chance of 0 never succeeds and a chance of 1 always
    // does.
    bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(rng_) < p; }
    // Gives 0 to n - 1; n must be at least 1, which also means that pick needs a list that is not
    // empty.
    int below(int n) { return std::uniform_int_distribution<>(0, n - 1)(rng_); }
    template <class T>
    const T& pick(const std::vector<T>& list) {
        // The reference points into the list. When the list is a temporary, the result must be
        // copied or used up within the same full expression, as the callers here do.
        return list[below(static_cast<int>(list.size()))];
    }

    // Braced initialisers are evaluated from left to right, so the six draws have a fixed order.
    Flags flagsAtRandom() { return {chance(0.5), chance(0.3), chance(0.3), chance(0.3), chance(0.3), chance(0.2)}; }
    double milliseconds() { return std::uniform_real_distribution<>(0, 3000)(rng_); }

    // A half: a key, or (when allowed) a macro; returns the macro identifier or none.
    template <class Half>
    void fill(Half& half, bool tap, bool allowMacro) {
        // Drawn before it is decided whether the half is a macro, so a half that becomes a key
        // uses up this draw as well.
        const std::string macroID =
            pick(std::vector<std::string>{user_->id().text(), single_->id().text(), "か", "{}"});
        if (allowMacro && chance(0.2)) {
            if (tap) setTapMacro(half, macroID);
            else setHoldMacro(half, macroID);
            return;
        }
        auto record = output(pick(keys_));
        auto with = flags(flagsAtRandom());
        if (tap) half.applyTap(*record, *with);
        else half.applyHold(*record, *with);
    }

    std::shared_ptr<ToDetail> target() {
        auto t = std::make_shared<ToDetail>();
        t->setIsTapHoldEnabled(chance(0.5));
        t->setTapHoldType(chance(0.5) ? TapHoldType::duration : TapHoldType::chord);
        t->setIs_lazy(chance(0.3));
        t->setIs_repeat(chance(0.3));
        t->setIs_held_down_threshold_enabled(chance(0.5));
        // The times are set whether or not their switch is on, so values left behind a
        // switched-off setting are covered too.
        t->setTo_if_held_down_threshold_milliseconds(milliseconds());
        t->setIs_alone_timeout_enabled(chance(0.5));
        t->setTo_if_alone_timeout_milliseconds(milliseconds());
        t->setIsMultiTapThresholdEnabled(chance(0.5));
        t->setMultiTapThreshold(milliseconds());
        // A valid target: the tap half always with tap/hold off, at least one half with it on.
        const int halves = t->isTapHoldEnabled() ? 1 + below(3) : 1 + 2 * below(2);
        // Bit 1 of halves stands for the tap, bit 2 for the hold. With tap/hold on, 1 + below(3)
        // gives 1, 2 or 3: tap, hold or both. With it off, 1 + 2 * below(2) gives 1 or 3, so the
        // tap is there and a hold may be left over beside it.
        if (halves & 1) fill(*t, true, true);
        if (halves & 2) fill(*t, false, true);
        if (chance(0.5)) {
            t->setIsMultiTapHoldEnabled(true);
            // Zero to four steps; multi-tap switched on without any step counts as valid.
            const int steps = below(5);
            for (int i = 0; i < steps; ++i) {
                auto s = std::make_shared<ToDetail_multi>();
                // Unlike the target itself, a step may get 0 and so have neither half.
                const int stepHalves = below(4);
                if (stepHalves & 1) fill(*s, true, true);
                if (stepHalves & 2) fill(*s, false, true);
                t->multiTapHoldCollection()->add(s);
            }
        }
        return t;
    }

    std::shared_ptr<ConditionDetail> slot() {
        // Quotes, a backslash, a tab, an empty name and non-ASCII text, to exercise the escaping
        // wherever a name reaches the JSON.
        static const std::vector<std::string> names{"Safari", "", "quote \" and \\ slash", "日本語", "tab\there"};
        switch (below(3)) {
        case 0:
            return kq::test::slot(ConditionType::appllication, pick(names),
                                  pick(std::vector<std::string>{"com.apple.Safari", "^com\\.apple\\..*$", ""}));
        case 1:
            return kq::test::slot(ConditionType::input_source, pick(names),
                                  pick(std::vector<std::string>{"ja", "^en$"}));
        default: return kq::test::slot(ConditionType::finger_count, pick(names), std::to_string(below(6)));
        }
    }

    std::shared_ptr<DeviceDetail> device() {
        auto d = std::make_shared<DeviceDetail>(Devices::main, chance(0.5), std::nullopt, std::nullopt);
        d->setVendor_id(std::to_string(below(70000)));
        d->setIs_vendor_id_Enabled(chance(0.5));
        // The leading space is deliberate input: an enabled identifier written like this must
        // still render.
        d->setProduct_id(" " + std::to_string(below(70000)));
        d->setIs_product_id_Enabled(chance(0.5));
        d->setLocation_id(std::to_string(below(1 << 30)));
        d->setIs_location_id_Enabled(chance(0.3));
        return d;
    }

    std::shared_ptr<FromDetail> from() { return fromKey(pick(fromKeys_)); }
    const MacroCollection& macroCollection() const { return *macros_; }
    // The cast relies on the layers being numbered from 0 to kLayerCount - 1 without gaps;
    // condition below relies on the same for its slots.
    Layer layer() { return static_cast<Layer>(below(kLayerCount)); }
    SpecificCondition condition() { return static_cast<SpecificCondition>(below(kConditionCount)); }

private:
    std::mt19937 rng_;
    std::vector<ToKeycode> keys_ = ToKeycode::allKeys();
    std::vector<FromKeycode> fromKeys_ = FromKeycode::allKeys();
    std::shared_ptr<Macro> user_, single_;
    std::shared_ptr<MacroCollection> macros_;
};

TEST(ManipulatorProperty, RandomValidTargetsGiveValidManipulators) {
    // A fixed seed makes a failing case number reproducible with the same standard library.
    RandomTargets random(20240501);
    KarabinerLint lint;
    int rendered = 0;
    for (int i = 0; i < 1500; ++i) {
        auto t = random.target();
        auto from = random.from();
        // The slot's content and the condition number are drawn independently, so any kind of slot
        // can meet any condition.
        auto slot = random.slot();
        auto device = random.device();
        const Layer layer = random.layer();
        const SpecificCondition condition = random.condition();
        std::optional<std::string> text;
        // The variable is declared outside because the macro puts the statement in a block of its
        // own. On failure the target is dumped in its lossless form, so that the case can be
        // rebuilt.
        ASSERT_NO_THROW(text = keyManipulators(*from, *t, layer, condition, *slot, *device, KeycodeRegion::JIS,
                                               random.macroCollection(), false))
            << "case " << i << " " << t->toJson(JsonForm::lossless).dump();
        // An empty result means nothing to export, which cannot be right for a target with at
        // least one half filled.
        ASSERT_TRUE(text) << i;
        ++rendered;
        ASSERT_EQ(text->find("this message"), std::string::npos) << *text;
        nlohmann::json manipulators;
        ASSERT_NO_THROW(manipulators = asArray(*text)) << *text;
        for (const auto& m : manipulators) {
            ASSERT_EQ(lint.manipulator(m), std::vector<std::string>{}) << m.dump(2);
            if (m.contains("parameters")) {
                // Checked apart from the linter's general pass, and just for manipulators that
                // carry parameters, since the member is optional.
                ASSERT_TRUE(KarabinerLint::ownParameters(m["parameters"])) << m.dump(2);
            }
        }
    }
    EXPECT_EQ(rendered, 1500);
}

} // namespace
