#include "views/canvas/SelectConditionAndLayerView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Selections.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/core/SelectorTexts.h"
#include "views/widgets/ElidingComboBox.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/ComboBoxTitle.h"

namespace kq {

namespace {

constexpr int kSlotCount = 10;

SpecificCondition slotAt(int index) { return static_cast<SpecificCondition>(index); }

// How wide a slot's name may be in the menu's list: a long name is cut short there (whole in its
// tooltip), so the list stays beside the menu instead of spanning the screen.
constexpr int kSlotNameWidth = 320;

// The condition row's widest, and the room between its two lines where it takes two.
constexpr int kConditionRowWidth = 800;
constexpr int kLineSpacing = 4;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The value field of a finger-count slot takes a whole number only (the rule file writes it as
// one): anything else is refused as it is typed, and the field says why. Other values keep to the
// length limit alone.
class ConditionValueValidator : public QValidator {
public:
    ConditionValueValidator(QLineEdit* field, QValidator* lengthLimit, std::function<bool()> takesCount)
        : QValidator(field), field_(field), lengthLimit_(lengthLimit), takesCount_(std::move(takesCount)) {}

    State validate(QString& input, int& position) const override {
        if (takesCount_()) {
            const QString trimmed = input.trimmed();
            bool digits = trimmed.size() <= 9;
            for (QChar c : trimmed)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) digits = false;
            if (!digits) {
                QTimer::singleShot(0, field_, [field = field_] {
                    if (field) showLimitNotice(field, kFingerCountNotice);
                });
                return Invalid;
            }
            if (trimmed.size() != input.size()) {
                position = int(std::min<qsizetype>(position, trimmed.size()));
                input = trimmed;
            }
            return Acceptable;
        }
        return lengthLimit_ ? lengthLimit_->validate(input, position) : Acceptable;
    }

private:
    QPointer<QLineEdit> field_;
    QPointer<QValidator> lengthLimit_;
    std::function<bool()> takesCount_;
};

// The strip's layout gives the strip's own height for a width: a layout's answer is what Qt's
// layouts ask of a widget that has one.
class StripColumn : public QVBoxLayout {
public:
    StripColumn(QWidget* strip, std::function<int(int)> height) : QVBoxLayout(strip), height_(std::move(height)) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return height_(width); }
    int minimumHeightForWidth(int width) const override { return height_(width); }

private:
    std::function<int(int)> height_;
};

} // namespace

const QString kFingerCountNotice = QStringLiteral("The finger count is a whole number of fingers, such as 2.");

