#include "recorder/core/KeyRecorder.h"

#include <algorithm>
#include <utility>

#include "model/actions/ComboOrder.h"
#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/DefaultMacro.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "recorder/core/KeyCodeTables.h"

namespace kq {

// One armed recording: what its key and modifier handlers do, how to lower its marker, and what
// its timeout prints.
struct KeyRecorder::Recording {
    std::function<void(const RecorderKeyEvent&)> keyDown;
    // Called with the flags let go by a modifier change, never empty.
    std::function<void(EventFlags released)> released;
    std::function<void(bool)> setIndicator;
    const char* timeoutLine = nullptr;
    // The configuration shown when it was armed: it writes into no other.
    std::shared_ptr<Configuration> configuration;
    // Armed by a walk moving on rather than by a view.
    bool walkedOn = false;
    // Escape ends it, recording nothing: a walk moved on, or a view started it in words.
    bool escapeEnds = false;
};

namespace {

constexpr const char* kRecordKey = "Record Key";

// The marker of a model object: a display state, never an undoable edit.
template <class Object>
std::function<void(bool)> objectIndicator(std::shared_ptr<Object> object) {
    return [object = std::move(object)](bool on) {
        RecordingPause pause;
        object->setIndicator(on);
    };
}

std::function<void(bool)> flagIndicator(std::shared_ptr<RecordingFlag> flag) {
    return [flag = std::move(flag)](bool on) {
        if (flag) flag->set(on);
    };
}

const WithModifier& noModifiers() {
    static const auto none = std::make_shared<const WithModifier>();
    return *none;
}

// The modifiers sent with a recorded key: those held since the recording was armed.
std::shared_ptr<WithModifier> heldModifiers(EventFlags flags) { return withModifier(flags); }

void writeSource(FromDetail& fromDetail, FromKeycode source) {
    // The keytop of the recorded key is always the ANSI one, whatever the keymap's region.
    const DisplayInfo info = source.displayInfo(KeycodeRegion::ANSI);
    fromDetail.setOutput(source);
    fromDetail.setDisplay(std::string(info.display));
    fromDetail.setIsSFSymbol(info.isSFSymbol);
}

// Whether a target is one of the shared placeholders' (the placeholder key's or combo's), which
// no recording may change.
bool isPlaceholderTarget(const ToDetail& target) {
    if (Combo::placeholder()->toDetail().get() == &target) return true;
    const KeyboardKey& key = *KeyboardKey::placeholder();
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers())
            if (key.toDetail(condition, layer).get() == &target) return true;
    return false;
}

// Whether a multi-tap step is still one of its list's steps.
bool isListed(const ToDetail_multi& step) {
    const auto list = step.array();
    if (!list) return false;
    return std::ranges::any_of(list->collection(), [&](const auto& s) { return s.get() == &step; });
}

// Whether `macro` is the selected macro of `configuration` and one of its own user macros (not
// the default macro, not a built-in one).
bool isSelectedUserMacro(const Configuration& configuration, const std::shared_ptr<Macro>& macro) {
    return macro && macro != userMacro() && configuration.selections()->macro() == macro &&
           macro->array() == configuration.macroCollection();
}

void applyHalf(ToDetail& target, TapOrHold half, const OutputAndDisplay& output, const WithModifier& modifiers) {
    if (half == TapOrHold::tap) target.applyTap(output, modifiers);
    else target.applyHold(output, modifiers);
}

void applyHalf(ToDetail_multi& step, TapOrHold half, const OutputAndDisplay& output, const WithModifier& modifiers) {
    if (half == TapOrHold::tap) step.applyTap(output, modifiers);
    else step.applyHold(output, modifiers);
}

template <class Target>
WithModifier& modifiersOf(Target& target, TapOrHold half) {
    return half == TapOrHold::tap ? *target.withModifier_tap() : *target.withModifier_hold();
}

} // namespace

std::optional<std::size_t> indexOfMacroStep(const ToDetail_macro& step,
                                            std::span<const std::shared_ptr<ToDetail_macro>> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] && steps[i]->id() == step.id()) return i;
    return std::nullopt;
}

