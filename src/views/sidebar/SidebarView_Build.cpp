/*
 * Shows the selected key and its device in one of two pages and writes the user's edits back to
 * the model. Data flows one way on display: a configuration change or a watcher batch reaches
 * refresh, which works out the current choice and copies model values into the controls. Edits go
 * the other way, through handlers that look up the key or device again instead of keeping a
 * pointer from construction. Since some controls signal on programmatic changes too, refresh mutes
 * them while it fills them in.
 */
#include "views/sidebar/SidebarView_Build.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "platform/AccessibleFocus.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "model/document/Selections.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/canvas/KeytopDetails.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/SystemColors.h"
#include "views/widgets/ComboBoxTitle.h"

namespace kq {

namespace {

// The text wraps and is centred, so the hint stays readable in a narrow column; the grey is
// derived from the label's own palette.
QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(12, 12, 12, 12);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryForeground(palette));
    label->setPalette(palette);
    return label;
}

} // namespace

// The editor is built before the first follow, because follow ends in refresh, which uses the
// controls without null checks.
SidebarView_Build::SidebarView_Build(const ViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    // Screen readers hear the inspector by the key it shows.
    makeAccessibleGroup(this);
    setAccessibleName(tr("Key Inspector"));
    pages_ = new QStackedLayout(this);
    hint_ = headline(kHintText, this);
    editor_ = buildEditor();
    pages_->addWidget(hint_);
    pages_->addWidget(editor_);
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &SidebarView_Build::follow);
    follow();
}

QWidget* SidebarView_Build::currentPage() const { return pages_->currentWidget(); }

// Null unless the choice is the full editor. With only the device on show, handlers that start
// here therefore do nothing, even if the choice still carries a key.
std::shared_ptr<KeyboardKey> SidebarView_Build::currentKey() const {
    const auto choice = deviceEditChoice(*context_.viewModel.configuration());
    return choice.content == DeviceEditContent::editor ? choice.key : nullptr;
}

// Unlike the key, the device is returned whatever the content is, so its form keeps working while
// the key's controls are hidden. Callers check for null.
std::shared_ptr<DeviceRows> SidebarView_Build::currentDevice() const {
    return deviceEditChoice(*context_.viewModel.configuration()).device;
}

std::shared_ptr<DeviceDetail> SidebarView_Build::currentDetail() const {
    auto device = currentDevice();
    return device ? device->sectionDetail()->deviceDetail() : nullptr;
}

