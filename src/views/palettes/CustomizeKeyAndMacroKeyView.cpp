#include "views/palettes/CustomizeKeyAndMacroKeyView.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "views/widgets/FreshOnReturn.h"
#include "runtime/LayoutHold.h"
#include "views/widgets/SegmentedControl.h"
#include "platform/SymbolImage.h"
#include "runtime/WorkAhead.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/PaletteTabLabels.h"
#include "views/widgets/PopoverFrame.h"

namespace kq {
namespace {

template <class E>
SegmentedControl* makePicker(const QString& title, const QString& spokenName, QWidget* parent) {
    auto* picker = new SegmentedControl(parent);
    picker->setObjectName(title);
    // The title is not shown, only the segments; screen readers hear what the picker chooses.
    picker->setAccessibleName(spokenName);
    for (E tab : allMembers<E>()) {
        const std::string_view text = label(tab);
        picker->addSegment(QString::fromUtf8(text.data(), qsizetype(text.size())), static_cast<int>(tab));
    }
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Narrower than its labels when the editor is: the labels elide.
    picker->setMinimumWidth(std::min(picker->minimumSizeHint().width(),
                                     picker->count() * CustomizeKeyAndMacroKeyView::kMinSegmentWidth + 4));
    picker->hide();
    return picker;
}

// The picker row's two halves meet in the middle while each picker reads whole in its half. When
// one of them does not, the meeting point moves just as far as that picker needs, and where the
// row cannot hold both whole, they share it by what they need. `needs` gives what the leading
// picker and the widest trailing one need (nothing while one picker shows), so the leading
// picker stays where it is whichever trailing picker shows.
class PickerRow : public QHBoxLayout {
public:
    std::function<std::optional<std::pair<int, int>>()> needs;

    void setGeometry(const QRect& rect) override {
        QHBoxLayout::setGeometry(rect);
        const auto need = needs ? needs() : std::nullopt;
        if (!need || count() < 2) return;
        const int width = rect.width();
        const auto [first, second] = *need;
        int split = width / 2;
        if (first + second <= width) split = std::clamp(split, first, width - second);
        else if (first + second > 0) split = int(std::lround(double(width) * first / (first + second)));
        itemAt(0)->setGeometry(QRect(rect.left(), rect.top(), split, rect.height()));
        itemAt(1)->setGeometry(QRect(rect.left() + split, rect.top(), width - split, rect.height()));
    }
};

} // namespace

CustomizeKeyAndMacroKeyView::CustomizeKeyAndMacroKeyView(const ViewContext& context, PaletteFactories factories,
                                                         QWidget* parent)
    : QWidget(parent), context_(context), factories_(std::move(factories)) {
    setObjectName(QStringLiteral("CustomizeKeyAndMacroKeyView"));
    // The palettes are what a person clicks after a key: popovers stay off them where they can.
    PopoverFrame::keepClear(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0); // the pickers sit directly on the palette

    auto* pickerRow = new PickerRow;
    pickerRow_ = pickerRow;
    pickerRow_->setContentsMargins(0, 0, 0, 0);
    pickerRow_->setSpacing(0);
    for (QWidget*& half : halves_) {
        half = new QWidget(this);
        // Both halves are always equally wide, whatever they hold.
        half->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(half);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        pickerRow_->addWidget(half, 1);
    }
    column_->addLayout(pickerRow_);

    pickers_[fromPicker] = makePicker<FromTab>(QStringLiteral("From Customize Key"), tr("Source Key Palette"), this);
    pickers_[toPicker] = makePicker<ToTab>(QStringLiteral("To Customize tab"), tr("Target Key Palette"), this);
    pickers_[customOrMacroPicker] =
        makePicker<CustomOrMacroTab>(QStringLiteral("display custom type"), tr("Key or Macro"), this);
    pickers_[macroPicker] = makePicker<MacroTab>(QStringLiteral("Macro Tab"), tr("Macro Palette"), this);
    for (int i = 0; i < pickerCount; ++i) {
        const auto index = static_cast<PickerIndex>(i);
        SegmentedControl* picker = pickers_[std::size_t(i)];
        connect(picker, &SegmentedControl::activated, this,
                [this, index, picker](int segment) { choose(index, picker->tag(segment)); });
    }

    pickerRow->needs = [this]() -> std::optional<std::pair<int, int>> {
        if (shownPickers_.size() < 2) return std::nullopt;
        // Half the spacing between the two pickers lies in each half.
        const int spacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
        const auto need = [](const SegmentedControl* picker) { return picker->minimumSizeHint().width(); };
        return std::pair{need(shownPickers_[0]) + spacing - spacing / 2,
                         std::max(need(pickers_[toPicker]), need(pickers_[macroPicker])) + spacing / 2};
    };

    // The row is as high whichever pickers it shows, so the palette below never moves.
    int pickerHeight = 0;
    for (SegmentedControl* picker : pickers_) pickerHeight = std::max(pickerHeight, picker->sizeHint().height());
    for (QWidget* half : halves_) half->setFixedHeight(pickerHeight);

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("paletteArea"));
    area_->setMaximumHeight(kMaxPaletteHeight);
    area_->setMinimumHeight(kMinPaletteHeight);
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
    // The palette a tab shows first draws most of the keyboard's symbols at once, also when the tab
    // is chosen right after the configuration opened: their outlines are built beside the window
    // while it opens it.
    if (configuration_) SymbolImage::buildOutlinesAhead();
    // Palettes kept for another configuration's places.
    dropKeptPalettes();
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
    if (wanted == shownPickers_ && !shownPickers_.empty()) return;
    // The pickers and the palette change together: the panel is laid out once, with both.
    holdLayout(column_);
    for (QWidget* half : halves_) {
        QLayout* layout = half->layout();
        while (QLayoutItem* item = layout->takeAt(0)) delete item; // widgets stay: they belong to the panel
    }
    // A picker that stays is never hidden on the way: the focus in it would jump on down the chain.
    for (SegmentedControl* picker : pickers_)
        if (std::ranges::find(wanted, picker) == wanted.end()) picker->hide();
    // One picker is centred in the whole row; of two, the first ends at the middle and the second
    // starts there. The paddings give way before the pickers narrow.
    const auto padding = [](QBoxLayout* layout, int width) {
        if (width > 0) layout->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    };
    // The platform's spacing between the two pickers, split over the halves.
    const int spacing = shown.size() > 1 ? std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing)) : 0;
    for (std::size_t i = 0; i < shown.size() && i < halves_.size(); ++i) {
        const auto& [index, pad] = shown[i];
        auto* layout = static_cast<QBoxLayout*>(halves_[i]->layout());
        const bool leading = i == 0 && shown.size() > 1;
        const bool trailing = i == 1;
        if (!trailing) layout->addStretch(1);
        padding(layout, pad.first);
        if (trailing) layout->addSpacing(spacing / 2);
        layout->addWidget(pickers_[index], 0, Qt::AlignVCenter);
        if (leading) layout->addSpacing(spacing - spacing / 2);
        padding(layout, pad.second);
        if (!leading) layout->addStretch(1);
        pickers_[index]->show();
    }
    for (std::size_t i = 0; i < halves_.size(); ++i) {
        halves_[i]->setVisible(i < shown.size());
        halves_[i]->setMinimumWidth(halves_[i]->layout()->minimumSize().width());
    }
    // Tab goes through the pickers as they stand, left to right.
    for (std::size_t i = 1; i < wanted.size(); ++i) setTabOrder(wanted[i - 1], wanted[i]);
    shownPickers_ = std::move(wanted);
}