SelectConditionAndLayerView::SelectConditionAndLayerView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* outer = new StripColumn(this, [this](int width) { return heightForWidth(width); });
    outer->setContentsMargins(8, 4, 8, 4);
    outer->setSpacing(6);
    // The slot menu and the layer buttons are what the person reaches for next: popovers of the
    // keys and combos below open elsewhere where the window has room.
    PopoverFrame::keepClear(this);

    auto* conditionRowHolder = new QWidget(this);
    conditionRowHolder->setMaximumWidth(kConditionRowWidth);
    // The row's first line: the slot menu and the editor; its second line, used where the row is
    // narrow, holds the editor's type picker and value across the whole row.
    auto* conditionLines = new QVBoxLayout(conditionRowHolder);
    conditionLines->setContentsMargins(0, 0, 0, 0);
    conditionLines->setSpacing(kLineSpacing);
    auto* conditionRow = new QHBoxLayout();
    conditionLines->addLayout(conditionRow);
    secondLine_ = new QHBoxLayout();
    conditionLines->addLayout(secondLine_);

    slotMenu_ = new ElidingComboBox(conditionRowHolder);
    // At most 200 wide; narrower when the row is short of room, so the value field has it.
    slotMenu_->setMinimumWidth(120);
    slotMenu_->setMaximumWidth(200);
    setHiddenTitle(slotMenu_, QStringLiteral("Specific Condition"));
    for (int i = 0; i < kSlotCount; ++i) slotMenu_->addItem(QString());
    conditionRow->addWidget(slotMenu_);
    connect(slotMenu_, &QComboBox::activated, this,
            [this](int index) { context_.viewModel.configuration()->selections()->setCondition(slotAt(index)); });

    editor_ = new QWidget(conditionRowHolder);
    editorRow_ = new QHBoxLayout(editor_);
    editorRow_->setContentsMargins(0, 0, 0, 0);
    auto* namePart = new QWidget(editor_);
    auto* nameRow = new QHBoxLayout(namePart);
    nameRow->setContentsMargins(0, 0, 0, 0);
    valuePart_ = new QWidget(editor_);
    auto* valueRow = new QHBoxLayout(valuePart_);
    valueRow->setContentsMargins(0, 0, 0, 0);
    enabledSwitch_ = new SwitchButton(QString(), namePart);
    enabledSwitch_->setAccessibleName(QStringLiteral("Enabled"));
    nameField_ = new QLineEdit(namePart);
    limitToShownText(nameField_);
    nameField_->setPlaceholderText(QStringLiteral("Condition Name"));
    nameField_->setMinimumWidth(90);
    typePicker_ = new SegmentedControl(valuePart_);
    typePicker_->setAccessibleName(QStringLiteral("Conditions"));
    // The segments narrow (their labels elide, whole in their tooltips) only when even the
    // second line is too narrow for them.
    typePicker_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (ConditionType type : kAllConditionTypes)
        typePicker_->addSegment(qs(conditionTypeTexts(type).segment), static_cast<int>(type));
    typePicker_->setMinimumWidth(typePicker_->count() * 44 + 4);
    valueLabel_ = new QLabel(valuePart_);
    valueLabel_->setFixedWidth(60);
    valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueField_ = new QLineEdit(valuePart_);
    limitToShownText(valueField_);
    valueField_->setValidator(
        new ConditionValueValidator(valueField_, const_cast<QValidator*>(valueField_->validator()), [this] {
            auto slot = selectedSlot();
            return slot && slot->type() == ConditionType::finger_count;
        }));
    // Wide enough for a typical bundle identifier where the row has room (it takes most of what
    // is left); at the least, for its start.
    valueField_->setMinimumWidth(valueField_->fontMetrics().horizontalAdvance(QStringLiteral("com.apple")) + 16);
    nameRow->addWidget(enabledSwitch_);
    nameRow->addWidget(nameField_, 1);
    valueRow->addWidget(typePicker_);
    valueRow->addWidget(valueLabel_);
    valueRow->addWidget(valueField_, 1);
    editorRow_->addWidget(namePart, 1);
    // The value (a bundle identifier, a device name) takes most of the room the name leaves.
    editorRow_->addWidget(valuePart_, 3);
    conditionRow->addWidget(editor_, 1000);
    conditionRow->addStretch(1);
    conditionRowHolder_ = conditionRowHolder;

    // Each write looks the slot up when it is made: it goes to the slot selected at that moment.
    connect(enabledSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (auto slot = selectedSlot()) {
            ActionScope step(on ? "Enable Condition" : "Disable Condition");
            slot->setIsEnabled(on);
        }
        refresh();
    });
    bindTextField(nameField_, "Condition Name", [this](const QString& text) {
        if (auto slot = selectedSlot()) slot->setName(text.toStdString());
    });
    connect(typePicker_, &SegmentedControl::activated, this, [this](int index) {
        const auto type = static_cast<ConditionType>(typePicker_->tag(index));
        if (auto slot = selectedSlot(); slot && slot->type() != type) {
            ActionScope step("Condition Type");
            slot->setType(type);
            // A value is written for its type: a bundle identifier is no language and no finger
            // count. The new type starts empty, in the same step.
            if (!slot->value().empty()) slot->setValue({});
        }
        refresh();
    });
    // Named after what the field holds for the slot's type: "Condition Identifier".
    markEditsModel(valueField_);
    connect(valueField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        auto slot = selectedSlot();
        if (!slot) return;
        ActionScope step(conditionTypeTexts(slot->type()).valueStep, ActionScope::Merge::inSession);
        slot->setValue(text.toStdString());
    });

    auto* layerRow = new QHBoxLayout();
    layerRow->addStretch(1);
    layers_ = new SelectLayerButtonViews(context, this);
    layerRow->addWidget(layers_);
    layerRow->addStretch(1);

    // The condition row takes up to 800 points, centred; the slot menu sits at its leading end.
    auto* conditionLine = new QHBoxLayout();
    conditionLine->addStretch(1);
    conditionRowHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    conditionLine->addWidget(conditionRowHolder, 1000);
    conditionLine->addStretch(1);
    outer->addLayout(conditionLine);
    outer->addLayout(layerRow);
    layerRow_ = layerRow;
    // The strip's height follows its width alone (one line or two), so the room kept for it is
    // the same whether it was made ahead, off the screen, or on the spot.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    fitConditionRow(width());

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &SelectConditionAndLayerView::follow);
    follow();
}

