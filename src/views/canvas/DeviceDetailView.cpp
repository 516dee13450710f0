/*
 * Shows and edits the settings of one device (name, blocks, builtin mark, identifiers) together
 * with the configuration's key size. The constructor makes the widgets, ties their edits to the
 * model and watches the configuration. From then on an edit writes to the model, a change of the
 * configuration calls refresh(), and refresh() copies the model's values into the widgets. The
 * device is looked up through device() at the time of use, not kept.
 */
#include "views/canvas/DeviceDetailView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SystemColors.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

namespace {

// The three block toggles as one segmented row in which any number are on: an on segment is
// filled with the accent colour, an off one is plain, so which are on shows at a glance. The
// accent and its label are the segmented pickers' chosen ones, which stand out and read.
QString blockToggleStyle(std::size_t index, std::size_t count, const SegmentColors& colors) {
    const bool first = index == 0;
    const bool last = index + 1 == count;
    // With three segments, index 0 gets a left radius of 6, index 1 none and index 2 a right
    // radius of 6. Segments after the first drop their left border, so two neighbours share one
    // line. The focus ring is 2px instead of 1px, and its padding is 1px less, so the height
    // stays: 1 + 4 and 2 + 3 are both 5 above and below the text. The arguments fill the lowest
    // place number still open, so their order must follow the numbers.
    return QStringLiteral("QPushButton { border: 1px solid palette(mid); padding: 4px 14px; margin: 0;"
                          " background: palette(base); color: palette(text);"
                          " border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
                          " border-top-right-radius: %2px; border-bottom-right-radius: %2px; %3 }"
                          "QPushButton:hover { background: palette(midlight); }"
                          "QPushButton:checked { background: %4; color: %5;"
                          " border-color: %4; font-weight: bold; }"
                          "QPushButton:checked:disabled { color: %5; }"
                          "QPushButton:!checked:disabled { color: palette(mid); }"
                          // The focus (by Tab) as a ring of its own, on a chosen block too.
                          "QPushButton:focus { border: 2px solid %6; padding: 3px 13px; }"
                          "QPushButton:checked:focus { border: 2px solid %5; }")
        .arg(first ? 6 : 0)
        .arg(last ? 6 : 0)
        .arg(first ? QString() : QStringLiteral("border-left: none;"), colors.chosen.name(), colors.chosenText.name(),
             accentColor().name());
}

} // namespace

DeviceDetailView::DeviceDetailView(const ViewContext& context, Devices which, QWidget* parent)
    : QWidget(parent), context_(context), device_(which) {
    setMinimumSize(250, 250);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);

    nameField_ = new QLineEdit(this);
    limitToShownText(nameField_);
    nameField_->setPlaceholderText(QStringLiteral("Device Name"));
    nameField_->setAccessibleName(QStringLiteral("Device Name"));
    QFont large = nameField_->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    nameField_->setFont(large);
    column->addWidget(nameField_);
    bindTextField(nameField_, kDeviceNameStep, [this](const QString& text) {
        if (auto d = device()) d->sectionDetail()->deviceDetail()->setDevice_name(text.toStdString());
    });

    auto* blocks = new QHBoxLayout();
    blocks->setSpacing(0);
    const std::array<QString, 3> names{QStringLiteral("Main"), QStringLiteral("Sub"), QStringLiteral("Tenkey")};
    // One index picks the label, the block and the toggle, so the names must keep the order and
    // number of kAllBlocks; refresh() relies on the same pairing.
    for (std::size_t i = 0; i < kAllBlocks.size(); ++i) {
        auto* toggle = new QPushButton(names[i], this);
        toggle->setCheckable(true);
        toggle->setStyleSheet(blockToggleStyle(i, kAllBlocks.size(), segmentColors(palette())));
        blockToggles_[i] = toggle;
        blocks->addWidget(toggle);
        const Binding<bool> binding = blockBinding([this] { return device(); }, kAllBlocks[i]);
        connect(toggle, &QPushButton::toggled, this, [this, binding](bool on) {
            binding.set(on);
            // Reading back after the write makes the toggles show what the model holds, even if it
            // did not take the new value.
            refresh();
        });
    }
    column->addLayout(blocks);

    builtinSwitch_ = new SwitchButton(QStringLiteral("Builtin Keyboard"), this);
    column->addWidget(builtinSwitch_);
    connect(builtinSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (auto d = device()) {
            // The scope is opened before the write and lasts to the end of this block, so the
            // change is made inside the step.
            ActionScope step(kBuiltinKeyboardStep);
            d->sectionDetail()->deviceDetail()->setIs_builtin_keyboard(on);
        }
    });

    const std::array identifiers{DeviceIdentifier::vendor, DeviceIdentifier::product, DeviceIdentifier::location};
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        // The group is given a way to find the detail rather than the detail itself, and gets null
        // when the device has no rows.
        groups_[i] = new IdentifierGroup(
            identifiers[i],
            [this]() -> std::shared_ptr<DeviceDetail> {
                auto d = device();
                return d ? d->sectionDetail()->deviceDetail() : nullptr;
            },
            this);
        column->addWidget(groups_[i]);
    }

    slider_ = new StepSlider(30, 65, 5, this);
    slider_->setAccessibleName(QStringLiteral("Key Size"));
    slider_->setAccessibleLabel(QStringLiteral("Key Size"));
    // The key size belongs to the configuration, not to the device, so moving this slider changes
    // it for the other devices too.
    slider_->setBinding({[this] { return context_.viewModel.configuration()->displayKeySize(); },
                         [this](double size) { context_.viewModel.configuration()->setDisplayKeySize(size); }},
                        "Key Size");
    column->addWidget(slider_);
    column->addStretch(1);

    // Any change of the configuration may touch what is shown; refreshing writes nothing.
    context_.watcher.watchConfiguration(this, context_.viewModel.configuration().get(),
                                        [this](const ModelWatcher::Batch&) { refresh(); });
    // The first fill comes last because refresh() touches all the widgets made above.
    refresh();
}

// Null when the keymap has no rows for the device, which callers must test. The configuration and
// its keymap are used untested and must exist.
std::shared_ptr<DeviceRows> DeviceDetailView::device() const {
    return context_.viewModel.configuration()->keymap()->deviceRows(device_);
}

void DeviceDetailView::refresh() {
    auto d = device();
    // Without a device the widgets keep what they last showed.
    if (!d) return;
    const DeviceDetail& detail = *d->sectionDetail()->deviceDetail();
    const QString name = QString::fromStdString(detail.device_name());
    // Setting the text moves the cursor to the end and clears the field's undo history, so equal
    // text is left alone. Typing "b" between the letters of "ac" makes the model's name "abc"; the
    // refresh that follows finds the same text, and the cursor stays after the "b".
    if (nameField_->text() != name) {
        const QSignalBlocker blocker(nameField_);
        nameField_->setText(name);
    }
    for (std::size_t i = 0; i < kAllBlocks.size(); ++i) showBlockSwitch(blockToggles_[i], *d, kAllBlocks[i]);
    {
        // setChecked() emits toggled when the state changes, and the handler would write the value
        // just read back to the model as a new step.
        const QSignalBlocker blocker(builtinSwitch_);
        builtinSwitch_->setChecked(detail.is_builtin_keyboard());
    }
    for (IdentifierGroup* group : groups_) group->refreshValues();
    slider_->refresh();
}

} // namespace kq
