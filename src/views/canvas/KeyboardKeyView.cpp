#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/DrawnKeySize.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>

#include <cmath>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/Combo.h"
#include "model/actions/Drop.h"
#include "model/actions/ToDetail.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"
#include "platform/AccessibleFocus.h"
#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "views/canvas/PopoverView.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapModifiers.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/KeycapViews.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/core/TapRefusal.h"

namespace kq {

namespace {
constexpr qreal kHoverScale = 1.05;
constexpr int kHoverMs = 200;

QString layerLabel(Layer layer) {
    if (layer == Layer::layer0) return QStringLiteral("Base");
    return QStringLiteral("Layer %1").arg(static_cast<int>(layer));
}

QRectF toQt(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
} // namespace

KeyboardKeyView::KeyboardKeyView(const ViewContext& context, std::shared_ptr<KeyboardKey> keyboardKey, bool isArrowKeys,
                                 std::function<void()> deleteAction, QWidget* parent)
    : QWidget(parent), context_(context), key_(std::move(keyboardKey)), isArrowKeys_(isArrowKeys),
      deleteAction_(std::move(deleteAction)), scale_(new Transition(1.0, this)), pulse_(new RecordingPulse(this)),
      outlineHover_(new OutlineHover(this, [this] {
          QPainterPath path;
          if (!gap_ && key_) path = keytopPath(key_->keyShape(), keyMetrics().clamped(), keytopRect());
          return path;
      })) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(scale_, &Transition::valueChanged, this, qOverload<>(&QWidget::update));
    connect(pulse_, &RecordingPulse::changed, this, qOverload<>(&QWidget::update));
    connect(outlineHover_, &OutlineHover::hoverChanged, this, &KeyboardKeyView::hoverAction);
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] {
        watchConfiguration();
        refresh();
    });
    watchConfiguration();
    refresh();
}

// The popover is a child of the cell and goes with it. The hover filter goes first: QWidget's
// destructor hides the widget, and the leave event it sends would otherwise reach this cell's
// handlers after this part of it is gone.
KeyboardKeyView::~KeyboardKeyView() { delete outlineHover_; }

void KeyboardKeyView::watchConfiguration() {
    context_.watcher.unwatch(this);
    context_.watcher.watchConfiguration(this, configuration().get(), [this](const ModelWatcher::Batch&) { refresh(); });
}

void KeyboardKeyView::setKeyboardKey(std::shared_ptr<KeyboardKey> keyboardKey) {
    key_ = std::move(keyboardKey);
    refresh();
}

std::shared_ptr<Configuration> KeyboardKeyView::configuration() const { return context_.viewModel.configuration(); }

SelectedTab KeyboardKeyView::tab() const { return configuration()->selections()->tab(); }

KeyMetrics KeyboardKeyView::keyMetrics() const {
    return {key_ ? key_->unitSize() : 1.0, drawnKeySize(this, *configuration())};
}

std::shared_ptr<ToDetail> KeyboardKeyView::currentToDetail() const {
    const Selections& selections = *configuration()->selections();
    return key_->toDetail(selections.condition(), selections.layer());
}

bool KeyboardKeyView::isSelectedKey() const {
    const auto config = configuration();
    return config->isKeyboardKeySelected() && config->selections()->keyboardKey() == key_;
}

bool KeyboardKeyView::isSelected() const { return key_ && keyCellIsSelected(*configuration(), *key_); }

KeycapColor KeyboardKeyView::hilightColor() const {
    const Selections& selections = *configuration()->selections();
    return keyCellHilightColor(selections.tab(), selections.layer());
}

bool KeyboardKeyView::isGap() const { return key_ && isGapIn(*key_, tab()); }

bool KeyboardKeyView::isGapIn(const KeyboardKey& key, SelectedTab tab) {
    return key.isSpacer() && tab != SelectedTab::deviceEdit;
}

KeycapPlan KeyboardKeyView::plan() const {
    const Configuration& configuration = *this->configuration();
    KeyCellContext context = KeyCellContext::of(configuration);
    // The legends at the size the keys are drawn at in this pane.
    context.keySize = drawnKeySize(this, configuration);
    return keyCellPlan(*key_, context, keyCellIsSelected(configuration, *key_));
}

KeyCellLayout KeyboardKeyView::cellLayout() const { return keyCellLayout(key_->keyShape(), keyMetrics().clamped()); }

QRectF KeyboardKeyView::keytopRect() const { return toQt(cellLayout().keytop); }

