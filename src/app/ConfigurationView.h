#pragma once

// The detail column: the editor of the selected configuration, arranged around its editor tab,
// or the introduction while nothing is selected.
//
//   row 1  tab picker ("Macro", "DeviceEdit", "Remap", "Combo") and the help button
//   row 2  condition and layer selector                 (remap, combo)
//   row 3  combo list (combo), then the macro editor (macro) or the drawn keyboard (otherwise)
//   row 4  palette panel                                (every tab)
//
// The hosted views come from HostedViews. They are made for one configuration: choosing another
// one makes them anew. Within a configuration, a view that stays across a change of tab is kept.
// The frame also owns the "export configuration" action (shown only while a configuration is
// selected) and presents the export sheet from it.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/HostedViews.h"
#include "model/ChangeHub.h"
#include "model/document/SelectedTab.h"

class QAction;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kq {

class Configuration;
class IntroductionView;
class ModelWatcher;
class SegmentedControl;
class ViewModel;

class ConfigurationView : public QWidget {
    Q_OBJECT
public:
    enum class Slot { selectConditionAndLayer, comboList, macro, allDevice, palettes };
    static constexpr std::size_t slotCount = 5;

    ConfigurationView(ViewModel& viewModel, ModelWatcher& watcher, const HostedViews& views,
                      QWidget* parent = nullptr);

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

signals:
    void titleChanged();

private:
    void configurationChanged();
    void modelChanged(const std::vector<Notice>& batch);
    void chooseTab(int index);
    void layoutForTab(bool animate);
    void setSlot(Slot slot, bool wanted, bool animate);
    void clearSlots();
    void presentExportSheet();

    ViewModel& viewModel_;
    const HostedViews& views_;
    std::shared_ptr<Configuration> shown_; // the configuration the hosted views were made for

    QStackedWidget* pages_ = nullptr;
    IntroductionView* introduction_ = nullptr;
    QWidget* editor_ = nullptr;
    SegmentedControl* tabPicker_ = nullptr;
    QToolButton* help_ = nullptr;
    QVBoxLayout* row2_ = nullptr;
    QHBoxLayout* row3_ = nullptr;
    QVBoxLayout* row4_ = nullptr;
    std::array<QWidget*, slotCount> hosted_{};

    QAction* exportAction_ = nullptr;
    QPointer<QDialog> exportSheet_;
};

} // namespace kq
