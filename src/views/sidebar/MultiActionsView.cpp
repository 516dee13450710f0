/*
 * Shows and edits a target's repeat, its tap threshold and its multi-tap steps. Control runs in a
 * circle: a switch, the slider, the add button, a row's menu or a drop changes the model, the
 * watcher calls refresh, and refresh sets the widgets from the model. syncRows keeps one row
 * widget per step and reuses it for as long as the step stays. eventFilter takes the drops on the
 * steps area and the menus and drags of the rows. A drag carries only a step's id, which is looked
 * up in the current collection on arrival.
 */
#include "views/sidebar/MultiActionsView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "model/ChangeHub.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail.h"
#include "platform/DragPayload.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/core/MultiTapSteps.h"
#include "views/sidebar/core/TargetEditorContent.h"
#include "views/sidebar/core/ThresholdText.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

// Creates every widget before a target is set, so the handlers connected here can meet an empty
// target_ and test for it.
MultiActionsView::MultiActionsView(const ViewContext& context, std::shared_ptr<ToDetail> target, KeyShape keyShape,
                                   QWidget* parent)
    : QWidget(parent), context_(context), keyShape_(keyShape) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    notice_ = grayCaption(kNotEnabled, this);
    layout->addWidget(notice_);
    chordNotice_ = new QLabel(kChordNotice, this);
    chordNotice_->setWordWrap(true);
    layout->addWidget(chordNotice_);
    holdTapNotice_ = new QLabel(kHoldTapNotice, this);
    holdTapNotice_->setWordWrap(true);
    layout->addWidget(holdTapNotice_);
    repeat_ = new SwitchButton(QStringLiteral("Repeat"), this);
    connect(repeat_, &SwitchButton::toggled, this, [this](bool on) {
        if (!target_) return;
        // The scope object lives until the handler returns, so the setter below runs inside the
        // step named here.
        ActionScope step("Repeat");
        target_->setIs_repeat(on);
    });
    layout->addWidget(repeat_);

    threshold_ = new SwitchButton(QStringLiteral("Threshold"), this);
    connect(threshold_, &SwitchButton::toggled, this, [this](bool on) {
        if (!target_) return;
        ActionScope step("Threshold");
        target_->setIsMultiTapThresholdEnabled(on);
    });
    layout->addWidget(threshold_);
    thresholdLabel_ = new QLabel(this);
    layout->addWidget(thresholdLabel_);
    slider_ = new StepSlider(10, 500, 10, this);
    slider_->setAccessibleLabel(QStringLiteral("Multi Tap Threshold"));
    // target_ is still empty when this binding is made, so the getter must be able to answer
    // without one.
    slider_->setBinding({[this] { return target_ ? target_->multiTapThreshold() : 0.0; },
                         [this](double value) {
                             if (target_) target_->setMultiTapThreshold(value);
                         }},
                        "Threshold");
    layout->addWidget(slider_);

    steps_ = new QWidget(this);
    steps_->setObjectName(QStringLiteral("steps"));
    steps_->setAcceptDrops(true);
    // The steps area and its rows send their events through eventFilter of this view, so drops can
    // be handled here without a widget class of their own.
    steps_->installEventFilter(this);
    stepsLayout_ = new QVBoxLayout(steps_);
    stepsLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(steps_);

    addRow_ = new QWidget(this);
    auto* addLayout = new QHBoxLayout(addRow_);
    addLayout->setContentsMargins(0, 0, 0, 0);
    add_ = new QPushButton(QStringLiteral("add"), addRow_);
    connect(add_, &QPushButton::clicked, this, [this] {
        auto steps = collection();
        if (!steps) return;
        addStep(*steps);
        // The new row pushes the button down: it stays in sight, where the focus is.
        QTimer::singleShot(0, add_, [button = QPointer<QPushButton>(add_)] {
            // The timer lets the click finish first. add_ is also its context object, so the call
            // is dropped if the button is destroyed, and focus is tested again because it may have
            // moved in between.
            if (button && button->hasFocus()) keepInSight(button);
        });
    });
    addLayout->addStretch();
    addLayout->addWidget(add_);
    addLayout->addStretch();
    layout->addWidget(addRow_);
    // Has to come last: it runs refresh, which uses all the widgets made above.
    setTarget(std::move(target));
}

// Null without a target; callers test the result before using it.
std::shared_ptr<MultiTapHoldCollection> MultiActionsView::collection() const {
    return target_ ? target_->multiTapHoldCollection() : nullptr;
}

