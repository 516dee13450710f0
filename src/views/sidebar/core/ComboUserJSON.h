#pragma once

// The user's flip of a combo's "Custom JSON" switch in the combo inspector. Turning it on fills
// the combo's user JSON with the rule generator's rendering of the combo (its own settings, not
// the stored JSON); turning it off keeps the text. Only this flip regenerates: selecting another
// combo never calls it.

#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"
#include "views/sidebar/core/UserJSONSwitch.h"

namespace kq {

class Combo;
class Configuration;

// Stores `on` in the combo target's switch and, when on, the rendering in its text, as one undo
// step. A rendering that succeeds clears the target's error mark.
UserJSONOutcome setComboCustomJSON(const Configuration& configuration, Combo& combo, Layer layer,
                                   SpecificCondition condition, bool on);

} // namespace kq