// Builds the page from top to bottom: the key's controls or the hint in their place, a stretch,
// then the device form. No model values are filled in here; refresh does that.
QWidget* SidebarView_Build::buildEditor() {
    auto* editor = new QWidget(this);
    auto* outer = new QVBoxLayout(editor);
    outer->setContentsMargins(8, 8, 8, 8);
    // Holds the key's controls so that one call hides them together. Those created below with the
    // editor as parent move under this widget when its layout takes them.
    keyPart_ = new QWidget(editor);
    auto* column = new QVBoxLayout(keyPart_);
    column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(keyPart_);
    keyHint_ = headline(kHintText, editor);
    keyHint_->hide();
    outer->addWidget(keyHint_);

    // The source keycap of the selected key, one unit wide whatever the key's own width: it takes
    // dropped source keys and records the physical key on a double-click.
    keycap_ = new KeytopView_FromDetail(context_, KeyboardKey::placeholder()->fromDetail(), true,
                                        context_.viewModel.keyMetrics(), KeyShape::square, keyPart_);
    column->addWidget(keycap_, 0, Qt::AlignHCenter);

    // Width stepper.
    auto* widthRow = new QHBoxLayout();
    widthLabel_ = new QLabel(editor);
    decrement_ = new QToolButton(editor);
    // The sign alone says little to a screen reader, hence the separate accessible name.
    decrement_->setText(QStringLiteral("−"));
    decrement_->setAccessibleName(QStringLiteral("Decrement Width"));
    increment_ = new QToolButton(editor);
    increment_->setText(QStringLiteral("+"));
    increment_->setAccessibleName(QStringLiteral("Increment Width"));
    widthRow->addWidget(widthLabel_, 1);
    widthRow->addWidget(decrement_);
    widthRow->addWidget(increment_);
    column->addLayout(widthRow);
    connect(increment_, &QToolButton::clicked, this, &SidebarView_Build::incrementWidth);
    connect(decrement_, &QToolButton::clicked, this, &SidebarView_Build::decrementWidth);

    spacer_ = new SwitchButton(QStringLiteral("is Spacer"), editor);
    column->addWidget(spacer_);
    // This signal also fires when code changes the switch, so refreshKey has to block it while
    // showing a key. The step is opened only once a key is found.
    connect(spacer_, &QAbstractButton::toggled, this, [this](bool on) {
        if (auto key = currentKey()) {
            ActionScope step("Spacer");
            key->setIsSpacer(on);
        }
    });

    shapePicker_ = new QComboBox(editor);
    setHiddenTitle(shapePicker_, QStringLiteral("Shape"));
    // Items are added in the order of kPickableShapes, so the index of a pick leads straight back
    // into that array. The item data holds the shape's number for the reverse lookup in
    // refreshKey.
    for (KeyShape shape : kPickableShapes)
        shapePicker_->addItem(QString::fromUtf8(rawValue(shape).data(), qsizetype(rawValue(shape).size())),
                              static_cast<int>(shape));
    column->addWidget(shapePicker_);
    // Only a pick by the user runs the shape rule.
    connect(shapePicker_, &QComboBox::activated, this,
            [this](int index) { shapeChanged(kPickableShapes[static_cast<std::size_t>(index)]); });

    labelGroup_ = new DisclosureGroup(QStringLiteral("Label"), DisclosureGroup::Header::title, editor);
    // Both bindings ask for the current key on each call, so the field needs no rebinding when the
    // selection changes. With no key they read an empty text and false, and writes are dropped.
    labelField_ = new DisplayTextFieldView({[this] {
                                                auto key = currentKey();
                                                return key ? key->fromDetail()->display() : std::string();
                                            },
                                            [this](std::string text) {
                                                if (auto key = currentKey())
                                                    key->fromDetail()->setDisplay(std::move(text));
                                            }},
                                           {[this] {
                                                auto key = currentKey();
                                                return key ? key->fromDetail()->isSFSymbol() : false;
                                            },
                                            [this](bool on) {
                                                if (auto key = currentKey()) key->fromDetail()->setIsSFSymbol(on);
                                            }},
                                           "Label");
    labelGroup_->setContent(labelField_);
    column->addWidget(labelGroup_);
    // Takes the spare height between the two parts, which keeps the device form at the bottom of
    // the column.
    outer->addStretch(1);

    // The device that holds the key.
    deviceGroup_ = new DisclosureGroup(QStringLiteral("Owned Device"), DisclosureGroup::Header::title, editor);
    auto* device = new QWidget();
    auto* deviceColumn = new QVBoxLayout(device);
    deviceColumn->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout();
    // The label above its field: beside it, the field had a narrow sidebar's leftover, too
    // narrow for a device's name.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    deviceName_ = new QLineEdit(device);
    limitToShownText(deviceName_);
    deviceName_->setAccessibleName(QStringLiteral("Device Name"));
    form->addRow(QStringLiteral("Device Name"), deviceName_);
    deviceColumn->addLayout(form);
    bindTextField(deviceName_, kDeviceNameStep, [this](const QString& text) {
        if (auto detail = currentDetail()) detail->setDevice_name(text.toStdString());
    });
    // Paired with kAllBlocks by position: the names must follow its order, and it may not have
    // more entries than there are names. The blockSwitch accessor indexes by the enum's value, so
    // that order has to match as well.
    const std::array<QString, 3> blockNames{QStringLiteral("Main Section"), QStringLiteral("Sub Section"),
                                            QStringLiteral("Tenkey Section")};
    for (std::size_t i = 0; i < kAllBlocks.size(); ++i) {
        auto* toggle = new SwitchButton(blockNames[i], device);
        blockSwitches_[i] = toggle;
        deviceColumn->addWidget(toggle);
        // The binding gets a lookup, not a device, so a switch acts on whichever device is current
        // when it is used.
        const Binding<bool> binding = blockBinding([this] { return currentDevice(); }, kAllBlocks[i]);
        connect(toggle, &QAbstractButton::toggled, this, [this, binding](bool on) {
            binding.set(on);
            // Switching a block can change what the selected key allows, for example from the full
            // editor to the device form alone, so the whole inspector is worked out again.
            refresh();
        });
    }
    conditionGroup_ = new DisclosureGroup(QStringLiteral("Device Condition"), DisclosureGroup::Header::title, device);
    auto* condition = new QWidget();
    auto* conditionColumn = new QVBoxLayout(condition);
    conditionColumn->setContentsMargins(0, 0, 0, 0);
    builtin_ = new SwitchButton(QStringLiteral("Builtin Keyboard"), condition);
    conditionColumn->addWidget(builtin_);
    connect(builtin_, &QAbstractButton::toggled, this, [this](bool on) {
        if (auto detail = currentDetail()) {
            ActionScope step(kBuiltinKeyboardStep);
            detail->setIs_builtin_keyboard(on);
        }
    });
    // This order fixes the index that the identifierGroup accessor expects: vendor 0, product 1,
    // location 2.
    const std::array identifiers{DeviceIdentifier::vendor, DeviceIdentifier::product, DeviceIdentifier::location};
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        groups_[i] = new IdentifierGroup(
            identifiers[i], [this] { return currentDetail(); }, condition);
        conditionColumn->addWidget(groups_[i]);
    }
    // Nested two groups deep in the inspector's column: a smaller indent leaves the identifiers'
    // labels ("location_id", as the export names them) room to show whole.
    conditionGroup_->setContentIndent(6);
    conditionGroup_->setContent(condition);
    deviceColumn->addWidget(conditionGroup_);
    deviceGroup_->setContent(device);
    outer->addWidget(deviceGroup_);
    return editor;
}

