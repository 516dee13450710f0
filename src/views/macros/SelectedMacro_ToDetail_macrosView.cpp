#include "model/document/KeyShape.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "model/Diagnostics.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "platform/DragPayload.h"
#include "recorder/core/RecordingFlag.h"
#include "views/keycap/KeyTopView.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/keycap/KeycapViews.h"
#include "views/keycap/core/KeycapLegends.h"
#include "views/widgets/PopoverFrame.h"
#include "views/macros/core/MacroStepEdits.h"
#include "views/widgets/FocusReasons.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

QString stepLimitText() { return QString::fromStdString(countLimitText(maxConfigurationMacroSteps, "macro steps")); }

// A drop target around an insertion button: a target palette key dropped on it is inserted. It
// stands over the edge between two step columns and takes the pointer only on its button and on
// the gap between the two cells (`gap` wide), so the cells keep their clicks up to their edges.
// A drop while the configuration has no room for another step is refused, and the slot says why.
class InsertionSlot : public QWidget {
public:
    InsertionSlot(std::function<bool(std::span<const DragClass>)> drop, std::function<bool()> hasRoom, QWidget* button,
                  QSize size, double gap)
        : drop_(std::move(drop)), hasRoom_(std::move(hasRoom)), gap_(std::max(0.0, gap)) {
        setAcceptDrops(true);
        button->setParent(this);
        setFixedSize(size);
        button->move((size.width() - button->width()) / 2, (size.height() - button->height()) / 2);
        QRegion area(button->geometry());
        const int strip = int(std::floor(gap_));
        if (strip > 0) area += QRect((size.width() - strip) / 2, 0, strip, size.height());
        setMask(area);
    }

protected:
    // The payload is decoded once per drag (the drag cache), not at every slot it enters.
    void dragEnterEvent(QDragEnterEvent* event) override {
        acceptDragIfUsed(event, [](const DragClass&) { return true; });
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        acceptDragIfUsed(event, [](const DragClass&) { return true; });
    }
    void dropEvent(QDropEvent* event) override {
        acceptDropIfApplied(event, [this](const DragClass& payload) {
            if (payload.customizeKey && !hasRoom_()) {
                showLimitNotice(this, stepLimitText());
                return false;
            }
            return drop_(std::span(&payload, 1));
        });
    }

private:
    std::function<bool(std::span<const DragClass>)> drop_;
    std::function<bool()> hasRoom_;
    double gap_;
};

// The recording marker after the last step: shown while the recorder waits for the key of a new
// step (the step editor's next-step flag). Centred on `centre` (in its parent), it draws a key's
// marker moved right and down by three margins: its dot lies left of the centre, so the widget
// may end at its parent's right edge. Takes no pointer events.
class NextStepMarker : public QWidget {
public:
    NextStepMarker(std::shared_ptr<RecordingFlag> flag, double keySize, QPoint centre, QWidget* parent)
        : QWidget(parent), flag_(std::move(flag)), keySize_(keySize) {
        const int across = std::min(int(std::ceil(keySize * 0.75)), parent->width() - 1 - centre.x());
        const int down = int(std::ceil(keySize * key_design::kCellHeight / key_design::kUnit * 0.75));
        setGeometry(centre.x() - across, centre.y() - down, 2 * across + 1, 2 * down + 1);
        setObjectName(QStringLiteral("nextStepMarker"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        subscription_ = flag_->subscribe([this](bool) { update(); });
    }
    bool showing() const { return flag_->value(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!flag_->value()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double k = keySize_;
        const double m = key_design::kKeytopMargin * k / key_design::kUnit;
        const QRectF keytop(m, m, k - 2 * m, key_design::kCellHeight * k / key_design::kUnit - 2 * m);
        const QPointF shift(3 * m, 3 * m);
        QRectF area = keytop;
        area.moveCenter(QRectF(rect()).center() + shift);
        RecordingIndicatorView{KeyMetrics{1.0, k}, KeyShape::square}.paint(painter, area, 1.0);
    }

private:
    std::shared_ptr<RecordingFlag> flag_;
    double keySize_;
    RecordingFlag::Subscription subscription_;
};

} // namespace

// --- the step cell ------------------------------------------------------------------------------

namespace {

// A step as screen readers hear it: a button named by what it types, selected when it is the
// selected step, focused while the editor's ring is on it and the editor has the keyboard.
class StepCellAccessible : public QAccessibleWidget {
public:
    explicit StepCellAccessible(ToDetail_macroView* cell) : QAccessibleWidget(cell, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        auto* cell = static_cast<ToDetail_macroView*>(widget());
        state.selectable = true;
        state.selected = cell->isSelectedStep();
        state.focusable = true;
        for (QWidget* up = cell->parentWidget(); up; up = up->parentWidget())
            if (auto* editor = qobject_cast<SelectedMacro_ToDetail_macrosView*>(up)) {
                state.focused = editor->hasFocus() && editor->cursorItem() == cell;
                break;
            }
        return state;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction())
            static_cast<ToDetail_macroView*>(widget())->stepClicked();
    }
};

QAccessibleInterface* stepCellAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kq::ToDetail_macroView") && object && object->isWidgetType())
        return new StepCellAccessible(static_cast<ToDetail_macroView*>(object));
    return nullptr;
}

} // namespace

