/*
 * Builds the content of a key's popover and keeps it in step with the model. PopoverView watches
 * the selected tab, condition and layer and swaps in the matching editor. The editor's controls
 * write into the model, and a watcher then calls its refresh(), which reads the values back into
 * the controls. When a refresh changes a size, the old screen rectangle is recorded first, the
 * widgets take their new geometry, and CellMotion then animates from the old rectangle to the new
 * one; that order has to be kept.
 */
#include "views/canvas/PopoverView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "views/widgets/SegmentedControl.h"
#include "runtime/SlideTransition.h"
#include "views/canvas/CellMotion.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/canvas/core/KeyPopoverRules.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/SystemColors.h"
#include "views/widgets/ComboBoxTitle.h"

namespace kq {

namespace {
// The least sizes of the lists under the keycaps.
constexpr QSize kFromListMinimum(180, 100);
// The width is also the fixed width of the Tap Hold group, so a change here resizes that row too.
constexpr QSize kToListMinimum(180, 70);

// The font and colour derive from the label's own defaults: a 10 point font becomes 8.5 points.
QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryForeground(palette));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

// --- the layout editor of the deviceEdit tab -----------------------------------------------------

PopoverFromDetail::PopoverFromDetail(const ViewContext& context, std::shared_ptr<KeyboardKey> keyboardKey,
                                     QWidget* parent)
    : QWidget(parent), context_(context), key_(std::move(keyboardKey)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // refresh() builds the same metrics again, so a later change of width or display size reaches
    // the keycap there.
    const KeyMetrics metrics{key_->unitSize(), context_.viewModel.configuration()->displayKeySize()};
    keycap_ = new KeytopView_FromDetail(context_, key_->fromDetail(), true, metrics, key_->keyShape(), this);
    column->addWidget(keycap_, 0, Qt::AlignHCenter);

    auto* list = new QWidget(this);
    list->setMinimumSize(kFromListMinimum);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 4, 8, 4);

    auto* stepper = new QHBoxLayout;
    widthLabel_ = new QLabel(list);
    down_ = new QToolButton(list);
    down_->setText(QStringLiteral("−"));
    down_->setAccessibleName(tr("Narrower"));
    up_ = new QToolButton(list);
    up_->setText(QStringLiteral("+"));
    up_->setAccessibleName(tr("Wider"));
    connect(down_, &QToolButton::clicked, this, [this] { stepWidth(false); });
    connect(up_, &QToolButton::clicked, this, [this] { stepWidth(true); });
    stepper->addWidget(widthLabel_, 1);
    stepper->addWidget(down_);
    stepper->addWidget(up_);
    rows->addLayout(stepper);

    spacer_ = new SwitchButton(tr("is Spacer"), list);
    connect(spacer_, &SwitchButton::toggled, this, [this](bool on) {
        ActionScope action("Spacer");
        key_->setIsSpacer(on);
    });
    rows->addWidget(spacer_);

    shape_ = new QComboBox(list);
    setHiddenTitle(shape_, tr("Shape"));
    for (KeyShape shape : kPickableShapes)
        shape_->addItem(QString::fromLatin1(rawValue(shape).data(), int(rawValue(shape).size())),
                        static_cast<int>(shape));
    // activated() comes from the user's choice and not from setCurrentIndex(). The shape is read
    // from the item's data, so the order of the list does not matter.
    connect(shape_, &QComboBox::activated, this,
            [this](int index) { pickShape(static_cast<KeyShape>(shape_->itemData(index).toInt())); });
    rows->addWidget(shape_);
    column->addWidget(list, 0, Qt::AlignHCenter);

    // Two objects are watched because the editor shows both: the key holds the width, spacer flag
    // and shape, its source detail what the keycap displays.
    context_.watcher.watch(this, {{key_.get()}, {key_->fromDetail().get()}}, [this] { refresh(); });
    refresh();
}

void PopoverFromDetail::stepWidth(bool up) {
    // The method is public, so it repeats the check that refresh() uses to disable the buttons.
    if (!canStepWidth(key_->keyShape())) return;
    const double width = up ? widthSteppedUp(key_->unitSize()) : widthSteppedDown(key_->unitSize());
    // A step that leaves the width as it is returns before the ActionScope, so no action is opened
    // without a change.
    if (width == key_->unitSize()) return;
    ActionScope action("Key Width");
    key_->setUnitSize(width);
}