QSize CustomizeKeyAndMacroKeyView::sizeHint() const {
    // As high as the tallest palette may be, whichever palette shows.
    const int pickers = pickerRow_->sizeHint().height();
    return {QWidget::sizeHint().width(), pickers + kMaxPaletteHeight};
}

QSize CustomizeKeyAndMacroKeyView::minimumSizeHint() const {
    return {pickerRow_->minimumSize().width(), pickerRow_->minimumSize().height() + kMinPaletteHeight};
}

void CustomizeKeyAndMacroKeyView::showPalette(const Choice& choice) {
    if (shown_ == choice && palette_) return;
    holdLayout(column_);
    if (palette_) {
        palette_->hide();
        areaLayout_->removeWidget(palette_);
        // The tab's place changes: the palette waits, hidden, for its place's return. Otherwise
        // another palette takes over here and this one goes, never from inside its own handlers
        // (the panel follows the model a turn later), but it may still hold a queued rebuild: it
        // goes with the event loop.
        if (shown_ && shown_->place != choice.place) keepPalette(*shown_, palette_);
        else palette_->deleteLater();
        palette_ = nullptr;
    }
    shown_ = choice;
    if (QWidget* kept = takeKeptPalette(choice)) {
        palette_ = kept;
        context_.watcher.unpark(palette_);
        startPaletteAfresh(palette_);
        areaLayout_->addWidget(palette_);
        palette_->show();
        return;
    }
    palette_ = makePalette(choice);
    if (!palette_) return;
    areaLayout_->addWidget(palette_);
    palette_->show();
}