ToDetail_macroView::ToDetail_macroView(const ViewContext& context, std::shared_ptr<ToDetail_macro> step,
                                       std::shared_ptr<RecordingFlag> nextIndicator, QWidget* parent)
    : QWidget(parent), context_(context), step_(std::move(step)), nextIndicator_(std::move(nextIndicator)) {
    static const bool installed = [] {
        QAccessible::installFactory(stepCellAccessibleFactory);
        return true;
    }();
    (void)installed;
    setAcceptDrops(true);
    setObjectName(QStringLiteral("ToDetail_macroView"));
    setAccessibleName(QString::fromStdString(step_->outputAndDisplay()->spokenName()));
    setFixedSize(sizeHint());
}

double ToDetail_macroView::keySize() const {
    const auto& configuration = context_.viewModel.configuration();
    return configuration ? configuration->displayKeySize() : 65.0;
}

QSize ToDetail_macroView::sizeHint() const {
    const double b = keySize();
    return {int(std::ceil(b)), int(std::ceil(b * key_design::kCellHeight / key_design::kUnit))};
}

bool ToDetail_macroView::isSelectedStep() const {
    const auto& configuration = context_.viewModel.configuration();
    return configuration && configuration->selections()->toDetail_macro()->id() == step_->id();
}

void ToDetail_macroView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double b = keySize();
    const double m = key_design::kKeytopMargin * b / key_design::kUnit;
    const QRectF keytop(m, m, b - 2 * m, b * key_design::kCellHeight / key_design::kUnit - 2 * m);
    KeyTopView{isSelectedStep(), QColor(Qt::white), KeyShape::square, 1.0}.paint(painter, keytop, b);
    const auto& shown = *step_->outputAndDisplay();
    // The modifier symbols stand left of the label, the pair centred on the keytop.
    const ModifierContentView modifiers{ModifierFlags::of(*step_->withModifier()), KeyMetrics{1.0, b},
                                        QColor(Qt::white)};
    const SFSymbolOrTextView label{QString::fromStdString(shown.display()), shown.isSFSymbol(),
                                   50.0 * b / key_design::kUnit, QColor(Qt::white)};
    const bool withModifiers = ModifierFlags::of(*step_->withModifier()).isWithModifier;
    const double modifierWidth = withModifiers ? modifiers.naturalSize().width() : 0.0;
    const double labelWidth = std::min(label.naturalSize().width(), keytop.width() - modifierWidth);
    const double left = keytop.center().x() - (modifierWidth + labelWidth) / 2;
    if (withModifiers)
        modifiers.paint(painter, QRectF(left, keytop.top(), modifierWidth, keytop.height()), QColor(Qt::white));
    label.paint(painter, QRectF(left + modifierWidth, keytop.top(), labelWidth, keytop.height()), QColor(Qt::white));
    if (step_->indicator()) RecordingIndicatorView{KeyMetrics{1.0, b}, KeyShape::square}.paint(painter, keytop, 1.0);
    if (focusMarked_) {
        // The same ring the drawn keyboard puts on the key the keyboard is at.
        paintKeyRing(painter, keytop.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

void ToDetail_macroView::setFocusMarked(bool marked) {
    if (marked == focusMarked_) return;
    focusMarked_ = marked;
    update();
}

void ToDetail_macroView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Only the selected step opens its modifier switches; they close by themselves once the
    // pointer has left the step and the popover. A pointer resting where it dropped something
    // opens nothing until it has left the step.
    if (isSelectedStep() && !quietUntilLeave_) openModifierSwitches(false);
}

void ToDetail_macroView::openModifierSwitches(bool byKeyboard) {
    if (popover_) return;
    const auto step = step_;
    // Opened by hovering it never takes the focus; opened from the keyboard its switches do.
    auto* popover = new PopoverFrame(this, byKeyboard ? PopoverFrame::Opening::click : PopoverFrame::Opening::hover);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* switches = new ModifierToggleView(context_, [step] { return step->withModifier(); });
    if (!byKeyboard) {
        popover->setContent(switches);
    } else {
        // The keyboard has no double-click: it records the step from here, the Tab after the
        // switches.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(switches);
        auto* record = new QPushButton(tr("Record Key"), content);
        record->setObjectName(QStringLiteral("recordKeyButton"));
        record->setAutoDefault(false);
        column->addWidget(record, 0, Qt::AlignHCenter);
        QPointer<ToDetail_macroView> self(this);
        connect(record, &QPushButton::clicked, this, [self, popover] {
            // The popover goes first and the focus goes back to the step editor, where the ring
            // follows the walk.
            popover->close();
            if (!self) return;
            self->window()->activateWindow();
            for (QWidget* up = self->parentWidget(); up; up = up->parentWidget()) {
                if (auto* editor = qobject_cast<SelectedMacro_ToDetail_macrosView*>(up)) {
                    editor->setFocus(Qt::PopupFocusReason);
                    break;
                }
            }
            self->stepDoubleClicked(RecordingStart::command);
        });
        popover->setContent(content);
    }
    popover_ = popover;
    popover->popup(this);
    if (byKeyboard) switches->masterSwitch()->setFocus(Qt::PopupFocusReason);
}

void ToDetail_macroView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) stepClicked();
}

