#include "views/canvas/AllDeviceView.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "views/canvas/CellMotion.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/ScrolledHover.h"
#include "runtime/Animations.h"
#include "runtime/SlideTransition.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

// The pixels left each way, in fitting the keys to a pane, for the cells' whole-pixel sizes and places.
constexpr int kFitSlack = 4;

// The move of a slot's content when the devices in use change, with the default animation: one
// already shown moves from where it was, a new one comes in from above (a plate) or from below (a
// plus button) while it fades in. The widget itself is at its place at once; only its picture
// moves, in the view's coordinates.
CellMove slotMove(QWidget* widget, QRect was, bool wasShown, int enterFrom, QWidget* view) {
    const QRect now(widget->mapTo(view, QPoint(0, 0)), widget->size());
    if (wasShown) return {widget, was, now};
    return {widget, now.translated(0, enterFrom), now, true};
}

const std::set<std::string_view>& canvasLayoutFields() {
    // Field names are enough: a layout field of an unrelated object only costs one more layout.
    static const std::set<std::string_view> layoutFields = [] {
        std::set<std::string_view> fields{Rows::enableArrowKeysField,
                                          Rows::rowIndex_arrowField,
                                          Rows::arrow_leftField,
                                          Rows::arrow_upField,
                                          Rows::arrow_downField,
                                          Rows::arrow_rightField,
                                          DeviceRows::isEnableMainField,
                                          DeviceRows::isEnableSubField,
                                          DeviceRows::isEnableTenkeyField,
                                          DeviceRows::mainRowsField,
                                          DeviceRows::subRowsField,
                                          DeviceRows::tenkeyRowsField,
                                          DeviceRows::sectionDetailField,
                                          DeviceSections::sectionsField,
                                          Keymap::validSectionsField,
                                          Keymap::mainField,
                                          Keymap::otherField,
                                          Keymap::mouseField,
                                          Configuration::keymapField,
                                          Configuration::displayKeySizeField,
                                          Configuration::selectionsField,
                                          Selections::tabField,
                                          KeyboardKey::unitSizeField,
                                          KeyboardKey::keyShapeField,
                                          KeyboardKey::isSpacerField};
        for (RowIndex row : kAllRowIndexes) {
            fields.insert(Rows::rowKeysField(row));
            fields.insert(Rows::idsInOrderField(row));
        }
        return fields;
    }();
    return layoutFields;
}

} // namespace

CanvasChange canvasChange(const ModelWatcher::Batch& batch) {
    const auto& fields = canvasLayoutFields();
    CanvasChange change = CanvasChange::none;
    for (const Notice& notice : batch) {
        if (!fields.contains(notice.field.name())) continue;
        if (notice.field != Selections::tabField) return CanvasChange::layout;
        change = CanvasChange::tab;
    }
    return change;
}

bool changesCanvasLayout(const ModelWatcher::Batch& batch) { return canvasChange(batch) != CanvasChange::none; }

AllDeviceView::AllDeviceView(const ViewContext& context, QWidget* parent, KeyCellFactory cells)
    : QScrollArea(parent), context_(context), factory_(std::move(cells)) {
    // Before anything asks for the view's accessibility (a name set below does): Qt keeps the
    // interface it makes first.
    installKeyCellAccessibility();
    setFrameShape(QFrame::NoFrame);
    // The strip's place across is set by placeStrip(). It stands at the top, so a scroll bar
    // that one tab shows and another not does not move it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetResizable(false);
    canvas_ = new QWidget();
    stripWidget_ = new QWidget(canvas_);
    // The focus stop screen readers hear; its focused child is the key the ring is on.
    setAccessibleName(QStringLiteral("Keyboard"));
    setWidget(canvas_);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AllDeviceView::scrolledSideways);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &AllDeviceView::showCarriedRows);
    followPointerOnScroll(this);
    // One focus stop; the arrow keys move a ring over the key cells.
    focus_ = new KeyboardFocus(this, stripWidget_);
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &AllDeviceView::follow);
    connect(&context_.viewModel, &ViewModel::deviceRevealAsked, this, [this](Devices device) {
        revealAsked_ = device;
        // The tab may have changed in this turn; its layout comes with the change notices.
        settingsAsked_.clear();
        QTimer::singleShot(0, this, &AllDeviceView::revealAsked);
    });
    connect(&context_.viewModel, &ViewModel::deviceSettingsAsked, this, [this](Devices device, const QString& field) {
        revealAsked_ = device;
        settingsAsked_ = field;
        QTimer::singleShot(0, this, &AllDeviceView::revealAsked);
    });
    follow();
}

