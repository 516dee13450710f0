#include "views/macros/MacroKeyView.h"

#include "app/ViewContext.h"
#include "model/Diagnostics.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "views/macros/core/MacroKeyActions.h"
#include "views/palettes/PaletteSurface.h"

namespace kq::MacroKeyView {

PaletteCell make(const std::shared_ptr<Macro>& macro) {
    PaletteCell cell;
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

void attach(PaletteSurface& surface, const ViewContext& context) {
    ViewModel* viewModel = &context.viewModel;
    surface.setTapAction([context](const PaletteCell& cell) { performTap(context, cell); });
    surface.setLongPressAction([context](const PaletteCell& cell) { performLongPress(context, cell); },
                               kMacroLongPressMs, [viewModel] {
                                   return !viewModel->isPlaceholder() &&
                                          macroLongPressOffered(*viewModel->configuration());
                               });
    surface.setPreviewKeySize([viewModel] { return viewModel->configuration()->displayKeySize(); });
}

void performTap(const ViewContext& context, const PaletteCell& cell) {
    const auto macro = macroOf(cell);
    if (!macro || context.viewModel.isPlaceholder()) return;
    tapMacroKey(*context.viewModel.configuration(), *macro);
}

void performLongPress(const ViewContext& context, const PaletteCell& cell) {
    const auto macro = macroOf(cell);
    if (!macro || context.viewModel.isPlaceholder()) return;
    Configuration& configuration = *context.viewModel.configuration();
    // Where no long press is offered, holding the button is an ordinary click.
    if (macroLongPressOffered(configuration))
        longPressMacroKey(configuration, *macro);
    else
        tapMacroKey(configuration, *macro);
}

} // namespace kq::MacroKeyView
