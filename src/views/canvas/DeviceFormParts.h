#pragma once

// Controls that the device popover and the device-edit inspector share: an identifier group (a
// disclosure group whose header switch enables the identifier and whose content is its text
// field), and the rule and binding of a block switch.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "model/Binding.h"
#include "views/canvas/core/CanvasGeometry.h"
#include "views/widgets/DisclosureGroup.h"

class QAbstractButton;
class QLineEdit;

namespace kq {

class DeviceDetail;
class DeviceRows;

// Which identifier of a device.
enum class DeviceIdentifier { vendor, product, location };

// "vendor_id", "product_id", "location_id".
QString identifierKeyName(DeviceIdentifier identifier);

// What an identifier field shows of a stored identifier: the whole number it holds, or nothing
// (for a text that is no number, such as the "vendor_id" earlier versions stored as a placeholder).
QString shownIdentifier(const std::string& stored);
// What the model holds for a typed identifier: the decimal number of "1452", "0x5ac" or "0X5AC"
// (1452), without leading zeros; empty for an empty or unfinished ("0x") one.
std::string identifierValue(const QString& typed);
// What an identifier field says when it refuses what is not a whole number.
extern const QString kIdentifierNotice;

// The group of one identifier. Closed when made, whatever the switch holds; switching the
// identifier on opens it and switching it off closes it; its own chevron only opens and closes.
// Its field takes a whole number, in decimal or in hexadecimal after "0x", or nothing.
class IdentifierGroup : public DisclosureGroup {
    Q_OBJECT
public:
    // `detail` gives the device detail to read and write at the moment of each read or write.
    IdentifierGroup(DeviceIdentifier identifier, std::function<std::shared_ptr<DeviceDetail>()> detail,
                    QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    // Shows the model's values without writing them.
    void refreshValues();

private:
    DeviceIdentifier identifier_;
    std::function<std::shared_ptr<DeviceDetail>()> detail_;
    QLineEdit* field_;
};

// The flag of one block of a device, read and written on the device given at each call; a write is
// an undo step named after the block ("Main Section").
Binding<bool> blockBinding(std::function<std::shared_ptr<DeviceRows>()> device, Block block);

// Shows a block switch's value and whether it can be used, without writing.
void showBlockSwitch(QAbstractButton* button, const DeviceRows& device, Block block);

// Undo step names of the controls both share.
inline constexpr char kDeviceNameStep[] = "Device Name";
inline constexpr char kBuiltinKeyboardStep[] = "Builtin Keyboard";

} // namespace kq