void ToDetail_macroView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) stepDoubleClicked(RecordingStart::doubleClick);
}

void ToDetail_macroView::stepClicked() {
    if (context_.viewModel.isPlaceholder()) return;
    context_.viewModel.configuration()->selections()->setToDetail_macro(step_);
    update();
}

void ToDetail_macroView::stepDoubleClicked(RecordingStart start) {
    if (context_.viewModel.isPlaceholder()) return;
    printDiagnostic("double clicked");
    context_.viewModel.configuration()->selections()->setToDetail_macro(step_);
    context_.keyboardMonitor().startMonitoring_ToDetail_macro(step_, nextIndicator_, start);
}

void ToDetail_macroView::leaveEvent(QEvent* event) {
    quietUntilLeave_ = false;
    QWidget::leaveEvent(event);
}

void ToDetail_macroView::dragEnterEvent(QDragEnterEvent* event) {
    quietUntilLeave_ = true;
    acceptDragIfUsed(event, [](const DragClass&) { return true; });
}

void ToDetail_macroView::dragMoveEvent(QDragMoveEvent* event) {
    acceptDragIfUsed(event, [](const DragClass&) { return true; });
}

void ToDetail_macroView::dragLeaveEvent(QDragLeaveEvent* event) {
    quietUntilLeave_ = false;
    QWidget::dragLeaveEvent(event);
}

void ToDetail_macroView::dropEvent(QDropEvent* event) {
    acceptDropIfApplied(event, [this](const DragClass& payload) {
        return !context_.viewModel.isPlaceholder() &&
               dropOnStep(*context_.viewModel.configuration(), step_->id(), std::span(&payload, 1));
    });
}

// --- the step editor ----------------------------------------------------------------------------

SelectedMacro_ToDetail_macrosView::SelectedMacro_ToDetail_macrosView(const ViewContext& context, double keySize,
                                                                     QWidget* parent)
    : QWidget(parent), context_(context), keySize_(keySize), nextIndicator_(RecordingFlag::make()),
      layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("SelectedMacro_ToDetail_macrosView"));
    // Screen readers hear the step or control the ring is on, as it moves.
    makeAccessibleGroup(this, [this] { return cursorItem(); });
    setAccessibleName(QStringLiteral("Macro Steps"));
    // One focus stop; the ring goes from step to control inside (see the header).
    setFocusPolicy(Qt::StrongFocus);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

int SelectedMacro_ToDetail_macrosView::rowCount() const { return rows_; }

QList<ToDetail_macroView*> SelectedMacro_ToDetail_macrosView::cells() const {
    return content_ ? content_->findChildren<ToDetail_macroView*>() : QList<ToDetail_macroView*>{};
}

void SelectedMacro_ToDetail_macrosView::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        context_.watcher.watchConfiguration(this, configuration.get(),
                                            [this](const ModelWatcher::Batch&) { refresh(); });
    rebuild();
}

void SelectedMacro_ToDetail_macrosView::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    const auto steps = configuration ? editableSelectedSteps(*configuration) : std::nullopt;
    const double keySize = configuration ? configuration->displayKeySize() : 0.0;
    // The same steps at the same size: repaint the cells in place, so an open modifier popover
    // stays open while its switches write the step.
    if (steps == builtSteps_ && keySize == builtKeySize_) {
        for (auto* cell : cells()) cell->update();
        revealSelectedStep();
        showRoom();
        return;
    }
    rebuild();
}

