// The one place where the real views are plugged into the window's frames: every factory that
// has a real view replaces its placeholder here, and nowhere else.

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

#include "app/HostedViews.h"

#include "app/exporting/ExportSheetView.h"
#include "app/library/AddConfigSheetView.h"
#include "app/library/StoredConfigurationsListView.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/canvas/core/CanvasGeometry.h"
#include "views/combos/ComboListView.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/macros/MacroView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/widgets/ScrolledHover.h"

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

    // The drawn keyboard, its condition and layer strip, and the deviceEdit inspector.
    views.allDeviceView = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new AllDeviceView(context, parent);
    };
    views.selectConditionAndLayerView = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new SelectConditionAndLayerView(context, parent);
    };
    views.keyboardHeight = [](const Configuration& configuration, const QWidget* keyboard, QSize room) {
        const auto* view = qobject_cast<const AllDeviceView*>(keyboard);
        const double keySize = view ? view->rowKeySize(room) : configuration.displayKeySize();
        return static_cast<int>(std::ceil(keyboardStripSize(*configuration.keymap(), keySize, kStripSlotInset).height));
    };
    views.keyboardLeastWidth = [](const Configuration& configuration) {
        return AllDeviceView::leastRowWidth(configuration);
    };
    views.placeKeyboard = [](QWidget* keyboard, int rowLeft, int sideRoom, int heightRoom) {
        if (auto* view = qobject_cast<AllDeviceView*>(keyboard)) view->setRowLeft(rowLeft, sideRoom, heightRoom);
    };
    views.sidebarBuild = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new SidebarView_Build(context, parent);
    };

    // The remap tab's inspector.
    views.sidebarRemap = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new SidebarView_Remap(context, parent);
    };

    // The combo tab's list and inspector.
    views.comboListView = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        // The list is as tall as the main device, or as the row where that is lower (its rows then
        // scroll inside it); the pane scrolls only a row lower than the list's header, one row
        // and its footer.
        auto* scroll = new QScrollArea(parent);
        scroll->setObjectName(QStringLiteral("comboListScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Only a holder: the list inside is the focus stop, with its own mark.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* list = new ComboListView(context);
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        followPointerOnScroll(scroll);
        // Room for the scroll bar only while the list scrolls: the keyboard beside it shows that
        // much more. The keyboard is placed for the widest pane (maximumWidth), so it stays put.
        const int widest = ComboListView::paneWidth(*scroll->style());
        const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        scroll->setMaximumWidth(widest);
        scroll->setMinimumWidth(widest - bar);
        QObject::connect(
            scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll,
            [scroll, widest, bar](int, int max) { scroll->setMinimumWidth(max > 0 ? widest : widest - bar); });
        scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        return scroll;
    };
    views.comboListWidth = [](const QStyle& style) { return ComboListView::paneWidth(style); };
    views.comboListHeight = [] { return ComboListView::paneHeight(3); };
    views.sidebarCombo = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new SidebarView_Combo(context, parent);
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
