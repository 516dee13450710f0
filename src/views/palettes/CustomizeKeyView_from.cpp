#include "views/palettes/CustomizeKeyView_from.h"

#include "model/document/Configuration.h"
#include "views/palettes/PaletteSurface.h"
#include "viewstate/ViewContext.h"

namespace kq::CustomizeKeyView_from {

void attach(PaletteSurface& surface, const ViewContext& context) {
    ViewModel* viewModel = &context.viewModel;
    surface.setTapAction([context](const PaletteCell& cell) { assignToSelectedKey(context, cell); });
    surface.setPreviewKeySize([viewModel] { return viewModel->configuration()->displayKeySize(); });
}

void assignToSelectedKey(const ViewContext& context, const PaletteCell& cell) {
    if (!cell.sourceItem) return;
    const std::shared_ptr<Configuration> configuration = context.viewModel.configuration();
    kq::assignToSelectedKey(*configuration, *cell.sourceItem);
}

} // namespace kq::CustomizeKeyView_from
