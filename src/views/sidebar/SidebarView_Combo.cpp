#include "views/sidebar/SidebarView_Combo.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "model/ChangeHub.h"
#include "model/actions/Combo.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "views/canvas/KeytopDetails.h"
#include "views/keycap/KeycapViews.h"
#include "views/sidebar/InitialViews.h"
#include "views/widgets/core/MovedElements.h"
#include "views/sidebar/CustomJSONGroup.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/sidebar/MultiActionsView.h"
#include "views/sidebar/TapHoldOptionsView.h"
#include "views/sidebar/TargetHalvesView.h"
#include "views/sidebar/core/ComboUserJSON.h"
#include "views/sidebar/core/ThresholdText.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

namespace {


// "strict_inverse" reads "Strict_inverse": words are split at white space only.
QString capitalisedWords(std::string_view raw) {
    QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    bool start = true;
    for (QChar& c : text) {
        if (c.isSpace()) {
            start = true;
        } else {
            c = start ? c.toUpper() : c.toLower();
            start = false;
        }
    }
    return text;
}

SwitchButton* optionSwitch(const QString& title, QWidget* parent, QVBoxLayout* layout) {
    auto* sw = new SwitchButton(title, parent);
    sw->setCheckable(true);
    layout->addWidget(sw);
    return sw;
}

} // namespace

SidebarView_Combo::SidebarView_Combo(const ViewContext& context, QWidget* parent) : TargetSidebar(context, parent) {
    initial_ = new InitialComboView(this);
    pages_->addWidget(initial_);

    combo_ = Combo::placeholder();
    target_ = combo_->toDetail() ? combo_->toDetail() : std::make_shared<ToDetail>();
    QWidget* list = startContent();
    QVBoxLayout* listLayout = listLayout_;

    // Label: the tap section, and the hold section while tap/hold is on.
    labelGroup_ = new DisclosureGroup(QStringLiteral("Label"), DisclosureGroup::Header::title, list);
    auto* labels = new QWidget(labelGroup_);
    auto* labelsLayout = new QVBoxLayout(labels);
    labelsLayout->setContentsMargins(12, 0, 0, 0);
    makeLabelFields();
    labelsLayout->addWidget(grayCaption(QStringLiteral("Tap"), labels));
    labelsLayout->addWidget(tapLabel_);
    labelHold_ = new QWidget(labels);
    auto* holdLayout = new QVBoxLayout(labelHold_);
    holdLayout->setContentsMargins(0, 0, 0, 0);
    holdLayout->addWidget(grayCaption(QStringLiteral("Hold"), labelHold_));
    holdLayout->addWidget(holdLabel_);
    labelsLayout->addWidget(labelHold_);
    labelGroup_->setContent(labels);
    listLayout->addWidget(labelGroup_);

    addTapHoldGroups(list);

    // The combo's keys, in stored order; rows are dragged to reorder.
    keysGroup_ = new DisclosureGroup(QStringLiteral("Simultaneouses"), DisclosureGroup::Header::title, list);
    keyList_ = new QListWidget;
    keyList_->setDragDropMode(QAbstractItemView::InternalMove);
    keyList_->setDefaultDropAction(Qt::MoveAction);
    keyList_->setSelectionMode(QAbstractItemView::SingleSelection);
    keyList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(keyList_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int row) {
                std::set<std::size_t> offsets;
                for (int i = start; i <= end; ++i) offsets.insert(std::size_t(i));
                moveKeys(offsets, std::size_t(row));
            });
    keysGroup_->setContent(keyList_);
    listLayout->addWidget(keysGroup_);

    // Simultaneous options.
    optionsGroup_ = new DisclosureGroup(QStringLiteral("Simultaneous Options"), DisclosureGroup::Header::title, list);
    auto* options = new QWidget(optionsGroup_);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(12, 0, 0, 0);
    threshold_ = optionSwitch(QStringLiteral("Threshold"), options, optionsLayout);
    connect(threshold_, &QAbstractButton::clicked, this, [this](bool on) {
        ActionScope step("Threshold");
        combo_->setIsThresholdEnabled(on);
    });
    thresholdText_ = new QLabel(options);
    optionsLayout->addWidget(thresholdText_);
    slider_ = new StepSlider(10, 500, 10, options);
    slider_->setAccessibleLabel(QStringLiteral("Simultaneous Threshold"));
    slider_->setBinding(
        {[this] { return combo_->comboThreshold(); }, [this](double v) { combo_->setComboThreshold(v); }}, "Threshold");
    optionsLayout->addWidget(slider_);
    uninterrupt_ = optionSwitch(QStringLiteral("uninterrupt"), options, optionsLayout);
    connect(uninterrupt_, &QAbstractButton::clicked, this, [this](bool on) {
        ActionScope step("Uninterrupt");
        combo_->setDetect_key_down_uninterruptedly(on);
    });
    const auto picker = [&](const QString& title, QComboBox*& box, auto setter) {
        // The title above its menu: side by side they are wider than the narrowest column.
        auto* row = new QVBoxLayout;
        row->setSpacing(2);
        auto* label = new QLabel(title, options);
        row->addWidget(label);
        box = new QComboBox(options);
        // Named by its title, not by the order it shows (screen readers on Linux take a combo
        // box's name from its value and its label from the buddy relation).
        box->setAccessibleName(title);
        label->setBuddy(box);
        for (OrderType type : allOrderTypes()) box->addItem(capitalisedWords(rawValue(type)));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
        row->addWidget(box);
        optionsLayout->addLayout(row);
        connect(box, &QComboBox::activated, this, [this, setter, step = title.toStdString()](int index) {
            if (index < 0 || index >= int(allOrderTypes().size())) return;
            ActionScope action(step);
            ((*combo_).*setter)(allOrderTypes()[std::size_t(index)]);
        });
    };
    picker(QStringLiteral("Down Order"), downOrder_, &Combo::setKey_down_order);
    picker(QStringLiteral("Up Order"), upOrder_, &Combo::setKey_up_order);
    upWhenAll_ = optionSwitch(QStringLiteral("Up When All Keys Up"), options, optionsLayout);
    connect(upWhenAll_, &QAbstractButton::clicked, this, [this](bool on) {
        ActionScope step("Up When All Keys Up");
        combo_->setKey_up_when_all_keys_up(on);
    });
    optionsGroup_->setContent(options);
    listLayout->addWidget(optionsGroup_);

    finishContent(QStringLiteral("Custom JSON"), list);
}

