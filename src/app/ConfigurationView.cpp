#include "app/ConfigurationView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IntroductionView.h"
#include "app/support/SheetParts.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "views/widgets/FreshOnReturn.h"
#include "runtime/LayoutHold.h"
#include "views/widgets/SegmentedControl.h"
#include "runtime/SlideTransition.h"
#include "platform/SymbolImage.h"
#include "runtime/WorkAhead.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

#include <functional>

namespace kq {
namespace {

// A set of editor tabs.
struct TabSet {
    unsigned bits = 0;
    constexpr bool contains(SelectedTab tab) const { return (bits >> static_cast<unsigned>(tab)) & 1U; }
    friend constexpr TabSet operator|(TabSet a, TabSet b) { return {a.bits | b.bits}; }
};

constexpr TabSet tabSet(SelectedTab tab) { return {1U << static_cast<unsigned>(tab)}; }

// The names the slot table uses.
struct Tab {
    static constexpr TabSet macro = tabSet(SelectedTab::macro);
    static constexpr TabSet deviceEdit = tabSet(SelectedTab::deviceEdit);
    static constexpr TabSet remap = tabSet(SelectedTab::remap);
    static constexpr TabSet combo = tabSet(SelectedTab::combo);
    static constexpr TabSet every = macro | deviceEdit | remap | combo;
};

enum class Row { condition, main, palette };

struct SlotEntry {
    HostedViews::Pane HostedViews::*factory;
    Row row;
    int stretch;
    TabSet tabs;
};

#define KQ_EDITOR_SLOT_ENTRY(slot, factory, row, stretch, tabs)                                                        \
    SlotEntry{&HostedViews::factory, Row::row, stretch, tabs},
constexpr std::array<SlotEntry, ConfigurationView::slotCount> kSlots{{KQ_EDITOR_SLOTS(KQ_EDITOR_SLOT_ENTRY)}};
#undef KQ_EDITOR_SLOT_ENTRY

QString tabLabel(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::macro: return QStringLiteral("Macro");
    case SelectedTab::deviceEdit: return QStringLiteral("DeviceEdit");
    case SelectedTab::remap: return QStringLiteral("Remap");
    case SelectedTab::combo: return QStringLiteral("Combo");
    }
    return {};
}

// Where each slot's view comes in from and goes out to when the tab changes; the palette panel
// is in every tab and never moves.
std::optional<SlideEdge> slideEdge(ConfigurationView::Slot slot) {
    using Slot = ConfigurationView::Slot;
    switch (slot) {
    case Slot::selectConditionAndLayer: return SlideEdge::bottom;
    case Slot::comboList: return SlideEdge::trailing;
    case Slot::allDevice: return SlideEdge::trailing;
    case Slot::macro: return SlideEdge::leading;
    default: return std::nullopt;
    }
}

// The editor's column. Before it lays its rows out it tells the palette panel how high it may be,
// so that the panel gives way first: it keeps at most its own height, and no more than what is
// left once the drawn keyboard has its rows; below that it keeps its least height and the
// keyboard scrolls. The room counted for rows 1 and 2 is the same in every tab, so the panel
// stays where it is when the tab changes.
class EditorColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    std::function<void(const QRect&)> beforeLayout;
    std::function<void()> afterLayout;

    void setGeometry(const QRect& rect) override {
        if (beforeLayout) beforeLayout(rect);
        QVBoxLayout::setGeometry(rect);
        if (afterLayout) afterLayout();
    }
};

// The height counted for the condition and layer selector (row 2), in every tab: its height on
// one line, the same for every slot (a narrow column gives its second line from the keyboard).
constexpr int kConditionRowRoom = 76;