KeyRecorder::KeyRecorder(RecorderEventSource& source, RecorderScheduler& scheduler, ConfigurationSource configuration)
    : source_(source), scheduler_(scheduler), configuration_(std::move(configuration)) {}

KeyRecorder::~KeyRecorder() {
    end();
    if (restartPending_) source_.stopListening();
}

void KeyRecorder::beginViewStart(RecordingStart start) {
    ++generation_;
    viewStart_ = start;
    // Whatever the view starts listens anew; a start that arms nothing leaves the keys to the window.
    if (std::exchange(restartPending_, false) && !armed_) source_.stopListening();
}

std::shared_ptr<Configuration> KeyRecorder::editableConfiguration() const {
    std::shared_ptr<Configuration> configuration = configuration_ ? configuration_() : nullptr;
    if (!configuration || Configuration::isPlaceholder(configuration.get())) return nullptr;
    return configuration;
}

// --- The cycle ------------------------------------------------------------------------------

void KeyRecorder::arm(std::shared_ptr<Recording> recording) {
    // A recording replaced by another one ends like every other: its marker goes down.
    if (auto replaced = std::exchange(armed_, nullptr)) replaced->setIndicator(false);
    recording->walkedOn = restarting_;
    recording->escapeEnds = restarting_ || viewStart_ == RecordingStart::command;
    recording->setIndicator(true);
    lastModifierFlags_ = 0;
    activeModifiers_ = 0;
    armed_ = recording;
    scheduler_.startTimeout(
        kTimeoutInterval, [alive = std::weak_ptr<char>(lifetime_), this, timed = std::weak_ptr<Recording>(recording)] {
            if (alive.expired() || !armed_ || armed_ != timed.lock()) return;
            if (armed_->timeoutLine) printDiagnostic(armed_->timeoutLine);
            end();
        });
    source_.startListening();
}

void KeyRecorder::end() {
    std::shared_ptr<Recording> ended = std::exchange(armed_, nullptr);
    if (!ended) return;
    scheduler_.cancelTimeout();
    source_.stopListening();
    ended->setIndicator(false);
}

void KeyRecorder::stopMonitoring() { end(); }

bool KeyRecorder::isWalkingOn() const noexcept { return armed_ && armed_->walkedOn; }

bool KeyRecorder::escapeEnds() const noexcept { return armed_ && armed_->escapeEnds; }

bool KeyRecorder::armedInShownConfiguration() {
    if (armed_->configuration == editableConfiguration()) return true;
    end();
    return false;
}

void KeyRecorder::keyDown(const RecorderKeyEvent& event) {
    if (!armed_ && restartPending_ && event.keyCode == kEscapeKeyCode) {
        // Escape in the pause between two keys: the walk ends where it stands, nothing recorded.
        ++generation_;
        restartPending_ = false;
        source_.stopListening();
        return;
    }
    if (!armed_ || !armedInShownConfiguration()) return;
    if (armed_->escapeEnds && event.keyCode == kEscapeKeyCode) {
        // The way out of a walk by keyboard: nothing recorded, no step, the selection stays.
        end();
        return;
    }
    const std::shared_ptr<Recording> recording = armed_; // alive while its handler ends it
    ActionScope action(kRecordKey);
    recording->keyDown(event);
}

void KeyRecorder::flagsChanged(EventFlags flags) {
    if (!armed_ || !armedInShownConfiguration()) return;
    // The flags that were set at the last change and are clear now: a modifier is recorded when
    // it is let go, and only when the armed recording saw it go down.
    const EventFlags released = activeModifiers_ & ~flags;
    activeModifiers_ = flags;
    if (released == 0) return;
    const std::shared_ptr<Recording> recording = armed_;
    ActionScope action(kRecordKey);
    recording->released(released);
}

void KeyRecorder::mouseDown() {
    if (!armed_) return;
    printDiagnostic("Mouse clicked, stopping monitoring...");
    end();
}