void SelectedMacro_ToDetail_macrosView::revealSelectedStep() {
    const auto& configuration = context_.viewModel.configuration();
    const Uuid selected = configuration ? configuration->selections()->toDetail_macro()->id() : Uuid{};
    if (selected == revealed_) return;
    revealed_ = selected;
    // The ring never stays on one step while another one gets selected (from the inspector's list,
    // say): it goes along.
    for (std::size_t i = 1; i < items_.size(); i += 2) {
        auto* cell = qobject_cast<ToDetail_macroView*>(items_[i].data());
        if (cell && cell->step()->id() == selected && int(i) != cursor_) setCursor(int(i));
    }
    // Once the rows are laid out: the area this view scrolls in brings the step's column into
    // sight, with the controls on its edges.
    QTimer::singleShot(0, this, [this, selected] {
        const auto all = cells();
        const auto cell = std::ranges::find_if(all, [&](auto* c) { return c->step()->id() == selected; });
        if (cell == all.end()) return;
        for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(holder)) {
                const int controls = int(std::round(1.5 * keySize_ / 3));
                area->ensureWidgetVisible(*cell, controls, 10);
                return;
            }
        }
    });
}

bool SelectedMacro_ToDetail_macrosView::hasRoom() const {
    const auto& configuration = context_.viewModel.configuration();
    return !configuration || context_.viewModel.isPlaceholder() || configuration->canAddMacroSteps();
}

void SelectedMacro_ToDetail_macrosView::showRoom() {
    // The inserts are offered while the configuration has room for a step; dimmed, they say why.
    if (!content_) return;
    const bool room = hasRoom();
    for (auto* button : content_->findChildren<HoverSymbolButton*>()) {
        if (button->objectName() == QLatin1String("trashButton")) continue;
        button->setEnabled(room);
        button->setToolTip(room ? QString() : stepLimitText());
    }
}

void SelectedMacro_ToDetail_macrosView::rebuild() {
    buildRows();
    showRoom();
    content_->show(); // rows made while the view is on screen are shown with it
    placeCursor();
    showCursor();
    if (std::exchange(revealAfterBuild_, false)) revealCursor();
    revealSelectedStep();
}

namespace {

// The step rows' measures, from the key size k: a cell is a keycap, 185/190 as tall as it is wide;
// a step's column is one and a half keys wide; an insertion control is a third of a column wide and
// a third of a cap high, in a slot as high as the cap; a cell's trash is a quarter of both.
double capHeight(double width) { return width * key_design::kCellHeight / key_design::kUnit; }
double stepColumnWidth(double k) { return 1.5 * k; }
constexpr double kControlsPerColumn = 3;
constexpr double kTrashPerCell = 0.25;
constexpr int kCellMargin = 10; // above and below a cell in its column

// The configuration the controls edit, looked up when they act: none while the placeholder shows.
auto editedConfiguration(ViewContext context) {
    return [context]() -> Configuration* {
        return context.viewModel.isPlaceholder() ? nullptr : context.viewModel.configuration().get();
    };
}

} // namespace

struct SelectedMacro_ToDetail_macrosView::RowMeasures {
    double k;          // the key size the controls are made for
    double capHeight;  // of a cap of k
    QSizeF insertSize; // an insertion button
    // The insertion controls stand over the edges of the step columns (half a column's third on
    // either side), so a row of ten steps is ten columns and one control wide.
    int columnWidth;
    int controlWidth;
    int controlHeight;
    QSize controlSize;
    double gap;       // between two neighbouring cells
    int columnHeight; // a cell of the configuration's key size and its margins
    int rowHeight;
};

SelectedMacro_ToDetail_macrosView::RowMeasures SelectedMacro_ToDetail_macrosView::rowMeasures(double keySizeNow) const {
    RowMeasures m;
    m.k = keySize_;
    m.capHeight = capHeight(m.k);
    m.insertSize = QSizeF(stepColumnWidth(m.k) / kControlsPerColumn, m.capHeight / kControlsPerColumn);
    m.columnWidth = int(std::round(stepColumnWidth(m.k)));
    m.controlWidth = int(std::round(stepColumnWidth(m.k) / kControlsPerColumn));
    m.controlHeight = int(std::ceil(m.capHeight));
    m.controlSize = QSize(m.controlWidth, m.controlHeight);
    const double cellWidth = keySizeNow > 0 ? std::ceil(keySizeNow) : m.k;
    m.gap = m.columnWidth - cellWidth;
    const int cellHeight = int(std::ceil(capHeight(keySizeNow > 0 ? keySizeNow : m.k)));
    m.columnHeight = cellHeight + 2 * kCellMargin;
    m.rowHeight = std::max(m.columnHeight, m.controlHeight);
    return m;
}