bool KeyboardKeyView::hitsKeytop(QPointF point) const {
    if (gap_ || !key_) return false;
    return keytopPath(key_->keyShape(), keyMetrics().clamped(), keytopRect()).contains(point);
}

qreal KeyboardKeyView::hoverScale() const { return scale_->value(); }

bool KeyboardKeyView::showPopover() const { return popover_ && popover_->isVisible(); }

qreal KeyboardKeyView::cellOpacity() const {
    return key_ && key_->isSpacer() && tab() == SelectedTab::deviceEdit ? 0.5 : 1.0;
}

void KeyboardKeyView::refresh() {
    if (!key_) return;
    const bool gap = isGap();
    const SelectedTab tab = this->tab();
    const Size size = cellSize(key_->keyShape(), keyMetrics().clamped());
    const QSize cell(int(std::ceil(size.width)), int(std::ceil(size.height)));
    pulse_->setIndicator(!gap && keyCellIndicator(*key_, tab));
    if (cell != cellSize_) {
        cellSize_ = cell;
        setFixedSize(cell);
        updateGeometry();
    }
    // A new tab changes nearly every keycap, and most of a large keyboard lies out of view: each
    // keycap is planned when it is next painted, not all of them now.
    const bool newTab = plannedTab_ && *plannedTab_ != tab;
    std::optional<KeycapPlan> plan;
    if (!newTab) plan = this->plan();
    if (newTab || planStale_ || gap != gap_ || !(*plan == plan_)) {
        gap_ = gap;
        planStale_ = !plan;
        if (plan) plan_ = std::move(*plan);
        // Setting it sends an accessibility update even when it is the same name.
        const QString name = QString::fromStdString(key_->fromDetail()->spokenName());
        if (name != accessibleName()) setAccessibleName(name);
        if (gap_ && hovered_) hoverAction(false);
        update();
    }
    plannedTab_ = tab;
    // What another tab shows of the keys (their names, the combo's keys selected) is no change a
    // reader is told of key by key: the key the keyboard is on is heard as the tab shows.
    if (QAccessible::isActive()) tellScreenReaders(newTab);
}