bool SidebarView_Combo::showsCombo() const { return pages_->currentWidget() == content_; }

void SidebarView_Combo::follow() {
    const auto& configuration = context_.viewModel.configuration();
    const auto& selections = configuration->selections();
    // A combo of another condition slot or layer is not on show: the empty state until its own.
    combo_ = configuration->shownCombo();
    if (combo_->toDetail()) target_ = combo_->toDetail();

    context_.watcher.unwatch(this);
    const auto& list = configuration->comboCollection()->comboArray(selections->condition(), selections->layer());
    std::vector<ModelWatcher::Target> targets{
        {selections.get(), Selections::comboField},     {selections.get(), Selections::layerField},
        {selections.get(), Selections::conditionField}, {configuration.get(), Configuration::displayKeySizeField},
        {list.get(), ComboArray::_arrayField},          {combo_.get()}};
    if (combo_ != Combo::placeholder()) {
        targets.push_back({target_.get()});
        if (target_->outputAndDisplay_tap()) targets.push_back({target_->outputAndDisplay_tap().get()});
        if (target_->outputAndDisplay_hold()) targets.push_back({target_->outputAndDisplay_hold().get()});
        if (target_->withModifier_tap()) targets.push_back({target_->withModifier_tap().get()});
        if (target_->withModifier_hold()) targets.push_back({target_->withModifier_hold().get()});
    }
    context_.watcher.watch(this, std::move(targets), [this] { follow(); });
    // A key deleted, or its device or block switched off, turns its entry into "not found".
    context_.watcher.watchConfiguration(this, configuration.get(), [this](const ModelWatcher::Batch&) {
        if (showsCombo()) rebuildKeys();
    });
    refresh();
}

