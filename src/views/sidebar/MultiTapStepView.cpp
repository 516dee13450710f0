/*
 * Shows one step of a multi-tap action and lets the user change either half. The keycaps keep no
 * copy of what they show: painting and spoken text read the shared step object, and a model watch
 * repaints them when its records change. Which half the palette fills is held by the view model,
 * so a keycap asks for a change there and learns the result from a signal. The row builds both
 * columns once, then only numbers, shows, hides or restacks them, deciding again on each resize
 * and layout request.
 */
#include "model/document/KeyShape.h"
#include "views/sidebar/MultiTapStepView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "model/Diagnostics.h"
#include "model/actions/Drop.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/AccessibleFocus.h"
#include "platform/DragPayload.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/sidebar/HoldColumnTransition.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/sidebar/core/MultiTapSteps.h"
#include "views/sidebar/core/StepKeycapPlan.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/KeycapViews.h"
#include "views/widgets/SystemColors.h"
#include "runtime/Animations.h"

namespace kq {

namespace {
// The keytop of a one-unit square key: 169·B/190 by 164·B/190.
QSizeF keytopSize(double keySize) { return {keySize * 169.0 / key_design::kUnit, keySize * 164.0 / key_design::kUnit}; }
// Room for the glow around the face.
constexpr double kGlowRoom = 12.0;

QString halfName(TapOrHold half) { return half == TapOrHold::tap ? QStringLiteral("Tap") : QStringLiteral("Hold"); }
QString stepName(int number) { return QStringLiteral("Step %1").arg(number); }

// A step's keycap is a button to screen readers, as the inspector's own keycaps are: pressing it
// chooses the half for the palette, as Space and a click do. Its name says what the half sends.
class StepKeycapAccessible : public QAccessibleWidget {
public:
    explicit StepKeycapAccessible(KeytopView_ToDetail_multi* keycap) : QAccessibleWidget(keycap, QAccessible::Button) {}

    // Adds what the half sends to the inherited name. A keycap named "Step 2 Hold" with nothing
    // set reads "Step 2 Hold, not set".
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name) return own;
        const auto* keycap = static_cast<const KeytopView_ToDetail_multi*>(widget());
        const auto& output = keycap->half() == TapOrHold::tap ? keycap->step()->outputAndDisplay_tap()
                                                              : keycap->step()->outputAndDisplay_hold();
        const bool set =
            keycap->half() == TapOrHold::tap ? keycap->step()->isCustomized_tap() : keycap->step()->isCustomized_hold();
        const bool macro =
            keycap->half() == TapOrHold::tap ? keycap->step()->isMacro_tap() : keycap->step()->isMacro_hold();
        // Answered before the output is looked at, so a macro half is named by its macro even when
        // it has no output record. An id that finds no macro gives an empty name, which is spoken
        // as missing.
        if (set && macro) {
            const QString name = keycap->macroName(keycap->half() == TapOrHold::tap ? keycap->step()->macro_id_tap()
                                                                                    : keycap->step()->macro_id_hold());
            return own + (name.isEmpty() ? QStringLiteral(", sends a missing macro")
                                         : QStringLiteral(", sends macro %1").arg(name));
        }
        // A half marked as customized can still lack an output; the test also guards the
        // dereference below.
        if (!set || !output) return own + QStringLiteral(", not set");
        return own + QStringLiteral(", sends ") + QString::fromStdString(output->spokenName());
    }
    QAccessible::State state() const override {
        // The choice is reported as a check mark and read from the view model at each query, so it
        // needs no copy here.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = static_cast<const KeytopView_ToDetail_multi*>(widget())->isChosen();
        return state;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction())
            static_cast<KeytopView_ToDetail_multi*>(widget())->toggleChosen();
    }
};

// Qt asks installed factories by class name, with the namespace included. Returning null for other
// objects lets Qt go on to its other factories.
QAccessibleInterface* stepKeycapAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kq::KeytopView_ToDetail_multi") && object && object->isWidgetType())
        return new StepKeycapAccessible(static_cast<KeytopView_ToDetail_multi*>(object));
    return nullptr;
}
} // namespace

// --- KeytopView_ToDetail_multi ----------------------------------------------------------------

