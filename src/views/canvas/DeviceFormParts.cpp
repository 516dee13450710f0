/*
 * Converts device identifiers between typed, stored and shown text, and ties the shared form
 * controls to the model. Typed text goes through identifierValue() into the model and comes back
 * through shownIdentifier(), while identifierProblem() words what is wrong with it; all three rest
 * on readIdentifier(). IdentifierGroup joins them: an edit writes to the detail, the end of
 * editing rewrites the field in its shown form, and showProblem() then brings the marking in line
 * with the text. The group and the block binding hold a callback rather than a device object, and
 * test its result for null at each read or write.
 */
#include "views/canvas/DeviceFormParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "model/ChangeHub.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "views/canvas/core/DeviceEditRules.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

// The detail is an argument of each function, not captured, so a copy of this struct can live in a
// long-lived handler and still work on whichever detail is current.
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
    // Location leaves the switch and is answered by the return below it, so the function has a
    // result on every path.
    case DeviceIdentifier::location: break;
    }
    return {[](const DeviceDetail& d) { return d.is_location_id_Enabled(); },
            [](DeviceDetail& d, bool on) { d.setIs_location_id_Enabled(on); },
            [](const DeviceDetail& d) { return d.location_id(); },
            [](DeviceDetail& d, std::string text) { d.setLocation_id(std::move(text)); }};
}

IdentifierReading readTyped(const QString& text, DeviceIdentifier identifier) {
    return readIdentifier(text.toStdString(), identifierKeyName(identifier).toStdString());
}

// The text with a place to break after every fifth digit of a long number: a label that wraps
// would otherwise keep 18446744073709551615 whole and widen its pane to hold it. The breaks are
// zero-width spaces, not seen.
QString breakableNumbers(const QString& text) {
    // 18446744073709551615 becomes 18446, 74407, 37095 and 51615 with three breaks between them.
    constexpr int kRun = 5;
    QString out;
    out.reserve(text.size() + text.size() / kRun);
    int digits = 0;
    for (const QChar c : text) {
        // Tested before the digit is counted, so a break goes in only when a sixth digit really
        // follows: a run of exactly five gets none. Any other character starts the count again.
        if (digits == kRun && c.isDigit()) {
            out += QChar(0x200B);
            digits = 0;
        }
        digits = c.isDigit() ? digits + 1 : 0;
        out += c;
    }
    return out;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this source file.
const QString kIdentifierNotice =
    QStringLiteral("A device identifier is a whole number from 0 to 18446744073709551615, written in decimal (1452) "
                   "or in hexadecimal after 0x (0x5ac).");

QString shownIdentifier(const std::string& stored, DeviceIdentifier identifier) {
    const IdentifierReading reading = readIdentifier(stored, identifierKeyName(identifier).toStdString());
    switch (reading.kind) {
    case IdentifierReading::Kind::number: return QString::fromStdString(reading.decimal);
    case IdentifierReading::Kind::empty: return {};
    case IdentifierReading::Kind::hexWithoutPrefix:
    case IdentifierReading::Kind::wrong: break;
    }
    // Text that is no number is shown without its outer blanks. Only the returned copy is trimmed;
    // the stored string stays as it was.
    return QString::fromStdString(stored).trimmed();
}

// Mirrors the cases of shownIdentifier(), so what that function shows can be written back without
// changing the number: "0x5ac" is stored as "1452", shown as "1452" and read as "1452" again.
std::string identifierValue(const QString& typed, DeviceIdentifier identifier) {
    const IdentifierReading reading = readTyped(typed, identifier);
    switch (reading.kind) {
    case IdentifierReading::Kind::number: return reading.decimal;
    case IdentifierReading::Kind::empty: return {};
    case IdentifierReading::Kind::hexWithoutPrefix:
    case IdentifierReading::Kind::wrong: break;
    }
    return typed.trimmed().toStdString();
}

QString identifierProblem(const QString& text, DeviceIdentifier identifier) {
    switch (readTyped(text, identifier).kind) {
    case IdentifierReading::Kind::number:
    case IdentifierReading::Kind::empty: return {};
    case IdentifierReading::Kind::hexWithoutPrefix: {
        const QString digits = text.trimmed();
        // The hint repeats the user's own digits, so "5ac" is answered with 0x5ac. Sixteen
        // hexadecimal digits fill 64 bits; a longer text could not be an identifier even with the
        // prefix, so a fixed example stands in for it.
        return QStringLiteral("Hexadecimal is written after 0x, as in %1.")
            .arg(digits.size() <= 16 ? QStringLiteral("0x") + digits : QStringLiteral("0x5ac"));
    }
    case IdentifierReading::Kind::wrong: break;
    }
    return kIdentifierNotice;
}

// Besides labelling the group and its field, this name is what DeviceView::openDeviceDetail()
// compares with its argument to choose the group to open, so the spelling matters there too.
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
    : DisclosureGroup(identifierKeyName(identifier), Header::titledSwitch, parent), identifier_(identifier),
      detail_(std::move(detail)) {
    const IdentifierAccess a = access(identifier);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    field_ = new QLineEdit(content);
    limitToShownText(field_);
    field_->setPlaceholderText(identifierKeyName(identifier));
    field_->setAccessibleName(identifierKeyName(identifier));
    problem_ = new QLabel(content);
    problem_->setWordWrap(true);
    problem_->setVisible(false);
    problem_->setAccessibleName(identifierKeyName(identifier) + QStringLiteral(" problem"));
    QFont small = problem_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    problem_->setFont(small);
    column->addWidget(field_);
    column->addWidget(problem_);
    // A "0x" left alone is marked once the focus leaves it.
    field_->installEventFilter(this);
    // textEdited comes from the user's editing and not from setText(), so values put in by a
    // refresh do not count as typing.
    connect(field_, &QLineEdit::textEdited, this, [this] { typedSinceFocus_ = true; });
    setContent(content);
    // The model holds the decimal number the engine expects, whichever way it is typed, and the
    // field shows it so once the typing is done. A text that is no such number is kept as it is,
    // marked, so that what the field shows is what the export reads (and refuses, by name).
    bindTextField(field_, identifierStep(identifier), [this, a](const QString& text) {
        // The detail is fetched at the moment of the write. Without one nothing is stored, but the
        // text is still checked and marked.
        if (auto d = detail_()) a.setText(*d, identifierValue(text, identifier_));
        showProblem();
    });
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        auto d = detail_();
        if (!d) return;
        const QString text = shownIdentifier(access(identifier_).text(*d), identifier_);
        // Replaced only when different, because setText() drops the selection and the field's own
        // undo history. The signals are blocked so that the rewriting is not taken for another
        // edit.
        if (field_->text() != text) {
            const QSignalBlocker blocker(field_);
            field_->setText(text);
        }
        showProblem();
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
    // Comes last, since it uses the field, the problem label and the bindings made above.
    refreshValues();
}

bool IdentifierGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn)) {
        // Cleared before showProblem() reads it, so a "0x" already in the field when the focus
        // arrives is marked at once. The event itself is only observed and goes on to the base
        // class.
        if (event->type() == QEvent::FocusIn) typedSinceFocus_ = false;
        showProblem();
    }
    return DisclosureGroup::eventFilter(watched, event);
}

