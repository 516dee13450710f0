#pragma once

// What screen readers hear while the keyboard moves inside one widget that holds many items of its
// own (the drawn keyboard's keys, a palette's cells, a picker's segments): the item it is on,
// announced as focused, and only while that widget has the keyboard. Qt announces the widget
// itself when it takes the focus, after its focus-in handler has run; an item announced from that
// handler would come first and be talked over, so announceSoon() waits for the end of the turn.
//
// An item keeps one accessibility interface for as long as it stands where it is, registered with
// Qt (QAccessible::registerAccessibleInterface) and handed out by its widget's interface as a
// child: ItemInterfaces keeps them, by index, and lets them go with the widget or its items.

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>

class QAbstractItemView;
class QModelIndex;
class QTreeView;

namespace kq {

class FocusedItemAnnouncer {
public:
    // `item` gives the interface of the item the keyboard is on now, or null for none.
    FocusedItemAnnouncer(QWidget* widget, std::function<QAccessibleInterface*()> item);

    // Announces the item now, if the widget has the keyboard and a reader listens.
    void announce() const;
    // The same at the end of this event-loop turn (for focus-in handlers).
    void announceSoon() const;

private:
    QPointer<QWidget> widget_;
    std::function<QAccessibleInterface*()> item_;
};

// Makes a plain widget a group that screen readers announce by its accessible name as the focus
// enters it (an inspector named after what it shows); call before anything asks for its
// accessibility. Without it such a widget is a nameless filler to them. A group that is one focus
// stop with a ring over widgets inside it gives `focusedItem`, the one the ring is on: its focused
// child while it has the keyboard.
void makeAccessibleGroup(QWidget* widget, std::function<QWidget*()> focusedItem = {});

// An item view's current row as what has the keyboard, announced at the end of this turn if the
// view has it. Qt announces only the view when it takes the focus.
void announceCurrentRowSoon(QAbstractItemView* view);

// The accessibility interface of an item view's row at `index` (a tree's rows counted as shown).
QAccessibleInterface* cellOf(QAbstractItemView* view, const QModelIndex& index);
// Tells readers that a tree's group row opened or closed.
void announceExpansion(QTreeView* view, const QModelIndex& index);

// The accessibility interface of a widget; null for none.
QAccessibleInterface* accessibleOf(QWidget* widget);

// Tells readers that an item's states changed (selected, checked, focused, …); a change of selection
// is told as a selection event too.
void announceStateChange(QAccessibleInterface* item, bool selected, bool checked = false);
// Tells readers that an item's description changed (a hint that comes and goes).
void announceDescriptionChange(QAccessibleInterface* item);

// Tells readers `text` about `widget`: what it just did ("Added user Macro"), or a change the
// accessibility bridge passes on no event for. The widget's description says it (readers read the
// description of what has the keyboard when it changes) until the keyboard leaves the widget, when
// its own description is back. announceToFocus() tells it about what has the keyboard (else the
// active window).
void announceOn(QWidget* widget, const QString& text);
void announceToFocus(const QString& text);

// An item a widget draws itself (a cell, a segment), with no object of its own: a leaf whose
// parent is the widget's interface. Subclasses say what it is and where.
class DrawnItemAccessible : public QAccessibleInterface {
public:
    explicit DrawnItemAccessible(QWidget* owner) : owner_(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<QWidget> owner_;
};

class ItemInterfaces {
public:
    using Make = std::function<QAccessibleInterface*(std::size_t index)>;
    explicit ItemInterfaces(Make make) : make_(std::move(make)) {}
    ~ItemInterfaces();
    ItemInterfaces(const ItemInterfaces&) = delete;
    ItemInterfaces& operator=(const ItemInterfaces&) = delete;

    // The item's interface, made on first use.
    QAccessibleInterface* at(std::size_t index);
    // Lets go of the interfaces of items from `count` on (the widget now has fewer).
    void keepFirst(std::size_t count);
    // The index of an interface handed out, if it is one of these.
    std::optional<std::size_t> indexOf(const QAccessibleInterface* item) const;

private:
    Make make_;
    std::map<std::size_t, unsigned> ids_; // index -> registered interface id
};

} // namespace kq
