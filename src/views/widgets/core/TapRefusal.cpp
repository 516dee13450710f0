/*
 * Decides whether a tap may act on the current selection and, if not, words the reason for the
 * user. An empty string means the tap may go ahead. The configuration is only read. Within a tab
 * the first matching test picks the message, so specific causes stand before the general request
 * to select something.
 */
#include "views/widgets/core/TapRefusal.h"

#include <algorithm>

#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/document/Configuration.h"
#include "model/document/Devices.h"
#include "model/document/Keymap.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"

namespace kq {

namespace {

// Every device was removed: the keyboard is empty.
bool hasNoDevice(const Configuration& configuration) {
    // A keymap or section list that is absent gives false: only a list that exists and is empty
    // counts as all devices removed.
    const auto& keymap = configuration.keymap();
    return keymap && keymap->validSections() && keymap->validSections()->sections().empty();
}

} // namespace

std::string paletteTapRefusal(const Configuration& configuration) {
    const Selections& selections = *configuration.selections();
    switch (selections.tab()) {
    case SelectedTab::remap:
        if (configuration.isKeyboardKeyShown()) return {};
        if (hasNoDevice(configuration))
            return "There is no keyboard: every device was removed. Add one in the DeviceEdit tab, then select one of "
                   "its keys: a click here then sets what it sends.";
        // Selected but not shown, since the shown case has returned above. The spacer is asked
        // about first, or it would get the message about switched-off blocks.
        if (configuration.isKeyboardKeySelected()) {
            if (selections.keyboardKey()->isSpacer())
                return "The selected key is a spacer, a gap on the keyboard. Select a key on the keyboard: a click "
                       "here then sets what it sends.";
            return "The selected key is not on the keyboard: its block, its device or its arrow keys are switched "
                   "off. Select a key on the keyboard: a click here then sets what it sends.";
        }
        return "Select a key on the keyboard first: a click here then sets what it sends.";
    case SelectedTab::combo:
        if (configuration.isComboShown()) return {};
        if (configuration.isComboSelected())
            return "The selected combo belongs to another layer or condition. Select a combo of this list, or add one.";
        return "Select a combo in the list first, or add one: a click here then sets what it sends.";
    case SelectedTab::macro: {
        if (!configuration.isMacroSelected()) return "Select a macro first, or add one.";
        // The id finds the macro in the configuration's own collection, and the pointer comparison
        // then demands the very same object, so another macro that merely shares the id is refused
        // too.
        const std::shared_ptr<Macro> own = configuration.macroCollection()->macro(selections.macro()->id());
        if (!own || own != selections.macro())
            return "A built-in macro cannot be changed. Add a macro of your own to fill its steps.";
        const auto steps = own->toDetailCollection()->collection();
        if (steps.empty())
            return "This macro has no steps yet. Click + in the step editor to start it, then select a step "
                   "and click here to fill it.";
        const Uuid selected = selections.toDetail_macro()->id();
        // The selected step must also be one of this macro's: with steps A and B, a selection
        // still pointing at C is refused.
        if (configuration.isToDetailMacroSelected() &&
            std::ranges::any_of(steps, [&](const auto& step) { return step->id() == selected; }))
            return {};
        return "Select a step of the macro first: a click here then fills it.";
    }
    case SelectedTab::deviceEdit:
        // The source palette: a click sets which key the selected key is.
        if (configuration.isKeyboardKeyShown()) return {};
        if (hasNoDevice(configuration))
            return "There is no keyboard: every device was removed. Add one with a \u201C+\u201D button above, then "
                   "select one of its keys: a click here then sets which key it is.";
        if (configuration.isKeyboardKeySelected())
            return "The selected key is not on the keyboard: its block, its device or its arrow keys are switched "
                   "off. Select a key on the keyboard: a click here then sets which key it is.";
        return "Select a key on the keyboard first: a click here then sets which key it is.";
    }
    // Reached only for a tab value outside the cases above, which all return: nothing is refused
    // there.
    return {};
}

// Makes the same two tests as the combo tab above but does not look at which tab is open; only the
// last message differs, as the tap adds a key.
std::string comboKeyTapRefusal(const Configuration& configuration) {
    if (configuration.isComboShown()) return {};
    if (configuration.isComboSelected())
        return "The selected combo belongs to another layer or condition. Select a combo of this list, or add one.";
    return "Select a combo in the list first, or add one: a click here then adds the key to it.";
}

} // namespace kq
