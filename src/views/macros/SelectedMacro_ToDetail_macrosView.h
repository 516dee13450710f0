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

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/ViewContext.h"
#include "model/Uuid.h"

class QGridLayout;
class QVBoxLayout;

namespace kq {

class RecordingFlag;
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
    void stepDoubleClicked();
    // The modifier popover while it is open.
    QWidget* popover() const { return popover_; }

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

private:
    void follow();
    void refresh();
    void rebuild();
    void buildRows();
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
        QPointer<QWidget> slot; // none for the last step
    };
    std::map<const ToDetail_macro*, Column> columns_;
    double builtKeySize_ = 0.0;
    Uuid revealed_; // the step last brought into sight
};

} // namespace kq
