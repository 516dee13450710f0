/*
 * Translates a modifier flag word in two ways. withModifier carries the whole combination over
 * into a new object, while modifierKeyOutput and modifierSourceKey reduce the word to a single
 * key. Those two share one table lookup, so for the same word they agree on the key or both come
 * back empty.
 */
#include "recorder/core/ModifierFlags.h"

#include "model/ChangeHub.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/WithModifier.h"

namespace kq {

namespace {

struct LoneModifier {
    EventFlags flag;
    ModifierKeys key;
    const char* display;
    bool isSFSymbol;
};

// In the order in which a released set is tested.
constexpr LoneModifier kLoneModifiers[] = {
    {modifier_flag::command, ModifierKeys::left_command, "command", true},
    {modifier_flag::option, ModifierKeys::left_option, "option", true},
    {modifier_flag::shift, ModifierKeys::left_shift, "shift", true},
    {modifier_flag::control, ModifierKeys::left_control, "control", true},
    {modifier_flag::function, ModifierKeys::keyboard_fn, "fn", false},
};

// Row order decides, not bit order: shift | option (bits 17 and 19) gives option, whose row comes
// first. The result points into the static table, so callers never free it.
const LoneModifier* firstLoneModifier(EventFlags flags) {
    for (const LoneModifier& entry : kLoneModifiers)
        if (flags & entry.flag) return &entry;
    return nullptr;
}

} // namespace

std::shared_ptr<WithModifier> withModifier(EventFlags flags) {
    auto result = std::make_shared<WithModifier>();
    // A new object that nothing observes yet.
    BuildScope build;
    // Runs once per flag; with a word of 0 or caps lock alone no setter is called, yet the caller
    // still gets a non-null object.
    auto mark = [&](EventFlags flag, void (WithModifier::*set)(bool)) {
        if (!(flags & flag)) return;
        result->setIsWithModifier(true);
        (result.get()->*set)(true);
    };
    mark(modifier_flag::command, &WithModifier::setIsWithCommand);
    mark(modifier_flag::option, &WithModifier::setIsWithOption);
    mark(modifier_flag::shift, &WithModifier::setIsWithShift);
    mark(modifier_flag::control, &WithModifier::setIsWithControl);
    mark(modifier_flag::function, &WithModifier::setIsWithFunction);
    return result;
}

std::shared_ptr<OutputAndDisplay> modifierKeyOutput(EventFlags flags) {
    const LoneModifier* entry = firstLoneModifier(flags);
    if (!entry) return nullptr;
    return std::make_shared<OutputAndDisplay>(ToKeycode(entry->key), entry->display, entry->isSFSymbol, Layer::layer0);
}

std::optional<FromKeycode> modifierSourceKey(EventFlags flags) {
    const LoneModifier* entry = firstLoneModifier(flags);
    if (!entry) return std::nullopt;
    return FromKeycode(entry->key);
}

} // namespace kq