void SelectedMacro_ToDetail_macrosView::buildRows() {
    // The old rows go later: one of their buttons may be running the handler that got us here.
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout_->addWidget(content_, 0, Qt::AlignCenter);
    auto* rowsLayout = new QVBoxLayout(content_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rows_ = 0;
    items_.clear();
    const auto& configuration = context_.viewModel.configuration();
    const auto steps = configuration ? editableSelectedSteps(*configuration) : std::nullopt;
    builtSteps_ = steps;
    // Another macro: the ring starts afresh.
    const void* macro = configuration && steps ? configuration->selections()->macro().get() : nullptr;
    if (macro != cursorMacro_) {
        cursorMacro_ = macro;
        cursor_ = -1;
        cursorStep_.reset();
    }
    const double keySizeNow = configuration ? configuration->displayKeySize() : 0.0;
    const bool reuse = keySizeNow == builtKeySize_;
    builtKeySize_ = keySizeNow;
    if (!steps) return;

    const RowMeasures m = rowMeasures(keySizeNow);
    if (steps->empty()) {
        buildEmptyMacroRow(*rowsLayout, m);
        return;
    }

    // The controls of the steps drawn last time; what is not reused goes with the old rows.
    std::map<const ToDetail_macro*, Column> previous;
    previous.swap(columns_);
    if (!reuse) previous.clear(); // another key size: every cell is made anew
    const auto rows = cutIntoRows(*steps);
    const Uuid lastID = steps->back()->id();
    items_.resize(2 * steps->size() + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rowsLayout->addWidget(buildStepRow(rows[r], r, lastID, previous, m), 0, Qt::AlignLeft);
        ++rows_;
    }
    nameControlsByPlace(*steps);
}

void SelectedMacro_ToDetail_macrosView::nameControlsByPlace(const std::vector<std::shared_ptr<ToDetail_macro>>& steps) {
    // Every "+" and trash is heard with the step it stands by, as a step's place changes (kept
    // controls included): "Insert Step after step 1, B", never a row of alike "Insert Step".
    const auto step = [&steps](std::size_t i) {
        return QStringLiteral("step %1, %2")
            .arg(i + 1)
            .arg(QString::fromStdString(steps[i]->outputAndDisplay()->spokenName()));
    };
    for (std::size_t at = 0; at < items_.size(); ++at) {
        QWidget* item = items_[at].data();
        if (!item) continue;
        if (at % 2 == 1) {
            const std::size_t i = at / 2;
            for (auto* trash : item->findChildren<HoverSymbolButton*>(QStringLiteral("trashButton")))
                trash->setAccessibleName(QStringLiteral("Delete ") + step(i));
            continue;
        }
        if (at == 0) item->setAccessibleName(QStringLiteral("Insert Step before ") + step(0));
        else if (at + 1 == items_.size()) item->setAccessibleName(QStringLiteral("Add Step after ") + step(at / 2 - 1));
        else item->setAccessibleName(QStringLiteral("Insert Step after ") + step(at / 2 - 1));
    }
}

void SelectedMacro_ToDetail_macrosView::buildEmptyMacroRow(QVBoxLayout& rowsLayout, const RowMeasures& m) {
    auto config = editedConfiguration(context_);
    auto* plus = new OnHoverButtonView(QStringLiteral("plus"), accentColor(), m.insertSize, [config] {
        if (auto* c = config()) appendSampleSteps(*c);
    });
    plus->setObjectName(QStringLiteral("sampleStepsButton"));
    plus->setAccessibleName(QStringLiteral("Add Sample Steps"));
    plus->setFocusPolicy(Qt::NoFocus);
    followPresses(plus);
    items_.push_back(plus);
    rowsLayout.addWidget(new InsertionSlot(
                             [config](std::span<const DragClass> items) {
                                 auto* c = config();
                                 return c && dropOnInsertion(*c, StepDropPlace::emptyMacro, Uuid{}, items);
                             },
                             [this] { return hasRoom(); }, plus, m.controlSize, m.controlWidth),
                         0, Qt::AlignCenter);
}

QWidget* SelectedMacro_ToDetail_macrosView::buildStepRow(const std::vector<std::shared_ptr<ToDetail_macro>>& steps,
                                                         std::size_t r, const Uuid& lastID,
                                                         std::map<const ToDetail_macro*, Column>& previous,
                                                         const RowMeasures& m) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("stepRow"));
    const int count = int(steps.size());
    row->setFixedSize(count * m.columnWidth + m.controlWidth, m.rowHeight);
    const std::size_t rowStart = r * kStepsPerRow;
    for (int i = 0; i < count; ++i) {
        const auto& step = steps[std::size_t(i)];
        // A step that stays keeps its cell, trash and arrow: only new steps and the last
        // step's "plus" are made anew, so an edit of a long macro costs little.
        const auto kept = previous.find(step.get());
        QWidget* column = kept != previous.end() ? kept->second.column.data() : nullptr;
        ToDetail_macroView* cell = column ? kept->second.cell.data() : nullptr;
        if (!column || !cell) std::tie(column, cell) = makeStepColumn(step, m);
        column->setParent(row);
        column->move(m.controlWidth / 2 + i * m.columnWidth, (m.rowHeight - m.columnHeight) / 2);
        column->show();
        columns_[step.get()] = {column, cell, {}, {}};
        items_[2 * (rowStart + std::size_t(i)) + 1] = cell;
    }
    // The controls go over the columns, in order: the leading "plus", then one per step.
    if (r == 0) placeStepControl(row, 0, steps.front()->id(), StepDropPlace::rowStart, m);
    for (int i = 0; i < count; ++i) {
        const auto& step = steps[std::size_t(i)];
        const Uuid id = step->id();
        const auto kept = previous.find(step.get());
        const std::size_t after = 2 * (rowStart + std::size_t(i)) + 2; // the place after the step
        if (id != lastID && kept != previous.end() && kept->second.slot && kept->second.button) {
            placeInRow(row, kept->second.slot, i + 1, m);
            columns_[step.get()].slot = kept->second.slot;
            columns_[step.get()].button = kept->second.button;
            items_[after] = kept->second.button.data();
            continue;
        }
        const auto place = id == lastID ? StepDropPlace::afterLastStep : StepDropPlace::afterStep;
        auto [slot, button] = placeStepControl(row, i + 1, id, place, m);
        items_[after] = button;
        if (id == lastID) {
            // The marker is the row's: the slot is cut to its button and would clip it.
            auto* marker = new NextStepMarker(nextIndicator_, m.k, slot->geometry().center(), row);
            marker->show();
            marker->raise();
        } else {
            columns_[step.get()].slot = slot;
            columns_[step.get()].button = button;
        }
    }
    return row;
}