void PopoverFromDetail::pickShape(KeyShape shape) {
    // Picking the current shape again is not a change and opens no action.
    if (!canPickShape(key_->keyShape()) || shape == key_->keyShape()) return;
    ActionScope action("Key Shape");
    // Worked out before anything is written, from the width the key has under its old shape.
    const double width = widthForShape(shape, key_->unitSize());
    key_->setKeyShape(shape);
    // A square keeps the width the key already has; another shape brings its own. Shape and width
    // are written in one ActionScope, so they count as one change.
    if (shape != KeyShape::square) key_->setUnitSize(width);
}

void PopoverFromDetail::refresh() {
    const KeyMetrics metrics{key_->unitSize(), context_.viewModel.configuration()->displayKeySize()};
    // Taken before the keycap changes, and in screen coordinates, because refitting the frame may
    // move this widget. With the keycap at screen (300, 200) and this widget's origin going from
    // (250, 150) to (240, 150), the start maps back to (60, 50), the same spot on screen.
    const QRect keycapWas(keycap_->mapToGlobal(QPoint(0, 0)), keycap_->size());
    keycap_->setFromDetail(key_->fromDetail());
    keycap_->setKeyShape(key_->keyShape(), metrics);
    // The refresh in the constructor runs before the widget is visible, so the first sizing is not
    // animated.
    if (keycap_->size() != keycapWas.size() && isVisible()) {
        // A new width or shape: the popover takes its new size and the keycap resizes smoothly,
        // both with the default animation. The keycap stands at its new place and size at once;
        // only its picture moves.
        if (auto* frame = qobject_cast<PopoverFrame*>(window())) frame->refit();
        else settleLayouts(this);
        // geometry() is read after the refit or the settled layouts, so it is the final place of
        // the keycap.
        CellMotion::start(
            this, {{keycap_, QRect(mapFromGlobal(keycapWas.topLeft()), keycapWas.size()), keycap_->geometry()}});
    }
    widthLabel_->setText(QString::fromStdString(unitSizeLabel(key_->unitSize())));
    const bool steppable = canStepWidth(key_->keyShape());
    down_->setEnabled(steppable);
    up_->setEnabled(steppable);
    widthLabel_->setEnabled(steppable);
    {
        // Showing the model's value must not run the toggled handler, which would write it back
        // under a "Spacer" action.
        const QSignalBlocker block(spacer_);
        spacer_->setChecked(key_->isSpacer());
    }
    const QSignalBlocker block(shape_);
    // findData() answers -1 for a shape not in the list, and setCurrentIndex(-1) leaves the box
    // without a choice.
    shape_->setCurrentIndex(shape_->findData(static_cast<int>(key_->keyShape()))); // none for an arrow
    shape_->setEnabled(canPickShape(key_->keyShape()));
}

// --- the remap popover ---------------------------------------------------------------------------

