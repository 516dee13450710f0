/*
 * Makes palette cells for macros and turns the gestures on them into edits of the configuration.
 * The macro travels in the cell's drag payload, and clicks and long presses read it back from
 * there, so one check on assignability governs all three gestures. Once attached, a surface calls
 * the perform functions, whose false result leads to an explanation at the cell.
 */
#include "views/macros/MacroKeyView.h"

#include "model/Diagnostics.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/Configuration.h"
#include "views/macros/core/MacroKeyActions.h"
#include "views/palettes/PaletteSurface.h"
#include "views/widgets/core/TapRefusal.h"
#include "viewstate/ViewContext.h"

namespace kq::MacroKeyView {

PaletteCell make(const std::shared_ptr<Macro>& macro) {
    PaletteCell cell;
    // A null macro is reported but still yields a cell, which takes its name from userMacro().
    if (!macro) printDiagnostic("MacroKeyView Detect Optional Value");
    const Macro& shown = macro ? *macro : *userMacro();
    cell.display = QString::fromStdString(shown.name());
    cell.accessibleName = cell.display;
    // The default macro is never handed over: a cell without a macro drags nothing.
    if (isAssignableMacro(macro.get())) cell.drag = DragClass{.macro = macro};
    return cell;
}

std::shared_ptr<Macro> macroOf(const PaletteCell& cell) {
    return isAssignableMacro(cell.drag.macro.get()) ? cell.drag.macro : nullptr;
}

// The callbacks hold the view model and the surface without owning them, so both must live as long
// as the callbacks can run. The configuration is looked up at each call, so a replaced one is
// picked up.
void attach(PaletteSurface& surface, const ViewContext& context) {
    ViewModel* viewModel = &context.viewModel;
    PaletteSurface* shown = &surface;
    // A click that fills nothing says why beside the macro.
    const auto explain = [context, shown] {
        // While the view model is a placeholder, a failed gesture stays silent.
        if (!context.viewModel.isPlaceholder())
            shown->explainGesture(QString::fromStdString(paletteTapRefusal(*context.viewModel.configuration())));
    };
    surface.setTapAction([context, explain](const PaletteCell& cell) {
        if (!performTap(context, cell)) explain();
    });
    surface.setLongPressAction(
        [context, explain](const PaletteCell& cell) {
            if (!performLongPress(context, cell)) explain();
        },
        [viewModel] { return !viewModel->isPlaceholder() && macroLongPressOffered(*viewModel->configuration()); });
    surface.setPreviewKeySize([viewModel] { return viewModel->configuration()->displayKeySize(); });
}

bool performTap(const ViewContext& context, const PaletteCell& cell) {
    const auto macro = macroOf(cell);
    if (!macro || context.viewModel.isPlaceholder()) return false;
    // The chosen step goes first, and tapMacroKey runs only when that filled nothing. The lambda
    // refers to the local `macro`, so it must not be kept beyond this call.
    if (isAssignableMacro(macro.get()) &&
        context.viewModel.fillChosenStep("Assign Macro", [&macro](ToDetail_multi& step, TapOrHold half) {
            half == TapOrHold::tap ? step.applyTap(*macro) : step.applyHold(*macro);
        }))
        return true;
    return tapMacroKey(*context.viewModel.configuration(), *macro);
}

// Unlike a click, this never tries the chosen step, not even when it falls back to tapMacroKey.
bool performLongPress(const ViewContext& context, const PaletteCell& cell) {
    const auto macro = macroOf(cell);
    if (!macro || context.viewModel.isPlaceholder()) return false;
    Configuration& configuration = *context.viewModel.configuration();
    // Where no long press is offered, holding the button is an ordinary click.
    if (macroLongPressOffered(configuration)) return longPressMacroKey(configuration, *macro);
    return tapMacroKey(configuration, *macro);
}

} // namespace kq::MacroKeyView
