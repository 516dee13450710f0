/*
 * Makes the source-key palettes and registers one maker per tab. Four of them turn a fixed table
 * into titled sections of cells inside a scroll area; the fifth, AllKeysView_From, filters the
 * whole key list by search text and region and makes its cells one at a time.
 * CustomizeKeyView_from::attach() is applied to the surface of each, sectioned or grid.
 */
#include "views/palettes/SourcePalettes.h"

#include <QScrollArea>

#include <memory>

#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "views/palettes/CustomizeKeyView_from.h"
#include "views/palettes/PaletteFactories.h"
#include "views/palettes/PaletteSurface.h"
#include "viewstate/ViewContext.h"

namespace kq {
namespace {

// A configuration without a keymap counts as ANSI, so the search has a region to work with.
KeycodeRegion regionOf(const ViewContext& context) {
    const auto& keymap = context.viewModel.configuration()->keymap();
    return keymap ? keymap->keycodeRegion() : KeycodeRegion::ANSI;
}

// The list is made on the first call and kept, so later searches filter the same vector instead of
// building it again.
const std::vector<FromKeycode>& everySourceKey() {
    static const std::vector<FromKeycode> keys = FromKeycode::allKeys();
    return keys;
}

} // namespace

// Keeps the table's shape: a section with rows of 3 and 2 keys becomes a section with rows of 3
// and 2 cells, and an empty row stays as an empty row.
std::vector<PaletteCellSection> sourceSections(const SourcePaletteTable& palette) {
    std::vector<PaletteCellSection> sections;
    sections.reserve(palette.size());
    for (const SourceSection& source : palette) {
        PaletteCellSection& section = sections.emplace_back();
        section.title = QString::fromStdString(source.title);
        for (const auto& keys : source.rows) {
            auto& row = section.rows.emplace_back();
            row.reserve(keys.size());
            for (const SourceKeyEntry& key : keys) row.push_back(PaletteCell::source(key));
        }
    }
    return sections;
}

QScrollArea* makeSourceSectionPalette(const ViewContext& context, const QString& name,
                                      std::function<SourcePaletteTable()> table, QWidget* parent) {
    // The tables never change; the cells (and their ids) are new on every build.
    auto tables = std::make_shared<const SourcePaletteTable>(table());
    // The builder runs on later builds too, after this function has returned, so it shares
    // ownership of the table. Copies of the builder share that one table as well.
    auto* surface = new SectionedPaletteSurface([tables] { return sourceSections(*tables); });
    surface->setObjectName(QStringLiteral("surface"));
    CustomizeKeyView_from::attach(*surface, context);
    QScrollArea* area = makePaletteScrollArea(surface, parent);
    area->setObjectName(name);
    area->setAccessibleName(name);
    return area;
}

QScrollArea* makeModifierKeysFrom(const ViewContext& context, QWidget* parent) {
    return makeSourceSectionPalette(context, PaletteFactories::paletteName(FromTab::modifiers), modifierSourcePalette,
                                    parent);
}

QScrollArea* makeSymbolKeysFrom(const ViewContext& context, QWidget* parent) {
    return makeSourceSectionPalette(context, PaletteFactories::paletteName(FromTab::symbols), symbolSourcePalette,
                                    parent);
}

QScrollArea* makeMouseKeysFrom(const ViewContext& context, QWidget* parent) {
    return makeSourceSectionPalette(context, PaletteFactories::paletteName(FromTab::mouse), mouseSourcePalette, parent);
}

QScrollArea* makeControlKeysFrom(const ViewContext& context, QWidget* parent) {
    return makeSourceSectionPalette(context, PaletteFactories::paletteName(FromTab::controls), controlSourcePalette,
                                    parent);
}

AllKeysView_From::AllKeysView_From(const ViewContext& context, QWidget* parent)
    : SearchablePaletteGrid(
          [context](const QString& searchText) {
              // The cell maker outlives this call, so it shares ownership of the filtered list.
              // Count and maker use the same list: with 3 matches the count is 3 and the indexes 0
              // to 2 are valid. The lambda captures the parameter, not context_, because the base
              // constructor runs the filter before context_ exists.
              auto keys = std::make_shared<const std::vector<FromKeycode>>(
                  filterSourceKeys(everySourceKey(), searchText.toStdString(), regionOf(context)));
              return Content{keys->size(), [keys](std::size_t index) {
                                 return PaletteCell::source(catalogueSourceKey((*keys)[index]));
                             }};
          },
          parent),
      context_(context) {
    setObjectName(PaletteFactories::paletteName(FromTab::all));
    setAccessibleName(objectName());
    CustomizeKeyView_from::attach(*grid(), context);
    // The watch moves to the new configuration first. Then a search in progress is run again, as
    // the region may differ; with an empty field the grid stays as it is.
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] {
        follow();
        if (!searchText().isEmpty()) refilter();
    });
    // The base constructor has already filled the grid, so only the watch is still to be set up.
    follow();
}

void AllKeysView_From::follow() {
    // The search reads the region: follow it, and a keymap put in the place of the old one.
    context_.watcher.unwatch(this);
    // The old watch is dropped before this check, so it ends even when there is no configuration
    // now. The callback below holds this raw pointer, which is why a replaced configuration needs
    // a new follow().
    const Configuration* watched = context_.viewModel.configuration().get();
    if (!watched) return;
    context_.watcher.watchConfiguration(this, watched, [this, watched](const ModelWatcher::Batch& batch) {
        // The keymap is read again for each batch, so one put in later is covered without a new
        // watch. A batch counts if it replaced the keymap or changed the present keymap's region;
        // others are ignored.
        const auto& keymap = watched->keymap();
        if (!ModelWatcher::touches(batch, watched, Configuration::keymapField) &&
            !(keymap && ModelWatcher::touches(batch, keymap.get(), Keymap::keycodeRegionField)))
            return;
        if (!searchText().isEmpty()) refilter();
    });
}

// Only stores the makers: a palette is built when its maker is called, and each call gives a new
// widget.
void addSourcePalettes(PaletteFactories& factories) {
    factories.source(FromTab::modifiers) = [](const ViewContext& c, QWidget* p) -> QWidget* {
        return makeModifierKeysFrom(c, p);
    };
    factories.source(FromTab::controls) = [](const ViewContext& c, QWidget* p) -> QWidget* {
        return makeControlKeysFrom(c, p);
    };
    factories.source(FromTab::symbols) = [](const ViewContext& c, QWidget* p) -> QWidget* {
        return makeSymbolKeysFrom(c, p);
    };
    factories.source(FromTab::mouse) = [](const ViewContext& c, QWidget* p) -> QWidget* {
        return makeMouseKeysFrom(c, p);
    };
    factories.source(FromTab::all) = [](const ViewContext& c, QWidget* p) -> QWidget* {
        return new AllKeysView_From(c, p);
    };
}

} // namespace kq
