/*
 * Shows the configuration's macros as a grid of cells in a vertically scrolling area. follow()
 * ties the view to the current configuration and runs again whenever another one takes its place;
 * changes reported by the watcher lead to refresh(), which takes the stored list anew and refills
 * the whole grid.
 */
#include "views/macros/UserMacroScrollView.h"

#include <QVBoxLayout>

#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "views/macros/MacroKeyView.h"
#include "views/palettes/PaletteSurface.h"

namespace kq {

UserMacroScrollView::UserMacroScrollView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), surface_(new PaletteGridSurface) {
    setObjectName(QStringLiteral("UserMacroScrollView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Columns between 62.95 and 100 points, the default spacing apart; 5 points between rows.
    surface_->setColumns(AdaptiveColumns{.minWidth = 62.95, .maxWidth = 100.0, .spacing = 8.0, .rowSpacing = 5.0});
    QScrollArea* area = makePaletteScrollArea(surface_, this);
    // Always shown, so the width left for the columns doesn't change when the macros outgrow the
    // height.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(area);
    MacroKeyView::attach(*surface_, context_);
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

void UserMacroScrollView::follow() {
    // Comes first, and also when there is no new configuration: the old one must not go on
    // refilling this grid.
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        // Any change may add, remove, reorder or rename a macro; the grid is cheap to refill.
        context_.watcher.watchConfiguration(this, configuration.get(), [this](const ModelWatcher::Batch& batch) {
            const auto& configuration = context_.viewModel.configuration();
            // One matching notice is enough, as refresh() reads the whole list: a batch with ten
            // renamed macros refills the grid once.
            for (const Notice& notice : batch)
                if (dynamic_cast<const Macro*>(notice.object) ||
                    notice.object == configuration->macroCollection().get() || notice.object == configuration.get()) {
                    refresh();
                    return;
                }
        });
    // The watch reports later changes only, so the present macros are filled in here.
    refresh();
}

void UserMacroScrollView::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    macros_ = configuration ? configuration->macroCollection()->collection() : std::vector<std::shared_ptr<Macro>>{};
    // The cell maker holds its own copy, so its indexes stay right and its macros alive even after
    // macros_ is replaced.
    auto macros = macros_;
    surface_->setContent(macros.size(), [macros](std::size_t index) { return MacroKeyView::make(macros[index]); });
}

} // namespace kq