// The room a view takes in its row, kept blank while the view is not shown: as high as the view
// would be at the room's width, which for a view whose height follows its width is asked of it.
class KeptRoom : public QWidget {
public:
    using QWidget::QWidget;
    void keepFor(QWidget* view) {
        of_ = view;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return of_ && of_->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        if (!of_) return 0;
        return of_->hasHeightForWidth() ? of_->heightForWidth(width) : of_->sizeHint().height();
    }
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return of_ ? QSize(0, of_->minimumSizeHint().height()) : QSize(0, 0); }

private:
    QPointer<QWidget> of_;
};

// A view's height at `width`: what it asks for at that width where its height follows its width.
int heightAt(const QWidget& view, int width) {
    return view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
}

} // namespace

ConfigurationView::ConfigurationView(const ViewContext& context, const HostedViews& views, QWidget* parent)
    : QWidget(parent), context_(context), views_(views) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    introduction_ = new IntroductionView(introductionMessages(), pages_);
    pages_->addWidget(introduction_);

    editor_ = new QWidget(pages_);
    auto* column = new EditorColumn(editor_);
    column_ = column;
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(10);

    auto* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    tabPicker_ = new SegmentedControl(editor_);
    tabPicker_->setObjectName(QStringLiteral("CustomTab"));
    // Its title is not shown; screen readers hear what it picks.
    tabPicker_->setAccessibleName(tr("Editor Tab"));
    for (SelectedTab tab : allSelectedTabs()) tabPicker_->addSegment(tabLabel(tab), static_cast<int>(tab));
    tabPicker_->setMaximumWidth(800);
    tabPicker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(tabPicker_, &SegmentedControl::activated, this, &ConfigurationView::chooseTab);

    help_ = makeHoverButton(QStringLiteral("questionmark"), palette().color(QPalette::Highlight), editor_);
    help_->setObjectName(QStringLiteral("help"));
    help_->setToolTip(tr("How to use"));
    help_->setAccessibleName(tr("How to use"));
    // A Tab stop like every control: a keyboard user asks where the how-to is too.
    help_->setFocusPolicy(Qt::TabFocus);
    connect(help_, &QToolButton::clicked, this, [this] {
        printDiagnostic("open URL of how to use");
        // No help page to open on this platform: the how-to is the README's, and this says where.
        auto* box = new QMessageBox(QMessageBox::Information, tr("How to use"),
                                    tr("How to use Keyquilt is told in the README.md file of its source: "
                                       "\u201CThe first five minutes\u201D walks through a first remapping, and "
                                       "\u201CThe keyboard\u201D lists every key."),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("howToUse"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });

    row1->addStretch(1);
    row1->addWidget(tabPicker_, 8);
    row1->addWidget(help_);
    row1->addStretch(1);
    column->addLayout(row1);

    // Rows 2 to 4 hold the hosted views; the main row takes the height left over.
    for (Row row : {Row::condition, Row::main, Row::palette}) {
        QBoxLayout* layout = row == Row::main ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        if (row == Row::main) layout->setSpacing(10);
        column->addLayout(layout, row == Row::main ? 1 : 0);
        rows_[static_cast<std::size_t>(row)] = layout;
    }
    conditionRoom_ = new KeptRoom(editor_);
    conditionRoom_->setObjectName(QStringLiteral("conditionRoom"));
    conditionRoom_->hide();
    rows_[static_cast<std::size_t>(Row::condition)]->addWidget(conditionRoom_);
    // No height, so an empty row takes no room nor spacing.
    selectorWidth_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    rows_[static_cast<std::size_t>(Row::condition)]->addSpacerItem(selectorWidth_);
    // Joins the pages when a configuration is first shown: until then nothing measures it (its
    // tab picker is measured in a font of its own, which the first frame would wait for).
    editor_->hide();
    column->beforeLayout = [this, column, row1](const QRect& rect) {
        const QMargins margins = column->contentsMargins();
        // First where the combo list goes: the keyboard's place in its row follows from it.
        listAside_ = listGoesAside(rect.width() - margins.left() - margins.right());
        placeComboList();
        QWidget* panel = hosted_[static_cast<std::size_t>(Slot::palettes)];
        if (!panel || !shown_) return;
        // The selector's row at this width, also in a tab without it (deviceEdit, macro): the palettes
        // keep their height and place in every tab, and the main row takes the selector's room there.
        const std::size_t slot = static_cast<std::size_t>(Slot::selectConditionAndLayer);
        const QWidget* selector = hosted_[slot] ? hosted_[slot] : kept_[slot];
        const int width = rect.width() - margins.left() - margins.right();
        const int condition = (selector ? heightAt(*selector, width) : kConditionRowRoom) + column->spacing();
        const int left = rect.height() - margins.top() - margins.bottom() - row1->sizeHint().height() - condition -
                         2 * column->spacing();
        const int least = panel->minimumSizeHint().height();
        // The keys are fitted to the height the palettes at their least would leave.
        // The keyboard as the tabs that show it fit it, also while it is kept for them (macro).
        const std::size_t keys = static_cast<std::size_t>(Slot::allDevice);
        int keyboard = views_.keyboardHeight
                           ? views_.keyboardHeight(*shown_, hosted_[keys] ? hosted_[keys] : kept_[keys],
                                                   QSize(width, left - least))
                           : 0;
        // Room for a few combos beside a keyboard fitted low (and for a combo's popover beside them,
        // clear of the palettes), the same in every tab so the palettes stay where they are.
        if (views_.comboListHeight) keyboard = std::max(keyboard, views_.comboListHeight());
        panel->setMaximumHeight(std::max(least, std::min(panel->sizeHint().height(), left - keyboard)));
    };

    // The drawn keyboard is placed in the whole main row, also while the combo list takes the
    // row's left part, so switching tabs does not move it.
    column->afterLayout = [this] {
        QWidget* keyboard = hosted_[static_cast<std::size_t>(Slot::allDevice)];
        if (!keyboard || !views_.placeKeyboard) return;
        QBoxLayout* row = rows_[static_cast<std::size_t>(Row::main)];
        // Measured without building the list: it is the combo tab's, and may never be shown.
        const std::size_t slot = static_cast<std::size_t>(Slot::comboList);
        const QWidget* list = hosted_[slot] ? hosted_[slot] : kept_[slot];
        // A list whose pane narrows while it does not scroll counts at its widest, so the keyboard
        // does not move when its scroll bar comes or goes.
        // A list aside takes nothing of the row, in any tab.
        const int side = listAside_ ? -1
                         : list     ? (list->maximumWidth() < QWIDGETSIZE_MAX ? list->maximumWidth() : list->width())
                         : views_.comboListView && views_.comboListWidth ? views_.comboListWidth(*style())
                                                                         : -1;
        // The most height the keyboard's row can have: all the keyboard and palette rows share but
        // the palettes' least, whichever way they share it now.
        QWidget* panel = hosted_[static_cast<std::size_t>(Slot::palettes)];
        const QBoxLayout* palettes = rows_[static_cast<std::size_t>(Row::palette)];
        const int room =
            panel ? row->geometry().height() + palettes->geometry().height() - panel->minimumSizeHint().height() : 0;
        views_.placeKeyboard(keyboard, row->geometry().left(), side < 0 ? 0 : side + row->spacing(), room);
    };

    exportAction_ =
        new QAction(SymbolImage::icon(QStringLiteral("square.and.arrow.up")), tr("export configuration"), this);
    exportAction_->setObjectName(QStringLiteral("exportConfiguration"));
    exportAction_->setToolTip(tr("export configuration"));
    exportAction_->setEnabled(static_cast<bool>(views_.exportSheet));
    connect(exportAction_, &QAction::triggered, this, &ConfigurationView::presentExportSheet);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &ConfigurationView::configurationChanged);
    configurationChanged();
}

