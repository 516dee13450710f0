#pragma once

// The detail column: the editor of the selected configuration, arranged around its editor tab,
// or the introduction while nothing is selected.
//
//   row 1  tab picker ("Macro", "DeviceEdit", "Remap", "Combo") and the help button
//   row 2  condition and layer selector                 (remap, combo)
//   row 3  combo list (combo), then the macro editor (macro) or the drawn keyboard (otherwise)
//   row 4  palette panel                                (every tab)
//
// The hosted views come from HostedViews, placed by the slot table below. They are made for one
// configuration: choosing another one makes them anew. Within a configuration, every view made
// is kept: one that leaves with a change of tab is hidden and shown again when its tab returns.
// The frame also owns the "export configuration" action (shown only while a configuration is
// selected) and presents the export sheet from it.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "app/HostedViews.h"
#include "model/document/SelectedTab.h"
#include "viewstate/ViewContext.h"

// The editor frame's slots, in the order they sit within their rows; adding a pane to the frame
// is one line here (and its factory in HostedViews):
//   X(slot, factory in HostedViews, row, stretch within the row, tabs that show it)
// Rows: `condition` (row 2), `main` (row 3, side by side), `palette` (row 4).
// clang-format off
#define KQ_EDITOR_SLOTS(X) \
    X(selectConditionAndLayer, selectConditionAndLayerView, condition, 0, Tab::remap | Tab::combo) \
    X(comboList,               comboListView,               main,      0, Tab::combo) \
    X(macro,                   macroView,                   main,      1, Tab::macro) \
    X(allDevice,               allDeviceView,               main,      1, Tab::deviceEdit | Tab::remap | Tab::combo) \
    X(palettes,                customizeKeyAndMacroKeyView, palette,   0, Tab::every)
// clang-format on

class QAction;
class QBoxLayout;
class QSpacerItem;
class QStackedWidget;
class QToolButton;

namespace kq {

class Configuration;
class IntroductionView;
class SegmentedControl;

// The widgets under `root` (and root itself) that Tab stops at, in their focus chain's order.
std::vector<QWidget*> tabStopsIn(QWidget* root);

class ConfigurationView : public QWidget {
    Q_OBJECT
public:
#define KQ_EDITOR_SLOT_CASE(slot, factory, row, stretch, tabs) slot,
#define KQ_EDITOR_SLOT_COUNT(slot, factory, row, stretch, tabs) +1
    enum class Slot { KQ_EDITOR_SLOTS(KQ_EDITOR_SLOT_CASE) };
    static constexpr std::size_t slotCount = 0 KQ_EDITOR_SLOTS(KQ_EDITOR_SLOT_COUNT);
#undef KQ_EDITOR_SLOT_CASE
#undef KQ_EDITOR_SLOT_COUNT

    ConfigurationView(const ViewContext& context, const HostedViews& views, QWidget* parent = nullptr);
    ~ConfigurationView() override;

    void setVisible(bool visible) override;

    // The hosted view in a slot; null while the tab has none there (or the introduction shows).
    QWidget* hostedView(Slot slot) const { return hosted_[static_cast<std::size_t>(slot)]; }
    bool showsIntroduction() const;
    IntroductionView* introduction() const { return introduction_; }
    SegmentedControl* tabPicker() const { return tabPicker_; }
    QToolButton* helpButton() const { return help_; }

    QAction* exportAction() const { return exportAction_; }
    // The export sheet while it is shown.
    QDialog* exportSheet() const { return exportSheet_; }

    // The window title this view asks for: the configuration's name; nothing while the
    // introduction shows.
    std::optional<QString> title() const;

    // The editor's focus stops in screen order: tab picker, help, then each shown view's stops
    // slot by slot (condition and layer strip, combo list or macro editor, drawn keyboard,
    // palettes); the combo list's only while it is in the editor.
    std::vector<QWidget*> focusStops() const;

    // Where the combo list goes while the editor's row is too narrow for it beside the drawn keyboard
    // at the least legible key size: to the start of `place` (the inspector column's), as long as
    // the widget `place` lays out is shown. The list comes back beside the keyboard when the row
    // widens or that widget hides.
    void setComboListAside(QBoxLayout* place);
    // The combo list's pane while it is aside, made and in its place there; else null.
    QWidget* comboListAside() const;

signals:
    void titleChanged();
    // The combo list went aside or came back beside the keyboard: the Tab order follows it.
    void comboListMoved();

private:
    void configurationChanged();
    void modelChanged(const ModelWatcher::Batch& batch);
    void chooseTab(int index);
    void layoutForTab(bool animate);
    void setSlot(Slot slot, bool wanted, bool animate);
    // Makes the slot's view, hidden and kept for its tab; nothing if it is made already.
    void makeSlotAhead(Slot slot);
    QWidget* makeSlotView(Slot slot);
    void makeOtherTabsAhead();
    void clearSlots();
    // The tab change's transitions of a slot's view (see SlideTransition).
    void slideIntoEditor(Slot slot, QWidget* view);
    void slideOutOfEditor(Slot slot, QWidget* view);
    void presentExportSheet();
    // Whether the combo list goes aside in an editor row `rowWidth` wide.
    bool listGoesAside(int rowWidth) const;
    // Puts the combo list, made or kept, where listAside_ says.
    void placeComboList();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ViewContext context_;
    const HostedViews& views_;
    std::shared_ptr<Configuration> shown_; // the configuration the hosted views were made for

    QStackedWidget* pages_ = nullptr;
    IntroductionView* introduction_ = nullptr;
    QWidget* editor_ = nullptr;
    SegmentedControl* tabPicker_ = nullptr;
    QToolButton* help_ = nullptr;
    QBoxLayout* column_ = nullptr;         // the editor's rows
    std::array<QBoxLayout*, 3> rows_{};    // condition, main, palette
    QWidget* conditionRoom_ = nullptr;     // the selector's room while the deviceEdit tab is shown
    QSpacerItem* selectorWidth_ = nullptr; // the selector's least width, in every tab
    std::array<QWidget*, slotCount> hosted_{};
    std::array<QWidget*, slotCount> kept_{}; // views of this configuration whose tab is not shown

    QPointer<QBoxLayout> aside_;  // the combo list's place beside the inspector
    QPointer<QWidget> asideRoom_; // the widget it lays out
    bool listAside_ = false;      // the combo list belongs aside, at the editor's width now

    QAction* exportAction_ = nullptr;
    QPointer<QDialog> exportSheet_;
};

} // namespace kq