std::pair<QWidget*, ToDetail_macroView*>
SelectedMacro_ToDetail_macrosView::makeStepColumn(const std::shared_ptr<ToDetail_macro>& step, const RowMeasures& m) {
    auto config = editedConfiguration(context_);
    const Uuid id = step->id();
    auto* column = new QWidget;
    column->setFixedSize(m.columnWidth, m.columnHeight);
    auto* columnLayout = new QHBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto* cell = new ToDetail_macroView(context_, step, nextIndicator_);
    columnLayout->addWidget(cell, 0, Qt::AlignCenter);
    auto* trash = new OnHoverButtonView(
        QStringLiteral("trash"), systemColor(KeycapColor::red),
        QSizeF(stepColumnWidth(m.k) * kTrashPerCell, m.capHeight * kTrashPerCell),
        [config, id] {
            if (auto* c = config()) deleteStep(*c, id);
        },
        cell);
    trash->setObjectName(QStringLiteral("trashButton"));
    // It rests on the cap's corner: its symbol is made legible on the cap's face.
    QPalette onCap = trash->palette();
    onCap.setColor(QPalette::Window, KeyTopView::topColor(false));
    trash->setPalette(onCap);
    trash->setFocusPolicy(Qt::NoFocus); // Delete does it from the keyboard
    trash->move(0, 0);
    followPresses(cell);
    followPresses(trash);
    return {column, cell};
}

void SelectedMacro_ToDetail_macrosView::placeInRow(QWidget* row, QWidget* control, int boundary, const RowMeasures& m) {
    control->setParent(row);
    control->move(boundary * m.columnWidth, (m.rowHeight - m.controlHeight) / 2);
    control->show();
}