void MultiActionsView::setTarget(std::shared_ptr<ToDetail> target) {
    // A step chosen for the palette belongs to the target it was chosen in: another target shown
    // here gives the choice back.
    if (target != target_ && target_) {
        // target_ is still the old target here, so collection() gives the steps being left. The
        // assignment must stay below this block, or the choice would be compared with the new
        // target's steps. Steps are compared by pointer, that is by identity, not by content.
        const auto chosen = context_.viewModel.chosenStep();
        const auto steps = collection();
        const auto shown = steps ? steps->collection() : MultiTapHoldCollection::Steps{};
        if (chosen && std::ranges::find(shown, chosen) != shown.end()) context_.viewModel.clearChosenStep();
    }
    target_ = std::move(target);
    refresh();
}

void MultiActionsView::keepInSight(QWidget* widget) {
    // Laid out first, so that the place is the one after the change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Only the nearest enclosing scroll area is moved; without one nothing happens.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(widget);
            return;
        }
}

// Drops the old registration and makes a new one on each run, because the target may have changed
// or may now hold another collection. Both are watched: the target for its settings, the
// collection for its steps.
void MultiActionsView::refresh() {
    context_.watcher.unwatch(this);
    if (target_) {
        std::vector<ModelWatcher::Target> targets{{target_.get()}};
        if (auto steps = collection()) targets.push_back({steps.get()});
        context_.watcher.watch(this, std::move(targets), [this] { refresh(); });
    }
    const MultiActionsContent content = target_ ? multiActionsContent(*target_) : MultiActionsContent::notEnabled;
    const bool repeatOnly = content == MultiActionsContent::repeatOnly;
    const bool steps = content == MultiActionsContent::steps;
    // The switches follow their settings, not the multi-tap switch alone: a repeat or threshold
    // that still shapes the rule file can be seen and switched off with multi-tap off.
    const MultiActionsSwitches switches = target_ ? MultiActionsSwitches::of(*target_) : MultiActionsSwitches{};
    notice_->setVisible(content == MultiActionsContent::notEnabled);
    chordNotice_->setVisible(repeatOnly);
    holdTapNotice_->setVisible(repeatOnly);
    repeat_->setVisible(switches.repeat);
    threshold_->setVisible(switches.threshold);
    // The order of the test matters: target_ is read only when switches.threshold is set, which
    // relies on a default MultiActionsSwitches having it off when there is no target.
    const bool thresholdOn = switches.threshold && target_->isMultiTapThresholdEnabled();
    thresholdLabel_->setVisible(thresholdOn);
    slider_->setVisible(thresholdOn);
    steps_->setVisible(steps);
    addRow_->setVisible(steps);
    if (target_) {
        // setChecked would otherwise emit toggled, and the handlers from the constructor would
        // write the value just read back into the model as a user's step. The blockers last to the
        // end of this block.
        const QSignalBlocker blockRepeat(repeat_);
        repeat_->setChecked(target_->is_repeat());
        const QSignalBlocker blockThreshold(threshold_);
        threshold_->setChecked(target_->isMultiTapThresholdEnabled());
        thresholdLabel_->setText(
            QString::fromStdString(thresholdText(target_->multiTapThreshold(), ThresholdUnit::unspaced)));
        slider_->refresh();
    }
    syncRows();
}

// One row per step in the collection's order, each kept with its step; rows of steps that left
// are hidden at once and deleted after the running handler (a menu's delete may be inside one).
void MultiActionsView::syncRows() {
    const auto steps = collection();
    const auto ordered = steps ? steps->collection() : MultiTapHoldCollection::Steps{};
    const bool showHold = target_ && stepsShowHold(*target_);
    // Rows still wanted move from rows_ to kept, so what is left in rows_ belongs to steps that
    // are gone. With rows for A, B and C and steps C, A and D, the rows of C and A are moved, D
    // gets a new one, and B's is removed.
    std::map<const ToDetail_multi*, ToDetail_multiView*> kept;
    for (const auto& step : ordered) {
        auto found = rows_.find(step.get());
        ToDetail_multiView* row;
        if (found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
        } else {
            row = new ToDetail_multiView(context_, step, showHold, keyShape_, steps_);
            row->installEventFilter(this);
            row->setContextMenuPolicy(Qt::DefaultContextMenu);
        }
        // Kept rows need this too, since whether holds are shown can change while the step stays.
        row->setTapHoldEnabled(showHold);
        kept.emplace(step.get(), row);
    }
    for (auto& [step, row] : rows_) {
        row->hide();
        stepsLayout_->removeWidget(row);
        // A press remembered on a row about to be deleted is forgotten, so pressedRow_ does not
        // point to a deleted widget.
        if (pressedRow_ == row) pressedRow_ = nullptr;
        row->deleteLater();
    }
    rows_ = std::move(kept);
    int index = 0;
    for (const auto& step : ordered) {
        ToDetail_multiView* row = rows_.at(step.get());
        // Taking each row out and putting it back at its index brings the layout into the
        // collection's order. The index goes up before setNumber, so the row inserted at 0 is
        // numbered 1.
        stepsLayout_->removeWidget(row);
        stepsLayout_->insertWidget(index++, row);
        row->setNumber(index);
        row->show();
    }
    orderTabStops();
}