ConfigurationView::~ConfigurationView() {
    // Its views go after this part of it: they tell it nothing then.
    for (QWidget* view : hosted_)
        if (view) view->disconnect(this);
    for (QWidget* view : kept_)
        if (view) view->disconnect(this);
    // The combo list aside is this view's, though the inspector column holds it.
    if (QWidget* list = hosted_[static_cast<std::size_t>(Slot::comboList)]
                            ? hosted_[static_cast<std::size_t>(Slot::comboList)]
                            : kept_[static_cast<std::size_t>(Slot::comboList)];
        list && list->parentWidget() != editor_)
        delete list;
}

void ConfigurationView::setVisible(bool visible) {
    // Made the current page of the window's stack as the window is made: laid out with the window.
    const LayoutWithWindow layout(*this, visible);
    QWidget::setVisible(visible);
}

bool ConfigurationView::showsIntroduction() const { return pages_->currentWidget() == introduction_; }

std::optional<QString> ConfigurationView::title() const {
    if (!shown_) return std::nullopt;
    return QString::fromStdString(shown_->name());
}

void ConfigurationView::configurationChanged() {
    if (context_.viewModel.isPlaceholder()) {
        clearSlots();
        shown_.reset();
        context_.watcher.unwatch(this);
        if (exportSheet_) exportSheet_->close();
        exportAction_->setVisible(false);
        pages_->setCurrentWidget(introduction_);
        emit titleChanged();
        return;
    }
    if (context_.viewModel.configuration() != shown_) {
        clearSlots();
        shown_ = context_.viewModel.configuration();
        context_.watcher.unwatch(this);
        context_.watcher.watchConfiguration(this, shown_.get(),
                                            [this](const ModelWatcher::Batch& batch) { modelChanged(batch); });
    }
    if (pages_->indexOf(editor_) < 0) pages_->addWidget(editor_);
    pages_->setCurrentWidget(editor_);
    exportAction_->setVisible(true);
    layoutForTab(false);
    makeOtherTabsAhead();
    emit titleChanged();
}