int SelectConditionAndLayerView::lineHeight() const {
    // Every control of a line at its own height, whichever are shown: choosing the default slot,
    // which hides the editor, moves nothing below.
    int height = 0;
    for (const QWidget* part :
         std::initializer_list<const QWidget*>{slotMenu_, enabledSwitch_, nameField_, typePicker_, valueField_})
        height = std::max(height, part->sizeHint().height());
    return height;
}

bool SelectConditionAndLayerView::wrapsAt(int width) const {
    // One line where the type picker's labels and the value field fit whole beside the slot menu
    // and the name; else the type and the value go on a second line, across the whole row.
    const QMargins margins = layout()->contentsMargins();
    const int room = std::min(kConditionRowWidth, width - margins.left() - margins.right());
    const int spacing = std::max(0, editorRow_->spacing());
    const int oneLine = slotMenu_->minimumWidth() + enabledSwitch_->sizeHint().width() + nameField_->minimumWidth() +
                        typePicker_->sizeHint().width() + valueLabel_->minimumWidth() + valueField_->minimumWidth() +
                        6 * spacing;
    return room < oneLine;
}

bool SelectConditionAndLayerView::isConditionRowWrapped() const { return wrapped_; }

bool SelectConditionAndLayerView::hasHeightForWidth() const { return true; }

int SelectConditionAndLayerView::heightForWidth(int width) const { return heightOfLines(wrapsAt(width) ? 2 : 1); }

int SelectConditionAndLayerView::heightOfLines(int lines) const {
    const QMargins margins = layout()->contentsMargins();
    return margins.top() + lines * lineHeight() + (lines - 1) * kLineSpacing + layout()->spacing() +
           layerRow_->sizeHint().height() + margins.bottom();
}

QSize SelectConditionAndLayerView::sizeHint() const { return {QWidget::sizeHint().width(), heightForWidth(width())}; }

QSize SelectConditionAndLayerView::minimumSizeHint() const {
    // The window's least height counts one line: a narrow editor column gets the second line from
    // the height it shares with the keyboard.
    return {QWidget::minimumSizeHint().width(), heightOfLines(1)};
}

void SelectConditionAndLayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitConditionRow(width());
}

void SelectConditionAndLayerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font or style changes what fits on one line.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitConditionRow(width());
        updateGeometry();
    }
}

void SelectConditionAndLayerView::fitConditionRow(int width) {
    const bool wrap = wrapsAt(width);
    if (wrap != wrapped_) {
        wrapped_ = wrap;
        editorRow_->removeWidget(valuePart_);
        secondLine_->removeWidget(valuePart_);
        if (wrap) secondLine_->addWidget(valuePart_);
        else editorRow_->addWidget(valuePart_, 3);
        valuePart_->setVisible(!editorHidden_); // re-parented widgets start hidden
    }
    const int lines = wrap ? 2 : 1;
    conditionRowHolder_->setFixedHeight(lines * lineHeight() + (lines - 1) * kLineSpacing);
    setMaximumHeight(heightOfLines(2));
}

