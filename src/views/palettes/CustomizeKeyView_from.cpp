/*
 * Joins a source palette's surface to the configuration being edited. A tap is offered to
 * assignToSelectedKey, and one that labels nothing is answered with a reason at the cell. The
 * configuration is asked of the view model at each gesture.
 */
#include "views/palettes/CustomizeKeyView_from.h"

#include "model/document/Configuration.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/SourcePaletteTables.h"
#include "views/widgets/core/TapRefusal.h"
#include "viewstate/ViewContext.h"

namespace kq::CustomizeKeyView_from {

void attach(PaletteSurface& surface, const ViewContext& context) {
    ViewModel* viewModel = &context.viewModel;
    PaletteSurface* shown = &surface;
    surface.setTapAction([context, shown](const PaletteCell& cell) {
        // The placeholder also makes assignToSelectedKey return false, so it is tested again here
        // and the tap ends without a tooltip.
        if (assignToSelectedKey(context, cell) || context.viewModel.isPlaceholder()) return;
        shown->explainGesture(QString::fromStdString(paletteTapRefusal(*context.viewModel.configuration())));
    });
    surface.setPreviewKeySize([viewModel] { return viewModel->configuration()->displayKeySize(); });
}

bool assignToSelectedKey(const ViewContext& context, const PaletteCell& cell) {
    if (!cell.sourceItem || context.viewModel.isPlaceholder()) return false;
    // This shared pointer keeps the configuration alive until the assignment has returned.
    const std::shared_ptr<Configuration> configuration = context.viewModel.configuration();
    return kq::assignToSelectedKey(*configuration, *cell.sourceItem);
}

} // namespace kq::CustomizeKeyView_from
