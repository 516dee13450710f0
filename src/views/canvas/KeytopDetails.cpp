/*
 * Draws and drives the two editable keycaps: one for a key's source, one for the tap or hold half
 * of a target. The base class owns the cell, the hit test, painting and drag filtering, and asks
 * its subclass for the plan to draw, the payloads it takes and how to record. A change notice runs
 * refresh(), which builds a fresh plan, stores it when it differs and asks for a repaint; painting
 * reads only the stored plan. Drops, recordings and resets go to the model or the recorder, and
 * the result comes back as such a notice. Each subclass constructor has to end with refresh(), as
 * the base constructor sets up no plan.
 */
#include "views/canvas/KeytopDetails.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/Drop.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "recorder/core/RecordingFlag.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/KeycapViews.h"
#include "views/keycap/core/KeyCellLegends.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

// A keycap as screen readers hear it: a button named by its half and what it shows ("Tap, X"),
// with what its state means.
class DetailKeycapAccessible : public QAccessibleWidget {
public:
    explicit DetailKeycapAccessible(DetailKeycap* keycap) : QAccessibleWidget(keycap, QAccessible::Button) {}

    // Reads plan() afresh, not the plan last painted. Modifier parts and parts without text are
    // skipped, and the rest are joined with spaces: parts "A" and "B" on the tap half are heard as
    // "Tap, A B", and a keycap that shows no text as its title alone.
    QString text(QAccessible::Text t) const override {
        const auto* keycap = static_cast<const DetailKeycap*>(widget());
        if (t == QAccessible::Name) {
            QStringList shown;
            for (const LegendItem& legend : keycap->plan().legends)
                for (const LegendPart& part : legend.parts)
                    if (part.kind != LegendPart::Kind::modifiers && !part.text.empty())
                        shown << QString::fromStdString(part.text);
            const QString title = keycap->accessibleName();
            return shown.isEmpty() ? title : QStringLiteral("%1, %2").arg(title, shown.join(QLatin1Char(' ')));
        }
        if (t == QAccessible::Description) return keycap->explanation();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        // Starts from the widget's ordinary state, so that focus and the like are still reported,
        // and sets only the busy bit.
        QAccessible::State state = QAccessibleWidget::state();
        // A recording waits for this keycap.
        state.busy = static_cast<const DetailKeycap*>(widget())->plan().indicator;
        return state;
    }
};

QAccessibleInterface* detailKeycapAccessibleFactory(const QString& className, QObject* object) {
    // Qt asks the factories for an object's own class name first and then for those of its base
    // classes, so this one name serves both subclasses. It must match the class with its
    // namespace: after a rename the test would fail without any error, and the keycaps would lose
    // their spoken names.
    if (className == QLatin1String("kq::DetailKeycap") && object && object->isWidgetType())
        return new DetailKeycapAccessible(static_cast<DetailKeycap*>(object));
    return nullptr;
}

} // namespace

DetailKeycap::DetailKeycap(const ViewContext& context, KeyShape shape, const KeyMetrics& metrics, QWidget* parent)
    : QWidget(parent), context_(context), pulse_(new RecordingPulse(this)), shape_(shape), metrics_(metrics) {
    // A static initializer, so the factory is installed once, when the first keycap is made.
    static const bool installed = [] {
        QAccessible::installFactory(detailKeycapAccessibleFactory);
        return true;
    }();
    (void)installed;
    setAcceptDrops(true);
    // A step of the pulse changes only the marker's opacity, which paintEvent() reads itself, so a
    // repaint is enough and no plan is rebuilt.
    connect(pulse_, &RecordingPulse::changed, this, qOverload<>(&QWidget::update));
    context_.watcher.watchConfiguration(this, context_.viewModel.configuration().get(),
                                        [this](const ModelWatcher::Batch&) { refresh(); });
    // Only the size can be set here. refresh() calls plan(), which is pure virtual at this level,
    // and the subclass does not exist yet while this constructor runs.
    resize();
}

void DetailKeycap::setKeyShape(KeyShape shape, const KeyMetrics& metrics) {
    shape_ = shape;
    metrics_ = metrics;
    // Both fields are set before this, as the size and the plan are computed from them.
    resize();
    refresh();
}