std::shared_ptr<ConditionDetail> SelectConditionAndLayerView::selectedSlot() const {
    const auto& configuration = context_.viewModel.configuration();
    return configuration->conditionDetailCollection()->conditionDetail(configuration->selections()->condition());
}

void SelectConditionAndLayerView::follow() {
    const auto& configuration = context_.viewModel.configuration();
    context_.watcher.unwatch(this);
    // The slots' names, the selected slot and its values; any field of the ten slots.
    std::vector<ModelWatcher::Target> targets{{configuration->selections().get(), Selections::conditionField},
                                              {configuration->conditionDetailCollection().get()}};
    for (int i = 0; i < kSlotCount; ++i)
        targets.push_back({configuration->conditionDetailCollection()->conditionDetail(slotAt(i)).get()});
    context_.watcher.watch(this, std::move(targets), [this] { refresh(); });
    refresh();
}

void SelectConditionAndLayerView::showSlotName(int index, const QString& name) {
    const QString shown = slotMenu_->fontMetrics().elidedText(name, Qt::ElideRight, kSlotNameWidth);
    if (slotMenu_->itemText(index) != shown) slotMenu_->setItemText(index, shown);
    const QString tip = shown == name ? QString() : name;
    if (slotMenu_->itemData(index, Qt::ToolTipRole).toString() != tip)
        slotMenu_->setItemData(index, tip, Qt::ToolTipRole);
}

void SelectConditionAndLayerView::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    const auto& collection = *configuration->conditionDetailCollection();
    const SpecificCondition selected = configuration->selections()->condition();
    {
        const QSignalBlocker blocker(slotMenu_);
        for (int i = 0; i < kSlotCount; ++i)
            showSlotName(i, QString::fromStdString(collection.conditionDetail(slotAt(i))->name()));
        slotMenu_->setCurrentIndex(static_cast<int>(selected));
    }
    // The default slot has no editor.
    editorHidden_ = selected == SpecificCondition::condition0;
    editor_->setVisible(!editorHidden_);
    valuePart_->setVisible(!editorHidden_);
    const ConditionDetail& slot = *collection.conditionDetail(selected);
    const bool on = slot.isEnabled();
    {
        const QSignalBlocker blocker(enabledSwitch_);
        enabledSwitch_->setChecked(on);
    }
    // A field's text is replaced only when it differs, so typing keeps its cursor.
    auto show = [](QLineEdit* field, const std::string& value) {
        const QString text = QString::fromStdString(value);
        if (field->text() != text) {
            const QSignalBlocker blocker(field);
            field->setText(text);
            // A text longer than the field shows its start, as it is read, not its end.
            const int room = field->width() - 8;
            if (!field->hasFocus() && field->fontMetrics().horizontalAdvance(text) > room) field->setCursorPosition(0);
        }
    };
    show(nameField_, slot.name());
    show(valueField_, slot.value());
    typePicker_->setCurrentTag(static_cast<int>(slot.type()));
    const ConditionTypeTexts texts = conditionTypeTexts(slot.type());
    valueLabel_->setText(qs(texts.valueLabel));
    valueField_->setPlaceholderText(qs(texts.placeholder));
    nameField_->setEnabled(on);
    typePicker_->setEnabled(on);
    valueField_->setEnabled(on);
    QPalette palette = valueLabel_->palette();
    palette.setColor(QPalette::WindowText, on ? this->palette().color(QPalette::WindowText) : QColor(Qt::gray));
    valueLabel_->setPalette(palette);
}

// The value field's validator asks this view which slot is shown; the field is destroyed after
// this part of the view, and the window taking its focus away then runs the validator once more.
SelectConditionAndLayerView::~SelectConditionAndLayerView() { valueField_->setValidator(nullptr); }

} // namespace kq