KeytopView_ToDetail_multi::KeytopView_ToDetail_multi(const ViewContext& context, std::shared_ptr<ToDetail_multi> step,
                                                     TapOrHold half, std::shared_ptr<RecordingFlag> indicator,
                                                     QWidget* parent)
    : QWidget(parent), context_(context), step_(std::move(step)), half_(half),
      indicator_(indicator ? std::move(indicator) : RecordingFlag::make()), pulse_(new RecordingPulse(this)) {
    // A static local is initialised once, so the first keycap installs the factory and later ones
    // do not add it again.
    static const bool installed = [] {
        QAccessible::installFactory(stepKeycapAccessibleFactory);
        return true;
    }();
    (void)installed;
    setAcceptDrops(true);
    // Only the half's name for now; setNumber() puts the step in front of it.
    setAccessibleName(halfName(half_));
    // A Tab stop, as the target's own keycaps are: Delete resets the half, the menu key opens the
    // menu. A click or a drop leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    connect(pulse_, &RecordingPulse::changed, this, qOverload<>(&QWidget::update));
    // The flag handed in may already be on, so its present value is taken as well as its later
    // changes.
    pulse_->setIndicator(indicator_->value());
    indicatorSubscription_ = indicator_->subscribe([this](bool on) {
        pulse_->setIndicator(on);
        update();
    });
    // Each keycap hears every change of choice, but only one whose own state flipped announces it.
    // When the choice moves from Tap to Hold, the tap keycap reports unchecked and the hold keycap
    // checked; the others just repaint.
    connect(&context_.viewModel, &ViewModel::chosenStepChanged, this, [this] {
        update();
        // Chosen or let go: heard as the half's checked state, however it was chosen.
        if (isChosen() == shownChosen_) return;
        shownChosen_ = isChosen();
        announceStateChange(accessibleOf(this), false, true);
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    follow();
}

// Builds the watch list from scratch, since the output and modifier records are objects of their
// own that the step can swap for others. The old watch goes first, so no replaced record stays
// watched.
void KeytopView_ToDetail_multi::follow() {
    context_.watcher.unwatch(this);
    std::vector<ModelWatcher::Target> targets{{step_.get()}};
    const bool tap = half_ == TapOrHold::tap;
    if (const auto& output = tap ? step_->outputAndDisplay_tap() : step_->outputAndDisplay_hold())
        targets.push_back({output.get()});
    if (const auto& modifiers = tap ? step_->withModifier_tap() : step_->withModifier_hold())
        targets.push_back({modifiers.get()});
    const auto& configuration = context_.viewModel.configuration();
    // The configuration and its selections are watched for a single field each: the key size,
    // which sets this widget's size, and the layer, which plan() passes on.
    targets.push_back({configuration.get(), Configuration::displayKeySizeField});
    targets.push_back({configuration->selections().get(), Selections::layerField});
    if (configuration->macroCollection()) targets.push_back({configuration->macroCollection().get()});
    context_.watcher.watch(this, std::move(targets), [this] {
        follow(); // the half's records may have been replaced
        // sizeHint() follows the key size, so the layout has to ask for it again before the
        // repaint is right.
        updateGeometry();
        update();
    });
}

// Worked out anew at each call from the step, layer, macros and recording flag, so there is no
// cached plan to invalidate.
KeycapPlan KeytopView_ToDetail_multi::plan() const {
    const auto& configuration = context_.viewModel.configuration();
    KeycapPlan plan =
        stepKeycapPlan(*step_, half_, context_.viewModel.keyMetrics(), configuration->selections()->layer(),
                       *configuration->macroCollection(), indicator_->value());
    return plan;
}

// Empty both for an unknown id and while the view model is a placeholder, when the macros are not
// consulted at all.
QString KeytopView_ToDetail_multi::macroName(const std::string& id) const {
    if (context_.viewModel.isPlaceholder()) return {};
    const auto macro = context_.viewModel.configuration()->macroCollection()->macro(id);
    return macro ? QString::fromStdString(macro->name()) : QString();
}

void KeytopView_ToDetail_multi::setNumber(int number) {
    setAccessibleName(stepName(number) + QLatin1Char(' ') + halfName(half_));
}

// Compares the step by object and then the half, so two steps with equal contents are not mistaken
// for each other.
bool KeytopView_ToDetail_multi::isChosen() const {
    return context_.viewModel.chosenStep() == step_ && context_.viewModel.chosenStepHalf() == half_;
}

// The view model holds one step and one half, so choosing this half takes the choice from
// whichever had it.
void KeytopView_ToDetail_multi::toggleChosen() {
    if (isChosen()) context_.viewModel.clearChosenStep();
    else context_.viewModel.chooseStep(step_, half_);
}

// The flag passed along is the one the pulse follows, which ties the marker on this keycap to its
// own recording.
void KeytopView_ToDetail_multi::record(RecordingStart start) {
    context_.keyboardMonitor().startMonitoring_ToDetail_multi(step_, half_, indicator_, start);
}

// The keytop plus the glow room on both sides. With a base size equal to kUnit the keytop is 169
// by 164 and the hint 193 by 188.
QSize KeytopView_ToDetail_multi::sizeHint() const {
    const QSizeF size = keytopSize(context_.viewModel.keyMetrics().baseSizeX);
    return QSizeF(size.width() + 2 * kGlowRoom, size.height() + 2 * kGlowRoom).toSize();
}

// Centred in the widget's actual size. Painting and hit testing share it, so a click in the glow
// margin does not count as one on the key.
QRectF KeytopView_ToDetail_multi::keytopRect() const {
    const QSizeF size = keytopSize(context_.viewModel.keyMetrics().baseSizeX);
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void KeytopView_ToDetail_multi::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF keytop = keytopRect();
    KeycapPaintOptions options;
    options.markerOpacity = pulse_->opacity();
    KeycapPainter::paint(painter, keytop, plan(), options);
    if (hasFocus()) paintKeyRing(painter, keytop.adjusted(-1.5, -1.5, 1.5, 1.5));
    // Chosen for the palette's clicks: a dashed ring outside the focus ring, so both can show.
    if (isChosen()) {
        // The ring lies 6 px out and its 2 px pen reaches 7 px, within the 12 px of kGlowRoom, so
        // the widget's edge does not cut it off.
        painter.setPen(QPen(accentColor(), 2.0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(keytop.adjusted(-6, -6, 6, 6), 8, 8);
    }
}

void KeytopView_ToDetail_multi::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void KeytopView_ToDetail_multi::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void KeytopView_ToDetail_multi::keyPressEvent(QKeyEvent* event) {
    // Keys of the numeric pad carry KeypadModifier, so it is ignored here; with Shift, Ctrl or
    // another modifier the key goes to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        event->accept();
        // Repeats of a held key are accepted but do nothing, so one press resets once and the
        // repeats do not travel on to a parent.
        if (!event->isAutoRepeat()) resetStepHalf(*step_, half_);
        return;
    }
    // Space and Return choose the half for the palette's clicks (and give it back), as a click
    // on a key of the drawn keyboard selects it; Escape gives it back.
    const bool choose =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Escape is taken only while this half is chosen; otherwise it passes on for a parent to use.
    if (plain && (choose || (event->key() == Qt::Key_Escape && isChosen()))) {
        event->accept();
        // Without this a held Space would switch the choice on and off.
        if (event->isAutoRepeat()) return;
        if (choose) toggleChosen();
        else context_.viewModel.clearChosenStep();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeytopView_ToDetail_multi::mousePressEvent(QMouseEvent* event) {
    clicking_ = event->button() == Qt::LeftButton && keytopRect().contains(event->position());
    clickChose_ = false;
    if (clicking_) {
        // Saved at the press, because by the time a double-click is recognised the first release
        // has already changed the choice.
        chosenBefore_ = context_.viewModel.chosenStep();
        chosenHalfBefore_ = context_.viewModel.chosenStepHalf();
    }
    // The row takes the press too: moving the pointer drags the step.
    event->ignore();
}

void KeytopView_ToDetail_multi::mouseReleaseEvent(QMouseEvent* event) {
    // The exchange clears the mark as it reads it, so one press chooses at most once. A release
    // without a marked press, such as the last one of a double-click, goes to the base class.
    if (event->button() != Qt::LeftButton || !std::exchange(clicking_, false)) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // A click chooses the half for the palette, as Space does.
    if (!keytopRect().contains(event->position())) return;
    toggleChosen();
    clickChose_ = true;
}

void KeytopView_ToDetail_multi::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The second release of the double-click is still to come and must not toggle the half again.
    clicking_ = false;
    // A double-click records; what its first click chose is given back.
    if (std::exchange(clickChose_, false)) context_.viewModel.chooseStep(chosenBefore_.lock(), chosenHalfBefore_);
    // In full: the first press saves the old choice, its release toggles this half, the
    // double-click puts the old choice back and recording starts. The saved step is a weak
    // pointer, so remembering it does not keep a deleted step alive.
    record(RecordingStart::doubleClick);
    event->accept();
}

// The parent's type decides what is offered: with a parent that is not a keycap, or none, only the
// reset entry is added.
QMenu* KeytopView_ToDetail_multi::buildMenu(std::shared_ptr<ToDetail_multi> step, TapOrHold half, QWidget* parent) {
    auto* menu = new QMenu(parent);
    auto* keycap = qobject_cast<KeytopView_ToDetail_multi*>(parent);
    if (keycap) {
        QAction* choose =
            menu->addAction(QStringLiteral("Fill from Palette"), keycap, [keycap] { keycap->toggleChosen(); });
        choose->setCheckable(true);
        choose->setChecked(keycap->isChosen());
    }
    // The action shares ownership of the step, so the step outlives its removal from the list
    // while the menu is open.
    QAction* reset =
        menu->addAction(QStringLiteral("Reset Custom"), menu, [step, half] { resetStepHalf(*step, half); });
    // A half with nothing of its own has nothing to reset.
    reset->setEnabled(step && !step->isHalfAtDefaults(half));
    if (keycap)
        menu->addAction(QStringLiteral("Record Key"), keycap, [keycap] { keycap->record(RecordingStart::command); });
    return menu;
}

void KeytopView_ToDetail_multi::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(step_, half_, this);
    // popup() returns at once and the menu is a child of the keycap, so without this each opening
    // would leave another hidden menu behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // From the keyboard, on the middle of the keytop.
    menu->popup(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : event->globalPos());
    event->accept();
}

// Checks only that a payload is present; whether this half can use it is settled in dropEvent().
void KeytopView_ToDetail_multi::dragEnterEvent(QDragEnterEvent* event) {
    if (hasDragPayload(event->mimeData())) event->acceptProposedAction();
}

void KeytopView_ToDetail_multi::dragMoveEvent(QDragMoveEvent* event) {
    if (hasDragPayload(event->mimeData())) event->acceptProposedAction();
}

// Only the first item counts; a payload with nothing this keycap uses is refused and changes
// nothing, so the drag does not look as if it had landed.
void KeytopView_ToDetail_multi::dropEvent(QDropEvent* event) {
    const auto drag = decodeDrag(event->mimeData());
    // Two refusals in one test: a payload that cannot be decoded, and one that the step does not
    // take.
    if (!drag || !dropOnMultiTapStep(*step_, half_, *drag)) {
        event->ignore();
        return;
    }
    printDiagnostic(drag->customizeKey ? "customizeKey dropped!" : "macro dropped!");
    event->acceptProposedAction();
}

// --- ToDetail_multiView ------------------------------------------------------------------------

namespace {
// Returns a getter, not the record itself, so the toggles reach whichever modifier record the half
// has at the time of the call.
std::function<std::shared_ptr<WithModifier>()> modifiersOf(std::shared_ptr<ToDetail_multi> step, TapOrHold half) {
    if (half == TapOrHold::tap) return [step] { return step->withModifier_tap(); };
    return [step] { return step->withModifier_hold(); };
}
} // namespace

ToDetail_multiView::ToDetail_multiView(const ViewContext& context, std::shared_ptr<ToDetail_multi> step,
                                       bool isTapHoldEnabled, KeyShape keyShape, QWidget* parent)
    : QWidget(parent), context_(context), step_(std::move(step)), isTapHoldEnabled_(isTapHoldEnabled),
      keyShape_(keyShape) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    // Which step it is: two steps of stacked halves would read as four bare keycaps.
    header_ = new QLabel(this);
    header_->setAlignment(Qt::AlignCenter);
    rows->addWidget(header_);
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row_ = row;
    rows->addLayout(row);
    // Builds one half from top to bottom: caption, keycap, modifier toggles. The keycap is handed
    // back through the reference, the caption and toggles through the members picked by the half.
    const auto column = [&](TapOrHold half, KeytopView_ToDetail_multi*& keycap) {
        auto* box = new QWidget(this);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* caption = grayCaption(halfName(half), box);
        caption->setAlignment(Qt::AlignCenter);
        caption->setVisible(false);
        (half == TapOrHold::tap ? tapCaption_ : holdCaption_) = caption;
        layout->addWidget(caption);
        // Each keycap gets a flag of its own, so recording into one half does not pulse the other.
        keycap = new KeytopView_ToDetail_multi(context_, step_, half, RecordingFlag::make(), box);
        layout->addWidget(keycap, 0, Qt::AlignHCenter);
        auto* modifiers = new ModifierToggleView(context_, modifiersOf(step_, half), box);
        (half == TapOrHold::tap ? tapModifiers_ : holdModifiers_) = modifiers;
        layout->addWidget(modifiers, 0, Qt::AlignHCenter);
        return box;
    };
    // This stretch and the one after the hold column keep the columns in the middle of the row.
    row->addStretch();
    tapColumn_ = column(TapOrHold::tap, tap_);
    row->addWidget(tapColumn_);
    holdColumn_ = column(TapOrHold::hold, hold_);
    row->addWidget(holdColumn_);
    row->addStretch();
    holdColumn_->setVisible(isTapHoldEnabled_);
    // Has to come after both columns, whose keycaps and toggles it names. number_ starts at 0, so
    // this first call is not dropped as unchanged.
    setNumber(1);
    arrange();
}

void ToDetail_multiView::setNumber(int number) {
    if (number_ == number) return;
    number_ = number;
    header_->setText(stepName(number));
    tap_->setNumber(number);
    hold_->setNumber(number);
    tapModifiers_->setSpokenPlace(stepName(number) + QLatin1Char(' ') + halfName(TapOrHold::tap));
    holdModifiers_->setSpokenPlace(stepName(number) + QLatin1Char(' ') + halfName(TapOrHold::hold));
}

void ToDetail_multiView::setTapHoldEnabled(bool on) {
    if (isTapHoldEnabled_ == on) return;
    isTapHoldEnabled_ = on;
    // The column can stay visible until its fade ends, so the arrange() below may still count it;
    // the layout request at the end settles the matter.
    setHoldColumnShown(holdColumn_, on);
    arrange();
}

bool ToDetail_multiView::isStacked() const { return row_->direction() == QBoxLayout::TopToBottom; }

void ToDetail_multiView::arrange() {
    // The row may be as narrow as one column; the columns stand side by side only where both fit.
    const int tap = tapColumn_->minimumSizeHint().width();
    const int hold = holdColumn_->minimumSizeHint().width();
    // An explicit minimum overrides the layout's own, which side by side would be the width of
    // both columns and would keep the row from ever getting narrow enough to stack.
    setMinimumWidth(std::max(tap, hold));
    // isHidden() tells whether the column itself was hidden, so this also works before the row is
    // on screen, when isVisible() would be false.
    const bool both = !holdColumn_->isHidden();
    // A layout's spacing can be negative when the style gives no single value.
    const int spacing = std::max(0, row_->spacing());
    // With columns of 90 and 100 and a spacing of 6, a row of 196 keeps them side by side and one
    // of 195 stacks them.
    const bool stack = both && width() < tap + spacing + hold;
    const auto direction = stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (row_->direction() != direction) row_->setDirection(direction);
    // Stacked, the halves say which is which; side by side, tap stands left of hold.
    tapCaption_->setVisible(stack);
    holdCaption_->setVisible(stack);
}

void ToDetail_multiView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// A new key size arrives here as well: the keycap's updateGeometry() leads to a layout request,
// and the columns are measured again.
bool ToDetail_multiView::event(QEvent* event) {
    // The hold column shows or hides at the end of its fade.
    if (event->type() == QEvent::LayoutRequest) arrange();
    return QWidget::event(event);
}

} // namespace kq