// Rows made after the view join the window's Tab order at its end; they take their place on the
// screen: after the threshold, before "add", in the order of the steps.
void MultiActionsView::orderTabStops() {
    // Builds one chain, each stop linked to the one before. Without rows it runs from the slider
    // straight to the add button.
    QWidget* previous = slider_->slider();
    const std::function<void(QWidget*)> walk = [&](QWidget* widget) {
        for (QObject* child : widget->children()) {
            auto* inner = qobject_cast<QWidget*>(child);
            if (!inner || inner->isWindow()) continue;
            // A widget with a focus proxy passes its focus on, so it is left out of the chain; its
            // children are still walked.
            if ((inner->focusPolicy() & Qt::TabFocus) && !inner->focusProxy()) {
                QWidget::setTabOrder(previous, inner);
                previous = inner;
            }
            walk(inner);
        }
    };
    for (ToDetail_multiView* row : rows()) walk(row);
    QWidget::setTabOrder(previous, add_);
}

// Reads the layout rather than rows_, whose keys are pointers: the map's order has nothing to do
// with the order on the screen.
std::vector<ToDetail_multiView*> MultiActionsView::rows() const {
    std::vector<ToDetail_multiView*> out;
    for (int i = 0; i < stepsLayout_->count(); ++i)
        if (auto* row = qobject_cast<ToDetail_multiView*>(stepsLayout_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

QMenu* MultiActionsView::buildRowMenu(std::shared_ptr<MultiTapHoldCollection> steps,
                                      std::shared_ptr<ToDetail_multi> step, QWidget* parent) {
    // The action holds the collection by shared_ptr and the step by id, so it does not depend on
    // the row or on the target shown when delete is chosen.
    auto* menu = new QMenu(parent);
    const Uuid id = step->id();
    menu->addAction(QStringLiteral("delete"), menu, [steps, id] { deleteStep(*steps, id); });
    return menu;
}

// Gives the step that a drop at y should land in front of, or null for the end. With row centres
// at 20, 60 and 100, y = 50 gives the second step and y = 120 gives null. y is in the coordinates
// of steps_, as the rows' geometry is.
std::shared_ptr<ToDetail_multi> MultiActionsView::stepBefore(int y) const {
    for (ToDetail_multiView* row : rows())
        if (y < row->geometry().center().y()) return row->step();
    return nullptr;
}

bool MultiActionsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == steps_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const auto id = drag->mimeData()->hasFormat(mime::kUuid) ? decodeUuid(drag->mimeData()) : std::nullopt;
            const auto steps = collection();
            // Only an id found in the collection on show is accepted, so a step dragged from
            // another target's list is refused.
            const bool ours = id && steps && std::ranges::any_of(steps->collection(), [&](const auto& step) {
                                  return step->id() == *id;
                              });
            if (ours) drag->acceptProposedAction();
            else drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const auto id = decodeUuid(drop->mimeData());
            const auto steps = collection();
            if (!id || !steps) {
                drop->ignore();
                return true;
            }
            const auto before = stepBefore(int(drop->position().y()));
            if (before && before->id() == *id) {
                drop->acceptProposedAction(); // onto itself: nothing moves
                return true;
            }
            // The id pointer refers into the step that before keeps alive for the call; null
            // stands for a drop below the last row's centre.
            if (moveStep(*steps, *id, before ? &before->id() : nullptr)) drop->acceptProposedAction();
            else drop->ignore();
            return true;
        }
        default: return false;
        }
    }
    auto* row = qobject_cast<ToDetail_multiView*>(watched);
    if (!row) return false;
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = buildRowMenu(collection(), row->step(), this);
        // popup returns at once, so the menu outlives this handler and has to delete itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(menuEvent->globalPos());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            pressedRow_ = row;
            pressAt_ = press->position().toPoint();
        }
        // False lets the row handle the press as usual; only its place is noted, in case a drag
        // follows.
        return false;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (pressedRow_ != row || !(move->buttons() & Qt::LeftButton)) return false;
        // The distance is the sum of both axes. With a start distance of 10, a move by 4 and 5 is
        // still a click, while 6 and 5 begins a drag.
        if ((move->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return false;
        // Cleared before exec, which runs its own event loop until the drop, so later moves cannot
        // start a second drag from the same press.
        pressedRow_ = nullptr;
        auto* drag = new QDrag(row);
        drag->setMimeData(makeMimeData(row->step()->id()));
        drag->setPixmap(row->grab());
        drag->exec(Qt::MoveAction);
        return true;
    }
    default: return false;
    }
}

} // namespace kq