void KeyRecorder::scheduleRestart(const std::shared_ptr<Configuration>& configuration, std::function<void()> start) {
    restartPending_ = true;
    source_.listenForEscape();
    scheduler_.runAfter(kWalkDelay, [alive = std::weak_ptr<char>(lifetime_), this, generation = generation_,
                                     configuration, start = std::move(start)] {
        if (alive.expired() || generation != generation_) return;
        restartPending_ = false;
        // The walk ends quietly once the editor shows another configuration (or none).
        if (configuration == editableConfiguration()) {
            const bool wasRestarting = std::exchange(restarting_, true);
            start();
            restarting_ = wasRestarting;
        }
        // A walk that found nothing more to record gives the keys back to the window.
        if (!armed_ && !restartPending_) source_.stopListening();
    });
}

// --- Source keys and the walk through the keyboard -------------------------------------------

void KeyRecorder::startMonitoring_FromDetail(bool walkOn, RecordingStart start) {
    beginViewStart(start);
    beginFromDetail(walkOn);
}

void KeyRecorder::beginFromDetail(bool walkOn) {
    const auto configuration = editableConfiguration();
    if (!configuration) return;
    const auto key = configuration->selections()->keyboardKey();
    if (!key || key == KeyboardKey::placeholder()) return;
    // Only a key the keyboard draws: one of a switched-off block or a removed device is not on show.
    if (!configuration->keymap()->drawsKey(key)) return;
    const auto fromDetail = key->fromDetail();

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = objectIndicator(key);
    recording->keyDown = [this, configuration, key, fromDetail, walkOn](const RecorderKeyEvent& event) {
        if (const auto source = keyCodeTable(event.keyCode)) {
            writeSource(*fromDetail, *source);
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (walkOn) selectNextKeyboardKey(configuration, key->id(), true);
    };
    recording->released = [this, configuration, key, fromDetail, walkOn](EventFlags released) {
        const auto source = modifierSourceKey(released);
        if (!source) return;
        writeSource(*fromDetail, *source);
        end();
        if (walkOn) selectNextKeyboardKey(configuration, key->id(), true);
    };
    arm(std::move(recording));
}

void KeyRecorder::startMonitoring_ToDetai_nextKeyboardKey(RecordingStart start) {
    beginViewStart(start);
    beginToDetailOfNextKey();
}

void KeyRecorder::beginToDetailOfNextKey() {
    const auto configuration = editableConfiguration();
    if (!configuration) return;
    const auto& selections = *configuration->selections();
    // Only a key the keyboard draws: after a pause its block may have been switched off.
    const auto key = configuration->shownKeyboardKey();
    if (!key || key == KeyboardKey::placeholder()) return;
    // The slot selected now; a later change of condition or layer does not move the recording.
    const auto target = key->toDetail(selections.condition(), selections.layer());

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = objectIndicator(key);
    recording->timeoutLine = "startMonitoring_ToDetai_nextKeyboardKey: Time out";
    auto walk = [this, configuration] {
        selectNextKeyboardKey(configuration, configuration->selections()->keyboardKey()->id(), false);
    };
    recording->keyDown = [this, target, walk](const RecorderKeyEvent& event) {
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            target->applyTap(*output, noModifiers());
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        // Only real modifiers change the target: a plain key that no table knows (F1) leaves it
        // as it was.
        if (event.modifierFlags & modifier_flag::realModifiers) {
            target->withModifier_tap()->copy(*withModifier(event.modifierFlags));
            end();
        }
        walk();
    };
    recording->released = [this, target, walk](EventFlags released) {
        const auto output = modifierKeyOutput(released);
        if (!output) return;
        target->applyTap(*output, *heldModifiers(activeModifiers_));
        end();
        walk();
    };
    arm(std::move(recording));
}

void KeyRecorder::selectNextKeyboardKey(const std::shared_ptr<Configuration>& configuration, const Uuid& keyID,
                                        bool walkOn) {
    // Each step of a walk ends the recording it leaves, recorded or not.
    end();
    const auto next = configuration->keymap()->keyAfter(keyID);
    if (!next) return;
    configuration->selections()->setKeyboardKey(next);
    scheduleRestart(configuration, [this, walkOn] { restart(walkOn); });
}

void KeyRecorder::restart(bool walkOn) {
    if (walkOn) beginFromDetail(true);
    else beginToDetailOfNextKey();
}

// --- Combos -----------------------------------------------------------------------------------

void KeyRecorder::startMonitoring_Combo(std::shared_ptr<RecordingFlag> nextIndicator, RecordingStart start) {
    beginViewStart(start);
    beginCombo(std::move(nextIndicator));
}

void KeyRecorder::beginCombo(std::shared_ptr<RecordingFlag> nextIndicator) {
    const auto configuration = editableConfiguration();
    // Only the combo on show: after a pause the user may be looking at another slot or layer.
    if (!configuration || !configuration->isComboShown()) return;
    const auto combo = configuration->shownCombo();

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = objectIndicator(combo);
    recording->keyDown = [this, configuration, combo, nextIndicator](const RecorderKeyEvent& event) {
        ToDetail& target = *combo->toDetail();
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            target.applyTap(*output, noModifiers());
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (activeModifiers_ != 0) {
            target.withModifier_tap()->copy(*heldModifiers(activeModifiers_));
            end();
        }
        selectNextCombo(configuration, nextIndicator, true);
    };
    recording->released = [this, configuration, combo, nextIndicator](EventFlags released) {
        ToDetail& target = *combo->toDetail();
        // A lone modifier is written like a recorded key, with the modifiers still held.
        if (const auto output = modifierKeyOutput(released)) {
            target.applyTap(*output, *heldModifiers(activeModifiers_));
            end();
        } else if (activeModifiers_ != 0) {
            target.withModifier_tap()->copy(*heldModifiers(activeModifiers_));
            end();
        }
        selectNextCombo(configuration, nextIndicator, true);
    };
    arm(std::move(recording));
}

namespace {

// A new combo sending `output` (with `modifiers`, when given) at the end of `list`, selected.
std::shared_ptr<Combo> appendCombo(Configuration& configuration, ComboArray& list, const OutputAndDisplay& output,
                                   const std::shared_ptr<WithModifier>& modifiers) {
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    {
        BuildScope build; // a new combo that nothing shows yet
        ToDetail& target = *combo->toDetail();
        target.setIsCustomized_tap(true);
        target.outputAndDisplay_tap()->copy(output);
        if (modifiers) target.withModifier_tap()->copy(*modifiers);
    }
    ComboArray::Combos combos = list.array();
    combos.push_back(combo);
    list.setArray(std::move(combos));
    configuration.selections()->setCombo(combo);
    return combo;
}

} // namespace

void KeyRecorder::startMonitoring_newCombo(const std::shared_ptr<Configuration>& configuration,
                                           std::shared_ptr<RecordingFlag> nextIndicator) {
    // A configuration with no room for another combo ends the walk here.
    if (!configuration->canAddCombos()) return;
    const auto& selections = *configuration->selections();
    // The list of the slot and layer selected now receives the combo.
    const auto list = configuration->comboCollection()->comboArray(selections.condition(), selections.layer());

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = flagIndicator(nextIndicator);
    recording->timeoutLine = "Motitor time out";
    recording->keyDown = [this, configuration, list, nextIndicator](const RecorderKeyEvent& event) {
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            appendCombo(*configuration, *list, *output,
                        activeModifiers_ != 0 ? heldModifiers(activeModifiers_) : nullptr);
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (activeModifiers_ != 0) end();
        selectNextCombo(configuration, nextIndicator, false);
    };
    recording->released = [this, configuration, list, nextIndicator](EventFlags released) {
        const auto output = modifierKeyOutput(released);
        if (!output) return;
        appendCombo(*configuration, *list, *output, nullptr);
        end();
        selectNextCombo(configuration, nextIndicator, false);
    };
    arm(std::move(recording));
}

void KeyRecorder::selectNextCombo(const std::shared_ptr<Configuration>& configuration,
                                  std::shared_ptr<RecordingFlag> nextIndicator, bool continueWithExisting) {
    end();
    if (!configuration->isComboSelected()) return;
    auto newCombo = [this, configuration, nextIndicator] {
        scheduleRestart(configuration, [this, configuration, nextIndicator] {
            startMonitoring_newCombo(configuration, nextIndicator);
        });
    };
    if (!continueWithExisting) {
        newCombo();
        return;
    }
    Selections& selections = *configuration->selections();
    // The walk order is the order in which the rules are written.
    ComboArray::Combos combos =
        configuration->comboCollection()->comboArray(selections.condition(), selections.layer())->array();
    sortCombos(combos);
    const auto at = std::ranges::find(combos, selections.combo());
    if (at == combos.end()) return;
    if (std::next(at) == combos.end()) {
        newCombo();
        return;
    }
    selections.setCombo(*std::next(at));
    scheduleRestart(configuration, [this, nextIndicator] { beginCombo(nextIndicator); });
}

// --- Macro steps ------------------------------------------------------------------------------

void KeyRecorder::startMonitoring_ToDetail_macro(std::shared_ptr<ToDetail_macro> step,
                                                 std::shared_ptr<RecordingFlag> nextIndicator, RecordingStart start) {
    beginViewStart(start);
    beginMacroStep(std::move(step), std::move(nextIndicator));
}

void KeyRecorder::beginMacroStep(std::shared_ptr<ToDetail_macro> step, std::shared_ptr<RecordingFlag> nextIndicator) {
    const auto configuration = editableConfiguration();
    if (!configuration || !step) return;
    const auto macro = configuration->selections()->macro();
    if (!isSelectedUserMacro(*configuration, macro) || step->array() != macro->toDetailCollection()) return;

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = objectIndicator(step);
    recording->timeoutLine = "Monitor Time out...";
    recording->keyDown = [this, configuration, macro, step, nextIndicator](const RecorderKeyEvent& event) {
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            step->apply(*output, noModifiers());
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (activeModifiers_ != 0) {
            step->withModifier()->copy(*heldModifiers(activeModifiers_));
            end();
        }
        selectNextToDetail_macro(configuration, macro, nextIndicator, true);
    };
    recording->released = [this, configuration, macro, step, nextIndicator](EventFlags released) {
        const auto output = modifierKeyOutput(released);
        if (!output) return;
        // Copied into the step's own records, with the modifiers still held.
        step->apply(*output, *heldModifiers(activeModifiers_));
        end();
        selectNextToDetail_macro(configuration, macro, nextIndicator, true);
    };
    arm(std::move(recording));
}

namespace {

// A new step sending `output` (with `modifiers`, when given) at the end of the macro, selected.
void appendMacroStep(Configuration& configuration, Macro& macro, const OutputAndDisplay& output,
                     const std::shared_ptr<WithModifier>& modifiers) {
    auto step = std::make_shared<ToDetail_macro>(output.output(), output.display(), output.isSFSymbol());
    if (modifiers) {
        BuildScope build; // a new step that nothing shows yet
        step->withModifier()->copy(*modifiers);
    }
    ToDetail_macroCollection& list = *macro.toDetailCollection();
    ToDetail_macroCollection::Steps steps = list.collection();
    steps.push_back(step);
    list.setCollection(std::move(steps));
    configuration.selections()->setToDetail_macro(step);
}

} // namespace

void KeyRecorder::startMonitoring_newToDetail_macro(const std::shared_ptr<Configuration>& configuration,
                                                    const std::shared_ptr<Macro>& macro,
                                                    std::shared_ptr<RecordingFlag> nextIndicator) {
    // A configuration with no room for another step ends the walk here.
    if (!configuration->canAddMacroSteps()) return;
    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = flagIndicator(nextIndicator);
    recording->timeoutLine = "Monitor Time Out";
    recording->keyDown = [this, configuration, macro, nextIndicator](const RecorderKeyEvent& event) {
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            appendMacroStep(*configuration, *macro, *output,
                            activeModifiers_ != 0 ? heldModifiers(activeModifiers_) : nullptr);
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (activeModifiers_ != 0) end();
        selectNextToDetail_macro(configuration, macro, nextIndicator, false);
    };
    recording->released = [this, configuration, macro, nextIndicator](EventFlags released) {
        const auto output = modifierKeyOutput(released);
        if (!output) return;
        appendMacroStep(*configuration, *macro, *output, nullptr);
        end();
        selectNextToDetail_macro(configuration, macro, nextIndicator, false);
    };
    arm(std::move(recording));
}

void KeyRecorder::selectNextToDetail_macro(const std::shared_ptr<Configuration>& configuration,
                                           const std::shared_ptr<Macro>& macro,
                                           std::shared_ptr<RecordingFlag> nextIndicator, bool continueWithExisting) {
    end();
    if (!configuration->isToDetailMacroSelected()) return;
    auto appendNext = [this, configuration, macro, nextIndicator] {
        scheduleRestart(configuration, [this, configuration, macro, nextIndicator] {
            if (!isSelectedUserMacro(*configuration, macro)) return;
            startMonitoring_newToDetail_macro(configuration, macro, nextIndicator);
        });
    };
    if (!continueWithExisting) {
        appendNext();
        return;
    }
    Selections& selections = *configuration->selections();
    const ToDetail_macroCollection::Steps steps = macro->toDetailCollection()->collection();
    const auto index = indexOfMacroStep(*selections.toDetail_macro(), steps);
    if (!index) return;
    if (steps[*index] == steps.back()) {
        appendNext();
        return;
    }
    const auto& next = steps[*index + 1];
    selections.setToDetail_macro(next);
    // The next step is found again by its id when the pause ends: it may be gone by then.
    scheduleRestart(configuration, [this, configuration, macro, nextIndicator, id = next->id()] {
        if (!isSelectedUserMacro(*configuration, macro)) return;
        const ToDetail_macroCollection::Steps now = macro->toDetailCollection()->collection();
        const auto found = std::ranges::find_if(now, [&](const auto& step) { return step->id() == id; });
        if (found == now.end()) return;
        beginMacroStep(*found, nextIndicator);
    });
}

// --- One half of a target or of a multi-tap step ----------------------------------------------

void KeyRecorder::startMonitoring_ToDetail(std::shared_ptr<ToDetail> target, TapOrHold half,
                                           std::shared_ptr<RecordingFlag> indicator, RecordingStart start) {
    beginViewStart(start);
    const auto configuration = editableConfiguration();
    if (!target || !configuration || isPlaceholderTarget(*target)) return;

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = flagIndicator(std::move(indicator));
    recording->timeoutLine = "StartMonitoring_ToDetail: monitor time Out";
    recording->keyDown = [this, target, half](const RecorderKeyEvent& event) {
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            applyHalf(*target, half, *output, noModifiers());
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (activeModifiers_ != 0) {
            modifiersOf(*target, half).copy(*heldModifiers(activeModifiers_));
            end();
        }
    };
    recording->released = [this, target, half](EventFlags released) {
        if (const auto output = modifierKeyOutput(released)) {
            applyHalf(*target, half, *output, noModifiers());
            end();
        }
        if (activeModifiers_ != 0) {
            modifiersOf(*target, half).copy(*heldModifiers(activeModifiers_));
            end();
        }
    };
    arm(std::move(recording));
}

void KeyRecorder::startMonitoring_ToDetail_multi(std::shared_ptr<ToDetail_multi> step, TapOrHold half,
                                                 std::shared_ptr<RecordingFlag> indicator, RecordingStart start) {
    beginViewStart(start);
    const auto configuration = editableConfiguration();
    if (!step || !configuration || !isListed(*step)) return;

    auto recording = std::make_shared<Recording>();
    recording->configuration = configuration;
    recording->setIndicator = flagIndicator(std::move(indicator));
    recording->timeoutLine = "startMonitoring_ToDetail_multi: Time out";
    recording->keyDown = [this, step, half](const RecorderKeyEvent& event) {
        // A step taken out of its list is written no more.
        if (!isListed(*step)) return end();
        if (const OutputAndDisplay* output = outputAndDisplay(event.keyCode)) {
            applyHalf(*step, half, *output, noModifiers());
            lastModifierFlags_ = event.modifierFlags;
            end();
        }
        if (activeModifiers_ != 0) {
            modifiersOf(*step, half).copy(*heldModifiers(activeModifiers_));
            end();
        }
    };
    recording->released = [this, step, half](EventFlags released) {
        if (!isListed(*step)) return end();
        if (const auto output = modifierKeyOutput(released)) {
            applyHalf(*step, half, *output, noModifiers());
            end();
        }
        if (activeModifiers_ != 0) {
            modifiersOf(*step, half).copy(*heldModifiers(activeModifiers_));
            end();
        }
    };
    arm(std::move(recording));
}

} // namespace kq