void DetailKeycap::resize() {
    const Size size = cellSize(shape_, metrics_.clamped());
    // Rounded up so that a fractional cell is not cut off: 40.2 becomes 41.
    setFixedSize(int(std::ceil(size.width)), int(std::ceil(size.height)));
    updateGeometry();
}

QRectF DetailKeycap::keytopRect() const {
    const Size size = cellSize(shape_, metrics_.clamped());
    // Uses the same clamped metrics as resize(), and the cell before rounding, placed at the
    // widget's origin. The result is therefore in widget coordinates.
    const Rect r = keytopFrame(shape_, metrics_.clamped(), Rect{0, 0, size.width, size.height});
    return {r.x, r.y, r.width, r.height};
}

// Tests the keytop's outline and not its rectangle, so a point inside keytopRect() but outside the
// outline is a miss.
bool DetailKeycap::hitsKeytop(QPointF point) const {
    return keytopPath(shape_, metrics_.clamped(), keytopRect()).contains(point);
}

void DetailKeycap::popUpKeytopMenu(QContextMenuEvent* event, const std::function<void(QMenu&)>& build) {
    // The menu key opens it on the middle of the keytop, as a right-click there would.
    const bool byKey = event->reason() == QContextMenuEvent::Keyboard;
    if (!byKey && !hitsKeytop(event->pos())) {
        event->ignore();
        return;
    }
    event->accept();
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this call. It deletes itself on closing;
    // otherwise each opening would leave one more menu behind until the keycap goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    build(*menu);
    menu->popup(byKey ? mapToGlobal(keytopRect().center().toPoint()) : event->globalPos());
}

void DetailKeycap::refresh() {
    // The local variable hides the method of the same name, hence "this->".
    KeycapPlan plan = this->plan();
    pulse_->setIndicator(plan.indicator);
    // As a paragraph, so that a long explanation wraps instead of running off the screen.
    const QString explained = explanation();
    // The explanation is plain text, so it is escaped before it goes into markup. An empty one
    // stays empty, as a bare pair of paragraph tags would still count as a tooltip.
    const QString tip =
        explained.isEmpty() ? explained : QStringLiteral("<p>") + explained.toHtmlEscaped() + QStringLiteral("</p>");
    // Compared apart from the plan, because the explanation can change while the drawing stays the
    // same.
    if (toolTip() != tip) setToolTip(tip);
    if (!(plan == plan_)) {
        plan_ = std::move(plan);
        update();
    }
}

QSize DetailKeycap::sizeHint() const { return size(); }

void DetailKeycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KeycapPaintOptions options;
    options.markerOpacity = pulse_->opacity();
    // Draws the stored plan, so a change in the model shows only once refresh() has run.
    KeycapPainter::paint(painter, keytopRect(), plan_, options);
    // A keycap that takes the focus (by Tab only) shows it around its keytop.
    if (hasFocus()) paintKeyRing(painter, keytopRect().adjusted(-1.5, -1.5, 1.5, 1.5));
}

void DetailKeycap::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void DetailKeycap::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void DetailKeycap::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hitsKeytop(event->position())) {
        event->ignore();
        return;
    }
    doubleClickAction(RecordingStart::doubleClick);
}

// Looks at the payload only, not at the position. Qt sends no move events to a widget that refused
// the enter, so a drag that comes in over the cell's margin could otherwise never reach the
// keytop.
void DetailKeycap::dragEnterEvent(QDragEnterEvent* event) {
    acceptDragIfUsed(event, [this](const DragClass& payload) { return acceptsPayload(payload); });
}

void DetailKeycap::dragMoveEvent(QDragMoveEvent* event) {
    acceptDragIfUsed(event, [this, event](const DragClass& payload) {
        return acceptsPayload(payload) && hitsKeytop(event->position());
    });
}

void DetailKeycap::dropEvent(QDropEvent* event) {
    // The position is tested first, because drop() already changes the model.
    acceptDropIfApplied(
        event, [this, event](const DragClass& payload) { return hitsKeytop(event->position()) && drop(payload); });
}

