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
class QLabel;
class QLineEdit;

namespace kq {

class DeviceDetail;
class DeviceRows;

// Which identifier of a device.
enum class DeviceIdentifier { vendor, product, location };

// "vendor_id", "product_id", "location_id".
QString identifierKeyName(DeviceIdentifier identifier);

// What an identifier field shows of a stored identifier: the whole number it stands for, in
// decimal; nothing for none (or for the key name earlier versions stored for none); any other text
// as it is, marked wrong (identifierProblem).
QString shownIdentifier(const std::string& stored, DeviceIdentifier identifier);
// What the model holds for a typed identifier: the decimal number of "1452", "0x5ac" or "0X5AC"
// (1452), without leading zeros; empty for nothing; the text itself (trimmed) for anything else,
// which the export then refuses by name.
std::string identifierValue(const QString& typed, DeviceIdentifier identifier);
// What an identifier field says under a text that is no identifier; empty for a number or nothing.
QString identifierProblem(const QString& text, DeviceIdentifier identifier);
// What it says for a text that is not a number at all.
extern const QString kIdentifierNotice;

// The group of one identifier. Closed when made, whatever the switch holds; switching the
// identifier on opens it and switching it off closes it; its own chevron only opens and closes.
// Its field takes a whole number, in decimal or in hexadecimal after "0x", or nothing; any other
// text stays as typed, in red, with what is wrong with it below, until it is mended.
class IdentifierGroup : public DisclosureGroup {
    Q_OBJECT
public:
    // `detail` gives the device detail to read and write at the moment of each read or write.
    IdentifierGroup(DeviceIdentifier identifier, std::function<std::shared_ptr<DeviceDetail>()> detail,
                    QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    // The line under the field that says what is wrong with its text.
    QLabel* problemLabel() const { return problem_; }
    // Shows the model's values without writing them.
    void refreshValues();
    // Whether the field's text is marked as no identifier, and what it says about it.
    bool isMarkedWrong() const;
    QString problem() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProblem();

    DeviceIdentifier identifier_;
    std::function<std::shared_ptr<DeviceDetail>()> detail_;
    QLineEdit* field_;
    QLabel* problem_;
    // Whether the field was typed in since it last took the focus.
    bool typedSinceFocus_ = false;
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
