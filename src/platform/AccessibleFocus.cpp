/*
 * Tells assistive technology which item has the focus, and what changed, in widgets that draw
 * their own items or show them in views. Marked widgets get a group interface from a factory, and
 * that interface reports the ringed item as its focus child. The announce functions do nothing
 * while accessibility is inactive, except for the spoken texts, which are set as the widget's
 * description until it loses the focus. Those ending in Soon wait for the event loop and then
 * check the state again. ItemInterfaces makes the interfaces of drawn items on demand and deletes
 * them from Qt's registry.
 */
#include "platform/AccessibleFocus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QTreeView>

namespace kq {
namespace {

constexpr char kAccessibleGroup[] = "keyquiltAccessibleGroup";

// What a group's ring is on, kept beside it.
class RingedItem : public QObject {
public:
    // The group is the parent, so this object is found among the group's children and is deleted
    // with it.
    RingedItem(std::function<QWidget*()> item, QObject* group) : QObject(group), item(std::move(item)) {}
    std::function<QWidget*()> item;
};

class GroupAccessible : public QAccessibleWidget {
public:
    explicit GroupAccessible(QWidget* group) : QAccessibleWidget(group, QAccessible::Grouping) {}

    QAccessibleInterface* focusChild() const override {
        const RingedItem* ringed = nullptr;
        for (const QObject* child : widget()->children())
            if ((ringed = dynamic_cast<const RingedItem*>(child))) break;
        // The ringed item is reported only while the group itself has the keyboard focus;
        // otherwise, or when the function gives null, the base class answers.
        QWidget* item = ringed && ringed->item && widget()->hasFocus() ? ringed->item() : nullptr;
        return item ? QAccessible::queryAccessibleInterface(item) : QAccessibleWidget::focusChild();
    }
};

// Qt asks a factory for the object's class name and then for those of its base classes, so a
// marked subclass can arrive here under the name QWidget. Null means the widget is not ours and
// leaves it to the other factories.
QAccessibleInterface* groupFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType() ||
        !object->property(kAccessibleGroup).toBool())
        return nullptr;
    return new GroupAccessible(static_cast<QWidget*>(object));
}

} // namespace

void makeAccessibleGroup(QWidget* widget, std::function<QWidget*()> focusedItem) {
    // The static makes the first call install the factory and later calls skip it, however many
    // groups there are.
    static const bool installed = [] {
        QAccessible::installFactory(groupFactory);
        return true;
    }();
    (void)installed;
    // Qt keeps the interface it first made for an object, so the mark must be set before anything
    // asks for the widget's interface.
    widget->setProperty(kAccessibleGroup, true);
    if (focusedItem) new RingedItem(std::move(focusedItem), widget);
}

FocusedItemAnnouncer::FocusedItemAnnouncer(QWidget* widget, std::function<QAccessibleInterface*()> item)
    : widget_(widget), item_(std::move(item)) {}

void FocusedItemAnnouncer::announce() const {
    if (!QAccessible::isActive() || !widget_ || !widget_->hasFocus()) return;
    QAccessibleInterface* item = item_();
    if (!item || !item->isValid()) return;
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void FocusedItemAnnouncer::announceSoon() const {
    if (!QAccessible::isActive() || !widget_) return;
    // The timer holds a copy of the announcer, so the original may be gone by then. The widget is
    // the context object: if it is destroyed first, the call is dropped. announce() checks the
    // focus again when it runs.
    QTimer::singleShot(0, widget_, [announcer = *this] { announcer.announce(); });
}

// Null without an owner, and also while the owner's top-level window has no native window yet.
QWindow* DrawnItemAccessible::window() const { return owner_ ? owner_->window()->windowHandle() : nullptr; }

QAccessibleInterface* DrawnItemAccessible::parent() const { return accessibleOf(owner_.data()); }

QAccessibleInterface* accessibleOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

QAccessibleInterface* cellOf(QAbstractItemView* view, const QModelIndex& index) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    if (!table || !index.isValid()) return nullptr;
    // Readers count a tree's rows as they are shown, expanded groups included.
    int row = index.row();
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        row = 0;
        // Counts the shown rows above the index, at whatever depth: with four of them the result
        // is 4, even if the index is row 0 of its own parent. The walk takes longer the further
        // down the tree the row is.
        for (QModelIndex above = tree->indexAbove(index); above.isValid(); above = tree->indexAbove(above)) ++row;
    }
    return table->cellAt(row, index.column());
}