QWidget* CustomizeKeyAndMacroKeyView::makePalette(const Choice& choice) {
    const PaletteFactories::Make* make = nullptr;
    switch (choice.side) {
    case Side::source: make = &factories_.source(static_cast<FromTab>(choice.tab)); break;
    case Side::target: make = &factories_.target(static_cast<ToTab>(choice.tab)); break;
    case Side::macro: make = &factories_.macro(static_cast<MacroTab>(choice.tab)); break;
    }
    QWidget* palette = make && *make ? (*make)(context_, area_) : nullptr;
    if (!palette) return nullptr;
    // Screen readers hear the palette by the label of its tab.
    std::string_view tabLabel;
    switch (choice.side) {
    case Side::source: tabLabel = label(static_cast<FromTab>(choice.tab)); break;
    case Side::target: tabLabel = label(static_cast<ToTab>(choice.tab)); break;
    case Side::macro: tabLabel = label(static_cast<MacroTab>(choice.tab)); break;
    }
    const QString name = tr("%1 palette").arg(QString::fromUtf8(tabLabel.data(), qsizetype(tabLabel.size())));
    for (auto* surface : palette->findChildren<PaletteSurface*>()) surface->setAccessibleName(name);
    if (auto* surface = qobject_cast<PaletteSurface*>(palette)) surface->setAccessibleName(name);
    return palette;
}

void CustomizeKeyAndMacroKeyView::paintEvent(QPaintEvent*) {
    // Once the panel shows a configuration, the palettes the other places show first are made
    // while the window is idle, kept hidden as if their tab had been left, and drawn once out of
    // sight, so that the first showing of their tab finds its keycaps' texts and symbols laid out.
    if (!configuration_ || aheadFor_.lock() == configuration_) return;
    aheadFor_ = configuration_;
    for (Place place : {Place::deviceEdit, Place::macro})
        workAhead(this,
                  [this, place, configuration = configuration_.get()] { makePaletteAhead(place, configuration); });
}

void CustomizeKeyAndMacroKeyView::makePaletteAhead(Place place, const Configuration* configuration) {
    if (configuration_.get() != configuration || (shown_ && shown_->place == place)) return;
    KeptPalette& kept = kept_[static_cast<std::size_t>(place)];
    if (kept.palette) return;
    const auto& selections = configuration_->selections();
    const Choice choice = place == Place::deviceEdit
                              ? Choice{place, Side::source, static_cast<int>(selections->fromTab())}
                              : Choice{place, Side::target, static_cast<int>(selections->toTab())};
    QWidget* palette = makePalette(choice);
    if (!palette) return;
    palette->hide();
    palette->resize(area_->size());
    keepPalette(choice, palette);
    // Drawn in a piece of its own: each piece keeps a click waiting no longer than it takes.
    workAhead(palette, [this, palette] {
        if (palette->isVisible() || !palette->parentWidget()) return;
        // In device pixels, so that the whole palette is drawn on any screen.
        const qreal ratio = devicePixelRatioF();
        QImage sight((QSizeF(palette->size()) * ratio).toSize().boundedTo(QSize(4096, 4096)),
                     QImage::Format_ARGB32_Premultiplied);
        sight.setDevicePixelRatio(ratio);
        if (sight.isNull()) return;
        QPainter painter(&sight);
        palette->render(&painter);
    });
}

void CustomizeKeyAndMacroKeyView::keepPalette(const Choice& choice, QWidget* palette) {
    KeptPalette& kept = kept_[static_cast<std::size_t>(choice.place)];
    if (kept.palette) kept.palette->deleteLater();
    kept = {choice, palette};
    // Hidden, it follows no notice; it catches up once, when it shows again.
    context_.watcher.park(palette);
}

QWidget* CustomizeKeyAndMacroKeyView::takeKeptPalette(const Choice& choice) {
    KeptPalette& kept = kept_[static_cast<std::size_t>(choice.place)];
    QWidget* palette = std::exchange(kept.palette, nullptr);
    if (!palette || kept.choice == choice) return palette;
    // Another palette is wanted there now (a palette tab changed by an undo, say).
    palette->deleteLater();
    return nullptr;
}

void CustomizeKeyAndMacroKeyView::dropKeptPalettes() {
    for (KeptPalette& kept : kept_)
        if (QWidget* palette = std::exchange(kept.palette, nullptr)) palette->deleteLater();
}

void CustomizeKeyAndMacroKeyView::startPaletteAfresh(QWidget* palette) {
    // As a palette made now: its own state (search text, keyboard size) afresh, scrolled home.
    startViewsAfresh(palette);
    QList<QAbstractScrollArea*> areas = palette->findChildren<QAbstractScrollArea*>();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(palette)) areas.prepend(area);
    // The start of a scroll bar's range is the leading edge in either direction.
    for (QAbstractScrollArea* area : areas)
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) bar->setValue(bar->minimum());
}

void CustomizeKeyAndMacroKeyView::choose(PickerIndex picker, int tag) {
    const auto& selections = configuration_ ? configuration_->selections() : nullptr;
    if (!selections || tag < 0) return;
    // View state: saved with the configuration, never an undo step.
    auto write = [&](auto current, auto value, auto setter) {
        if (current != value) (selections.get()->*setter)(value);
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
