/*
 * Joins a target palette's surface to the editing of keys, combos and macro steps. A click and a
 * long press each run their own action, and a false result leads both to explainRefusal. The
 * configuration is looked up at every gesture, after a test for the placeholder.
 */
#include "views/palettes/CustomizeKeyView_to.h"

#include "model/actions/CustomizeKey.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/Configuration.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/TargetKeyActions.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "views/palettes/core/TargetPaletteTables.h"
#include "views/widgets/SystemColors.h"
#include "views/widgets/core/TapRefusal.h"
#include "viewstate/ViewContext.h"

namespace kq::CustomizeKeyView_to {

PaletteCell make(const TargetPaletteEntry& entry) {
    auto item = makeTargetKeyItem(entry);
    const QColor color = systemColor(targetLegendColor(item->layerKeyNumber));
    PaletteCell cell = PaletteCell::target(item, color);
    // PaletteCell::target has already set a tool tip; this text replaces it, while the accessible
    // description stays as it was made there.
    cell.toolTip = QString::fromStdString(targetKeyHelpText(*item));
    return cell;
}

void attach(PaletteSurface& surface, const ViewContext& context) {
    ViewModel* viewModel = &context.viewModel;
    PaletteSurface* shown = &surface;
    surface.setTapAction([context, shown](const PaletteCell& cell) {
        if (!performTap(context, cell)) explainRefusal(context, *shown);
    });
    // The second function answers whether a hold is offered, and tests for the placeholder before
    // it reads the configuration.
    surface.setLongPressAction(
        [context, shown](const PaletteCell& cell) {
            if (!performLongPress(context, cell)) explainRefusal(context, *shown);
        },
        [viewModel] { return !viewModel->isPlaceholder() && targetKeyHoldOffered(*viewModel->configuration()); });
    surface.setPreviewKeySize([viewModel] { return viewModel->configuration()->displayKeySize(); });
}

bool performTap(const ViewContext& context, const PaletteCell& cell) {
    if (!cell.targetItem || context.viewModel.isPlaceholder()) return false;
    const CustomizeKey_to& item = *cell.targetItem;
    // A chosen step has the first claim, and the half passed to the callback decides between its
    // tap and its hold. Only a false result sends the item on to tapTargetKey. The item is
    // captured by reference, so the callback must not be kept beyond this call.
    if (context.viewModel.fillChosenStep("Assign Key", [&item](ToDetail_multi& step, TapOrHold half) {
            half == TapOrHold::tap ? step.applyTap(item) : step.applyHold(item);
        }))
        return true;
    return tapTargetKey(*context.viewModel.configuration(), item);
}

bool performLongPress(const ViewContext& context, const PaletteCell& cell) {
    if (!cell.targetItem || context.viewModel.isPlaceholder()) return false;
    Configuration& configuration = *context.viewModel.configuration();
    // Where no long press is offered, holding the button is an ordinary click.
    if (targetKeyLongPressOffered(configuration.selections()->tab()))
        return longPressTargetKey(configuration, *cell.targetItem);
    return tapTargetKey(configuration, *cell.targetItem);
}

void explainRefusal(const ViewContext& context, PaletteSurface& surface) {
    // Both gestures return false for the placeholder too, so it is sorted out here and gets no
    // message.
    if (context.viewModel.isPlaceholder()) return;
    surface.explainGesture(QString::fromStdString(paletteTapRefusal(*context.viewModel.configuration())));
}

} // namespace kq::CustomizeKeyView_to