void AllDeviceView::revealAsked() {
    if (!revealAsked_ || shownTab_ != SelectedTab::deviceEdit) return;
    if (context_.viewModel.configuration()->selections()->tab() != SelectedTab::deviceEdit) return;
    DeviceView* plate = deviceView(*std::exchange(revealAsked_, std::nullopt));
    const QString field = std::exchange(settingsAsked_, QString());
    if (!plate) return;
    QWidget* gear = plate->gearButton();
    ensureWidgetVisible(gear ? gear : static_cast<QWidget*>(plate), 8, 8);
    if (!field.isEmpty()) plate->openDeviceDetail(field);
}

DeviceView* AllDeviceView::deviceView(Devices device) const {
    DeviceView* view = plates_[static_cast<std::size_t>(slotIndex(device))];
    return view && !view->isHidden() ? view : nullptr;
}

HoverSymbolButton* AllDeviceView::plusButton(Devices device) const {
    HoverSymbolButton* button = plusButtons_[static_cast<std::size_t>(slotIndex(device))];
    return button && !button->isHidden() ? button : nullptr;
}

void AllDeviceView::addDevice(Devices device) { kq::addDevice(*context_.viewModel.configuration()->keymap(), device); }

void AllDeviceView::follow() {
    // Another configuration: its own plates, shown without animation, at their natural place.
    shownSections_.reset();
    centreRow_ = -1;
    shownTab_ = context_.viewModel.configuration()->selections()->tab();
    for (DeviceView*& plate : plates_) delete std::exchange(plate, nullptr);
    context_.watcher.unwatch(this);
    context_.watcher.watchConfiguration(this, context_.viewModel.configuration().get(),
                                        [this](const ModelWatcher::Batch& batch) { onBatch(batch); });
    relayout();
}

void AllDeviceView::onBatch(const ModelWatcher::Batch& batch) {
    const Selections* selections = context_.viewModel.configuration()->selections().get();
    // The remap and combo tabs show the same keyboard: switching between them keeps the part on
    // show, its first key in sight at the viewport's left edge (beside the combo list in the combo
    // tab) and its rows where they were. The deviceEdit tab draws another strip (the add
    // controls), which opens at its start, as does a keyboard coming back from it.
    const bool tabChanged = selections->tab() != shownTab_;
    const auto drawsKeys = [](SelectedTab tab) { return tab == SelectedTab::remap || tab == SelectedTab::combo; };
    if (tabChanged) {
        if (!drawsKeys(shownTab_) || !drawsKeys(selections->tab()) || centreRow_ < 0) carried_.reset();
        // A tab that shows the strip whole across keeps the part the other tab had on show.
        else if (carried_ && horizontalScrollBar()->maximum() == 0) {
            if (verticalScrollBar()->maximum() > 0) carried_->top = verticalScrollBar()->value();
            carried_->topShown = false;
        } else carried_ = Carried{horizontalScrollBar()->value() - stripWidget_->x(), verticalScrollBar()->value()};
    }
    shownTab_ = selections->tab();
    if (tabChanged) centreRow_ = -1;
    // What a key shows (its targets, its label, the selection) each cell repaints by itself.
    switch (canvasChange(batch)) {
    case CanvasChange::none: break;
    case CanvasChange::tab: relayout(Keys::stay); break;
    case CanvasChange::layout: relayout(); break;
    }
    if (tabChanged) verticalScrollBar()->setValue(carried_ ? carried_->top : 0);
    revealAsked();
    if (ModelWatcher::touches(batch, selections, Selections::keyboardKeyField)) focus_->selectionMoved();
}

