#pragma once

// The content of a device plate's gear popover: the device's name, its three block toggles, the
// built-in switch, the three identifier groups and the key size slider (30 to 65 in steps of 5).
// Every control writes straight into the model; there is no confirm or cancel.

#include <QWidget>

#include <array>
#include <memory>

#include "model/document/Devices.h"
#include "viewstate/ViewContext.h"

class QLineEdit;
class QPushButton;

namespace kq {

class DeviceRows;
class IdentifierGroup;
class StepSlider;
class SwitchButton;

class DeviceDetailView : public QWidget {
    Q_OBJECT
public:
    // The device is the keymap's `device` of the configuration being edited, looked up afresh on
    // every read and write.
    DeviceDetailView(const ViewContext& context, Devices device, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return nameField_; }
    QPushButton* blockToggle(int block) const { return blockToggles_[static_cast<std::size_t>(block)]; }
    SwitchButton* builtinSwitch() const { return builtinSwitch_; }
    IdentifierGroup* identifierGroup(int identifier) const { return groups_[static_cast<std::size_t>(identifier)]; }
    StepSlider* keySizeSlider() const { return slider_; }

    void refresh();

private:
    std::shared_ptr<DeviceRows> device() const;

    ViewContext context_;
    Devices device_;
    QLineEdit* nameField_;
    std::array<QPushButton*, 3> blockToggles_{};
    SwitchButton* builtinSwitch_;
    std::array<IdentifierGroup*, 3> groups_{};
    StepSlider* slider_;
};

} // namespace kq
