#pragma once

// The user's flip of a target's "UserCustomJSON" switch in the remap inspector. Turning it on
// fills the target's user JSON with the rule generator's rendering of the key (its own settings,
// not the stored JSON); turning it off keeps the text. Only this flip regenerates: showing
// another key, condition or layer never calls it.

#include <string>

#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class Configuration;
class KeyboardKey;
class ToDetail;

enum class UserJSONOutcome {
    kept,      // switched off, or no device holds the key: the text is unchanged
    generated, // the key's manipulators
    nothing,   // "there is no Valid Customization"
    failed,    // the error message (the generator may have marked the target)
};

// Stores `on` in the target's switch and, when on, the rendering in its text, as one undo step:
// one Undo brings back both the switch and the text the flip replaced. A rendering that succeeds
// (manipulators, or nothing to export) clears the target's error mark, so a mended key loses its
// badge.
UserJSONOutcome setUserCustomJSON(const Configuration& configuration, const KeyboardKey& key, ToDetail& target,
                                  Layer layer, SpecificCondition condition, bool on);

inline constexpr char kUserJSONStep[] = "UserCustomJSON";

} // namespace kq
