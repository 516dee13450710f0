#pragma once

// The step editor of the macro tab: the selected macro's steps left to right in rows of ten, each
// a step cell (ToDetail_macroView), with a "plus" before the first step, an arrow that inserts
// after every other step, a "plus" after the last step, and a trash button on every cell. A macro
// without steps shows one "plus" that fills in the hello! sample. Clicks insert letter steps; a
// target palette key dropped on a control inserts that key. Every action looks its step up by id
// when it runs (see MacroStepEdits.h).
//
// The step the inspector's list selects is scrolled into sight in the area the view lies in.
//
// The step cell: a click selects the step; a double click selects it and records the next key
// into it (the recorder then walks on through the macro); a target palette key dropped on it
// replaces its output.
//
// By keyboard the editor is one focus stop. Its places run in reading order, each insertion
// control between the steps it stands between: the arrow keys move the ring from place to place
// (Up and Down by a row), Home and End go to the first and the last, Space or Return does what a
// click does (selects a step, inserts at a control; the ring then goes to the new step), Delete
// removes the step, and the menu key opens a step's modifier switches, followed by "Record Key"
// (the keyboard's double-click). The ring shows for focus
// that came by the keyboard; a click puts it on the clicked place unseen (the first arrow key
// shows it there), a right press leaves it, and a step selected elsewhere takes it along.

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/Uuid.h"
#include "platform/AccessibleFocus.h"
#include "viewstate/ViewContext.h"

class QGridLayout;
class QVBoxLayout;

namespace kq {

class HoverSymbolButton;
class RecordingFlag;
enum class RecordingStart;
enum class StepDropPlace;
class ToDetail_macro;

class ToDetail_macroView : public QWidget {
    Q_OBJECT
public:
    ToDetail_macroView(const ViewContext& context, std::shared_ptr<ToDetail_macro> step,
                       std::shared_ptr<RecordingFlag> nextIndicator, QWidget* parent = nullptr);

    const std::shared_ptr<ToDetail_macro>& step() const { return step_; }
    bool isSelectedStep() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void stepClicked();
    void stepDoubleClicked(RecordingStart start);
    // The modifier popover while it is open.
    QWidget* popover() const { return popover_; }
    // Opens the modifier switches; opened from the keyboard, they take the focus and a "Record Key"
    // button follows them.
    void openModifierSwitches(bool byKeyboard);

    // The step editor's keyboard ring is on this cell.
    void setFocusMarked(bool marked);
    bool isFocusMarked() const { return focusMarked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A drag's payload comes from the drag cache: decoded once for all the cells it passes.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    double keySize() const;

    ViewContext context_;
    std::shared_ptr<ToDetail_macro> step_;
    std::shared_ptr<RecordingFlag> nextIndicator_;
    QPointer<QWidget> popover_;
    bool focusMarked_ = false;
    bool quietUntilLeave_ = false; // a drag came over the step: no popover until the pointer leaves
};

class SelectedMacro_ToDetail_macrosView : public QWidget {
    Q_OBJECT
public:
    explicit SelectedMacro_ToDetail_macrosView(const ViewContext& context, double keySize = 50.0,
                                               QWidget* parent = nullptr);

    const std::shared_ptr<RecordingFlag>& nextIndicator() const { return nextIndicator_; }
    // The rows as built: per row its step cells in order.
    int rowCount() const;
    QList<ToDetail_macroView*> cells() const;

    // The place the keyboard ring is at: 2i + 1 is step i, 2i the insertion control in front of
    // it (2n after the last of n steps); a macro without steps has one place, its "plus". The
    // ring shows while the editor has the focus.
    int cursor() const { return cursor_; }
    void setCursor(int place);
    // The cell or control at the ring; null while there is none.
    QWidget* cursorItem() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void refresh();
    void rebuild();
    void buildRows();
    int lastPlace() const { return items_.empty() ? -1 : int(items_.size()) - 1; }
    // Takes the ring to a place after the steps changed: to its step where that step still is,
    // else to the place of the same number (a step's place to the last step).
    void placeCursor();
    void showCursor();
    void revealCursor();
    void moveCursor(int key);
    void activateCursor();
    void deleteAtCursor();
    // Watches presses on a cell or control, so a click takes the ring there.
    void followPresses(QWidget* item);
    // Scrolls the selected step into sight in the area this view lies in, once per selection.
    void revealSelectedStep();
    // Whether the configuration has room for another step, and the inserts offered accordingly.
    bool hasRoom() const;
    void showRoom();

    ViewContext context_;
    double keySize_;
    std::shared_ptr<RecordingFlag> nextIndicator_;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_;
    int rows_ = 0;
    std::optional<std::vector<std::shared_ptr<ToDetail_macro>>> builtSteps_;
    // A step's column (cell and trash) and the arrow after it, reused while the step stays.
    struct Column {
        QPointer<QWidget> column;
        QPointer<ToDetail_macroView> cell;
        QPointer<QWidget> slot;             // none for the last step
        QPointer<HoverSymbolButton> button; // the slot's arrow
    };
    std::map<const ToDetail_macro*, Column> columns_;
    double builtKeySize_ = 0.0;
    // The pieces of buildRows: a macro without steps gets the one "plus"; else each row of steps
    // gets its columns (reused from `previous` where the step stays) and the controls between them.
    struct RowMeasures;
    RowMeasures rowMeasures(double keySizeNow) const;
    void buildEmptyMacroRow(QVBoxLayout& rowsLayout, const RowMeasures& m);
    // Names the insertion and delete controls after the steps they stand by.
    void nameControlsByPlace(const std::vector<std::shared_ptr<ToDetail_macro>>& steps);
    QWidget* buildStepRow(const std::vector<std::shared_ptr<ToDetail_macro>>& steps, std::size_t r, const Uuid& lastID,
                          std::map<const ToDetail_macro*, Column>& previous, const RowMeasures& m);
    std::pair<QWidget*, ToDetail_macroView*> makeStepColumn(const std::shared_ptr<ToDetail_macro>& step,
                                                            const RowMeasures& m);
    static void placeInRow(QWidget* row, QWidget* control, int boundary, const RowMeasures& m);
    // The insertion control (a button in its drop slot) at `boundary` of the row, for `place` by step `id`.
    std::pair<QWidget*, HoverSymbolButton*> placeStepControl(QWidget* row, int boundary, const Uuid& id,
                                                             StepDropPlace place, const RowMeasures& m);

    // The cells and controls by place (see cursor()).
    std::vector<QPointer<QWidget>> items_;
    int cursor_ = -1; // none chosen yet for this macro
    // The ring shows while the focus came by the keyboard, not after a click (until an arrow key).
    bool ringWanted_ = true;
    std::optional<Uuid> cursorStep_;
    const void* cursorMacro_ = nullptr;
    QPointer<QWidget> announced_; // the place screen readers last heard of
    bool focusComingIn_ = false;
    FocusedItemAnnouncer announcer_{this, [this] { return accessibleOf(cursorItem()); }};
    bool revealAfterBuild_ = false;
    Uuid revealed_; // the step last brought into sight
};

} // namespace kq
