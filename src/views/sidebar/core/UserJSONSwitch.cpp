/*
 * Flips a target's custom JSON switch and refills its text from the key's rendering, with the
 * switch stored before the rendering runs.
 */
#include "views/sidebar/core/UserJSONSwitch.h"

#include "export/JSONExporter.h"
#include "model/ChangeHub.h"
#include "model/actions/ToDetail.h"

namespace kq {

UserJSONOutcome setUserCustomJSON(const Configuration& configuration, const KeyboardKey& key, ToDetail& target,
                                  Layer layer, SpecificCondition condition, bool on) {
    ActionScope action(kUserJSONStep);
    target.setIsUserCustomJSONEnabled(on);
    if (!on) return UserJSONOutcome::kept;
    auto text = userJSONPreview(configuration, key, target, layer, condition);
    // Without a rendering the switch stays on and both the old text and the error mark remain.
    if (!text) return UserJSONOutcome::kept;
    UserJSONOutcome outcome = UserJSONOutcome::generated;
    // Classified before the text is moved into the target, since it cannot be relied on
    // afterwards.
    if (text->starts_with(kPreviewErrorPrefix)) outcome = UserJSONOutcome::failed;
    else if (*text == kNoValidCustomization) outcome = UserJSONOutcome::nothing;
    if (outcome != UserJSONOutcome::failed) target.setError(false);
    target.setUserJSONEContent(std::move(*text));
    return outcome;
}

} // namespace kq