QString SidebarView_Combo::keyRowText(int row) const {
    return row >= 0 && std::size_t(row) < keyTexts_.size() ? keyTexts_[std::size_t(row)] : QString();
}

void SidebarView_Combo::rebuildKeys() {
    const auto& configuration = context_.viewModel.configuration();
    const auto& ids = combo_->simultaneouses();
    const Keymap::Keys keys = configuration->keymap() ? configuration->keymap()->enabledOrderedRows() : Keymap::Keys{};
    std::vector<QString> texts;
    std::vector<bool> symbols;
    std::vector<QString> spoken;
    for (const auto& id : ids) {
        const auto found =
            std::ranges::find_if(keys, [&](const auto& key) { return key && CustomUUID{key->id()} == id; });
        const bool missing = found == keys.end() || !(*found)->fromDetail();
        texts.push_back(missing ? kNotFound : QString::fromStdString((*found)->fromDetail()->display()));
        symbols.push_back(!missing && (*found)->fromDetail()->isSFSymbol());
        spoken.push_back(missing ? kNotFound : QString::fromStdString((*found)->fromDetail()->spokenName()));
    }
    if (ids == shownKeys_ && texts == keyTexts_ && symbols == keySymbols_ && keyList_->count() == int(ids.size()))
        return;
    const QColor textColor = keyList_->palette().color(QPalette::Text);
    const auto fillRow = [&](QListWidgetItem* item, std::size_t i) {
        if (symbols[i]) {
            // A symbol key shows its symbol, not the symbol's name.
            item->setText(QString());
            item->setIcon(symbolIcon(texts[i], textColor));
            item->setData(Qt::AccessibleTextRole, spoken[i]);
            item->setToolTip(spoken[i]);
        } else {
            item->setIcon(QIcon());
            item->setData(Qt::AccessibleTextRole, spoken[i] == texts[i] ? QVariant() : QVariant(spoken[i]));
            item->setToolTip(QString());
            item->setText(texts[i]); // verbatim, never a translation key
        }
    };
    // Only rows that change are touched, and rows come and go at the end, while no row is or
    // becomes a "not found" row (those carry a widget of their own).
    const bool plain = keyList_->count() == int(keyTexts_.size()) && std::ranges::count(keyTexts_, kNotFound) == 0 &&
                       std::ranges::count(texts, kNotFound) == 0;
    if (plain) {
        const std::size_t kept = std::min(keyTexts_.size(), ids.size());
        for (std::size_t i = 0; i < kept; ++i)
            if (texts[i] != keyTexts_[i] || symbols[i] != keySymbols_[i]) fillRow(keyList_->item(int(i)), i);
        while (keyList_->count() > int(ids.size())) delete keyList_->takeItem(keyList_->count() - 1);
        for (std::size_t i = kept; i < ids.size(); ++i) fillRow(new QListWidgetItem(keyList_), i);
    }
    shownKeys_ = ids;
    keyTexts_ = texts;
    keySymbols_ = symbols;
    if (plain) {
        fitKeyListHeight(); // a symbol row may be taller than a text row
        return;
    }
    // The model's signals stay on: the view lays its rows out from them. Refilling the list
    // moves no row, so the reorder handler is not reached from here.
    keyList_->clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* item = new QListWidgetItem(keyList_);
        if (texts[i] != kNotFound) {
            fillRow(item, i);
            continue;
        }
        // A key that is gone, or lies in a device or block that is off: red, with "Remove".
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 0, 4, 0);
        auto* label = new QLabel(kNotFound, row);
        QFont bold = label->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.8);
        label->setFont(bold);
        label->setStyleSheet(QStringLiteral("color: rgb(255, 59, 48);"));
        layout->addWidget(label);
        layout->addStretch();
        auto* remove = new QPushButton(QStringLiteral("Remove"), row);
        remove->setFlat(true);
        const CustomUUID id = ids[i];
        connect(remove, &QPushButton::clicked, this, [this, id] { removeKey(id); });
        layout->addWidget(remove);
        item->setSizeHint(row->sizeHint());
        keyList_->setItemWidget(item, row);
    }
    fitKeyListHeight();
}