void announceExpansion(QTreeView* view, const QModelIndex& index) {
    if (!QAccessible::isActive() || !view) return;
    QAccessibleInterface* cell = cellOf(view, index);
    if (!cell) return;
    QAccessible::State changed;
    // These flags mark which states changed, not their new values, so both are set whichever way
    // the row went. The new value is read from the cell, so the view must already be expanded or
    // collapsed when this is called.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
    // Some bridges pass no change of these states on (the AT-SPI one of Qt 6.4): said in words too.
    const QString row = index.data(Qt::AccessibleTextRole).toString().isEmpty()
                            ? index.data().toString()
                            : index.data(Qt::AccessibleTextRole).toString();
    announceOn(view,
               view->isExpanded(index) ? QObject::tr("%1 expanded").arg(row) : QObject::tr("%1 collapsed").arg(row));
}

void announceCurrentRowSoon(QAbstractItemView* view) {
    if (!QAccessible::isActive() || !view) return;
    // Focus and current row are read when the timer fires, so a quick series of moves announces
    // the row it ended on. The view as context drops the call if the view is destroyed first.
    QTimer::singleShot(0, view, [view] {
        const QModelIndex current = view->currentIndex();
        if (!QAccessible::isActive() || !view->hasFocus() || !current.isValid()) return;
        QAccessibleInterface* cell = cellOf(view, current);
        if (!cell) return;
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    });
}

// The two flags say which states changed, not what they are now. The item must already be in its
// new state, since its state decides below between a selection added and one removed.
void announceStateChange(QAccessibleInterface* item, bool selected, bool checked) {
    if (!QAccessible::isActive() || !item || !item->isValid()) return;
    QAccessible::State changed;
    changed.selected = selected;
    changed.checked = checked;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    if (!selected) return;
    // Some bridges pass a change of selection on only as a selection event (the AT-SPI one of
    // Qt 6.4 drops it from a state change).
    QAccessibleEvent selection(item, item->state().selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&selection);
}

void announceDescriptionChange(QAccessibleInterface* item) {
    if (!QAccessible::isActive() || !item || !item->isValid()) return;
    QAccessibleEvent event(item, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

namespace {

// A widget's own description while an announcement stands in for it, given back as the keyboard
// leaves the widget.
class Announcement : public QObject {
public:
    // The description is saved here, so this must be made before the announced text replaces it.
    explicit Announcement(QWidget* widget) : QObject(widget), own_(widget->accessibleDescription()) {
        widget->installEventFilter(this);
    }
    static Announcement* of(QWidget* widget) {
        for (QObject* child : widget->children())
            if (auto* announcement = dynamic_cast<Announcement*>(child)) return announcement;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && watched == parent()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QString own = own_;
            // The filter is removed at once, but the object is deleted later because its own
            // eventFilter is still running.
            widget->removeEventFilter(this);
            deleteLater();
            widget->setAccessibleDescription(own);
        }
        // False lets the event go on to the widget, which still has to handle losing the focus.
        return false;
    }

private:
    QString own_;
};

} // namespace

void announceOn(QWidget* widget, const QString& text) {
    if (!widget) return;
    // One Announcement serves a whole run of texts, so what it saved is the widget's own
    // description and not an earlier announcement. If that was A and then B and C are announced, A
    // comes back when the focus leaves.
    if (!Announcement::of(widget)) new Announcement(widget);
    // Said again, the same words are told again.
    if (widget->accessibleDescription() == text) announceDescriptionChange(accessibleOf(widget));
    else widget->setAccessibleDescription(text);
}

// Without a focused widget the active window carries the text; with neither, announceOn gets null
// and nothing is said.
void announceToFocus(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    announceOn(focus ? focus : QApplication::activeWindow(), text);
}

ItemInterfaces::~ItemInterfaces() { keepFirst(0); }

// An interface is made when its index is first asked for and then registered with Qt, which owns
// it; only the id is kept here. A null from make_ is not remembered, so the next call tries again.
QAccessibleInterface* ItemInterfaces::at(std::size_t index) {
    auto it = ids_.find(index);
    if (it == ids_.end()) {
        QAccessibleInterface* made = make_(index);
        if (!made) return nullptr;
        it = ids_.emplace(index, QAccessible::registerAccessibleInterface(made)).first;
    }
    return QAccessible::accessibleInterface(it->second);
}

// Call this when the number of items shrinks: keepFirst(3) keeps 0, 1 and 2 and deletes the rest.
// The ids must be in index order for lower_bound to find where to start.
void ItemInterfaces::keepFirst(std::size_t count) {
    for (auto it = ids_.lower_bound(count); it != ids_.end();) {
        QAccessible::deleteAccessibleInterface(it->second);
        it = ids_.erase(it);
    }
}

// Finds only items that at() has already made, and compares the interfaces by address.
std::optional<std::size_t> ItemInterfaces::indexOf(const QAccessibleInterface* item) const {
    if (!item) return std::nullopt;
    for (const auto& [index, id] : ids_)
        if (QAccessible::accessibleInterface(id) == item) return index;
    return std::nullopt;
}

} // namespace kq
