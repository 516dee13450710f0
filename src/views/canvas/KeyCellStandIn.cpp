/*
 * Draws one key of the document and turns clicks and menu requests on it into selection changes
 * and deletions. The current tab is read from the configuration's selections at each paint, press
 * and menu request, so no copy here can go stale. plan() gathers label, shape, size and selection,
 * and paintEvent hands the result to KeycapPainter.
 */
#include "views/canvas/KeyCellStandIn.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapPainter.h"

namespace kq {

KeyCellStandIn::KeyCellStandIn(const ViewContext& context, std::shared_ptr<KeyboardKey> key, bool isArrowKeys,
                               std::function<void()> deleteAction, QWidget* parent)
    : QWidget(parent),
      context_(context),
      key_(std::move(key)),
      isArrowKeys_(isArrowKeys),
      deleteAction_(std::move(deleteAction)) {
    setAccessibleName(QString::fromStdString(key_->fromDetail()->display()));
}

KeycapPlan KeyCellStandIn::plan() const {
    const Configuration& configuration = *context_.viewModel.configuration();
    const Selections& selections = *configuration.selections();
    const KeyMetrics metrics{key_->unitSize(), configuration.displayKeySize()};
    std::string display = key_->fromDetail()->display();
    bool isSymbol = key_->fromDetail()->isSFSymbol();
    // Label and symbol flag change together, since the flag tells how the label is to be read. A
    // key "a" whose tap is customised to "b" shows "b" in the remap tab and "a" in the others.
    if (selections.tab() == SelectedTab::remap) {
        const auto& target = key_->toDetail(selections.condition(), selections.layer());
        if (target->isCustomized_tap()) {
            display = target->outputAndDisplay_tap()->display();
            isSymbol = target->outputAndDisplay_tap()->isSFSymbol();
        }
    }
    KeycapPlan plan = labelledKeycap(key_->keyShape(), metrics, std::move(display), isSymbol);
    // Matches mousePressEvent, which selects nothing in the combo tab.
    plan.isSelected = selections.tab() != SelectedTab::combo && selections.keyboardKey() == key_;
    return plan;
}

void KeyCellStandIn::paintEvent(QPaintEvent*) {
    const SelectedTab tab = context_.viewModel.configuration()->selections()->tab();
    if (key_->isSpacer() && tab != SelectedTab::deviceEdit) return; // only the gap
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A spacer gets this far only in the deviceEdit tab, where it shows half transparent.
    if (key_->isSpacer()) painter.setOpacity(0.5);
    const KeycapPlan keycap = plan();
    const KeyCellLayout layout = keyCellLayout(keycap.shape, keycap.metrics);
    KeycapPainter::paint(painter, QRectF(layout.keytop.x, layout.keytop.y, layout.keytop.width, layout.keytop.height),
                         keycap);
}

void KeyCellStandIn::mousePressEvent(QMouseEvent* event) {
    auto& selections = *context_.viewModel.configuration()->selections();
    if (event->button() != Qt::LeftButton || selections.tab() == SelectedTab::combo ||
        (key_->isSpacer() && selections.tab() != SelectedTab::deviceEdit)) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    selections.setKeyboardKey(key_);
}

int KeyCellStandIn::buildContextMenu(QMenu& menu) {
    const SelectedTab tab = context_.viewModel.configuration()->selections()->tab();
    if (tab != SelectedTab::deviceEdit || isArrowKeys_ || !deleteAction_) return 0;
    // The lambda holds its own copy of the callable, so deleting this cell while it runs doesn't
    // destroy what is running.
    menu.addAction(QString::fromUtf8(kDeleteKeyItem.data(), qsizetype(kDeleteKeyItem.size())), this,
                   [action = deleteAction_] { action(); });
    return 1;
}

void KeyCellStandIn::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    if (buildContextMenu(menu) == 0) {
        event->ignore(); // reaches the block (the arrow cluster's menu)
        return;
    }
    // exec runs a nested event loop in which the cell may go away; the menu has no parent and no
    // member is used afterwards.
    menu.exec(event->globalPos());
}

} // namespace kq