void SidebarView_Combo::fitKeyListHeight() {
    // As tall as its rows: the list scrolls with the inspector, not on its own.
    int height = 2 * keyList_->frameWidth() + 4;
    for (int i = 0; i < keyList_->count(); ++i) height += keyList_->sizeHintForRow(i);
    keyList_->setFixedHeight(std::max(height, 28));
}

void SidebarView_Combo::removeKey(const CustomUUID& id) {
    auto ids = combo_->simultaneouses();
    std::erase(ids, id);
    if (ids.size() == combo_->simultaneouses().size()) return;
    ActionScope action("Remove Key");
    combo_->setSimultaneouses(std::move(ids));
}

void SidebarView_Combo::moveKeys(const std::set<std::size_t>& offsets, std::size_t destination) {
    auto moved = movedElements(combo_->simultaneouses(), offsets, destination);
    if (moved == combo_->simultaneouses()) return;
    ActionScope action("Move Key");
    combo_->setSimultaneouses(std::move(moved));
}

void SidebarView_Combo::refresh() {
    if (combo_ == Combo::placeholder() || !combo_->toDetail()) {
        pages_->setCurrentWidget(initial_);
        showing_ = false;
        return;
    }
    const bool tapHold = refreshTarget(KeyShape::square);
    rebuildKeys();

    // Options.
    threshold_->setChecked(combo_->isThresholdEnabled());
    thresholdText_->setVisible(combo_->isThresholdEnabled());
    slider_->setVisible(combo_->isThresholdEnabled());
    thresholdText_->setText(
        QString::fromStdString(kq::thresholdText(combo_->comboThreshold(), ThresholdUnit::unspaced)));
    slider_->refresh();
    uninterrupt_->setChecked(combo_->detect_key_down_uninterruptedly());
    downOrder_->setCurrentIndex(int(combo_->key_down_order()));
    upOrder_->setCurrentIndex(int(combo_->key_up_order()));
    upWhenAll_->setChecked(combo_->key_up_when_all_keys_up());

    const bool userJSON = target_->isUserCustomJSONEnabled();
    showCustomJSON(jsonEditor_, *target_, palette().color(QPalette::Text));

    pages_->setCurrentWidget(content_);
    const bool multiTap = target_->isMultiTapHoldEnabled();
    if (!showing_) {
        // First showing: the groups keep their state; only what is shown from now on is compared.
        showing_ = true;
    } else {
        // A switch that differs from the one shown before (flipped, or another combo on show).
        // "Tap Hold" on toggles its group, off closes it; "Custom JSON" only opens or closes here:
        // its text is regenerated by the user's own flip alone.
        if (tapHold != shownTapHold_) tapHoldGroup_->setExpanded(tapHold ? !tapHoldGroup_->isExpanded() : false);
        if (multiTap != shownMultiTap_) multiActionGroup_->setExpanded(multiTap);
        if (userJSON != shownUserJSON_) customJSONGroup_->setExpanded(userJSON);
    }
    shownTapHold_ = tapHold;
    shownMultiTap_ = multiTap;
    shownUserJSON_ = userJSON;
}

void SidebarView_Combo::setCustomJSONEnabled(bool on) {
    customJSONGroup_->setExpanded(on);
    const auto& configuration = context_.viewModel.configuration();
    if (combo_ == Combo::placeholder()) return;
    const auto& selections = configuration->selections();
    setComboCustomJSON(*configuration, *combo_, selections->layer(), selections->condition(), on);
}

} // namespace kq