void KeyboardKeyView::tellScreenReaders(bool quietly) {
    QAccessibleInterface* me = QAccessible::queryAccessibleInterface(this);
    if (!me) return;
    const QString name = me->text(QAccessible::Name);
    if (quietly) {
        toldName_ = name;
        toldSelected_ = me->state().selected;
        toldWaiting_ = me->state().busy;
        return;
    }
    if (name != toldName_) {
        toldName_ = name;
        QAccessibleEvent changed(me, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    const QAccessible::State state = me->state();
    if (state.selected != toldSelected_) {
        toldSelected_ = state.selected;
        announceStateChange(me, true);
    }
    if (state.busy != toldWaiting_) {
        toldWaiting_ = state.busy;
        announceDescriptionChange(me);
    }
}

const KeycapPlan& KeyboardKeyView::shownPlan() {
    if (planStale_ && key_) {
        plan_ = plan();
        planStale_ = false;
    }
    return plan_;
}

QSize KeyboardKeyView::sizeHint() const { return cellSize_; }

void KeyboardKeyView::paintEvent(QPaintEvent*) {
    if (gap_ || !key_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(cellOpacity());
    KeycapPaintOptions options;
    options.markerOpacity = pulse_->opacity();
    options.scale = scale_->value();
    KeycapPainter::paint(painter, keytopRect(), shownPlan(), options);
}

void KeyboardKeyView::hoverAction(bool hovering) {
    if (gap_) hovering = false;
    if (hovering == hovered_) return;
    hovered_ = hovering;
    if (hovering) raise(); // the grown keycap is drawn over its neighbours
    scale_->setTarget(hovering ? kHoverScale : 1.0, kHoverMs, QEasingCurve::InOutQuad);
    if (tab() != SelectedTab::combo && !quietUntilLeave_) {
        // Only the selected key's keycap opens the popover; the popover closes by itself once the
        // pointer has left both the keycap and the popover.
        SelectedOnHover{isSelectedKey(),
                        {[this] { return showPopover(); },
                         [this](bool show) {
                             if (show) openPopover();
                         }}}
            .hoverAction(hovering);
    }
    if (!hovering) quietUntilLeave_ = false;
}

void KeyboardKeyView::openPopover() {
    if (showPopover()) return;
    if (!popover_) {
        popover_ = new PopoverFrame(this);
        popover_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    popover_->setContent(new PopoverView(context_, key_, keyMetrics()));
    popover_->popup(this, keytopRect().toAlignedRect(), Qt::BottomEdge);
}

void KeyboardKeyView::tapAction() {
    if (!key_ || gap_) return;
    const auto config = configuration();
    Selections& selections = *config->selections();
    if (selections.tab() != SelectedTab::combo) {
        selections.setKeyboardKey(key_); // a selection alone is no undo step
        return;
    }
    // A combo of another condition slot or layer is not on show: it takes no keys from here.
    const std::shared_ptr<Combo> shown = config->shownCombo();
    if (shown == Combo::placeholder()) {
        // Said beside the key, as a palette says why its click fills nothing.
        const QString why = QString::fromStdString(comboKeyTapRefusal(*config));
        if (!why.isEmpty()) QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this, rect());
        return;
    }
    Combo& combo = *shown;
    std::vector<CustomUUID> keys = combo.simultaneouses();
    const auto found =
        std::find_if(keys.begin(), keys.end(), [this](const CustomUUID& e) { return key_->hasID(e.id); });
    const bool adding = found == keys.end();
    if (adding) keys.push_back(CustomUUID{key_->id()});
    else keys.erase(found);
    ActionScope action(adding ? "Add Key to Combo" : "Remove Key from Combo");
    combo.setSimultaneouses(std::move(keys));
}

void KeyboardKeyView::doubleClickAction(RecordingStart start) {
    if (!key_ || gap_) return;
    switch (tab()) {
    case SelectedTab::deviceEdit:
        printDiagnostic("double click in Device edit tab");
        context_.keyboardMonitor().startMonitoring_FromDetail(true, start);
        break;
    case SelectedTab::remap:
        printDiagnostic("double click in Remap tab");
        context_.keyboardMonitor().startMonitoring_ToDetai_nextKeyboardKey(start);
        break;
    case SelectedTab::macro: printDiagnostic("doubleClicked in combo, macro tab"); break;
    case SelectedTab::combo: break; // no double-click in this tab
    }
}

QString KeyboardKeyView::recordingHint() const {
    return context_.keyboardMonitor().recorder().escapeEnds() ? tr("recording; Escape ends the walk")
                                                              : tr("recording; a click ends it");
}

void KeyboardKeyView::recordAction() {
    if (!key_ || gap_) return;
    // The recorder works on the selected key.
    if (!isSelectedKey()) tapAction();
    doubleClickAction(RecordingStart::command);
}

DragClass KeyboardKeyView::dragPayload() const {
    return DragClass{.toDetail = currentToDetail(), .fromDetail = key_->fromDetail()};
}

bool KeyboardKeyView::acceptsPayload(const DragClass& payload) const {
    if (gap_ || !key_) return false;
    switch (tab()) {
    case SelectedTab::deviceEdit: return payload.customizeKey_from || payload.fromDetail;
    case SelectedTab::remap: return payload.customizeKey || payload.macro || payload.toDetail;
    default: return false;
    }
}

bool KeyboardKeyView::dropInDeviceEdit(const DragClass& payload) {
    const bool applied = dropOnDeviceEditKey(*key_->fromDetail(), payload);
    if (applied) printDiagnostic(payload.customizeKey_from ? "customizeKey_from dropped" : "fromDetail copy");
    return applied;
}

bool KeyboardKeyView::dropInRemap(const DragClass& payload) {
    // The drop and the selection of the key are one undo step.
    ActionScope action("Drop");
    const bool applied = dropOnRemapKey(*currentToDetail(), payload);
    if (!applied) return false;
    configuration()->selections()->setKeyboardKey(key_);
    printDiagnostic(payload.customizeKey ? "customizeKey dropped"
                    : payload.macro      ? "macro dropped"
                                         : "keyboardKey dropped");
    return true;
}

bool KeyboardKeyView::drop(const DragClass& payload) {
    if (gap_ || !key_) return false;
    switch (tab()) {
    case SelectedTab::deviceEdit: return dropInDeviceEdit(payload);
    case SelectedTab::remap: return dropInRemap(payload);
    default: return false;
    }
}

QString KeyboardKeyView::resetCurrentText() const {
    const auto config = configuration();
    const Selections& selections = *config->selections();
    const auto& detail = config->conditionDetailCollection()->conditionDetail(selections.condition());
    return tr("Reset custom of current %1 in %2")
        .arg(layerLabel(selections.layer()), QString::fromStdString(detail->name()));
}

void KeyboardKeyView::resetCurrentCustom() {
    // Nothing of its own to take back: no step that changes nothing.
    if (currentToDetail()->isAtDefaults()) return;
    ActionScope action("Reset Key");
    currentToDetail()->reset();
}

void KeyboardKeyView::resetAllCustom() {
    ActionScope action("Reset All of Key");
    key_->resetAllToDetails();
}

void KeyboardKeyView::deleteKey() {
    printDiagnostic("delete!!!");
    if (deleteAction_) deleteAction_(); // the rows' delete action prints nothing more
}

int KeyboardKeyView::buildContextMenu(QMenu& menu) {
    if (gap_ || !key_) return 0;
    int added = 0;
    // Menu actions run after the menu closed; they may remove this cell, so they hold it weakly.
    QPointer<KeyboardKeyView> self(this);
    const SelectedTab current = tab();
    if (current == SelectedTab::remap) {
        menu.addAction(resetCurrentText(), this, [self] {
            if (self) self->resetCurrentCustom();
        });
        menu.addAction(tr("Reset all custom of this Key"), this, [self] {
            if (self) self->resetAllCustom();
        });
        added += 2;
    }
    // The keyboard's way to what a double-click does: record this key, then walk on. An arrow key
    // in deviceEdit keeps no menu of its own, so that the cluster's menu stays reachable.
    if (current == SelectedTab::remap || (current == SelectedTab::deviceEdit && !isArrowKeys_)) {
        menu.addAction(tr("Record Key"), this, [self] {
            if (self) self->recordAction();
        });
        ++added;
    }
    if (!isArrowKeys_ && current == SelectedTab::deviceEdit) {
        menu.addAction(tr("delete"), this, [self] {
            // The delete action removes this cell: run it once the menu's event is over.
            QTimer::singleShot(0, self, [self] {
                if (self) self->deleteKey();
            });
        });
        ++added;
    }
    return added;
}

void KeyboardKeyView::contextMenuEvent(QContextMenuEvent* event) {
    if (!hitsKeytop(event->pos())) {
        event->ignore();
        return;
    }
    // Not run in a loop of its own: its Delete removes this cell, which may go while the menu is
    // still open.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (buildContextMenu(*menu) == 0) {
        delete menu;
        event->ignore(); // the parent's menu (the arrow cluster's) stays reachable
        return;
    }
    event->accept();
    menu->popup(event->globalPos());
}

void KeyboardKeyView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hitsKeytop(event->position())) {
        event->ignore();
        return;
    }
    pressed_ = true;
    pressPos_ = event->position().toPoint();
    event->accept();
}