// --- the source keycap ---------------------------------------------------------------------------

KeytopView_FromDetail::KeytopView_FromDetail(const ViewContext& context, std::shared_ptr<FromDetail> fromDetail,
                                             bool isSelected, const KeyMetrics& metrics, KeyShape shape,
                                             QWidget* parent)
    : DetailKeycap(context, shape, metrics, parent), fromDetail_(std::move(fromDetail)), isSelected_(isSelected) {
    // Reached by Tab as the target keycaps are, so that the menu key offers its "Record Key".
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Source"));
    refresh();
}

// Null is allowed: the keycap then has an empty label, refuses payloads and opens no menu of its
// own.
void KeytopView_FromDetail::setFromDetail(std::shared_ptr<FromDetail> fromDetail) {
    fromDetail_ = std::move(fromDetail);
    refresh();
}

bool KeytopView_FromDetail::indicator() const {
    const auto configuration = context_.viewModel.configuration();
    // The selection's key is touched only after the check that a key is selected. The flag comes
    // from the selection, not from fromDetail_.
    return configuration->isKeyboardKeySelected() && configuration->selections()->keyboardKey()->indicator();
}

KeycapPlan KeytopView_FromDetail::plan() const {
    KeycapPlan plan = labelledKeycap(keyShape(), keyMetrics(), fromDetail_ ? fromDetail_->display() : std::string(),
                                     fromDetail_ && fromDetail_->isSFSymbol(), KeycapColor::white);
    plan.isSelected = isSelected_;
    plan.hilightColor = KeycapColor::white;
    plan.showsMarker = true;
    plan.indicator = indicator();
    return plan;
}

bool KeytopView_FromDetail::acceptsPayload(const DragClass& payload) const {
    // Only the source side of a payload counts here; one that holds just a target key or a macro
    // is refused.
    return fromDetail_ && payload.customizeKey_from;
}

bool KeytopView_FromDetail::drop(const DragClass& payload) {
    if (!fromDetail_ || !dropOnSourceKeycap(*fromDetail_, payload)) return false;
    printDiagnostic("customizeKey dropped!");
    return true;
}

// The recorder is not handed fromDetail_, unlike the target keycap, which passes its own target
// along.
void KeytopView_FromDetail::doubleClickAction(RecordingStart start) {
    printDiagnostic("double clicked");
    // The recorder raises the selected key's flag, which this keycap's marker shows.
    context_.keyboardMonitor().startMonitoring_FromDetail(false, start);
}

// Returns the number of actions added.
int KeytopView_FromDetail::buildContextMenu(QMenu& menu) {
    // Becomes null when the keycap is destroyed, so an action chosen after that does nothing.
    QPointer<KeytopView_FromDetail> self(this);
    // What a double-click does, in words.
    menu.addAction(tr("Record Key"), this, [self] {
        if (self) self->doubleClickAction(RecordingStart::command);
    });
    return 1;
}

void KeytopView_FromDetail::contextMenuEvent(QContextMenuEvent* event) {
    if (!fromDetail_) {
        event->ignore();
        return;
    }
    popUpKeytopMenu(event, [this](QMenu& menu) { buildContextMenu(menu); });
}

// --- the target keycap ---------------------------------------------------------------------------

struct KeyTopView_ToDetail::FlagWatch {
    RecordingFlag::Subscription subscription;
};

KeyTopView_ToDetail::KeyTopView_ToDetail(const ViewContext& context, std::shared_ptr<ToDetail> toDetail, KeyShape shape,
                                         const KeyMetrics& metrics, TapOrHold tapOrHold, QWidget* parent)
    : DetailKeycap(context, shape, metrics, parent), toDetail_(std::move(toDetail)), half_(tapOrHold),
      indicator_(RecordingFlag::make()), flagWatch_(std::make_unique<FlagWatch>()) {
    // Reached by Tab; a click or a drop leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(half_ == TapOrHold::tap ? QStringLiteral("Tap") : QStringLiteral("Hold"));
    QPointer<KeyTopView_ToDetail> self(this);
    // The flag is shared with the recorder and can outlive this keycap, so the callback goes
    // through the guarded pointer and not through "this".
    flagWatch_->subscription = indicator_->subscribe([self](bool) {
        if (self) self->refresh();
    });
    refresh();
}

