#pragma once

// The manipulators of a key whose target has multi-tap steps: one per usable step, written from
// the last to the first, then one for the first press, chained through the auxiliary variables
// <target id>_<number>.

#include <optional>
#include <string>
#include <string_view>

#include "export/EventTexts.h"
#include "keycodes/KeycodePresentation.h"
#include "keycodes/KeycodeRegion.h"

namespace kq {

class ExportContext;
class MacroCollection;
class ToDetail;

// Tap/hold off: usable steps are those with a customized tap half. None when there is no usable
// step. The first press sends the target's tap half, or the key itself (`ownKey`) where that half is
// not set; without either it is refused as an unset tap half. A first press whose tap key has no
// event marks the target before the error goes on. `context` names the target's variables (as in
// the function below).
std::optional<std::string> keyMultiTapManipulators(KarabinerEventType eventType, std::string_view keyName,
                                                   ToDetail& toDetail, const std::optional<std::string>& conditions,
                                                   KeycodeRegion keycodeRegion, const MacroCollection& macroCollection,
                                                   const ExportContext& context,
                                                   const std::optional<KeycodeInfo>& ownKey = std::nullopt);

// Tap/hold on in the duration style: usable steps are those with either half customized. None
// when there is no usable step.
std::optional<std::string> keyMultiTapHoldManipulators(KarabinerEventType eventType, std::string_view keyName,
                                                       ToDetail& toDetail, const std::optional<std::string>& conditions,
                                                       KeycodeRegion keycodeRegion,
                                                       const MacroCollection& macroCollection,
                                                       const ExportContext& context);

// The inside of a "from" object: "\"key_code\": \"a\", \"modifiers\": { \"optional\": [\"any\"] }".
std::string fromKeyText(KarabinerEventType eventType, std::string_view keyName);

} // namespace kq