PopoverToDetail::PopoverToDetail(const ViewContext& context, std::shared_ptr<ToDetail> toDetail, KeyShape keyShape,
                                 const KeyMetrics& keyMetrics, QWidget* parent)
    : QWidget(parent), context_(context), toDetail_(std::move(toDetail)), lastEnabled_(toDetail_->isTapHoldEnabled()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* halves = new QHBoxLayout;
    halves->addStretch();
    // Builds one half and hands its keycap and modifier switches back through the reference
    // parameters. The returned box is what refresh() shows, hides and slides as a whole.
    auto half = [&](TapOrHold which, const QString& title, KeyTopView_ToDetail*& keycap,
                    ModifierToggleView*& modifiers) {
        auto* box = new QWidget(this);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(captionLabel(title, box), 0, Qt::AlignHCenter);
        keycap = new KeyTopView_ToDetail(context_, toDetail_, keyShape, keyMetrics, which, box);
        stack->addWidget(keycap, 0, Qt::AlignHCenter);
        // The callback holds its own shared pointer to the target and asks it for the half's
        // modifiers on each call, so a replaced modifier object is picked up.
        const std::shared_ptr<ToDetail> target = toDetail_;
        modifiers = new ModifierToggleView(
            context_,
            [target, which] {
                return which == TapOrHold::tap ? target->withModifier_tap() : target->withModifier_hold();
            },
            box);
        modifiers->setSpokenPlace(which == TapOrHold::tap ? QStringLiteral("Tap") : QStringLiteral("Hold"));
        stack->addWidget(modifiers, 0, Qt::AlignHCenter);
        halves->addWidget(box, 0, Qt::AlignTop);
        return box;
    };
    tapColumn_ = half(TapOrHold::tap, tr("Tap"), tap_, tapModifiers_);
    holdColumn_ = half(TapOrHold::hold, tr("Hold"), hold_, holdModifiers_);
    halves->addStretch();
    column->addLayout(halves);

    // The list holds its row at its top, centred at the list's least width: opening or closing
    // the row, or the popover growing around it, never moves the switch that turns it.
    auto* list = new QWidget(this);
    list->setMinimumSize(kToListMinimum);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    group_ = new DisclosureGroup(tr("Tap Hold"), DisclosureGroup::Header::titledSwitch, list);
    group_->setFixedWidth(kToListMinimum.width());
    listLayout->addWidget(group_, 0, Qt::AlignHCenter);
    listLayout->addStretch();
    const std::shared_ptr<ToDetail> target = toDetail_;
    // The switch reads and writes the target through these two functions; the rest of the popover
    // follows when the watcher calls refresh().
    group_->bindSwitch(
        {[target] { return target->isTapHoldEnabled(); }, [target](bool on) { target->setIsTapHoldEnabled(on); }});
    auto* content = new QWidget(group_);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    typePicker_ = new SegmentedControl(content);
    typePicker_->setAccessibleName(tr("Tap Hold Type"));
    typePicker_->addSegment(QStringLiteral("Chord"), static_cast<int>(TapHoldType::chord));
    typePicker_->addSegment(QStringLiteral("Duration"), static_cast<int>(TapHoldType::duration));
    connect(typePicker_, &SegmentedControl::activated, this, [this](int index) {
        ActionScope action("Tap Hold Type");
        // The tag carries the enum value given to addSegment(), so the position of a segment does
        // not matter.
        toDetail_->setTapHoldType(static_cast<TapHoldType>(typePicker_->tag(index)));
    });
    // Shares the row's content with the type picker; refresh() shows one of the two at a time.
    notEnabled_ = captionLabel(tr("Tap Hold is not Enabled"), content);
    contentLayout->addWidget(typePicker_);
    contentLayout->addWidget(notEnabled_);
    group_->setContent(content);
    column->addWidget(list);
    // Height to spare goes below: the halves and the row stay where they are in any height.
    column->addStretch();

    // The row opens for a target with tap/hold on, and stays closed otherwise.
    group_->setExpanded(toDetail_->isTapHoldEnabled());

    // Watches the whole configuration, as what is shown here is spread over the target and its
    // modifier objects, which can be replaced.
    context_.watcher.watchConfiguration(this, context_.viewModel.configuration().get(),
                                        [this](const ModelWatcher::Batch&) { refresh(); });
    refresh();
}

// isHidden() tells whether the column itself was hidden. isVisible() would also answer false while
// the popover is not on screen.
bool PopoverToDetail::showsHold() const { return !holdColumn_->isHidden(); }

void PopoverToDetail::refresh() {
    const bool enabled = toDetail_->isTapHoldEnabled();
    // lastEnabled_ starts with the target's state, so the refresh in the constructor sees no
    // toggle. Comparing with it also lets a row opened or closed by hand stay so through refreshes
    // for other changes.
    const bool toggled = enabled != lastEnabled_;
    if (toggled) {
        lastEnabled_ = enabled;
        // Switching on opens the row, switching off closes it; opening by hand changes nothing.
        if (enabled && !group_->isExpanded()) group_->setExpanded(true);
        else if (!enabled) group_->setExpanded(false);
    }
    // True when the column disagrees with the model: hidden while tap/hold is on, or shown while
    // it is off. When they agree there is nothing to move.
    if (holdColumn_->isHidden() == enabled) {
        // The whole popover moves on its spring: the hold half comes in from and goes out to the
        // leading edge, the tap half moves aside and the frame takes its new size. Each widget
        // stands at its new place at once; only pictures move.
        const SlideTiming spring{Animations::kSpringDurationMs, Animations::springCurve()};
        // Taken before the hold column is shown or hidden, since that moves the tap half.
        const QRect tapWas(tapColumn_->mapToGlobal(QPoint(0, 0)), tapColumn_->size());
        if (enabled) {
            holdColumn_->setVisible(true);
            slideIn(holdColumn_, SlideEdge::leading, spring);
        } else {
            // Over the window, which stays put while it shrinks.
            slideOut(holdColumn_, SlideEdge::leading, window(), spring);
            // Hidden only after slideOut() was called with the column still in place; the layout
            // then gives up its space.
            holdColumn_->setVisible(false);
        }
        // Set before the refit, so that the new size counts the picker or the label that will
        // really show.
        typePicker_->setVisible(enabled);
        notEnabled_->setVisible(!enabled);
        // Without a toggle, or while not on screen, the columns simply take their places. Building
        // the popover for a target with tap/hold off hides the hold column this way.
        if (toggled && isVisible()) {
            if (auto* frame = qobject_cast<PopoverFrame*>(window())) frame->refit(spring);
            else settleLayouts(this);
            // Uses the same spring as the slide and the refit, so that the three movements run
            // together.
            CellMotion::start(
                this, {{tapColumn_, QRect(mapFromGlobal(tapWas.topLeft()), tapWas.size()), tapColumn_->geometry()}},
                spring);
        }
    }
    // Needed outside the block above as well: a popover built with tap/hold on finds the hold
    // column already right and skips that block, yet the label must still be hidden.
    typePicker_->setVisible(enabled);
    notEnabled_->setVisible(!enabled);
    {
        // Keeps the picker's signals from going out while the model's type is shown.
        const QSignalBlocker block(typePicker_);
        typePicker_->setCurrentTag(static_cast<int>(toDetail_->tapHoldType()));
    }
    group_->refresh();
    // The switches also watch the configuration themselves; the direct call brings them up to date
    // when refresh() is called on its own.
    for (ModifierToggleView* m : {tapModifiers_, holdModifiers_}) m->refresh();
    tap_->refresh();
    hold_->refresh();
}