void KeyboardKeyView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if ((event->position().toPoint() - pressPos_).manhattanLength() >=
            QGuiApplication::styleHints()->startDragDistance() &&
        tab() != SelectedTab::combo) {
        pressed_ = false;
        startDrag();
    }
}

void KeyboardKeyView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = false;
    if (hitsKeytop(event->position())) tapAction();
}

void KeyboardKeyView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hitsKeytop(event->position())) {
        event->ignore();
        return;
    }
    pressed_ = true; // the release that follows is a click as well
    pressPos_ = event->position().toPoint();
    if (tab() == SelectedTab::combo) return;
    // The recording goes to the selected key: this one, also when the first click of the double
    // click never arrived (an armed recorder ends on that press and swallows it).
    if (!isSelectedKey()) tapAction();
    doubleClickAction(RecordingStart::doubleClick);
}

void KeyboardKeyView::startDrag() {
    if (!key_) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeMimeData(dragPayload()));
    const QPixmap image = KeycapPainter::cellPixmap(shownPlan(), devicePixelRatioF());
    drag->setPixmap(image);
    drag->setHotSpot(pressPos_);
    drag->exec(Qt::CopyAction);
}

void KeyboardKeyView::dragEnterEvent(QDragEnterEvent* event) {
    // The pointer that drops here rests on the key, which the drop may select: that opens no
    // popover until the pointer has left the key.
    quietUntilLeave_ = true;
    acceptDragIfUsed(event, [this](const DragClass& payload) { return acceptsPayload(payload); });
}

void KeyboardKeyView::dragLeaveEvent(QDragLeaveEvent* event) {
    quietUntilLeave_ = false;
    QWidget::dragLeaveEvent(event);
}

void KeyboardKeyView::dragMoveEvent(QDragMoveEvent* event) {
    acceptDragIfUsed(event, [this, event](const DragClass& payload) {
        return acceptsPayload(payload) && hitsKeytop(event->position());
    });
}

void KeyboardKeyView::dropEvent(QDropEvent* event) {
    acceptDropIfApplied(
        event, [this, event](const DragClass& payload) { return hitsKeytop(event->position()) && drop(payload); });
}

} // namespace kq
