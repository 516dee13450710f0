#pragma once

// The inspector of the deviceEdit tab. It edits the selected key (width, spacer flag, shape, the
// label on its keycap) and the device that holds it (name, blocks, identifiers), in place. With
// no key selected, or one the keyboard does not draw, it shows the hint; when the key's block is
// switched off the device's form stays below the hint, so the block can be switched on again.
// Showing a key never writes it: only the user's own edits do.

#include <QWidget>

#include <array>
#include <memory>

#include "views/canvas/core/DeviceEditRules.h"
#include "viewstate/ViewContext.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace kq {

class DeviceDetail;
class DisclosureGroup;
class DisplayTextFieldView;
class IdentifierGroup;
class KeytopView_FromDetail;
class SwitchButton;

class SidebarView_Build : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView_Build(const ViewContext& context, QWidget* parent = nullptr);

    static inline const QString kHintText = QStringLiteral("Select any key on the keyboard view.");

    DeviceEditContent content() const { return choice_.content; }
    // The page shown now (hint or editor).
    QWidget* currentPage() const;
    // Within the editor page: the key's own controls, or the hint in their place.
    QWidget* keyPart() const { return keyPart_; }
    QLabel* keyHint() const { return keyHint_; }

    KeytopView_FromDetail* keycap() const { return keycap_; }
    QLabel* widthLabel() const { return widthLabel_; }
    QToolButton* incrementButton() const { return increment_; }
    QToolButton* decrementButton() const { return decrement_; }
    SwitchButton* spacerSwitch() const { return spacer_; }
    QComboBox* shapePicker() const { return shapePicker_; }
    DisclosureGroup* labelGroup() const { return labelGroup_; }
    DisplayTextFieldView* labelField() const { return labelField_; }
    DisclosureGroup* ownedDeviceGroup() const { return deviceGroup_; }
    QLineEdit* deviceNameField() const { return deviceName_; }
    SwitchButton* blockSwitch(Block block) const { return blockSwitches_[static_cast<std::size_t>(block)]; }
    DisclosureGroup* deviceConditionGroup() const { return conditionGroup_; }
    SwitchButton* builtinSwitch() const { return builtin_; }
    IdentifierGroup* identifierGroup(int identifier) const { return groups_[static_cast<std::size_t>(identifier)]; }

    // The stepper's and the shape picker's actions.
    void incrementWidth();
    void decrementWidth();
    void shapeChanged(KeyShape shape);

    void refresh();

private:
    void follow();
    QWidget* buildEditor();
    void refreshKey(const KeyboardKey& key);
    void refreshDevice(const DeviceRows& device);
    // Looked up at every write: the key and device selected at that moment.
    std::shared_ptr<KeyboardKey> currentKey() const;
    std::shared_ptr<DeviceRows> currentDevice() const;
    std::shared_ptr<DeviceDetail> currentDetail() const;

    ViewContext context_;
    DeviceEditChoice choice_;
    QStackedLayout* pages_;
    QLabel* hint_;
    QWidget* editor_;
    QWidget* keyPart_;
    QLabel* keyHint_;
    KeytopView_FromDetail* keycap_;
    QLabel* widthLabel_;
    QToolButton* increment_;
    QToolButton* decrement_;
    SwitchButton* spacer_;
    QComboBox* shapePicker_;
    DisclosureGroup* labelGroup_;
    DisplayTextFieldView* labelField_;
    DisclosureGroup* deviceGroup_;
    QLineEdit* deviceName_;
    std::array<SwitchButton*, 3> blockSwitches_{};
    DisclosureGroup* conditionGroup_;
    SwitchButton* builtin_;
    std::array<IdentifierGroup*, 3> groups_{};
};

} // namespace kq