std::pair<QWidget*, HoverSymbolButton*> SelectedMacro_ToDetail_macrosView::placeStepControl(QWidget* row, int boundary,
                                                                                            const Uuid& id,
                                                                                            StepDropPlace place,
                                                                                            const RowMeasures& m) {
    auto config = editedConfiguration(context_);
    const QColor accent = accentColor();
    HoverSymbolButton* button = nullptr;
    if (place == StepDropPlace::rowStart) {
        button = new OnHoverButtonView(QStringLiteral("plus"), accent, m.insertSize, [config, id] {
            if (auto* c = config()) insertStepAtRowStart(*c, id);
        });
        button->setObjectName(QStringLiteral("rowStartButton"));
        button->setAccessibleName(QStringLiteral("Insert Step"));
    } else if (place == StepDropPlace::afterLastStep) {
        button = new OnHoverButtonView(QStringLiteral("plus"), accent, m.insertSize, [config] {
            if (auto* c = config()) appendStep(*c);
        });
        button->setObjectName(QStringLiteral("appendButton"));
        button->setAccessibleName(QStringLiteral("Add Step"));
    } else {
        button = new OnHoverButtonView_replace(QStringLiteral("arrow.right"), QStringLiteral("plus"), accent,
                                               m.insertSize, [config, id] {
                                                   if (auto* c = config()) insertStepAfter(*c, id);
                                               });
        button->setObjectName(QStringLiteral("insertAfterButton"));
        button->setAccessibleName(QStringLiteral("Insert Step"));
    }
    button->setFocusPolicy(Qt::NoFocus);
    followPresses(button);
    if (place == StepDropPlace::rowStart) items_[0] = button;
    auto* slot = new InsertionSlot(
        [config, place, id](std::span<const DragClass> items) {
            auto* c = config();
            return c && dropOnInsertion(*c, place, id, items);
        },
        [this] { return hasRoom(); }, button, m.controlSize, m.gap);
    placeInRow(row, slot, boundary, m);
    return {slot, button};
}

// --- the step editor by keyboard ----------------------------------------------------------------

QWidget* SelectedMacro_ToDetail_macrosView::cursorItem() const {
    return cursor_ >= 0 && cursor_ < int(items_.size()) ? items_[std::size_t(cursor_)].data() : nullptr;
}

void SelectedMacro_ToDetail_macrosView::setCursor(int place) {
    if (items_.empty()) return;
    cursor_ = std::clamp(place, 0, lastPlace());
    cursorStep_.reset();
    if (auto* cell = qobject_cast<ToDetail_macroView*>(cursorItem())) cursorStep_ = cell->step()->id();
    showCursor();
}

void SelectedMacro_ToDetail_macrosView::placeCursor() {
    if (items_.empty()) {
        cursor_ = -1;
        return;
    }
    if (cursorStep_) {
        for (std::size_t i = 1; i < items_.size(); i += 2) {
            auto* cell = qobject_cast<ToDetail_macroView*>(items_[i].data());
            if (cell && cell->step()->id() == *cursorStep_) {
                cursor_ = int(i);
                return;
            }
        }
    }
    if (cursor_ < 0) {
        // The selected step first, else the first step.
        const auto& configuration = context_.viewModel.configuration();
        const Uuid selected = configuration ? configuration->selections()->toDetail_macro()->id() : Uuid{};
        cursor_ = lastPlace() >= 1 ? 1 : 0;
        for (std::size_t i = 1; i < items_.size(); i += 2) {
            auto* cell = qobject_cast<ToDetail_macroView*>(items_[i].data());
            if (cell && cell->step()->id() == selected) cursor_ = int(i);
        }
    } else if (cursor_ > lastPlace()) {
        // A step's place past the end goes to the last step.
        const bool onStep = cursor_ % 2 == 1;
        cursor_ = onStep && lastPlace() >= 1 ? lastPlace() - 1 : lastPlace();
    }
    setCursor(cursor_);
}

void SelectedMacro_ToDetail_macrosView::showCursor() {
    // Screen readers hear the place the ring went to (not while the focus comes in: they hear of
    // the editor first, and the place after it).
    if (cursorItem() != announced_ && !focusComingIn_) {
        announced_ = cursorItem();
        announcer_.announce();
    }
    const bool focused = hasFocus() && ringWanted_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool marked = focused && int(i) == cursor_;
        if (auto* cell = qobject_cast<ToDetail_macroView*>(items_[i].data())) cell->setFocusMarked(marked);
        else if (auto* button = qobject_cast<HoverSymbolButton*>(items_[i].data())) button->setKeyboardMark(marked);
    }
}

void SelectedMacro_ToDetail_macrosView::revealCursor() {
    QWidget* item = cursorItem();
    if (!item) return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(item, 12, 12);
            return;
        }
    }
}