// Defaulted here because deleting a FlagWatch needs its full definition, which the header does not
// have. flagWatch_ is declared after indicator_, so the subscription is dropped before this
// keycap's hold on the flag.
KeyTopView_ToDetail::~KeyTopView_ToDetail() = default;

void KeyTopView_ToDetail::setToDetail(std::shared_ptr<ToDetail> toDetail) {
    toDetail_ = std::move(toDetail);
    refresh();
}

void KeyTopView_ToDetail::setOwnKey(std::shared_ptr<const FromDetail> ownKey) {
    // Compares the pointers, not the contents: handing in the same object after a change inside it
    // refreshes nothing.
    if (ownKey_ == ownKey) return;
    ownKey_ = std::move(ownKey);
    refresh();
}

KeycapPlan KeyTopView_ToDetail::plan() const {
    const auto configuration = context_.viewModel.configuration();
    if (!toDetail_) return {};
    // The marker follows this keycap's own flag, so the tap and hold keycaps of one target show
    // their recordings separately.
    return targetHalfPlan(*toDetail_, half_, keyShape(), keyMetrics(), configuration->selections()->layer(),
                          configuration->macroCollection().get(), indicator_->value(), ownKey_.get());
}

QString KeyTopView_ToDetail::explanation() const {
    if (!toDetail_) return {};
    return QString::fromStdString(targetHalfToolTip(*toDetail_, half_, ownKey_.get()));
}

bool KeyTopView_ToDetail::acceptsPayload(const DragClass& payload) const {
    return toDetail_ && (payload.customizeKey || payload.macro);
}

bool KeyTopView_ToDetail::drop(const DragClass& payload) {
    if (!toDetail_ || !dropOnTargetHalf(*toDetail_, half_, payload)) return false;
    printDiagnostic(payload.customizeKey ? "customizeKey dropped!" : "macro dropped!");
    return true;
}

void KeyTopView_ToDetail::doubleClickAction(RecordingStart start) {
    if (!toDetail_) return;
    printDiagnostic("double clicked");
    // A change of the flag handed over here comes back through the subscription as a refresh().
    context_.keyboardMonitor().startMonitoring_ToDetail(toDetail_, half_, indicator_, start);
}

void KeyTopView_ToDetail::resetCustom() {
    // A half with nothing of its own: no step that changes nothing (nor the end of what Redo had).
    if (!toDetail_ || toDetail_->isHalfAtDefaults(half_)) return;
    // Must be opened before the change and live past it, so that the reset falls within the named
    // action.
    ActionScope action("Reset Custom");
    toDetail_->resetTapAndHold(half_);
}

int KeyTopView_ToDetail::buildContextMenu(QMenu& menu) {
    QPointer<KeyTopView_ToDetail> self(this);
    QAction* reset = menu.addAction(tr("Reset Custom"), this, [self] {
        if (self) self->resetCustom();
    });
    // A half with nothing of its own has nothing to reset.
    reset->setEnabled(toDetail_ && !toDetail_->isHalfAtDefaults(half_));
    // What a double-click does, in words.
    menu.addAction(tr("Record Key"), this, [self] {
        if (self) self->doubleClickAction(RecordingStart::command);
    });
    return 2;
}

void KeyTopView_ToDetail::contextMenuEvent(QContextMenuEvent* event) {
    // Opens without a target too: "Reset Custom" is then disabled, and "Record Key" returns
    // without doing anything.
    popUpKeytopMenu(event, [this](QMenu& menu) { buildContextMenu(menu); });
}

void KeyTopView_ToDetail::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry the keypad modifier, so it is masked out and Delete there
    // counts as plain. Shift+Delete keeps its Shift bit and goes on to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        event->accept();
        // A held key resets once. Its repeats are still accepted, so they do not travel on to the
        // parent widget.
        if (!event->isAutoRepeat()) resetCustom();
        return;
    }
    DetailKeycap::keyPressEvent(event);
}

} // namespace kq
