/*
 * Routes a decoded drag payload into the model by testing its members and calling the receiver's
 * own apply or copy. Palette keys and macros share one template for anything with a tap and a hold
 * half, while whole-key drags are copied by the two drawn-keyboard functions. An undo scope opens
 * only once a usable member is found, so a refused drop opens none.
 */
#include "model/actions/Drop.h"

#include "model/ChangeHub.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/FromDetail.h"

namespace kq {

namespace {
constexpr std::string_view kDropAction = "Drop";

// A palette key or a macro on one half of a target or a multi-tap step.
template <class Receiver>
bool dropOnHalf(Receiver& receiver, TapOrHold half, const DragClass& drag) {
    // The palette item is tested first, so a payload holding both it and a macro applies only the
    // item.
    if (drag.customizeKey) {
        ActionScope action(kDropAction);
        if (half == TapOrHold::tap) receiver.applyTap(*drag.customizeKey);
        else receiver.applyHold(*drag.customizeKey);
        return true;
    }
    if (drag.macro) {
        ActionScope action(kDropAction);
        if (half == TapOrHold::tap) receiver.applyTap(*drag.macro);
        else receiver.applyHold(*drag.macro);
        return true;
    }
    return false;
}
} // namespace

bool dropOnRemapKey(ToDetail& target, const DragClass& drag) {
    if (dropOnHalf(target, TapOrHold::tap, drag)) return true;
    // A dragged keyboard key carries both toDetail and fromDetail; only toDetail counts here, and
    // it goes to the whole target, not just its tap half.
    if (!drag.toDetail) return false;
    ActionScope action(kDropAction);
    target.copy(*drag.toDetail);
    return true;
}

bool dropOnTargetHalf(ToDetail& target, TapOrHold half, const DragClass& drag) {
    return dropOnHalf(target, half, drag);
}

bool dropOnMultiTapStep(ToDetail_multi& step, TapOrHold half, const DragClass& drag) {
    return dropOnHalf(step, half, drag);
}

bool dropOnMacroStep(ToDetail_macro& step, const DragClass& drag) {
    if (!drag.customizeKey) return false;
    ActionScope action(kDropAction);
    step.apply(*drag.customizeKey);
    return true;
}

bool dropOnDeviceEditKey(FromDetail& source, const DragClass& drag) {
    if (dropOnSourceKeycap(source, drag)) return true;
    if (!drag.fromDetail) return false;
    ActionScope action(kDropAction);
    source.copy(*drag.fromDetail);
    return true;
}

bool dropOnSourceKeycap(FromDetail& source, const DragClass& drag) {
    if (!drag.customizeKey_from) return false;
    ActionScope action(kDropAction);
    source.apply(*drag.customizeKey_from);
    return true;
}

bool dropOnMacroCollection(MacroCollection& macros, const DragClass& drag) {
    // No scope is opened here because appendDropped opens its own; its null result, given when the
    // steps would pass the limit, becomes false.
    return drag.macro && macros.appendDropped(*drag.macro);
}

} // namespace kq