void ConfigurationView::modelChanged(const ModelWatcher::Batch& batch) {
    if (!shown_) return;
    if (ModelWatcher::touches(batch, shown_.get(), Configuration::nameField)) emit titleChanged();
    if (ModelWatcher::touches(batch, shown_.get(), Configuration::selectionsField) ||
        ModelWatcher::touches(batch, shown_->selections().get(), Selections::tabField)) {
        // A tab change shows and hides a dozen views, here and in the views that follow the same
        // batch: the editor's column is laid out once, with all of them in place.
        holdLayout(column_);
        layoutForTab(true);
        workAhead(this, [this] { prepareSlideOut(editor_); });
    }
}

void ConfigurationView::chooseTab(int index) {
    if (!shown_) return;
    const auto tab = static_cast<SelectedTab>(tabPicker_->tag(index));
    // View state: saved with the configuration, never an undo step.
    if (shown_->selections()->tab() == tab) return;
    shown_->selections()->setTab(tab);
    // Handled in the click: a frame already due (the window still drawing what it opened) then
    // shows the tab, not the last tab's views under the new segment before the tab comes.
    context_.watcher.flush();
}

void ConfigurationView::layoutForTab(bool animate) {
    const SelectedTab tab = shown_->selections()->tab();
    // A change while the last one still moves starts from where that one ends.
    finishSlides(editor_);
    tabPicker_->setCurrentTag(static_cast<int>(tab));
    // The views that leave first: a picture of each is taken from the window's last frame, which
    // only holds it while no view that comes is shown over it.
    for (std::size_t i = 0; i < slotCount; ++i)
        if (!kSlots[i].tabs.contains(tab)) setSlot(static_cast<Slot>(i), false, animate);
    for (std::size_t i = 0; i < slotCount; ++i)
        if (kSlots[i].tabs.contains(tab)) setSlot(static_cast<Slot>(i), true, animate);
    // The selector's row keeps no blank room in the deviceEdit tab: a low window needs that height
    // for the keyboard, whose keys are sized to its pane in every tab anyway.
    const std::size_t selector = static_cast<std::size_t>(Slot::selectConditionAndLayer);
    if (!hosted_[selector] && !kept_[selector]) {
        makeSlotAhead(Slot::selectConditionAndLayer); // made only to be measured
    }
    QWidget* left = kept_[selector];
    // As high as the selector at the row's width (its least width is kept below, in every tab).
    static_cast<KeptRoom*>(conditionRoom_)->keepFor(left);
    conditionRoom_->setVisible(false);
    // The selector's least width in every tab, the macro tab too: were the editor's least width to
    // change with the tab, the window's columns would share the width anew (a narrow window's
    // splitter moves a pixel), and the whole window would be painted again with the tab.
    const QWidget* measured = hosted_[selector] ? hosted_[selector] : left;
    const int least = measured ? measured->minimumSizeHint().width() : 0;
    if (selectorWidth_->sizeHint().width() != least) {
        selectorWidth_->changeSize(least, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        rows_[static_cast<std::size_t>(Row::condition)]->invalidate();
    }
}

void ConfigurationView::makeOtherTabsAhead() {
    // First the memory of the picture the views on show leave as, at the next tab change.
    workAhead(this, [this] { prepareSlideOut(editor_); });
    // The views of the tabs not shown yet are made hidden while the window is idle, each in a piece
    // of its own, so that a tab's first showing only shows them (the drawn keyboard, above all,
    // which the macro tab has none of).
    for (std::size_t i = 0; i < slotCount; ++i) {
        if (hosted_[i] || kept_[i]) continue;
        workAhead(this, [this, i, configuration = shown_.get()] {
            if (shown_.get() != configuration || hosted_[i] || kept_[i]) return;
            const auto slot = static_cast<Slot>(i);
            makeSlotAhead(slot);
            QWidget* made = kept_[i];
            QBoxLayout* layout = rows_[static_cast<std::size_t>(kSlots[i].row)];
            const int at = made ? layout->indexOf(made) : -1;
            if (at < 0) return;
            // The row as the views on show take it.
            const auto shownIn = [](QBoxLayout* in) {
                QRect rect;
                for (int item = 0; item < in->count(); ++item)
                    if (QWidget* shown = in->itemAt(item)->widget(); shown && shown->isVisible())
                        rect |= shown->geometry();
                return rect;
            };
            QRect row = shownIn(layout);
            if (row.isEmpty()) row = layout->geometry();
            QSize size = made->sizeHint().expandedTo(made->minimumSizeHint());
            if (kSlots[i].row == Row::main) {
                // The main row takes the condition row's room in a tab without it (macro).
                const QRect condition = shownIn(rows_[static_cast<std::size_t>(Row::condition)]);
                const bool conditionShown = !condition.isEmpty();
                const bool conditionWanted = !(kSlots[i].tabs.bits == Tab::macro.bits);
                if (conditionShown && !conditionWanted) row.setTop(condition.top());
                if (!conditionShown && conditionWanted) {
                    const QWidget* selector = kept_[static_cast<std::size_t>(Slot::selectConditionAndLayer)];
                    row.setTop(row.top() + (selector ? heightAt(*selector, row.width()) : kConditionRowRoom) +
                               column_->spacing());
                }
                size.setHeight(row.height());
                if (kSlots[i].stretch > 0) size.setWidth(row.width());
            } else {
                size.setWidth(row.width());
                size.setHeight(heightAt(*made, row.width()));
            }
            // Readied outside its row, so the views on show keep their places meanwhile.
            const int stretch = layout->stretch(at);
            const Qt::Alignment alignment = layout->itemAt(at)->alignment();
            layout->removeWidget(made);
            warmUp(made, size.boundedTo(made->maximumSize()));
            layout->insertWidget(at, made, stretch, alignment);
        });
    }
}

void ConfigurationView::setSlot(Slot slot, bool wanted, bool animate) {
    const std::size_t index = static_cast<std::size_t>(slot);
    QWidget*& hosted = hosted_[index];
    // A view that leaves is kept hidden and comes back as it was, but for its own view state,
    // which starts afresh: switching tabs builds nothing twice for one configuration.
    QWidget*& kept = kept_[index];
    if (!wanted) {
        if (hosted) {
            if (animate) slideOutOfEditor(slot, hosted);
            hosted->hide();
            kept = std::exchange(hosted, nullptr);
            // Hidden, it follows no notice; it catches up once, when it shows again.
            context_.watcher.park(kept);
        }
        return;
    }
    if (hosted) return;
    if (kept) {
        hosted = std::exchange(kept, nullptr);
        context_.watcher.unpark(hosted);
        startViewsAfresh(hosted);
        hosted->show();
        if (animate) slideIntoEditor(slot, hosted);
        return;
    }
    hosted = makeSlotView(slot);
    if (!hosted) return;
    placeComboList();
    hosted->show();
    if (animate) slideIntoEditor(slot, hosted);
}

void ConfigurationView::makeSlotAhead(Slot slot) {
    const std::size_t index = static_cast<std::size_t>(slot);
    if (hosted_[index] || kept_[index]) return;
    kept_[index] = makeSlotView(slot);
    if (kept_[index]) context_.watcher.park(kept_[index]);
    placeComboList();
}

QWidget* ConfigurationView::makeSlotView(Slot slot) {
    const std::size_t index = static_cast<std::size_t>(slot);
    const SlotEntry& entry = kSlots[index];
    const HostedViews::Pane& factory = views_.*entry.factory;
    if (!factory) return nullptr;
    QWidget* made = factory(context_, editor_);
    if (!made) return nullptr;
    // The combo list aside goes with the inspector column, should that go first.
    if (slot == Slot::comboList)
        connect(made, &QObject::destroyed, this, [this, index, made] {
            if (hosted_[index] == made) hosted_[index] = nullptr;
            if (kept_[index] == made) kept_[index] = nullptr;
        });
    // Hidden until asked: a widget put into a shown layout shows only once the event loop turns,
    // after the frame already on its way, which would show the tab without it.
    made->hide();
    // Within its row, after the views of the slots before it in the table (the combo list counts
    // only while it is in the row).
    QBoxLayout* row = rows_[static_cast<std::size_t>(entry.row)];
    int position = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (QWidget* before = hosted_[i] ? hosted_[i] : kept_[i]; before && row->indexOf(before) >= 0) ++position;
    // A main view lower than the row (the macro editor) sits at its top, so the row still takes
    // all the height left over and the rows around it keep their places.
    const bool lower = entry.row == Row::main && !(made->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    row->insertWidget(position, made, entry.stretch, lower ? Qt::AlignTop : Qt::Alignment());
    return made;
}

void ConfigurationView::slideIntoEditor(Slot slot, QWidget* view) {
    // The combo list aside comes and goes with the inspector beside it, which does not slide.
    if (view->parentWidget() != editor_) return;
    if (const auto edge = slideEdge(slot)) slideIn(view, *edge);
}

void ConfigurationView::slideOutOfEditor(Slot slot, QWidget* view) {
    if (view->parentWidget() != editor_) return;
    if (const auto edge = slideEdge(slot)) slideOut(view, *edge, editor_);
}

void ConfigurationView::setComboListAside(QBoxLayout* place) {
    if (asideRoom_) asideRoom_->removeEventFilter(this);
    aside_ = place;
    asideRoom_ = place ? place->parentWidget() : nullptr;
    // The room aside comes and goes with the widget it is in: the editor's row decides anew.
    if (asideRoom_) asideRoom_->installEventFilter(this);
    column_->invalidate();
}

bool ConfigurationView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == asideRoom_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        column_->invalidate();
    return QWidget::eventFilter(watched, event);
}

QWidget* ConfigurationView::comboListAside() const {
    QWidget* list = hosted_[static_cast<std::size_t>(Slot::comboList)];
    return list && aside_ && aside_->indexOf(list) >= 0 ? list : nullptr;
}

bool ConfigurationView::listGoesAside(int rowWidth) const {
    if (!aside_ || !asideRoom_ || asideRoom_->isHidden() || !shown_ || !views_.comboListView ||
        !views_.comboListWidth || !views_.keyboardLeastWidth)
        return false;
    const int beside = views_.comboListWidth(*style()) + rows_[static_cast<std::size_t>(Row::main)]->spacing();
    return beside + views_.keyboardLeastWidth(*shown_) > rowWidth;
}

void ConfigurationView::placeComboList() {
    const std::size_t slot = static_cast<std::size_t>(Slot::comboList);
    QWidget* list = hosted_[slot] ? hosted_[slot] : kept_[slot];
    if (!list || !aside_) return;
    QBoxLayout* row = rows_[static_cast<std::size_t>(Row::main)];
    if ((aside_->indexOf(list) >= 0) == listAside_) return;
    // The same list moves, with its selection and focus: a slide of it ends first.
    finishSlides(editor_);
    const bool shown = !list->isHidden();
    QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == list || list->isAncestorOf(focus));
    if (listAside_) {
        row->removeWidget(list);
        aside_->insertWidget(0, list, 0, Qt::AlignHCenter);
        // Three whole combos at least; more scroll inside it, the inspector below scrolls too.
        list->setFixedHeight(views_.comboListHeight ? views_.comboListHeight() : list->sizeHint().height());
    } else {
        aside_->removeWidget(list);
        list->setMinimumHeight(0);
        list->setMaximumHeight(QWIDGETSIZE_MAX);
        list->setParent(editor_);
        row->insertWidget(0, list, kSlots[slot].stretch);
    }
    // Reparented, it is hidden: it shows again as it was.
    list->setVisible(shown);
    if (focused && shown) focus->setFocus(Qt::OtherFocusReason);
    emit comboListMoved();
}

