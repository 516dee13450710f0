#include "views/palettes/CustomizeKeyAndMacroKeyView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/SegmentedControl.h"
#include "views/palettes/core/PaletteTabLabels.h"

namespace kq {
namespace {

// One undo step per choice of a palette tab.
constexpr char kChoosePaletteStep[] = "Choose Palette";

template <class E>
SegmentedControl* makePicker(const QString& title, QWidget* parent) {
    auto* picker = new SegmentedControl(parent);
    picker->setObjectName(title);
    picker->setAccessibleName(title); // the title is not shown, only the segments
    for (E tab : allMembers<E>()) {
        const std::string_view text = label(tab);
        picker->addSegment(QString::fromUtf8(text.data(), qsizetype(text.size())), static_cast<int>(tab));
    }
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    picker->hide();
    return picker;
}

} // namespace

CustomizeKeyAndMacroKeyView::CustomizeKeyAndMacroKeyView(const ViewContext& context, PaletteFactories factories,
                                                         QWidget* parent)
    : QWidget(parent), context_(context), factories_(std::move(factories)) {
    setObjectName(QStringLiteral("CustomizeKeyAndMacroKeyView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0); // the pickers sit directly on the palette

    pickerRow_ = new QHBoxLayout;
    pickerRow_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(pickerRow_);

    pickers_[fromPicker] = makePicker<FromTab>(QStringLiteral("From Customize Key"), this);
    pickers_[toPicker] = makePicker<ToTab>(QStringLiteral("To Customize tab"), this);
    pickers_[customOrMacroPicker] = makePicker<CustomOrMacroTab>(QStringLiteral("display custom type"), this);
    pickers_[macroPicker] = makePicker<MacroTab>(QStringLiteral("Macro Tab"), this);
    for (int i = 0; i < pickerCount; ++i) {
        const auto index = static_cast<PickerIndex>(i);
        SegmentedControl* picker = pickers_[std::size_t(i)];
        connect(picker, &SegmentedControl::activated, this,
                [this, index, picker](int segment) { choose(index, picker->tag(segment)); });
    }

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("paletteArea"));
    area_->setMaximumHeight(kMaxPaletteHeight);
    area_->setMinimumHeight(120);
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    areaLayout_ = new QVBoxLayout(area_);
    areaLayout_->setContentsMargins(0, 0, 0, 0);
    // Room beyond the area's 300 points stays below it, so the pickers sit on the palette.
    column_->addWidget(area_, 1000);
    column_->addStretch(1);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] {
        if (context_.viewModel.configuration() != configuration_) follow();
    });
    follow();
}

CustomizeKeyAndMacroKeyView::~CustomizeKeyAndMacroKeyView() = default;

void CustomizeKeyAndMacroKeyView::follow() {
    configuration_ = context_.viewModel.configuration();
    context_.watcher.unwatch(this);
    const Configuration* watched = configuration_.get();
    context_.watcher.watchConfiguration(this, watched, [this, watched](const ModelWatcher::Batch& batch) {
        const auto& selections = watched->selections();
        if (ModelWatcher::touches(batch, watched, Configuration::selectionsField) ||
            (selections && ModelWatcher::touches(batch, selections.get())))
            refresh();
    });
    refresh();
}

std::vector<SegmentedControl*> CustomizeKeyAndMacroKeyView::pickers() const { return shownPickers_; }

QString CustomizeKeyAndMacroKeyView::paletteName() const { return palette_ ? palette_->objectName() : QString(); }