void AllDeviceView::relayout(Keys keys) {
    const Configuration& configuration = *context_.viewModel.configuration();
    const Keymap& keymap = *configuration.keymap();
    const bool editing = configuration.selections()->tab() == SelectedTab::deviceEdit;
    // A key size fitted anew moves every key, whatever else changed.
    const double fitted = fittedKeySize();
    // A tab's strips come or go after the window's paint, also where the tab's key size moves the keys.
    const auto strips = keys == Keys::stay ? DeviceView::StripChange::afterPaint : DeviceView::StripChange::now;
    if (fitted != shownKeySize_) keys = Keys::laidOut;
    shownKeySize_ = fitted;
    const CanvasScale scale(shownKeySize_);

    if (plusKeySize_ != scale.keySize())
        for (OnHoverButtonView*& button : plusButtons_) delete std::exchange(button, nullptr);
    plusKeySize_ = scale.keySize();

    // Only a change of the devices in use is animated.
    const DeviceSet sections = keymap.validSections()->sections();
    const bool animate = Animations::enabled() && shownSections_ && *shownSections_ != sections && isVisible();
    shownSections_ = sections;
    // Moves still running end first: the widgets are at their places already, and their pictures
    // are taken again below.
    if (animate) finishSlides(viewport());
    std::array<bool, 3> plateShown{};
    std::array<bool, 3> plusShown{};
    std::array<QRect, 3> plateWas;
    std::array<QRect, 3> plusWas;
    for (std::size_t i = 0; i < 3; ++i) {
        plateShown[i] = plates_[i] && !plates_[i]->isHidden();
        plusShown[i] = plusButtons_[i] && !plusButtons_[i]->isHidden();
        if (plateShown[i]) plateWas[i] = QRect(plates_[i]->mapTo(viewport(), QPoint(0, 0)), plates_[i]->size());
        if (plusShown[i]) plusWas[i] = QRect(plusButtons_[i]->mapTo(viewport(), QPoint(0, 0)), plusButtons_[i]->size());
    }

    std::array<std::optional<Size>, 3> contents;
    std::array<bool, 3> buttons{};
    for (Devices device : kAllDevices) {
        const auto i = static_cast<std::size_t>(slotIndex(device));
        const bool inUse = keymap.validSections()->contains(device);
        buttons[i] = !inUse && editing;
        if (inUse) {
            if (!plates_[i]) plates_[i] = new DeviceView(context_, device, stripWidget_, factory_);
            else if (keys == Keys::stay) plates_[i]->placeEditingControls(DeviceView::StripChange::afterPaint);
            else plates_[i]->relayout(strips);
            plates_[i]->show();
            contents[i] = plates_[i]->plateLayout().size;
        } else if (plates_[i]) {
            // A removed plate leaves toward the top, fading: a picture of it, which takes no clicks,
            // over the view (the strip shrinks at once).
            if (animate && !plates_[i]->isHidden()) slideOut(plates_[i], SlideEdge::top, viewport());
            plates_[i]->hide();
        }
        if (!inUse && editing) {
            if (!plusButtons_[i]) {
                plusButtons_[i] = new OnHoverButtonView(
                    QStringLiteral("plus"), accentColor(), QSizeF(scale.keySize(), scale.keySize()),
                    [this, device] { addDevice(device); }, stripWidget_);
                // Each slot's button says which device it adds.
                plusButtons_[i]->setAccessibleName(
                    QStringLiteral("Add %1 device")
                        .arg(QString::fromUtf8(rawValue(device).data(), qsizetype(rawValue(device).size()))));
            }
            plusButtons_[i]->show();
            contents[i] = scale.plusButtonSize();
        } else if (plusButtons_[i]) {
            if (animate && !plusButtons_[i]->isHidden()) slideOut(plusButtons_[i], SlideEdge::bottom, viewport());
            plusButtons_[i]->hide();
        }
    }

    const double room = stripRoom(shownKeySize_);
    // The plus buttons under the plates where the pane is too narrow for one line.
    const double across = stripWidthRoom(configuration.selections()->tab());
    strip_ =
        kq::stripLayout(contents, kSlotInset, slotGap(shownKeySize_), buttons, across > 0 ? across - 2 * room : 0.0);
    stripAcross_ = across;
    std::array<int, 3> enter{};
    for (const SlotPlace& slot : strip_.places) {
        const auto i = static_cast<std::size_t>(slotIndex(slot.device));
        const double x = room + slot.frame.x;
        const double y = room + slot.frame.y;
        enter[i] = static_cast<int>(std::lround(slot.frame.height / 2));
        if (plates_[i] && keymap.validSections()->contains(slot.device)) {
            const QRectF plate = plates_[i]->plateRect();
            plates_[i]->move(static_cast<int>(std::lround(x - plate.x())),
                             static_cast<int>(std::lround(y - plate.y())));
        } else if (plusButtons_[i]) {
            plusButtons_[i]->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
    }
    // Nothing shown: the strip takes no space.
    const QSize stripWas = stripWidget_->size();
    if (strip_.places.empty()) stripWidget_->setFixedSize(0, 0);
    else
        stripWidget_->setFixedSize(static_cast<int>(std::ceil(strip_.size.width + 2 * room)),
                                   static_cast<int>(std::ceil(strip_.size.height + 2 * room)));
    // The window shares its height between the keyboard and the palette by the keyboard's size:
    // a new key size or other devices share it anew, also without a resize of the window.
    if (stripWidget_->size() != stripWas) updateGeometry();
    stripWidget_->update();
    placeStrip();
    placeEmptyHint();
    orderTabStops();

    if (!animate) return;
    std::vector<CellMove> moves;
    for (std::size_t i = 0; i < 3; ++i) {
        if (plates_[i] && !plates_[i]->isHidden())
            moves.push_back(slotMove(plates_[i], plateWas[i], plateShown[i], -enter[i], viewport()));
        else if (plusButtons_[i] && !plusButtons_[i]->isHidden())
            moves.push_back(slotMove(plusButtons_[i], plusWas[i], plusShown[i], enter[i], viewport()));
    }
    CellMotion::start(viewport(), moves);
}

void AllDeviceView::orderTabStops() {
    std::vector<QWidget*> stops;
    for (std::size_t i = 0; i < 3; ++i) {
        if (plates_[i] && !plates_[i]->isHidden()) {
            if (QWidget* minus = plates_[i]->minusButton()) stops.push_back(minus);
            if (QWidget* gear = plates_[i]->gearButton()) stops.push_back(gear);
        } else if (plusButtons_[i] && !plusButtons_[i]->isHidden()) {
            stops.push_back(plusButtons_[i]);
        }
    }
    // Left to right; the plus buttons on a line under the plates after the plates' buttons.
    int platesBottom = 0;
    for (const DeviceView* plate : plates_)
        if (plate && !plate->isHidden()) platesBottom = std::max(platesBottom, plate->geometry().bottom());
    std::ranges::stable_sort(stops, {}, [this, platesBottom](const QWidget* stop) {
        const QPoint at = stop->mapTo(stripWidget_, QPoint(0, 0));
        return std::pair(at.y() > platesBottom, at.x());
    });
    QWidget* previous = this;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    // With no key and no add strip drawn (no device in use) there is nothing for the ring: the
    // keyboard is no stop then, and the slots' buttons are the stops.
    const bool ringable = focus_->hasTargets();
    setFocusPolicy(ringable ? Qt::StrongFocus : Qt::NoFocus);
    if (!ringable && hasFocus()) focusNextChild();
}

void AllDeviceView::setRowLeft(int x, int sideRoom, int heightRoom) {
    if (heightRoom != heightRoom_) {
        heightRoom_ = heightRoom;
        refitKeys();
    }
    if (rowLeft_ && *rowLeft_ == x && sideRoom_ == sideRoom) return;
    const bool sideChanged = sideRoom_ != sideRoom;
    if (sideChanged) centreRow_ = -1; // placed anew, clear of the side view
    rowLeft_ = x;
    sideRoom_ = sideRoom;
    // The combo tab's keys are fitted clear of the side view: a list that comes or goes (to the
    // inspector column) gives them another room.
    if (sideChanged) refitKeys();
    placeStrip();
}

QSize AllDeviceView::sizeHint() const {
    // What the strip asks for, not the canvas, whose room beside the strip follows the row.
    const int frame = 2 * frameWidth();
    const int h = 24 * fontMetrics().height();
    const QSize strip = stripWidget_->size() + QSize(frame, frame);
    return strip.boundedTo(QSize(36 * h / 24, h));
}

void AllDeviceView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    // As the plates' strips: the deviceEdit tab's plus buttons go with the keyboard, rather than
    // show again with it in the next tab.
    if (!context_.viewModel.isPlaceholder() &&
        context_.viewModel.configuration()->selections()->tab() == SelectedTab::deviceEdit)
        return;
    for (OnHoverButtonView* plus : plusButtons_)
        if (plus) plus->hide();
}