// Does nothing without a key, or for a shape whose width can't be stepped; refreshKey disables the
// buttons by the same test.
void SidebarView_Build::incrementWidth() {
    auto key = currentKey();
    if (!key || !canStepWidth(key->keyShape())) return;
    ActionScope scope("Key Width");
    key->setUnitSize(widthSteppedUp(key->unitSize()));
}

void SidebarView_Build::decrementWidth() {
    auto key = currentKey();
    if (!key || !canStepWidth(key->keyShape())) return;
    const double width = widthSteppedDown(key->unitSize());
    // When stepping down leaves the width as it was, return before a step is opened, so no empty
    // one is made.
    if (width == key->unitSize()) return;
    ActionScope scope("Key Width");
    key->setUnitSize(width);
}

// Arrow keys keep their shape, so a pick for them is ignored. The refresh afterwards makes the
// picker and keycap show the shape the key ended up with.
void SidebarView_Build::shapeChanged(KeyShape shape) {
    auto key = currentKey();
    if (!key || isArrow(key->keyShape())) return;
    pickShape(*key, shape);
    refresh();
}

// Runs at construction and again whenever the configuration is replaced. The old watch is dropped
// first, so that this inspector follows just the current configuration. The batch's contents are
// ignored: a change leads to a full refresh.
void SidebarView_Build::follow() {
    context_.watcher.unwatch(this);
    context_.watcher.watchConfiguration(this, context_.viewModel.configuration().get(),
                                        [this](const ModelWatcher::Batch&) { refresh(); });
    refresh();
}

void SidebarView_Build::refresh() {
    choice_ = deviceEditChoice(*context_.viewModel.configuration());
    switch (choice_.content) {
    // Leaves before the code below dereferences the choice's device, which the hint case doesn't
    // need.
    case DeviceEditContent::hint: pages_->setCurrentWidget(hint_); return;
    case DeviceEditContent::deviceOnly:
    case DeviceEditContent::editor: break;
    }
    pages_->setCurrentWidget(editor_);
    const bool keyShown = choice_.content == DeviceEditContent::editor;
    const QString name = keyShown ? tr("%1 key").arg(QString::fromStdString(choice_.key->fromDetail()->spokenName()))
                                  : tr("Key Inspector");
    // Set only when it differs, since refresh also runs for changes that leave the name alone. A
    // spoken name of "A" gives "A key" where the text is untranslated.
    if (accessibleName() != name) setAccessibleName(name);
    // The hint and the key's controls take opposite values, so exactly one of them is on show
    // within the editor page.
    keyHint_->setVisible(!keyShown);
    keyPart_->setVisible(keyShown);
    if (keyShown) refreshKey(*choice_.key);
    refreshDevice(*choice_.device);
}

void SidebarView_Build::refreshKey(const KeyboardKey& key) {
    // Compares which detail object is shown, not its contents, so the keycap is rebound only when
    // another detail takes its place.
    if (keycap_->fromDetail() != key.fromDetail()) keycap_->setFromDetail(key.fromDetail());
    if (keycap_->keyShape() != key.keyShape() || !(keycap_->keyMetrics() == context_.viewModel.keyMetrics()))
        keycap_->setKeyShape(key.keyShape(), context_.viewModel.keyMetrics());
    widthLabel_->setText(QString::fromStdString(keyWidthLabel(key.unitSize())));
    const bool stepper = canStepWidth(key.keyShape());
    increment_->setEnabled(stepper);
    decrement_->setEnabled(stepper);
    {
        // Without the blocker, merely showing a key with a different flag would run the toggled
        // handler and open a "Spacer" step.
        const QSignalBlocker blocker(spacer_);
        spacer_->setChecked(key.isSpacer());
    }
    {
        const QSignalBlocker blocker(shapePicker_);
        // A shape that isn't among the items gives index -1, which leaves the picker with no
        // current item.
        shapePicker_->setCurrentIndex(shapePicker_->findData(static_cast<int>(key.keyShape())));
        shapePicker_->setEnabled(!isArrow(key.keyShape()));
    }
    labelField_->refresh();
}

void SidebarView_Build::refreshDevice(const DeviceRows& device) {
    const DeviceDetail& detail = *device.sectionDetail()->deviceDetail();
    const QString name = QString::fromStdString(detail.device_name());
    // Setting the text moves the cursor to the end, so a field that already matches is left alone
    // while the user types in it.
    if (deviceName_->text() != name) {
        const QSignalBlocker blocker(deviceName_);
        deviceName_->setText(name);
    }
    for (std::size_t i = 0; i < kAllBlocks.size(); ++i) showBlockSwitch(blockSwitches_[i], device, kAllBlocks[i]);
    {
        // Muted for the same reason as the spacer switch: showing another device must not write to
        // it.
        const QSignalBlocker blocker(builtin_);
        builtin_->setChecked(detail.is_builtin_keyboard());
    }
    for (IdentifierGroup* group : groups_) group->refreshValues();
}

} // namespace kq