void CustomizeKeyAndMacroKeyView::refresh() {
    const auto& selections = configuration_ ? configuration_->selections() : nullptr;
    if (!selections) return;
    const SelectedTab tab = selections->tab();
    const auto both = std::pair<int, int>{kPickerPadding, kPickerPadding};
    const auto leading = std::pair<int, int>{kPickerPadding, 0};
    const auto trailing = std::pair<int, int>{0, kPickerPadding};

    pickers_[fromPicker]->setCurrentTag(static_cast<int>(selections->fromTab()));
    pickers_[toPicker]->setCurrentTag(static_cast<int>(selections->toTab()));
    pickers_[customOrMacroPicker]->setCurrentTag(static_cast<int>(selections->customOrMacroTab()));
    pickers_[macroPicker]->setCurrentTag(static_cast<int>(selections->macroTab()));

    switch (tab) {
    case SelectedTab::deviceEdit:
        showPickers({{fromPicker, both}});
        showPalette({Place::deviceEdit, Side::source, static_cast<int>(selections->fromTab())});
        return;
    case SelectedTab::macro:
        showPickers({{toPicker, both}});
        showPalette({Place::macro, Side::target, static_cast<int>(selections->toTab())});
        return;
    case SelectedTab::remap:
    case SelectedTab::combo:
        if (selections->customOrMacroTab() == CustomOrMacroTab::macro) {
            showPickers({{customOrMacroPicker, leading}, {macroPicker, trailing}});
            showPalette({Place::remapOrCombo, Side::macro, static_cast<int>(selections->macroTab())});
        } else {
            showPickers({{customOrMacroPicker, leading}, {toPicker, trailing}});
            showPalette({Place::remapOrCombo, Side::target, static_cast<int>(selections->toTab())});
        }
        return;
    }
}

void CustomizeKeyAndMacroKeyView::showPickers(const std::vector<std::pair<PickerIndex, std::pair<int, int>>>& shown) {
    std::vector<SegmentedControl*> wanted;
    for (const auto& entry : shown) wanted.push_back(pickers_[entry.first]);
    if (wanted == shownPickers_ && pickerRow_->count() > 0) return;
    while (QLayoutItem* item = pickerRow_->takeAt(0)) delete item; // widgets stay: they belong to the panel
    for (SegmentedControl* picker : pickers_) picker->hide();
    pickerRow_->addStretch(1);
    for (const auto& [index, padding] : shown) {
        if (padding.first > 0) pickerRow_->addSpacing(padding.first);
        pickerRow_->addWidget(pickers_[index], 0, Qt::AlignVCenter);
        if (padding.second > 0) pickerRow_->addSpacing(padding.second);
        pickers_[index]->show();
    }
    pickerRow_->addStretch(1);
    shownPickers_ = std::move(wanted);
}

void CustomizeKeyAndMacroKeyView::showPalette(const Choice& choice) {
    if (shown_ == choice && palette_) return;
    if (palette_) {
        // Never from inside the palette's own handlers (the panel follows the model a turn
        // later), but a palette may still hold a queued rebuild: let it go with the event loop.
        palette_->hide();
        areaLayout_->removeWidget(palette_);
        palette_->deleteLater();
        palette_ = nullptr;
    }
    const PaletteFactories::Make* make = nullptr;
    switch (choice.side) {
    case Side::source: make = &factories_.source(static_cast<FromTab>(choice.tab)); break;
    case Side::target: make = &factories_.target(static_cast<ToTab>(choice.tab)); break;
    case Side::macro: make = &factories_.macro(static_cast<MacroTab>(choice.tab)); break;
    }
    shown_ = choice;
    if (!make || !*make) return;
    palette_ = (*make)(context_, area_);
    if (!palette_) return;
    areaLayout_->addWidget(palette_);
    palette_->show();
}

void CustomizeKeyAndMacroKeyView::choose(PickerIndex picker, int tag) {
    const auto& selections = configuration_ ? configuration_->selections() : nullptr;
    if (!selections || tag < 0) return;
    auto write = [&](auto current, auto value, auto setter) {
        if (current == value) return;
        ActionScope action(kChoosePaletteStep);
        (selections.get()->*setter)(value);
    };
    switch (picker) {
    case fromPicker: write(selections->fromTab(), static_cast<FromTab>(tag), &Selections::setFromTab); break;
    case toPicker: write(selections->toTab(), static_cast<ToTab>(tag), &Selections::setToTab); break;
    case customOrMacroPicker:
        write(selections->customOrMacroTab(), static_cast<CustomOrMacroTab>(tag), &Selections::setCustomOrMacroTab);
        break;
    case macroPicker: write(selections->macroTab(), static_cast<MacroTab>(tag), &Selections::setMacroTab); break;
    case pickerCount: break;
    }
}

} // namespace kq
