#pragma once

// The source palettes of the device-edit tab: modifier, symbol, mouse and control keys as
// sectioned lists, and every source key in the searchable grid. Each is a widget named after its
// palette ("ModifierKeys_from", ...) whose cells are source-key cells (CustomizeKeyView_from).

#include <functional>
#include <vector>

#include "views/palettes/SearchablePaletteGrid.h"
#include "views/palettes/core/SourcePaletteTables.h"
#include "viewstate/ViewContext.h"

class QScrollArea;
class QWidget;

namespace kq {

class SectionedPaletteSurface;

// The cells of a table, with new items on every call.
std::vector<PaletteCellSection> sourceSections(const SourcePaletteTable& palette);

// A scrolling sectioned palette whose surface builds its cells from `table` on every build.
QScrollArea* makeSourceSectionPalette(const ViewContext& context, const QString& name,
                                      std::function<SourcePaletteTable()> table, QWidget* parent = nullptr);

QScrollArea* makeModifierKeysFrom(const ViewContext& context, QWidget* parent = nullptr);
QScrollArea* makeSymbolKeysFrom(const ViewContext& context, QWidget* parent = nullptr);
QScrollArea* makeMouseKeysFrom(const ViewContext& context, QWidget* parent = nullptr);
QScrollArea* makeControlKeysFrom(const ViewContext& context, QWidget* parent = nullptr);

// Every source key, searched by the labels of the configuration's keyboard region while the cells
// show the ANSI labels; a change of region re-filters a non-empty search.
class AllKeysView_From : public SearchablePaletteGrid {
    Q_OBJECT
public:
    explicit AllKeysView_From(const ViewContext& context, QWidget* parent = nullptr);

private:
    // Watches the configuration on show for a change of its region (another configuration
    // shown counts too): the search result depends on it.
    void follow();

    ViewContext context_;
};

} // namespace kq
