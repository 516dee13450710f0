// The one place where the real views are plugged into the window's frames: every factory that
// has a real view replaces its placeholder here, and nowhere else.

#include "app/HostedViews.h"

#include "app/exporting/ExportSheetView.h"
#include "app/library/AddConfigSheetView.h"
#include "app/library/StoredConfigurationsListView.h"
#include "views/inspectors/SidebarView_Macro.h"
#include "views/inspectors/SidebarView_Remap.h"
#include "views/macros/MacroView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"

namespace kq {

HostedViews HostedViews::standard(const ExportServices& services) {
    HostedViews views = placeholders();

    // Sheets.
    views.exportSheet = [services](const ViewContext& context, QWidget* parent) -> QDialog* {
        return new ExportSheetView(context, services, parent);
    };
    views.addConfigSheet = [](const ViewContext&, AddConfigSheetHooks hooks, QWidget* parent) -> QDialog* {
        return new AddConfigSheetView(std::move(hooks), AddConfigSheetChoices{}, parent);
    };

    // The detail column.
    views.sampleList = [](const ViewContext&, const SampleGroup& group, SampleListHooks hooks,
                          QWidget* parent) -> QWidget* {
        return new StoredConfigurationsListView(group, std::move(hooks), parent);
    };

    // The remap tab's inspector.
    views.sidebarRemap = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new SidebarView_Remap(context, parent);
    };

    // The palette panel below the keyboard.
    views.customizeKeyAndMacroKeyView = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new CustomizeKeyAndMacroKeyView(context, PaletteFactories::standard(), parent);
    };

    // The macro tab.
    views.macroView = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new MacroView(context, parent);
    };
    views.sidebarMacro = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new SidebarView_Macro(context, parent);
    };
    return views;
}

} // namespace kq