std::vector<QWidget*> tabStopsIn(QWidget* root) {
    std::vector<QWidget*> stops;
    if (!root) return stops;
    // From the window, not from root: root may sit anywhere in the chain once its stops were
    // ordered, so stops ordered before keep that order and widgets made since (which join the
    // chain at its end) come after them.
    QWidget* const start = root->window();
    QWidget* at = start;
    do {
        // The cheap tests first: most widgets of the window take no Tab stop.
        if ((at->focusPolicy() & Qt::TabFocus) && !at->focusProxy() && (at == root || root->isAncestorOf(at)))
            stops.push_back(at);
        at = at->nextInFocusChain();
    } while (at && at != start);
    return stops;
}

std::vector<QWidget*> ConfigurationView::focusStops() const {
    std::vector<QWidget*> stops{tabPicker_, help_};
    const QWidget* aside = comboListAside();
    for (QWidget* hosted : hosted_)
        if (hosted != aside)
            for (QWidget* stop : tabStopsIn(hosted)) stops.push_back(stop);
    return stops;
}

void ConfigurationView::clearSlots() {
    releaseLayout(column_); // it must see the views go
    for (QWidget*& hosted : hosted_) delete std::exchange(hosted, nullptr);
    for (QWidget*& kept : kept_) delete std::exchange(kept, nullptr);
}

void ConfigurationView::presentExportSheet() {
    if (!shown_ || !views_.exportSheet) return;
    if (exportSheet_) {
        exportSheet_->raise();
        return;
    }
    QDialog* sheet = views_.exportSheet(context_, window());
    if (!sheet) return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    exportSheet_ = sheet;
    sheet->open();
}

} // namespace kq