void AllDeviceView::resizeEvent(QResizeEvent* event) {
    {
        // The scroll area clamps the scroll bars to the new size: not the person scrolling.
        const QScopedValueRollback<bool> guard(placing_, true);
        QScrollArea::resizeEvent(event);
    }
    // The keys take the pane's new size at once, in this frame.
    refitKeys();
    placeStrip();
    placeEmptyHint();
}

void AllDeviceView::refitKeys() {
    if (shownKeySize_ <= 0 || context_.viewModel.isPlaceholder()) return;
    // A new key size, or a pane that now takes the deviceEdit tab's strip in one line or no more.
    const SelectedTab tab = context_.viewModel.configuration()->selections()->tab();
    if (fittedKeySize() != shownKeySize_ || (tab == SelectedTab::deviceEdit && stripWidthRoom(tab) != stripAcross_))
        relayout();
}

double AllDeviceView::stripWidthRoom(SelectedTab tab) const {
    // Only the deviceEdit tab's strip goes on two lines; and not before the view has a width.
    if (tab != SelectedTab::deviceEdit || !testAttribute(Qt::WA_Resized)) return 0.0;
    const int frame = 2 * frameWidth() + 4;
    return std::max(1.0, double(width() + takenOnLeft() - frame));
}

double AllDeviceView::shownKeySize() const {
    if (shownKeySize_ > 0) return shownKeySize_;
    return context_.viewModel.isPlaceholder() ? KeyMetrics::kDefaultKeySize
                                              : context_.viewModel.configuration()->displayKeySize();
}

