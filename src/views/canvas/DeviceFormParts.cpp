#include "views/canvas/DeviceFormParts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>

#include "model/ChangeHub.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "views/canvas/core/DeviceEditRules.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

namespace {

struct IdentifierAccess {
    std::function<bool(const DeviceDetail&)> isEnabled;
    std::function<void(DeviceDetail&, bool)> setEnabled;
    std::function<std::string(const DeviceDetail&)> text;
    std::function<void(DeviceDetail&, std::string)> setText;
};

IdentifierAccess access(DeviceIdentifier identifier) {
    switch (identifier) {
    case DeviceIdentifier::vendor:
        return {[](const DeviceDetail& d) { return d.is_vendor_id_Enabled(); },
                [](DeviceDetail& d, bool on) { d.setIs_vendor_id_Enabled(on); },
                [](const DeviceDetail& d) { return d.vendor_id(); },
                [](DeviceDetail& d, std::string text) { d.setVendor_id(std::move(text)); }};
    case DeviceIdentifier::product:
        return {[](const DeviceDetail& d) { return d.is_product_id_Enabled(); },
                [](DeviceDetail& d, bool on) { d.setIs_product_id_Enabled(on); },
                [](const DeviceDetail& d) { return d.product_id(); },
                [](DeviceDetail& d, std::string text) { d.setProduct_id(std::move(text)); }};
    case DeviceIdentifier::location:
        break;
    }
    return {[](const DeviceDetail& d) { return d.is_location_id_Enabled(); },
            [](DeviceDetail& d, bool on) { d.setIs_location_id_Enabled(on); },
            [](const DeviceDetail& d) { return d.location_id(); },
            [](DeviceDetail& d, std::string text) { d.setLocation_id(std::move(text)); }};
}

} // namespace

QString identifierKeyName(DeviceIdentifier identifier) {
    switch (identifier) {
    case DeviceIdentifier::vendor: return QStringLiteral("vendor_id");
    case DeviceIdentifier::product: return QStringLiteral("product_id");
    case DeviceIdentifier::location: break;
    }
    return QStringLiteral("location_id");
}

namespace {

// The undo step of an identifier's switch and field.
std::string identifierStep(DeviceIdentifier identifier) {
    switch (identifier) {
    case DeviceIdentifier::vendor: return "Vendor ID";
    case DeviceIdentifier::product: return "Product ID";
    case DeviceIdentifier::location: break;
    }
    return "Location ID";
}

const char* blockStep(Block block) {
    switch (block) {
    case Block::main: return "Main Section";
    case Block::sub: return "Sub Section";
    case Block::tenkey: break;
    }
    return "Tenkey Section";
}

} // namespace

IdentifierGroup::IdentifierGroup(DeviceIdentifier identifier, std::function<std::shared_ptr<DeviceDetail>()> detail,
                                 QWidget* parent)
    : DisclosureGroup(identifierKeyName(identifier), Header::titledSwitch, parent),
      identifier_(identifier),
      detail_(std::move(detail)) {
    const IdentifierAccess a = access(identifier);
    field_ = new QLineEdit();
    field_->setPlaceholderText(identifierKeyName(identifier));
    field_->setAccessibleName(identifierKeyName(identifier));
    setContent(field_);
    bindTextField(field_, identifierStep(identifier), [this, a](const QString& text) {
        if (auto d = detail_()) a.setText(*d, text.toStdString());
    });
    bindSwitch({[this, a] {
                    auto d = detail_();
                    return d ? a.isEnabled(*d) : false;
                },
                [this, a](bool on) {
                    if (auto d = detail_()) a.setEnabled(*d, on);
                }},
               identifierStep(identifier));
    // Switching the identifier on opens its group; off closes it.
    connect(this, &DisclosureGroup::switchToggled, this, [this](bool on) { setExpanded(on); });
    refreshValues();
}

void IdentifierGroup::refreshValues() {
    refresh();
    auto d = detail_();
    if (!d) return;
    const QString text = QString::fromStdString(access(identifier_).text(*d));
    if (field_->text() != text) {
        const QSignalBlocker blocker(field_);
        field_->setText(text);
    }
}

Binding<bool> blockBinding(std::function<std::shared_ptr<DeviceRows>()> device, Block block) {
    return {[device, block] {
                auto d = device();
                return d ? BlockFlags::of(*d).isOn(block) : false;
            },
            [device, block](bool on) {
                auto d = device();
                if (!d) return;
                ActionScope step(blockStep(block));
                switch (block) {
                case Block::main: d->setIsEnableMain(on); break;
                case Block::sub: d->setIsEnableSub(on); break;
                case Block::tenkey: d->setIsEnableTenkey(on); break;
                }
            }};
}

void showBlockSwitch(QAbstractButton* button, const DeviceRows& device, Block block) {
    const BlockFlags flags = BlockFlags::of(device);
    const QSignalBlocker blocker(button);
    button->setChecked(flags.isOn(block));
    button->setEnabled(isBlockSwitchEnabled(flags, block));
}

} // namespace kq