// --- the popover's content -----------------------------------------------------------------------

PopoverView::PopoverView(const ViewContext& context, std::shared_ptr<KeyboardKey> keyboardKey,
                         const KeyMetrics& keyMetrics, QWidget* parent)
    : QWidget(parent), context_(context), key_(std::move(keyboardKey)), metrics_(keyMetrics),
      layout_(new QVBoxLayout(this)) {
    layout_->setAlignment(Qt::AlignHCenter);
    const auto selections = context_.viewModel.configuration()->selections();
    // Only these three fields decide which editor is built. Changes to the key itself are followed
    // by the editor's own watcher.
    context_.watcher.watch(this,
                           {{selections.get(), Selections::tabField},
                            {selections.get(), Selections::conditionField},
                            {selections.get(), Selections::layerField}},
                           [this] {
                               // Never rebuild from inside a handler of the editor being replaced.
                               QTimer::singleShot(0, this, [this] { rebuild(); });
                           });
    // Runs at once, as there is no earlier editor to replace yet.
    rebuild();
}

// Answers nullptr when the other editor is shown or there is none, so callers must check.
PopoverFromDetail* PopoverView::fromDetailEditor() const { return qobject_cast<PopoverFromDetail*>(editor_); }
PopoverToDetail* PopoverView::toDetailEditor() const { return qobject_cast<PopoverToDetail*>(editor_); }

void PopoverView::rebuild() {
    const Selections& selections = *context_.viewModel.configuration()->selections();
    // Packs the selection into one number to compare: tab 1, condition 2 and layer 3 give 1023.
    // The numbers stay distinct while layer is below 10 and condition below 100; an enum growing
    // past that needs wider factors.
    const int shown = static_cast<int>(selections.tab()) * 1000 + static_cast<int>(selections.condition()) * 10 +
                      static_cast<int>(selections.layer());
    // Ends repeated calls for a selection already shown, so the editor and its state are kept. The
    // initial -1 matches no selection built from non-negative values, so the first call goes
    // through.
    if (shown == shown_) return;
    shown_ = shown;
    if (editor_) {
        // deleteLater() leaves the old editor alive until control returns to the event loop;
        // hiding it takes it out of the layout's space at once.
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    switch (selections.tab()) {
    case SelectedTab::remap:
        // The target is fixed when the editor is built, which is why a new condition or layer
        // needs a new editor and not just a refresh.
        editor_ = new PopoverToDetail(context_, key_->toDetail(selections.condition(), selections.layer()),
                                      key_->keyShape(), metrics_, this);
        // A tap half left unset types the key itself.
        for (KeyTopView_ToDetail* keycap : {toDetailEditor()->tapKeycap(), toDetailEditor()->holdKeycap()})
            keycap->setOwnKey(key_->fromDetail());
        break;
    // This editor does not depend on condition or layer, but both are part of the number above, so
    // a change of either builds it anew.
    case SelectedTab::deviceEdit: editor_ = new PopoverFromDetail(context_, key_, this); break;
    // The other tabs have no editor: editor_ stays nullptr and the popover shrinks to its empty
    // layout.
    default: break;
    }
    if (editor_) layout_->addWidget(editor_);
    // This widget is sized first, so that the parent then fits itself around the new size.
    adjustSize();
    if (parentWidget()) parentWidget()->adjustSize();
}

} // namespace kq
