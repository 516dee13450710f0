#include "views/canvas/DeviceFormParts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

#include <algorithm>

#include "model/ChangeHub.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "views/canvas/core/DeviceEditRules.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/ShownTextLimit.h"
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

// A typed identifier, read as Karabiner-Elements needs it: a whole number that fits 64 bits (the
// export checks the same), written in decimal or in hexadecimal after "0x", as system tools print
// vendor and product ids.
struct TypedIdentifier {
    enum class Kind { number, incomplete, refused };
    Kind kind = Kind::refused;
    std::string decimal; // for a number: its decimal digits, without leading zeros; empty when not set
};

TypedIdentifier readTypedIdentifier(QStringView text) {
    using Kind = TypedIdentifier::Kind;
    if (text.isEmpty()) return {Kind::number, {}};
    const bool hex = text.size() >= 2 && text[0] == QLatin1Char('0') &&
                     (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'));
    const QStringView digits = hex ? text.mid(2) : text;
    if (digits.isEmpty()) return {Kind::incomplete, {}};
    for (QChar c : digits) {
        const bool decimalDigit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimalDigit && !(hex && hexLetter)) return {Kind::refused, {}};
    }
    bool fits = false;
    const qulonglong value = digits.toULongLong(&fits, hex ? 16 : 10);
    if (!fits) return {Kind::refused, {}};
    return {Kind::number, std::to_string(value)};
}

// The identifier fields take such numbers only: a keystroke, paste or drop of anything else is
// refused, and the field says why. Blanks around a pasted number are dropped.
class IdentifierValidator : public QValidator {
public:
    explicit IdentifierValidator(QLineEdit* field) : QValidator(field), field_(field) {}

    State validate(QString& input, int& position) const override {
        const QString trimmed = input.trimmed();
        const TypedIdentifier typed = readTypedIdentifier(trimmed);
        if (typed.kind == TypedIdentifier::Kind::refused) {
            // After the edit has run its course, so the tool tip is not closed by its key event.
            QTimer::singleShot(0, field_, [field = field_] {
                if (field) showLimitNotice(field, kIdentifierNotice);
            });
            return Invalid;
        }
        if (trimmed.size() != input.size()) {
            position = int(std::min<qsizetype>(position, trimmed.size()));
            input = trimmed;
        }
        return typed.kind == TypedIdentifier::Kind::incomplete ? Intermediate : Acceptable;
    }

    // A "0x" left without digits is no identifier: the field is left empty, as the model is.
    void fixup(QString& input) const override {
        if (readTypedIdentifier(input.trimmed()).kind != TypedIdentifier::Kind::number) input.clear();
    }

private:
    QPointer<QLineEdit> field_;
};

} // namespace

const QString kIdentifierNotice =
    QStringLiteral("A device identifier is a whole number from 0 to 18446744073709551615, written in decimal (1452) "
                   "or in hexadecimal after 0x (0x5ac).");

QString shownIdentifier(const std::string& stored) {
    const QString trimmed = QString::fromStdString(stored).trimmed();
    bool decimal = true;
    for (QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) decimal = false;
    return decimal && readTypedIdentifier(trimmed).kind == TypedIdentifier::Kind::number ? trimmed : QString();
}

std::string identifierValue(const QString& typed) {
    const TypedIdentifier read = readTypedIdentifier(QStringView(typed).trimmed());
    return read.kind == TypedIdentifier::Kind::number ? read.decimal : std::string();
}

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
    field_->setValidator(new IdentifierValidator(field_));
    field_->setPlaceholderText(identifierKeyName(identifier));
    field_->setAccessibleName(identifierKeyName(identifier));
    setContent(field_);
    // The model holds the decimal number the engine expects, whichever way it is typed; the field
    // shows it so once the typing is done.
    bindTextField(field_, identifierStep(identifier), [this, a](const QString& text) {
        if (auto d = detail_()) a.setText(*d, identifierValue(text));
    });
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        auto d = detail_();
        if (!d) return;
        const QString text = shownIdentifier(access(identifier_).text(*d));
        if (field_->text() == text) return;
        const QSignalBlocker blocker(field_);
        field_->setText(text);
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
    // A text that is no number (an earlier version's "vendor_id" placeholder, say) shows as not set.
    const std::string stored = access(identifier_).text(*d);
    const QString text = shownIdentifier(stored);
    // While the user types, "0x5ac" stands for the stored 1452 and stays as typed.
    if (field_->hasFocus() && identifierValue(field_->text()) == stored) return;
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
