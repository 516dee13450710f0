#pragma once

// The combos of the edited condition slot and layer, beside the keyboard in the combo tab. The
// rows show the combos sorted by key count (the store keeps its order) or, with the header's
// switch off, in stored order, where they can be dragged to a new place. "Add Combo" appends an
// empty combo; a target-palette key dropped on the footer appends a combo sending it; a row's
// "delete" takes its combo out of the list. The list is as tall as the drawn main device where the
// editor has the room; lower, its rows scroll and the header and "Add Combo" stay in sight.
//
// The rows are an item view over ComboListModel: a delegate paints each row and its key count,
// the arrow keys, Home/End and Page Up/Down select, Delete does what the row's "delete" does and
// the menu key opens the row's menu. Each row's ComboRowView lies over its painted row and takes
// the pointer (click, double-click, drops, the hover popover, the drag that moves the row).

#include <QWidget>

#include <memory>
#include <set>
#include <vector>

#include "model/actions/ComboCollection.h"
#include "views/widgets/FreshOnReturn.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"

class QAbstractButton;
class QListView;
class QStyle;
class QMenu;
class QMimeData;

namespace kq {

class ComboListModel;
class Configuration;
class ComboRowView;
class CustomizeKey_to;
class RecordingFlag;
class SwitchButton;

class ComboListView : public QWidget, public FreshOnReturn {
    Q_OBJECT
public:
    explicit ComboListView(const ViewContext& context, QWidget* parent = nullptr);
    // The width of the list's pane in the editor: the list and room for its scroll bar.
    static int paneWidth(const QStyle& style);
    // The height of the list's pane showing `rows` rows between its header and its footer.
    static int paneHeight(int rows);

    static inline const QString kSortHelp = QStringLiteral("Descending order of simultaneouses");
    static inline const QString kRowMime = QStringLiteral("application/x-keyquilt-combo-row");

    bool isSorted() const { return isSorted_; }
    void setSorted(bool sorted);
    // Shown again after a tab change: sorted, as a new list is.
    void startAfresh() override { setSorted(true); }
    // The combos the rows show, in order.
    ComboArray::Combos sortedCombos() const;
    // The row widgets, in the order shown.
    std::vector<ComboRowView*> rows() const;
    QListView* listView() const { return view_; }
    ComboListModel* model() const { return model_; }
    // A row's key count label as painted, and where it sits in the list view's viewport.
    QString countText(int row) const;
    QRectF countLabelRect(int row) const;
    QAbstractButton* addButton() const { return addButton_; }
    QWidget* footer() const { return footer_; }
    SwitchButton* sortSwitch() const { return sortSwitch_; }
    const std::shared_ptr<RecordingFlag>& nextIndicator() const { return nextIndicator_; }

    void addCombo();
    void addCombo(const CustomizeKey_to& customizeKey);
    void deleteCombo(const std::shared_ptr<Combo>& combo);
    void replaceCombo(const std::shared_ptr<Combo>& combo, const std::shared_ptr<Combo>& with);
    // Reorders the stored list: the combos at `offsets` go before the one that stood at
    // `destination`. Only while the list shows the stored order.
    void moveCombos(const std::set<std::size_t>& offsets, std::size_t destination);
    // Selects the combo and records its key, walking on, as a double-click on its row does.
    void recordCombo(const std::shared_ptr<Combo>& combo);
    // The row's menu ("Record Key", "delete"); the caller owns it.
    QMenu* rowMenu(const std::shared_ptr<Combo>& combo, QWidget* parent = nullptr);
    // Handles a drop on the footer; false when nothing was dropped.
    bool dropOnFooter(const QMimeData* data);

    std::shared_ptr<Configuration> configuration() const { return context_.viewModel.configuration(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void rebuild();
    void onBatch(const ModelWatcher::Batch& batch);
    void makeRowWidgets(int first, int last);
    void showSelection();
    void currentPicked(const QModelIndex& current);
    std::shared_ptr<Combo> append(std::shared_ptr<Combo> combo);
    int rowIndexAt(QPoint viewportPos) const;
    void startRowDrag(ComboRowView* row);
    double keySize() const;
    // "Add Combo" is offered while the configuration has room for a combo.
    void showRoom();
    // Whether it has room for one more; if not, says so under "Add Combo".
    bool hasRoom();
    static QString comboLimitText();

    ViewContext context_;
    bool isSorted_ = true;
    std::shared_ptr<RecordingFlag> nextIndicator_;
    SwitchButton* sortSwitch_;
    ComboListModel* model_;
    QListView* view_;
    QWidget* footer_;
    QAbstractButton* addButton_;
    double height_ = 300;
    bool showingSelection_ = false;
};

} // namespace kq
