#pragma once

// The views that the window's frames host but do not build themselves: the drawn keyboard, the
// palettes, the combo list, the macro editor, the inspectors of the four tabs, the sample layouts
// pane and the two sheets. Each is made through a factory, so the frames work with titled
// placeholders until the real view exists, and each real view plugs in by replacing one factory.
//
// Every factory is given the ViewContext (view model, model watcher, file dialogs, recorder). A
// pane factory makes a new widget each time the view enters its frame (after a change of tab,
// for example); the frame deletes it when it leaves. Panes read the current configuration from
// the view model and follow ViewModel::configurationChanged themselves.
//
// placeholders() is defined here; standard() in src/app/StandardViews.cpp, the one place where
// real views are plugged in.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/exporting/ExportToKarabiner.h"
#include "keycodes/KeycodeRegion.h"
#include "store/StoredConfiguration.h"
#include "viewstate/ViewContext.h"

class QDialog;
class QStyle;
class QWidget;

namespace kq {

class Configuration;

// Stores a new configuration and lists it, without selecting it.
using InsertConfiguration = std::function<void(std::shared_ptr<Configuration>)>;

// What the new-configuration sheet is given by the main window.
struct AddConfigSheetHooks {
    InsertConfiguration onDecision;            // receives each configuration the sheet creates
    std::function<void()> importConfiguration; // starts the import of a configuration file
};

// One group of sample layouts as the sidebar lists it: its label and its samples in list order.
struct SampleGroup {
    QString label;
    std::vector<StoredConfiguration> samples;
};

// What a sample group's pane is given by the main window.
struct SampleListHooks {
    // Imports a sample for a region as a new configuration (reporting what goes wrong).
    std::function<void(StoredConfiguration, KeycodeRegion)> addAction;
    // Opens a sample's description link; false when nothing could open it.
    std::function<bool(const QUrl&)> openURL;
};

// The three groups, in sidebar order.
const std::vector<SampleGroup>& sampleGroups();

struct HostedViews {
    using Pane = std::function<QWidget*(const ViewContext&, QWidget* parent)>;

    // The editor frame.
    Pane selectConditionAndLayerView; // condition slot and layer (remap, combo)
    Pane comboListView;               // left of the keyboard (combo)
    Pane macroView;                   // in place of the keyboard (macro)
    Pane allDeviceView;               // the drawn keyboard (deviceEdit, remap, combo)
    Pane customizeKeyAndMacroKeyView; // the palette panel (every tab)

    // The inspectors, one per tab.
    Pane sidebarMacro;
    Pane sidebarBuild;
    Pane sidebarRemap;
    Pane sidebarCombo;

    // The sheets, shown window-modal; the presenter deletes them when they close.
    std::function<QDialog*(const ViewContext&, QWidget* parent)> exportSheet;
    std::function<QDialog*(const ViewContext&, AddConfigSheetHooks, QWidget* parent)> addConfigSheet;

    // The detail column while a sample group is chosen.
    std::function<QWidget*(const ViewContext&, const SampleGroup&, SampleListHooks, QWidget* parent)> sampleList;

    // What the editor frame asks of its views to lay them out, also of views not made yet; each
    // may be missing (the placeholders have none).
    //   keyboardHeight  the drawn keyboard's height for a configuration, at the key size the
    //                   keyboard (if made) fits a row of the room given with (its width, its most
    //                   height), as in the remap tab: the palette panel gives way to it
    //   keyboardLeastWidth  the row width the drawn keyboard needs to show whole at the least
    //                   legible key size: where the combo list beside it would leave less, the
    //                   list goes to the inspector column
    //   comboListWidth  the combo list's pane at its widest: the drawn keyboard keeps clear of it
    //   placeKeyboard   tells the drawn keyboard where its row starts and what the combo list
    //                   takes of it, so the keyboard stays put when the list comes or goes, and
    //                   the most height its row can have (the palettes at their least)
    std::function<int(const Configuration&, const QWidget* keyboard, QSize room)> keyboardHeight;
    std::function<int(const Configuration&)> keyboardLeastWidth;
    std::function<int(const QStyle&)> comboListWidth;
    // The combo list's pane showing three combos: the keyboard's row keeps that height in every tab.
    std::function<int()> comboListHeight;
    std::function<void(QWidget* keyboard, int rowLeft, int sideRoom, int heightRoom)> placeKeyboard;

    // Titled placeholders for every view.
    static HostedViews placeholders();
    // The placeholders with every real view that exists plugged in; the sheets export and share
    // through `services`.
    static HostedViews standard(const ExportServices& services = {});
};

} // namespace kq
