#pragma once

// The inspector of the combo tab: the selected combo's target (tap and hold keycaps with their
// modifier toggles), then the groups "Label", "Tap Hold", "Multi Tap Hold", "Simultaneouses" (the
// combo's keys: reorder by dragging, remove keys that are gone), "Simultaneous Options" and
// "Custom JSON". With no combo selected it shows the initial view instead.
//
// A switched group follows its switch when the switch changes, by the user's flip or because
// another combo with a different value is on show; only the user's flip of "Custom JSON"
// regenerates the JSON text.

#include <QWidget>

#include <memory>
#include <set>
#include <string>

#include "views/sidebar/TargetSidebar.h"
#include "model/document/CustomUUID.h"
#include "viewstate/ViewContext.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedLayout;

namespace kq {

class Combo;
class DisclosureGroup;
class DisplayTextFieldView;
class KeyTopView_ToDetail;
class MultiActionsView;
class StepSlider;
class SwitchButton;
class TapHoldOptionsView;
class ToDetail;

class SidebarView_Combo : public TargetSidebar {
    Q_OBJECT
public:
    explicit SidebarView_Combo(const ViewContext& context, QWidget* parent = nullptr);

    static inline const QString kNotFound = QStringLiteral("not found \U0001F388");

    bool showsCombo() const;
    QWidget* initialView() const { return initial_; }
    const std::shared_ptr<Combo>& combo() const { return combo_; }

    QWidget* labelHoldSection() const { return labelHold_; }
    DisclosureGroup* keysGroup() const { return keysGroup_; }
    DisclosureGroup* optionsGroup() const { return optionsGroup_; }
    QListWidget* keyList() const { return keyList_; }
    SwitchButton* thresholdSwitch() const { return threshold_; }
    QLabel* thresholdText() const { return thresholdText_; }
    StepSlider* thresholdSlider() const { return slider_; }
    SwitchButton* uninterruptSwitch() const { return uninterrupt_; }
    QComboBox* downOrderPicker() const { return downOrder_; }
    QComboBox* upOrderPicker() const { return upOrder_; }
    SwitchButton* upWhenAllKeysUpSwitch() const { return upWhenAll_; }

    // The text a key-list row shows: the key's label, or kNotFound.
    QString keyRowText(int row) const;
    // Takes every entry of `id` out of the combo's keys.
    void removeKey(const CustomUUID& id);
    // Moves the key-list entries at `offsets` before the entry that stood at `destination`.
    void moveKeys(const std::set<std::size_t>& offsets, std::size_t destination);
    // The "Custom JSON" switch's action: opens or closes the group and, when on, fills the text
    // with the generated rule.
    void setCustomJSONEnabled(bool on) override;

private:
    void follow() override;
    void refresh();
    void rebuildKeys();
    void fitKeyListHeight();

    std::shared_ptr<Combo> combo_;

    QWidget* initial_;
    DisclosureGroup* keysGroup_;
    QListWidget* keyList_;
    DisclosureGroup* optionsGroup_;
    SwitchButton* threshold_;
    QLabel* thresholdText_;
    StepSlider* slider_;
    SwitchButton* uninterrupt_;
    QComboBox* downOrder_;
    QComboBox* upOrder_;
    SwitchButton* upWhenAll_;
    std::vector<CustomUUID> shownKeys_;
    std::vector<QString> keyTexts_;
    std::vector<bool> keySymbols_;
};

} // namespace kq