double AllDeviceView::rowKeySize(QSize room) const {
    return shownKeySize_ > 0 && !context_.viewModel.isPlaceholder() ? fittedKeySize(room) : shownKeySize();
}

double AllDeviceView::keySizeIn(SelectedTab tab) const {
    if (shownKeySize_ <= 0 || context_.viewModel.isPlaceholder()) return shownKeySize();
    return tab == context_.viewModel.configuration()->selections()->tab() ? shownKeySize_
                                                                          : fittedKeySize(tab, std::nullopt);
}

double AllDeviceView::fittedKeySize(std::optional<QSize> wholeRow) const {
    return fittedKeySize(context_.viewModel.configuration()->selections()->tab(), wholeRow);
}

double AllDeviceView::fittedKeySize(SelectedTab tab, std::optional<QSize> wholeRow) const {
    const Configuration& configuration = *context_.viewModel.configuration();
    const double keySize = KeyMetrics::clampedKeySize(configuration.displayKeySize());
    // Counted without scroll bars, which come only once the smallest size does not fit.
    const int frame = 2 * frameWidth() + kFitSlack;
    const int taken = takenOnLeft();
    // Beside the combo list the strip starts clear of the list at its widest.
    const int row = wholeRow ? wholeRow->width() : width() + taken;
    const int across = wholeRow || tab != SelectedTab::combo ? row
                       : taken > 0                           ? std::min(width(), row - sideRoom_)
                                                             : row - sideRoom_;
    const int high = wholeRow ? wholeRow->height() : heightRoom_ > 0 ? heightRoom_ : height();
    const Size room{double(across - frame), double(high - frame)};
    // Not laid out yet: at the configuration's size.
    if (room.width <= 0 || room.height <= 0 || (!wholeRow && !testAttribute(Qt::WA_Resized))) return keySize;
    const Keymap& keymap = *configuration.keymap();
    const bool editing = !wholeRow && tab == SelectedTab::deviceEdit;
    // The deviceEdit tab's plus buttons go under the plates where one line would not fit.
    return fittingKeySize(keySize, kSmallestLegibleKeySize, room, [&](double size) {
        return drawnStripSize(keymap, size, kSlotInset, editing, editing ? room.width : 0.0);
    });
}

int AllDeviceView::leastRowWidth(const Configuration& configuration) {
    const double keySize =
        std::min(KeyMetrics::clampedKeySize(configuration.displayKeySize()), kSmallestLegibleKeySize);
    // The view has no frame: the strip and the slack the fitting above leaves.
    return static_cast<int>(std::ceil(drawnStripSize(*configuration.keymap(), keySize, kSlotInset, false).width)) +
           kFitSlack;
}

QLabel* AllDeviceView::emptyHint() const { return emptyHint_ && !emptyHint_->isHidden() ? emptyHint_ : nullptr; }

void AllDeviceView::placeEmptyHint() {
    // With every device removed the remap and combo tabs have no keyboard to show: they say where
    // one comes back (the deviceEdit tab shows its add buttons instead).
    const bool empty = strip_.places.empty();
    if (!empty) {
        if (emptyHint_) emptyHint_->hide();
        return;
    }
    if (!emptyHint_) {
        emptyHint_ = new QLabel(QStringLiteral("There is no keyboard: every device was removed. Add one in the "
                                               "DeviceEdit tab with its \u201C+\u201D button."),
                                viewport());
        emptyHint_->setWordWrap(true);
        emptyHint_->setAlignment(Qt::AlignCenter);
        emptyHint_->setAccessibleName(emptyHint_->text());
        QPalette palette = emptyHint_->palette();
        palette.setColor(QPalette::WindowText, secondaryForeground(palette));
        emptyHint_->setPalette(palette);
    }
    const int width = std::min(viewport()->width() - 32, 420);
    const int height = emptyHint_->heightForWidth(std::max(width, 1));
    emptyHint_->setGeometry((viewport()->width() - width) / 2, (viewport()->height() - height) / 2, width, height);
    emptyHint_->show();
}

