/*
 * Flips the custom JSON switch of a combo's target and, when turning it on, sorts the rendered
 * text into an outcome by comparing it with the exporter's fixed messages.
 */
#include "views/sidebar/core/ComboUserJSON.h"

#include "export/ComboManipulators.h"
#include "export/JSONExporter.h"
#include "model/ChangeHub.h"
#include "model/actions/Combo.h"
#include "model/actions/ToDetail.h"

namespace kq {

UserJSONOutcome setComboCustomJSON(const Configuration& configuration, Combo& combo, Layer layer,
                                   SpecificCondition condition, bool on) {
    const auto& target = combo.toDetail();
    // Leaves before the scope opens: a combo without a target has nothing to store.
    if (!target) return UserJSONOutcome::kept;
    ActionScope action(kUserJSONStep);
    target->setIsUserCustomJSONEnabled(on);
    if (!on) return UserJSONOutcome::kept;
    std::string text = comboUserJSONPreview(configuration, combo, layer, condition);
    UserJSONOutcome outcome = UserJSONOutcome::generated;
    if (text.starts_with(kPreviewErrorPrefix)) outcome = UserJSONOutcome::failed;
    else if (text == kNoValidCustomization) outcome = UserJSONOutcome::nothing;
    // A failed rendering leaves the error mark as it stands, yet its message still replaces the
    // text below.
    if (outcome != UserJSONOutcome::failed) target->setError(false);
    target->setUserJSONEContent(std::move(text));
    return outcome;
}

} // namespace kq
