#pragma once

// Renaming a row of a list in place. The list shows names as text; a rename opens the row's
// editor (a line edit from the list's delegate) with the name selected and the focus in it, and
// ends when the user leaves it: Return ends it, Escape ends it with the name it had before; the
// focus going elsewhere (Tab goes on as from any field) and a click elsewhere in the window, on
// something that takes the focus or not, end it as Return does; so does leaving the menu bar that
// the keyboard (Alt) took the focus to. Return, Escape, a click on something that takes no focus
// and the way back from the menu bar give the focus back to the list. The editor writes the name as it is typed (its
// delegate or the caller binds it); a rename is never started by Tab or by typing.

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QLineEdit;

namespace kq {

class InlineRename : public QObject {
    Q_OBJECT
public:
    explicit InlineRename(QAbstractItemView* view);

    // Opens the editor of `row` (ending a rename of another row first); `restore` writes a name
    // back when Escape ends the rename. The editor, or null when the row has none.
    QLineEdit* start(const QModelIndex& row, std::function<void(const QString&)> restore);
    // Ends the rename, with the name it had before when `revert`; the focus goes back to the list
    // when the editor had it.
    void finish(bool revert = false);

    QLineEdit* field() const;
    // The row being renamed; invalid while none is.
    QModelIndex row() const { return row_; }
    bool isRenaming() const { return field_ != nullptr; }

signals:
    // A rename ended.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PressElsewhere;

    QAbstractItemView* view_;
    PressElsewhere* pressElsewhere_;
    // A widget, not a line edit: it is asked for while the field is being destroyed too.
    QPointer<QWidget> field_;
    QPersistentModelIndex row_;
    QString before_;
    std::function<void(const QString&)> restore_;
};

} // namespace kq