bool AllDeviceView::hasTabsPlace() const {
    // The combo list takes the row's left part in the combo tab, unless it is elsewhere (no side room).
    return (shownTab_ == SelectedTab::combo && sideRoom_ > 0) == (takenOnLeft() > 0);
}

int AllDeviceView::takenOnLeft() const { return rowLeft_ ? std::max(0, geometry().left() - *rowLeft_) : 0; }

void AllDeviceView::placeStrip() {
    if (placing_) return;
    placing_ = true;
    // The part of the row left of this view, when a view of the tab takes it.
    const int taken = takenOnLeft();
    const int strip = stripWidget_->width();
    bool carriedShown = false;
    // A second pass when the first one changed which scroll bars are shown.
    for (int pass = 0; pass < 2; ++pass) {
        const int shown = viewport()->width();
        // Counted without the scroll bars, which one tab may show and another not.
        const int row = width() - 2 * frameWidth() + taken;
        // A strip that fits a new row width is centred in it; otherwise the strip keeps its
        // centre, also where the person scrolled it to, as far as the row lets it.
        // Until the person scrolls it, the strip stays at its natural place for the row as it is
        // now, also where the row was measured before the tab's views had their final places.
        if (centreRow_ < 0 || centreNatural_ || (row != centreRow_ && strip <= row)) {
            centre_ = naturalStripCentre(row, strip, sideRoom_);
            centreNatural_ = true;
        } else if (row != centreRow_ || strip != centreStrip_)
            // A strip wider than the row may be scrolled from its left end at the viewport's left
            // edge (beside a side view) to its right end at the viewport's right edge.
            centre_ = strip <= row ? keptStripCentre(centre_, row, strip)
                                   : keptStripCentre(centre_ - taken, shown, strip) + taken;
        centreRow_ = row;
        centreStrip_ = strip;
        // Where the view takes its whole row, a strip that fits is shown whole, also after the
        // person scrolled it while a part of the row was taken.
        int centre = taken == 0 ? keptStripCentre(centre_, strip <= row ? row : shown, strip) : centre_;
        // The part carried over from the other tab, once this view has that tab's place (the
        // combo list beside it or not): the same first key at the viewport's left edge.
        const bool carriedHere = carried_ && hasTabsPlace();
        if (carriedHere) {
            // A strip that fits its whole row is shown whole where it is: only a scrolled part
            // is carried, not a few pixels a scroll bar of the moment takes.
            if (strip > (taken == 0 ? row : shown)) {
                const int first = std::clamp(carried_->first, 0, strip - shown);
                centre = taken - first + strip / 2;
                centre_ = centre;
                centreNatural_ = false;
                carriedShown = true;
            }
        }
        const StripScroll place = stripScroll(centre - strip / 2 - taken, strip, shown);
        stripWidget_->move(place.pad, 0);
        canvas_->setFixedSize(place.width, stripWidget_->height());
        // The range follows the canvas at once only while the view is shown.
        horizontalScrollBar()->setRange(0, std::max(0, place.width - shown));
        horizontalScrollBar()->setValue(place.scroll);
        if (carriedHere) showCarriedRows();
        if (shown == viewport()->width()) break;
    }
    if (carriedShown && carried_->topShown) carried_.reset();
    placing_ = false;
}

void AllDeviceView::showCarriedRows() {
    // The rows as the other tab had them, once this tab's scroll range holds them (a scroll bar
    // across, which one tab shows and the other not, changes the range after the strip's place).
    if (!carried_ || carried_->topShown) return;
    if (!hasTabsPlace()) return;
    if (verticalScrollBar()->maximum() < carried_->top) return;
    const QScopedValueRollback<bool> guard(placing_, true);
    verticalScrollBar()->setValue(carried_->top);
    carried_->topShown = true;
}

void AllDeviceView::scrolledSideways(int value) {
    if (placing_ || centreRow_ < 0) return;
    carried_.reset();
    // The person scrolled: the strip keeps the centre they scrolled it to.
    const int taken = takenOnLeft();
    centre_ = stripWidget_->x() - value + taken + stripWidget_->width() / 2;
    centreNatural_ = false;
}

} // namespace kq