// Asks whether the label would show within the content, not whether it is on screen, so a wrong
// identifier still counts as marked while its group is closed.
bool IdentifierGroup::isMarkedWrong() const { return problem_->isVisibleTo(content()); }

QString IdentifierGroup::problem() const {
    // Takes out the zero-width spaces added by breakableNumbers(), so callers get the plain
    // wording.
    return isMarkedWrong() ? problem_->text().remove(QChar(0x200B)) : QString();
}

void IdentifierGroup::showProblem() {
    QString problem = identifierProblem(field_->text(), identifier_);
    // "0x" alone is a number begun, not a wrong one, while it is being typed; a field that is given
    // the focus holding it (as an export that refused it opens it) says why at once.
    const QString typed = field_->text().trimmed();
    // All three conditions are needed: once the focus leaves, or before anything is typed, "0x" is
    // reported like other wrong text.
    if (field_->hasFocus() && typedSinceFocus_ && typed.compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0)
        problem.clear();
    const bool wrong = !problem.isEmpty();
    if (const QString shown = breakableNumbers(problem); problem_->text() != shown) problem_->setText(shown);
    if (problem_->isVisibleTo(content()) != wrong) problem_->setVisible(wrong);
    // The description and tooltip take the wording without break characters; an empty problem
    // clears both.
    field_->setAccessibleDescription(problem);
    field_->setToolTip(problem);
    QPalette palette = field_->palette();
    // The normal colour is taken from the application's palette because the field's own may still
    // hold the red of an earlier call.
    const QColor text = wrong ? systemColor(KeycapColor::red) : QApplication::palette(field_).color(QPalette::Text);
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        field_->setPalette(palette);
    }
    QPalette labelPalette = problem_->palette();
    labelPalette.setColor(QPalette::WindowText, systemColor(KeycapColor::red));
    problem_->setPalette(labelPalette);
}

void IdentifierGroup::refreshValues() {
    refresh();
    auto d = detail_();
    if (!d) return;
    const std::string stored = access(identifier_).text(*d);
    const QString text = shownIdentifier(stored, identifier_);
    // While the user types, "0x5ac" stands for the stored 1452 and stays as typed.
    const bool typing = field_->hasFocus() && identifierValue(field_->text(), identifier_) == stored;
    if (!typing && field_->text() != text) {
        const QSignalBlocker blocker(field_);
        field_->setText(text);
    }
    showProblem();
}

// Both lambdas keep their own copy of the callback and block, so the binding does not depend on
// the caller's variables. With no device it reads as off.
Binding<bool> blockBinding(std::function<std::shared_ptr<DeviceRows>()> device, Block block) {
    return {[device, block] {
                auto d = device();
                return d ? BlockFlags::of(*d).isOn(block) : false;
            },
            [device, block](bool on) {
                auto d = device();
                if (!d) return;
                // Opened after the null test, so a missing device starts no step, and before the
                // setter, which must run while the scope is alive to belong to it.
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
    // Keeps setChecked() from emitting toggled, which a connected handler could take for the
    // user's click and write to the model.
    const QSignalBlocker blocker(button);
    button->setChecked(flags.isOn(block));
    // Depends on the flags of the whole device, not just this block's, so after one block changes
    // the other switches may need showing again.
    button->setEnabled(isBlockSwitchEnabled(flags, block));
}

} // namespace kq
