/*
 * Checks what happens when a decoded drag payload lands on a key target, a multi-tap step, a macro
 * step, a source definition or a macro collection. A drop function picks the member of the payload
 * that its place takes and applies it to the existing object, or returns false and changes
 * nothing. The tests watch this from three sides: the resulting values, the exact sequence of
 * change notices, and the undo steps. Recorders are set up after the objects are prepared where
 * only the drop itself should be counted. Some payloads go through text first, as in a real drop,
 * and others are handed over directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NoticeRecorder.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/DragClass.h"
#include "model/actions/Drop.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"
#include "model/document/FromDetail.h"

using namespace kq;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Fields = std::vector<std::string>;

namespace {

// The layer number is derived from the output itself, so a key such as layer2 carries
// Layer::layer2 and a letter carries whatever layerKeyNumber gives for it.
std::shared_ptr<CustomizeKey_to> paletteKey(ToKeycode output, std::string display, bool symbol = false) {
    return std::make_shared<CustomizeKey_to>(output, std::move(display), symbol, output.layerKeyNumber());
}
std::shared_ptr<CustomizeKey_to> keyQ() { return paletteKey(ToKeycode::LetterKeys::q, "Q"); }
std::shared_ptr<CustomizeKey_to> momentaryLayer2() { return paletteKey(ToKeycode::LayerKeys::layer2, "L2"); }

// Has no library key, so a target that plays this macro refers to it by the text of its id.
std::shared_ptr<Macro> storedMacroNamed(std::string name) {
    return std::make_shared<Macro>(std::move(name), std::nullopt, ToDetail_macroCollection::make());
}

// What a drop hands over: the payload as the drop side decodes it.
DragClass dropped(const DragClass& dragged) { return DragClass::fromText(dragged.toText()); }

// The notices of one write to an output record, in the order they are sent. Tests compare whole
// sequences, so reordering the setters behind a drop breaks them.
const Fields kOutputFields = {"output", "display", "isSFSymbol", "layerKey"};

Fields concat(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// --- key targets ------------------------------------------------------------------------------

TEST(DropOnTarget, PaletteKeyOnAHalf) {
    // The two starting states of tap/hold show that a key on the tap half leaves the switch as it
    // was, while a key on the hold half turns it on, since that half would have no effect
    // otherwise. The expected fields follow from this: isTapHoldEnabled appears in the hold case
    // alone.
    struct Case {
        const char* name;
        TapOrHold half;
        bool tapHoldBefore;
        bool tapHoldAfter;
        Fields targetFields;
    } cases[] = {
        {"tap, tap/hold off", TapOrHold::tap, false, false, {"error", "isCustomized_tap", "isMacro_tap"}},
        {"tap, tap/hold on", TapOrHold::tap, true, true, {"error", "isCustomized_tap", "isMacro_tap"}},
        {"hold switches tap/hold on",
         TapOrHold::hold,
         false,
         true,
         {"error", "isTapHoldEnabled", "isCustomized_hold", "isMacro_hold"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool tap = c.half == TapOrHold::tap;
        auto target = std::make_shared<ToDetail>();
        target->setIsTapHoldEnabled(c.tapHoldBefore);
        // Raised beforehand so that clearing it is a real change and shows up as the first notice
        // of the drop.
        target->setError(true);
        // Holds the record itself, not a copy, so that the test can later tell a change in place
        // from a replacement by a new record.
        auto half = tap ? target->outputAndDisplay_tap() : target->outputAndDisplay_hold();
        auto modifiers = tap ? target->withModifier_tap() : target->withModifier_hold();
        modifiers->setIsWithModifier(true);
        modifiers->setIsWithShift(true);
        // The half played a macro before.
        if (tap) {
            target->setIsMacro_tap(true);
            target->setMacro_id_tap("か");
        } else {
            target->setIsMacro_hold(true);
            target->setMacro_id_hold("か");
        }
        const Json otherHalfBefore = (tap ? target->outputAndDisplay_hold() : target->outputAndDisplay_tap())->toJson();

        // Created only now, because the preparation above sends notices of its own that would end
        // up in the comparison.
        NoticeRecorder notices;
        if (tap) target->applyTap(*momentaryLayer2());
        else target->applyHold(*momentaryLayer2());
        // The target's own fields come first and the record's four after them, all in one sequence
        // over both objects.
        EXPECT_EQ(notices.fields(), concat(c.targetFields, kOutputFields));

        EXPECT_FALSE(target->error());
        EXPECT_EQ(target->isTapHoldEnabled(), c.tapHoldAfter);
        EXPECT_TRUE(tap ? target->isCustomized_tap() : target->isCustomized_hold());
        EXPECT_FALSE(tap ? target->isMacro_tap() : target->isMacro_hold());
        // The macro is switched off but its identifier stays, so switching it on again would still
        // find the same macro.
        EXPECT_EQ(tap ? target->macro_id_tap() : target->macro_id_hold(), "か");
        // Changed in place, modifiers kept, the other half untouched.
        EXPECT_EQ(tap ? target->outputAndDisplay_tap() : target->outputAndDisplay_hold(), half);
        EXPECT_EQ(half->output(), ToKeycode(ToKeycode::LayerKeys::layer2));
        EXPECT_EQ(half->display(), "L2");
        EXPECT_EQ(half->layerKey(), Layer::layer2);
        EXPECT_TRUE(modifiers->isWithShift());
        EXPECT_EQ((tap ? target->outputAndDisplay_hold() : target->outputAndDisplay_tap())->toJson(), otherHalfBefore);
        EXPECT_FALSE(tap ? target->isCustomized_hold() : target->isCustomized_tap());

        // An ordinary key afterwards puts the layer back.
        if (tap) target->applyTap(*keyQ());
        else target->applyHold(*keyQ());
        // A layer left over from the earlier key would contradict the new output, so applying a
        // letter has to reset it to layer0.
        EXPECT_EQ(half->layerKey(), Layer::layer0);
        EXPECT_EQ(half->display(), "Q");
    }
}

TEST(DropOnTarget, MacroOnAHalf) {
    auto library = storedMacros().find("か");
    auto mine = storedMacroNamed("mine");
    auto collection = MacroCollection::make({mine});
    auto emptyKey = std::make_shared<Macro>("odd", std::string(), ToDetail_macroCollection::make());

    struct Case {
        const char* name;
        std::shared_ptr<Macro> macro;
        std::string identifier;
    } cases[] = {
        {"built-in", library, "か"},
        {"user", mine, mine->id().text()},
        {"empty library key counts", emptyKey, ""},
    };
    // Runs every macro on both halves, as the halves have separate fields and a mix-up between
    // them would show in only one direction.
    for (const auto& c : cases) {
        for (TapOrHold half : {TapOrHold::tap, TapOrHold::hold}) {
            SCOPED_TRACE(std::string(c.name) + (half == TapOrHold::tap ? " tap" : " hold"));
            const bool tap = half == TapOrHold::tap;
            auto target = std::make_shared<ToDetail>();
            target->setError(true);
            if (tap) target->applyTap(*keyQ());
            else target->applyHold(*keyQ());
            // Applying a key to the hold half has just switched tap/hold on; it is turned off
            // again so that the check below shows the macro leaving it alone.
            target->setIsTapHoldEnabled(false);
            const auto record = tap ? target->outputAndDisplay_tap() : target->outputAndDisplay_hold();
            const Json recordBefore = record->toJson();
            // Set a second time because applying the key above cleared it. Without this the drop
            // of the macro would have no error to clear.
            target->setError(true);

            NoticeRecorder notices;
            if (tap) target->applyTap(*c.macro);
            else target->applyHold(*c.macro);
            // No field of the output record appears here: a macro is laid over the key and does
            // not overwrite it.
            EXPECT_EQ(notices.fields(), tap ? Fields({"error", "isCustomized_tap", "isMacro_tap", "macro_id_tap"})
                                            : Fields({"error", "isCustomized_hold", "isMacro_hold", "macro_id_hold"}));
            EXPECT_FALSE(target->error());
            EXPECT_FALSE(target->isTapHoldEnabled()); // a macro on the hold half leaves tap/hold alone
            EXPECT_TRUE(tap ? target->isMacro_tap() : target->isMacro_hold());
            EXPECT_EQ(tap ? target->macro_id_tap() : target->macro_id_hold(), c.identifier);
            EXPECT_EQ(record->toJson(), recordBefore);
        }
    }
    // The identifier of a user macro finds it; switching the macro off gives the key back.
    auto target = std::make_shared<ToDetail>();
    target->applyTap(*keyQ());
    target->applyTap(*mine);
    // Closes the loop from the identifier stored on the target back to the object in the
    // collection. For mine that identifier is the text of its id.
    EXPECT_EQ(collection->macro(target->macro_id_tap()), mine);
    // Works only because the record under the macro was never touched: Q was applied first and is
    // still there when the macro goes off.
    target->setIsMacro_tap(false);
    EXPECT_EQ(target->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::q));
}

TEST(DropOnTarget, CopyOfADroppedKeyKeepsItsOwnMultiTap) {
    // Key X: everything set, marked erroneous, with a setting behind a switch that is off.
    auto x = std::make_shared<ToDetail>();
    x->setIsTapHoldEnabled(true);
    x->setTapHoldType(TapHoldType::duration);
    x->setIs_lazy(true);
    x->setTo_if_held_down_threshold_milliseconds(150);
    x->setIs_alone_timeout_enabled(true);
    x->setTo_if_alone_timeout_milliseconds(700);
    x->applyTap(*keyQ());
    x->withModifier_tap()->setIsWithCommand(true);
    x->applyHold(*storedMacros().find("か"));
    x->setIsUserCustomJSONEnabled(true);
    x->setUserJSONEContent(R"({"to":[]})");
    x->setIsMultiTapHoldEnabled(true);
    // One step here against two in Y, so the size check further down tells whose sequence
    // survived.
    x->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    x->setError(true);
    auto xSource = std::make_shared<FromDetail>(FromKeycode::LetterKeys::a, KeycodeRegion::ANSI);

    // Key Y: its own multi-tap sequence and threshold.
    auto y = std::make_shared<ToDetail>();
    // Kept to show that the copy takes over the settings but not the identity of the dragged key.
    const Uuid yId = y->id();
    y->setIsMultiTapHoldEnabled(true);
    auto ySteps = y->multiTapHoldCollection();
    ySteps->add(std::make_shared<ToDetail_multi>());
    ySteps->add(std::make_shared<ToDetail_multi>());
    y->setIsMultiTapThresholdEnabled(true);
    y->setMultiTapThreshold(320);
    y->setError(true);

    const DragClass drag = dropped(DragClass{.toDetail = x, .fromDetail = xSource});
    ASSERT_TRUE(dropOnRemapKey(*y, drag));

    EXPECT_EQ(y->id(), yId);
    EXPECT_FALSE(y->error());
    // The very same collection object, so anything that holds on to Y's sequence stays connected
    // to it.
    EXPECT_EQ(y->multiTapHoldCollection(), ySteps);
    EXPECT_EQ(ySteps->collection().size(), 2u);
    EXPECT_TRUE(y->isMultiTapThresholdEnabled());
    EXPECT_EQ(y->multiTapThreshold(), 320);
    Json taken = y->toJson(JsonForm::lossless), given = x->toJson(JsonForm::lossless);
    // Takes out the fields that are meant to differ, the four of multi-tap and the error flag, and
    // compares all the rest at once. A setting added to the lossless form later is covered without
    // a change here, unless it should stay with the receiving key.
    for (const char* key : {"isMultiTapHoldEnabled", "multiTapHoldCollection", "isMultiTapThresholdEnabled",
                            "multiTapThreshold", "error"}) {
        taken.erase(key);
        given.erase(key);
    }
    EXPECT_EQ(taken, given);
    // The threshold belongs to a switch that is off in X and arrives nevertheless.
    EXPECT_EQ(y->to_if_held_down_threshold_milliseconds(), 150);
    EXPECT_EQ(y->macro_id_hold(), "か");
    // Y's records are not X's.
    EXPECT_NE(y->withModifier_tap(), x->withModifier_tap());
    // Changes X after the drop: if the two keys shared their modifier record, Y would lose its
    // command key as well.
    x->withModifier_tap()->setIsWithCommand(false);
    EXPECT_TRUE(y->withModifier_tap()->isWithCommand());
}

// --- multi-tap steps, macro steps, source definitions -----------------------------------------

TEST(DropOnStep, MultiTapHalves) {
    auto library = storedMacros().find("か");
    for (TapOrHold half : {TapOrHold::tap, TapOrHold::hold}) {
        SCOPED_TRACE(half == TapOrHold::tap ? "tap" : "hold");
        const bool tap = half == TapOrHold::tap;
        // Field names of the two halves differ only in this ending, so one set of expectations
        // serves both.
        const std::string suffix = tap ? "_tap" : "_hold";
        auto step = std::make_shared<ToDetail_multi>();
        auto modifiers = tap ? step->withModifier_tap() : step->withModifier_hold();
        modifiers->setIsWithOption(true);

        NoticeRecorder notices;
        ASSERT_TRUE(dropOnMultiTapStep(*step, half, DragClass{.customizeKey = momentaryLayer2()}));
        // Shorter than for a key target: a step sends no notice for an error flag or a tap/hold
        // switch, on the hold half either.
        EXPECT_EQ(notices.fields(), concat({"isCustomized" + suffix, "isMacro" + suffix}, kOutputFields));
        const auto record = tap ? step->outputAndDisplay_tap() : step->outputAndDisplay_hold();
        EXPECT_EQ(record->layerKey(), Layer::layer2);
        EXPECT_TRUE(modifiers->isWithOption());

        // Empties the recorder so that the next comparison holds the notices of the macro alone.
        notices.clear();
        const Json recordBefore = record->toJson();
        ASSERT_TRUE(dropOnMultiTapStep(*step, half, DragClass{.macro = library}));
        EXPECT_EQ(notices.fields(), Fields({"isCustomized" + suffix, "isMacro" + suffix, "macro_id" + suffix}));
        EXPECT_EQ(tap ? step->macro_id_tap() : step->macro_id_hold(), "か");
        EXPECT_EQ(record->toJson(), recordBefore);

        // A palette key switches the macro off and keeps its identifier.
        ASSERT_TRUE(dropOnMultiTapStep(*step, half, DragClass{.customizeKey = keyQ()}));
        EXPECT_FALSE(tap ? step->isMacro_tap() : step->isMacro_hold());
        EXPECT_EQ(tap ? step->macro_id_tap() : step->macro_id_hold(), "か");
        EXPECT_EQ(record->layerKey(), Layer::layer0);
    }
}

TEST(DropOnStep, MacroStepTakesNoLayer) {
    auto step = std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a);
    // A layer different from the dropped key's layer2, so that keeping the old value and taking
    // the new one can be told apart.
    step->outputAndDisplay()->setLayerKey(Layer::layer4);
    step->withModifier()->setIsWithShift(true);
    step->setError(true);
    step->setIndicator(true);
    const auto record = step->outputAndDisplay();

    NoticeRecorder notices;
    ASSERT_TRUE(dropOnMacroStep(*step, DragClass{.customizeKey = momentaryLayer2()}));
    // Three of the record's four fields; layerKey is missing because a macro step does not take
    // the layer over.
    EXPECT_EQ(notices.fields(), Fields({"error", "output", "display", "isSFSymbol"}));
    EXPECT_EQ(step->outputAndDisplay(), record);
    EXPECT_EQ(record->output(), ToKeycode(ToKeycode::LayerKeys::layer2));
    // The output now says layer2 while the layer still says layer4, which proves that the drop did
    // not write it.
    EXPECT_EQ(record->layerKey(), Layer::layer4);
    EXPECT_FALSE(step->error());
    // The error flag is cleared by the drop, but the indicator and the modifiers are not part of
    // what it replaces.
    EXPECT_TRUE(step->indicator());
    EXPECT_TRUE(step->withModifier()->isWithShift());
}

TEST(DropOnSource, PaletteKeyAndAnotherKey) {
    auto source = std::make_shared<FromDetail>(FromKeycode::LetterKeys::a, KeycodeRegion::ANSI);
    // Taken before the first drop and compared after the last, across three accepted drops and a
    // refused one.
    const Uuid id = source->id();
    auto command = std::make_shared<CustomizeKey_from>(FromKeycode::ModifierKeys::left_command, "command", true, 1.25);
    auto letterB = std::make_shared<CustomizeKey_from>(FromKeycode::LetterKeys::b, "B", false);

    NoticeRecorder notices;
    ASSERT_TRUE(dropOnSourceKeycap(*source, DragClass{.customizeKey_from = command}));
    EXPECT_EQ(notices.fields(), Fields({"output", "display", "isSFSymbol"}));
    EXPECT_EQ(source->output(), FromKeycode(FromKeycode::ModifierKeys::left_command));
    EXPECT_TRUE(source->isSFSymbol());
    ASSERT_TRUE(dropOnDeviceEditKey(*source, DragClass{.customizeKey_from = letterB}));
    EXPECT_EQ(source->display(), "B");
    // The command key had set this to true, so a plain letter has to write false explicitly
    // instead of leaving the flag alone.
    EXPECT_FALSE(source->isSFSymbol());

    // Another key's source definition: copied on a key, refused on the keycap.
    auto other = std::make_shared<FromDetail>(FromKeycode::LetterKeys::z, "Zed", true, KeycodeRegion::ANSI);
    const DragClass key = dropped(DragClass{.fromDetail = other});
    // The keycap accepts palette keys only, whereas the key in device editing also takes another
    // key's definition; the same payload goes to both to show the difference.
    EXPECT_FALSE(dropOnSourceKeycap(*source, key));
    EXPECT_EQ(source->display(), "B");
    ASSERT_TRUE(dropOnDeviceEditKey(*source, key));
    EXPECT_EQ(source->output(), FromKeycode(FromKeycode::LetterKeys::z));
    EXPECT_EQ(source->display(), "Zed");
    EXPECT_TRUE(source->isSFSymbol());
    EXPECT_EQ(source->id(), id);
}

// --- the drop places ----------------------------------------------------------------------------

TEST(DropPlaces, TakeTheirMembersInOrderOrRefuse) {
    auto library = storedMacros().find("か");
    auto item = keyQ();
    auto otherTarget = std::make_shared<ToDetail>();
    // Labelled Z on purpose: outcome tells a copied key from the palette's Q by the display text.
    otherTarget->applyTap(*paletteKey(ToKeycode::LetterKeys::z, "Z"));
    auto sourceItem = std::make_shared<CustomizeKey_from>(FromKeycode::LetterKeys::b, "B", false);

    // Names which member of the payload won. Each case states the result for four places, so one
    // table shows both the order of precedence and which members a place refuses.
    enum class Took { nothing, paletteKey, macro, copy };
    struct Case {
        const char* name;
        DragClass drag;
        Took remapKey;  // dropOnRemapKey
        Took tapKeycap; // dropOnTargetHalf, tap
        Took multiTap;  // dropOnMultiTapStep, tap
        Took macroStep; // dropOnMacroStep
    } cases[] = {
        {"empty payload", DragClass{}, Took::nothing, Took::nothing, Took::nothing, Took::nothing},
        {"palette key before macro and target",
         DragClass{.customizeKey = item, .macro = library, .toDetail = otherTarget}, Took::paletteKey, Took::paletteKey,
         Took::paletteKey, Took::paletteKey},
        {"macro before target", DragClass{.macro = library, .toDetail = otherTarget}, Took::macro, Took::macro,
         Took::macro, Took::nothing},
        {"drawn key", DragClass{.toDetail = otherTarget}, Took::copy, Took::nothing, Took::nothing, Took::nothing},
        {"source palette key", DragClass{.customizeKey_from = sourceItem}, Took::nothing, Took::nothing, Took::nothing,
         Took::nothing},
    };
    // Works out the winner from the state after the drop. A drawn key on the remap key, for
    // example, is accepted, is no macro and shows Z, which gives copy. An accepted drop that left
    // the display unchanged would also count as copy and so fail the other expectations.
    auto outcome = [](bool accepted, const std::string& display, bool isMacro) {
        if (!accepted) return Took::nothing;
        if (isMacro) return Took::macro;
        return display == "Q" ? Took::paletteKey : Took::copy;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New receivers for every case, since a display or macro flag left by an earlier case
        // would be mistaken for the result of this one.
        auto remap = std::make_shared<ToDetail>(), keycap = std::make_shared<ToDetail>();
        auto multi = std::make_shared<ToDetail_multi>();
        auto step = std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a);
        const Json remapBefore = remap->toJson(JsonForm::lossless);
        NoticeRecorder notices;

        const bool r = dropOnRemapKey(*remap, c.drag);
        EXPECT_EQ(outcome(r, remap->outputAndDisplay_tap()->display(), remap->isMacro_tap()), c.remapKey);
        if (!r) {
            // A refused drop must leave even hidden settings as they were, hence the lossless
            // form.
            EXPECT_EQ(remap->toJson(JsonForm::lossless), remapBefore);
        }
        const bool t = dropOnTargetHalf(*keycap, TapOrHold::tap, c.drag);
        EXPECT_EQ(outcome(t, keycap->outputAndDisplay_tap()->display(), keycap->isMacro_tap()), c.tapKeycap);
        const bool m = dropOnMultiTapStep(*multi, TapOrHold::tap, c.drag);
        EXPECT_EQ(outcome(m, multi->outputAndDisplay_tap()->display(), multi->isMacro_tap()), c.multiTap);
        const bool s = dropOnMacroStep(*step, c.drag);
        // A macro step is judged without a macro flag: it refuses macros, so false is passed and
        // only the display decides.
        EXPECT_EQ(outcome(s, step->outputAndDisplay()->display(), false), c.macroStep);
        // Applies to the cases that no place accepts, the empty payload and the source palette
        // key. The recorder spans all four drops, so a single accepted one would make its count
        // meaningless here.
        if (!r && !t && !m && !s) {
            EXPECT_EQ(notices.count(), 0u);
        }
    }
}

TEST(DropPlaces, OneDropIsOneUndoStep) {
    StepRecorder steps;
    auto target = std::make_shared<ToDetail>();
    const Json before = target->toJson(JsonForm::lossless);
    // The hold half is chosen because it changes the most: the tap/hold switch, the flags of the
    // half and the output record, which is a separate object. All of it has to end up in one step.
    ASSERT_TRUE(dropOnTargetHalf(*target, TapOrHold::hold, DragClass{.customizeKey = keyQ()}));
    ASSERT_EQ(steps.count(), 1u);
    steps.last().undo();
    // Undoing that step restores every setting, including the switch that the drop turned on.
    EXPECT_EQ(target->toJson(JsonForm::lossless), before);
    EXPECT_FALSE(target->isTapHoldEnabled());

    EXPECT_FALSE(dropOnTargetHalf(*target, TapOrHold::tap, DragClass{}));
    // A refused drop leaves no empty step behind that the user would have to undo for nothing.
    EXPECT_EQ(steps.count(), 1u);
}

// --- macros dropped on a configuration ----------------------------------------------------------

TEST(DropOnConfiguration, MacrosBecomeTheUsersOwnWithUniqueIds) {
    auto library = storedMacros().find("か");
    auto mine = storedMacroNamed("mine");
    auto collection = MacroCollection::make({mine});

    // A built-in macro becomes a user macro; the library keeps its own.
    ASSERT_TRUE(dropOnMacroCollection(*collection, dropped(DragClass{.macro = library})));
    auto copy = collection->collection().back();
    EXPECT_EQ(collection->collection().size(), 2u);
    EXPECT_NE(copy, library);
    // The id is free in this collection, so the copy keeps it; only a clash leads to a new one, as
    // the cases below show.
    EXPECT_EQ(copy->id(), library->id());
    EXPECT_EQ(copy->name(), "か");
    // Without the library key the copy is identified by its id, so a target reaches the user's
    // copy and not the built-in macro.
    EXPECT_FALSE(copy->dictionary_key());
    EXPECT_EQ(copy->toDetailCollection()->toJson(), library->toDetailCollection()->toJson());
    EXPECT_EQ(library->dictionary_key(), "か");
    EXPECT_EQ(storedMacro("か"), library);
    // A target the copy is dropped on plays the copy.
    auto target = std::make_shared<ToDetail>();
    target->applyTap(*copy);
    EXPECT_EQ(collection->macro(target->macro_id_tap()), copy);

    // Ids already in the collection, and the default macro's, are replaced.
    struct Case {
        const char* name;
        std::shared_ptr<Macro> macro;
    } cases[] = {
        {"the same built-in again", library},
        {"a macro of this collection", mine},
        {"the default macro", userMacro()},
    };
    // The first case clashes with the copy appended above, the second with an original member. The
    // default macro is not in the collection at all, yet its id is reserved and replaced too. The
    // collection grows by one per round, from two macros to five.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = collection->collection().size();
        ASSERT_TRUE(dropOnMacroCollection(*collection, dropped(DragClass{.macro = c.macro})));
        const auto macros = collection->collection();
        ASSERT_EQ(macros.size(), before + 1);
        const auto added = macros.back();
        EXPECT_NE(added->id(), c.macro->id());
        EXPECT_EQ(added->name(), c.macro->name());
        // Compares with all entries but the last, which is the added macro itself.
        for (std::size_t i = 0; i + 1 < macros.size(); ++i) EXPECT_NE(macros[i]->id(), added->id());
        EXPECT_EQ(collection->macro(added->id()), added);
    }
    EXPECT_EQ(collection->macro(mine->id()), mine);
    // Nothing in the collection may answer to the default macro's identifier, even after that
    // macro was dropped on it.
    EXPECT_EQ(collection->macro(defaultMacroIdentifier()), nullptr);

    // An order entry that names no macro counts as taken too.
    auto orphan = Uuid::random();
    auto ids = collection->idsInOrderCollection();
    ids.push_back(CustomUUID{orphan});
    collection->setIdsInOrderCollection(ids);
    auto stranger = storedMacroNamed("stranger");
    // Its id now equals the orphaned order entry, although no macro in the collection has it. If
    // the drop looked at the macros alone, it would keep the id and the new macro would tie in
    // with a stale entry.
    stranger->setId(orphan);
    // Passed directly rather than through text, because only then could the dragged object itself
    // end up in the collection.
    ASSERT_TRUE(dropOnMacroCollection(*collection, DragClass{.macro = stranger}));
    EXPECT_NE(collection->collection().back()->id(), orphan);
    EXPECT_NE(collection->collection().back(), stranger); // a copy, never the dragged object

    EXPECT_FALSE(dropOnMacroCollection(*collection, DragClass{.customizeKey = keyQ()}));
}

TEST(DropOnConfiguration, AppendIsOneUndoStep) {
    auto collection = MacroCollection::make({storedMacroNamed("mine")});
    // Created after the collection, so building it does not count among the steps.
    StepRecorder steps;
    ASSERT_TRUE(dropOnMacroCollection(*collection, DragClass{.macro = storedMacros().find("+=")}));
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(collection->collection().size(), 2u);
    steps.last().undo();
    EXPECT_EQ(collection->collection().size(), 1u);
    // The step stays the recorder's last one after its undo, so the same object can be replayed;
    // the macro comes back without a second drop.
    steps.last().redo();
    EXPECT_EQ(collection->collection().size(), 2u);
}
