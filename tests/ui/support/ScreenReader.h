#pragma once

// A screen reader's ear for the widget tests. Qt tells assistive technology nothing until a bridge
// to one says it listens (on a desktop, the accessibility bus); offscreen there is none. This
// turns Qt's accessibility on as such a bridge does and keeps what Qt would have told it: focus
// moves, state, name and description changes, each with what the reader would read then.

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <vector>

namespace kq::test {

struct Heard {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QAccessible::Id id = 0;   // the interface told about
    QPointer<QObject> object; // its object, or its parent's for an item without one
    QString name;
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
    bool focused = false;     // its state said so when it was told
    bool hadKeyboard = false; // it (or the widget it is an item of) had the keyboard then
};

class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    const std::vector<Heard>& heard() const;
    // The focus moves heard, in order.
    std::vector<Heard> focusMoves() const;
    // The last focus move heard; a Heard of no type when none.
    Heard lastFocus() const;
    void clear();
};

// What a reader reads as a widget's name: the label that names it (its buddy) where there is
// one, else its accessible name.
QString spokenName(QAccessibleInterface* item);

} // namespace kq::test