void SelectedMacro_ToDetail_macrosView::moveCursor(int key) {
    if (items_.empty()) return;
    if (cursor_ < 0) placeCursor();
    const int last = lastPlace();
    // A row of steps holds the places 20r + 1 to 20r + 20; the first row also the leading "plus".
    const int perRow = int(2 * kStepsPerRow);
    int to = cursor_;
    switch (key) {
    case Qt::Key_Left: to = cursor_ - 1; break;
    case Qt::Key_Right: to = cursor_ + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Up: to = cursor_ == 0 ? 0 : cursor_ - perRow; break;
    case Qt::Key_Down: {
        // From the leading "plus" to the start of the next row, else to the same column of it,
        // which may be shorter: then to its last place of the same kind.
        to = cursor_ == 0 ? perRow + 1 : cursor_ + perRow;
        const int row = std::max(0, (cursor_ - 1) / perRow);
        if (to > last && (last - 1) / perRow > row) to = cursor_ % 2 == 1 ? last - 1 : last;
        break;
    }
    default: return;
    }
    if (to < 0 || to > last) return;
    setCursor(to);
    revealCursor();
}

void SelectedMacro_ToDetail_macrosView::activateCursor() {
    QWidget* item = cursorItem();
    if (auto* cell = qobject_cast<ToDetail_macroView*>(item)) {
        cell->stepClicked();
        return;
    }
    auto* button = qobject_cast<HoverSymbolButton*>(item);
    if (!button) return;
    // An insertion at place 2i puts the new step (or the sample's first) at index i: the ring
    // goes to it once the rows are drawn again.
    const int newStep = cursor_ + 1;
    button->click();
    cursor_ = newStep;
    cursorStep_.reset();
    revealAfterBuild_ = true;
}

void SelectedMacro_ToDetail_macrosView::deleteAtCursor() {
    auto* cell = qobject_cast<ToDetail_macroView*>(cursorItem());
    const auto& configuration = context_.viewModel.configuration();
    if (!cell || !configuration || context_.viewModel.isPlaceholder()) return;
    // The ring stays at the place, on the step that moves up into it.
    if (!deleteStep(*configuration, cell->step()->id())) return;
    cursorStep_.reset();
    revealAfterBuild_ = true;
}

void SelectedMacro_ToDetail_macrosView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // After a click the first of them shows the ring where the click was.
        if (!ringWanted_) {
            ringWanted_ = true;
            if (cursor_ < 0) placeCursor();
            showCursor();
            return;
        }
        moveCursor(event->key());
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat()) return;
        ringWanted_ = true;
        activateCursor();
        showCursor();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        ringWanted_ = true;
        deleteAtCursor();
        showCursor();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void SelectedMacro_ToDetail_macrosView::contextMenuEvent(QContextMenuEvent* event) {
    auto* cell = qobject_cast<ToDetail_macroView*>(cursorItem());
    if (event->reason() != QContextMenuEvent::Keyboard || !cell) return QWidget::contextMenuEvent(event);
    cell->openModifierSwitches(true);
    event->accept();
}

void SelectedMacro_ToDetail_macrosView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const QScopedValueRollback comingIn(focusComingIn_, true);
    announcer_.announceSoon();
    // A click shows no ring beside the step it selects; the keyboard does. Focus given back by a
    // closing popover leaves the ring as it was.
    if (event->reason() == Qt::MouseFocusReason) ringWanted_ = false;
    else if (isKeyboardFocus(event->reason())) ringWanted_ = true;
    if (cursor_ < 0) placeCursor();
    showCursor();
    // A click, or focus given back by a closing popover, leaves the view where it is; the keyboard
    // brings the ring into sight.
    if (isKeyboardFocus(event->reason())) revealCursor();
}

QVariant SelectedMacro_ToDetail_macrosView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The place the ring is at: the area this view scrolls in keeps it in sight as the focus comes
    // or goes by Tab, rather than the whole editor.
    if (QWidget* item = cursorItem(); query == Qt::ImCursorRectangle && item && item->isVisibleTo(this))
        return QRect(item->mapTo(this, QPoint(0, 0)), item->size());
    return QWidget::inputMethodQuery(query);
}

void SelectedMacro_ToDetail_macrosView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    showCursor();
}

void SelectedMacro_ToDetail_macrosView::followPresses(QWidget* item) { item->installEventFilter(this); }

bool SelectedMacro_ToDetail_macrosView::eventFilter(QObject* watched, QEvent* event) {
    // Only a left press takes the ring along: a right press selects nothing, so it moves nothing.
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    ringWanted_ = false;
    // A trash button stands for its cell.
    QObject* item = watched;
    if (item->objectName() == QLatin1String("trashButton")) item = item->parent();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].data() == item) {
            setCursor(int(i));
            break;
        }
    }
    return false;
}

} // namespace kq
