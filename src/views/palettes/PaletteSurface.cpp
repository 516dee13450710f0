/*
 * Shows palette keys as cells drawn on one widget and turns mouse, keyboard, drag, menu and screen
 * reader input into actions on a cell index. PaletteSurface holds the state those inputs share
 * (pressed, hovered, ringed and held cells), while its subclasses supply the cells, their geometry
 * and the hit test. A gesture passes from an event handler to runGesture, which hands the handler
 * a copy of the cell and then queues a rebuild. Indices outlive rebuilds, so buildNow checks them
 * against the new cell count. The sectioned surface stores its layout per width; the grid works
 * its layout out on demand and makes cells lazily.
 */
#include "views/palettes/PaletteSurface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "keycodes/SpokenNames.h"
#include "model/actions/CustomizeKey.h"
#include "platform/KeyRepeats.h"
#include "views/keycap/core/FocusMoves.h"
#include "views/palettes/PaletteDrag.h"
#include "views/widgets/FocusReasons.h"
#include "views/widgets/ScrolledHover.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

QRectF toQtRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

Point toPoint(const QPointF& p) { return {p.x(), p.y()}; }

// Shifts a cell's geometry from its own origin to its place on the surface; all three rectangles
// must move together, or the label and keytop would part from the frame.
PaletteCellGeometry moved(PaletteCellGeometry g, double dx, double dy) {
    g.cell = g.cell.translated(dx, dy);
    g.label = g.label.translated(dx, dy);
    g.keytop = g.keytop.translated(dx, dy);
    return g;
}

// One cell as the accessibility tree sees it: a button with the cell's name and frame.
class PaletteCellAccessible : public DrawnItemAccessible {
public:
    PaletteCellAccessible(PaletteSurface* surface, std::size_t index)
        : DrawnItemAccessible(surface), surface_(surface), index_(index) {}

    // A screen reader may keep this object after a build that leaves fewer cells, or after the
    // surface is gone (the QPointer is then null), so the other answers check this first.
    bool isValid() const override { return surface_ && index_ < surface_->cellCount(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const PaletteCell& cell = surface_->cell(index_);
        switch (t) {
        case QAccessible::Name: return surface_->spokenCellName(index_);
        case QAccessible::Description: return cell.accessibleDescription;
        default: return {};
        }
    }
    QRect rect() const override {
        if (!isValid()) return {};
        // Rounded outward to whole pixels, so that the reported frame covers the whole cell; only
        // the corner is mapped to the screen, the size stays.
        const QRect frame = surface_->cellFrame(index_).toAlignedRect();
        return QRect(surface_->mapToGlobal(frame.topLeft()), frame.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // Filled in before the validity check, so that a cell whose surface is gone still reports
        // itself as invisible.
        state.invisible = !surface_ || !surface_->isVisible();
        if (!isValid()) return state;
        // The keyboard reaches every cell through the surface's ring.
        state.focusable = true;
        state.focused = surface_->hasFocus() && surface_->focusedCell() == index_;
        return state;
    }

private:
    QPointer<PaletteSurface> surface_;
    std::size_t index_;
};

class PaletteSurfaceAccessible : public QAccessibleWidget {
public:
    explicit PaletteSurfaceAccessible(PaletteSurface* surface) : QAccessibleWidget(surface, QAccessible::Grouping) {}

    int childCount() const override { return int(surface()->cellCount()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || std::size_t(index) >= surface()->cellCount()) return nullptr;
        return surface()->accessibleCell(std::size_t(index));
    }
    // Qt takes -1 to mean that the interface is no child of this one.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto index = surface()->indexOfAccessibleCell(child);
        return index ? int(*index) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Qt asks in screen coordinates, while cellAt works in the surface's own.
        const auto index = surface()->cellAt(QPointF(surface()->mapFromGlobal(QPoint(x, y))));
        return index ? surface()->accessibleCell(*index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // The surface keeps its ringed cell while the focus is elsewhere, so the ring alone does
        // not make a cell the focus child.
        const auto ringed = surface()->focusedCell();
        return surface()->hasFocus() && ringed ? surface()->accessibleCell(*ringed) : nullptr;
    }

private:
    PaletteSurface* surface() const { return static_cast<PaletteSurface*>(widget()); }
};

// Qt asks the installed factories in turn, so null for other objects lets the next one answer.
QAccessibleInterface* paletteAccessibleFactory(const QString&, QObject* object) {
    if (auto* surface = qobject_cast<PaletteSurface*>(object)) return new PaletteSurfaceAccessible(surface);
    return nullptr;
}

} // namespace

// --- PaletteSurface ---------------------------------------------------------------------------

PaletteSurface::PaletteSurface(QWidget* parent)
    : QWidget(parent), accessibleCells_([this](std::size_t index) { return new PaletteCellAccessible(this, index); }),
      announcer_(this, [this] { return focused_ ? accessibleCell(*focused_) : nullptr; }) {
    // A function-local static runs its initialiser once per process, so further surfaces do not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(paletteAccessibleFactory);
        return true;
    }();
    (void)installed;
    // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent could not
    // follow the hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // A long press is judged where every press is.
    listenForPresses();
}

PaletteSurface::~PaletteSurface() = default;

QAccessibleInterface* PaletteSurface::accessibleCell(std::size_t index) {
    return index < cellCount() ? accessibleCells_.at(index) : nullptr;
}

std::optional<std::size_t> PaletteSurface::indexOfAccessibleCell(const QAccessibleInterface* cell) const {
    return accessibleCells_.indexOf(cell);
}

namespace {

// What tells a cell apart from others of its name, from the coarsest to the finest: the key's group,
// its key code, the section it stands in.
QString keyGroupOf(const PaletteCell& cell) { return cell.accessibleDescription; }
// The source item wins where a cell has both; a cell with neither gives an empty word, which
// spokenCellName never appends.
QString keyCodeOf(const PaletteCell& cell) {
    const std::string member = cell.sourceItem   ? std::string(cell.sourceItem->output.rawValue())
                               : cell.targetItem ? std::string(cell.targetItem->output.rawValue())
                                                 : std::string();
    return member.empty() ? QString() : QString::fromStdString(spokenMemberName(member));
}

} // namespace

// Names are worked out for all cells at once, since whether one needs an extra word depends on the
// others. A list whose size differs from the cell count means they are not made yet; buildNow
// empties it. The first call reads every cell, so it also makes all the cells of a lazy grid.
QString PaletteSurface::spokenCellName(std::size_t index) {
    if (index >= cellCount()) return {};
    if (spokenNames_.size() != cellCount()) {
        std::vector<QString> names(cellCount());
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = cell(i).accessibleName;
        // Each pass adds a word where names are still alike, and only where it tells them apart.
        const std::function<QString(std::size_t)> tells[] = {
            [this](std::size_t i) { return keyGroupOf(cell(i)); },
            [this](std::size_t i) { return keyCodeOf(cell(i)); },
            [this](std::size_t i) { return cellSection(i); },
        };
        // Each pass groups the names as the pass before left them, so a cell that already stands
        // alone gets no further word.
        for (const auto& tell : tells) {
            std::map<QString, std::vector<std::size_t>> alike;
            for (std::size_t i = 0; i < names.size(); ++i) alike[names[i]].push_back(i);
            for (const auto& [name, cells] : alike) {
                if (cells.size() < 2) continue;
                std::map<QString, int> words;
                // Counts the different words within one group, the empty word among them. Two
                // cells named "Enter" with the words "" and "Keypad" give two entries: the first
                // stays "Enter", the second becomes "Enter, Keypad". If both had "Keypad", the
                // pass would leave them as they are.
                for (std::size_t i : cells) ++words[tell(i)];
                if (words.size() < 2) continue; // says nothing new here
                for (std::size_t i : cells)
                    if (const QString word = tell(i); !word.isEmpty() && word != name)
                        names[i] += QStringLiteral(", ") + word;
            }
        }
        // Still alike: by their place, in order.
        std::map<QString, std::vector<std::size_t>> alike;
        // Grouped once more after the last pass. Three cells still named "Enter" become "Enter, 1
        // of 3", "Enter, 2 of 3" and "Enter, 3 of 3", in index order.
        for (std::size_t i = 0; i < names.size(); ++i) alike[names[i]].push_back(i);
        for (const auto& [name, cells] : alike) {
            if (cells.size() < 2) continue;
            for (std::size_t k = 0; k < cells.size(); ++k)
                names[cells[k]] = QStringLiteral("%1, %2 of %3").arg(name).arg(k + 1).arg(cells.size());
        }
        spokenNames_ = std::move(names);
    }
    return spokenNames_[index];
}

// May be called again to change the action: the timers are made on the first call and reused.
// Pointer and key have a timer each, because a button and a key can be down at the same time. The
// offered function is asked when a cell menu is built, not when a press is held.
void PaletteSurface::setLongPressAction(CellAction action, std::function<bool()> offered) {
    longPress_ = std::move(action);
    holdOffered_ = std::move(offered);
    if (!longPressTimer_) {
        longPressTimer_ = new QTimer(this);
        longPressTimer_->setSingleShot(true);
        connect(longPressTimer_, &QTimer::timeout, this, &PaletteSurface::longPressed);
        keyHoldTimer_ = new QTimer(this);
        keyHoldTimer_->setSingleShot(true);
        connect(keyHoldTimer_, &QTimer::timeout, this, &PaletteSurface::keyHeldLong);
    }
    longPressTimer_->setInterval(kLongPressMs);
    keyHoldTimer_->setInterval(kLongPressMs);
}

QRectF PaletteSurface::cellFrame(std::size_t index) const { return toQtRect(cellGeometry(index).cell); }

// The map holds only cells that have been hovered and have not yet finished shrinking back; any
// other cell is at its plain size.
qreal PaletteSurface::cellScale(std::size_t index) const {
    const auto it = scales_.find(index);
    return it == scales_.end() ? 1.0 : it->second->value();
}

// While a gesture runs, the build is put off to the event loop, because the code that is still
// running may hold on to the present cells. Requests that come before the queued build has run
// share that one build.
void PaletteSurface::rebuild() {
    if (gestureDepth_ > 0) {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildQueued_ = false;
            buildNow();
        });
        return;
    }
    buildNow();
}

// Builds at once, whatever gesture is running; rebuild() is the call that waits. The stored
// indices are checked after buildCells, since only then is the new count known.
void PaletteSurface::buildNow() {
    buildCells();
    // A press or hover outlives a build of the same layout; not one past the new cells.
    if (pressed_ && *pressed_ >= cellCount()) pressed_.reset();
    // Goes through setHovered rather than a plain reset, so that the cell's transition runs back
    // to 1.0 and is then freed.
    if (hovered_ && *hovered_ >= cellCount()) setHovered(std::nullopt);
    // The ring falls back to the last cell: with the ring on index 9 and six cells left, it goes
    // to index 5. With no cells left there is no ring.
    if (focused_ && *focused_ >= cellCount())
        focused_ = cellCount() > 0 ? std::optional<std::size_t>(cellCount() - 1) : std::nullopt;
    if (keyPressed_ && *keyPressed_ >= cellCount()) dropHeldKey();
    accessibleCells_.keepFirst(cellCount());
    // The size check in spokenCellName would miss a build with the same number of cells but other
    // names, so the list is emptied here.
    spokenNames_.clear();
    ++buildCount_;
    update();
    emit cellsBuilt();
}

QPixmap PaletteSurface::dragPreview(std::size_t index) {
    const double keySize = previewKeySize_ ? previewKeySize_() : kPaletteKeySize;
    return paletteDragPreview(cell(index), keySize, devicePixelRatioF());
}

// The plain answer is the whole range; a surface with many cells narrows it, so that painting does
// not touch the rest.
std::pair<std::size_t, std::size_t> PaletteSurface::cellsIn(const QRectF&) const { return {0, cellCount()}; }

// Paints in three layers: cells at their plain size, then cells that are growing or shrinking,
// then the ring. A grown cell painted in index order would be partly covered by the next one.
void PaletteSurface::paintCells(QPainter& painter, const QRectF& exposed) {
    const auto [first, last] = cellsIn(exposed);
    std::vector<std::size_t> grown;
    // The second bound guards against a cellsIn that reaches past the last cell.
    for (std::size_t i = first; i < last && i < cellCount(); ++i) {
        const qreal scale = cellScale(i);
        const PaletteCellGeometry g = cellGeometry(i);
        const QRectF frame = toQtRect(g.cell);
        // A grown cell reaches beyond its frame, so it is tested with a margin of a twentieth on
        // each side: a frame 40 wide is taken as 44. Otherwise a repaint beside the cell would cut
        // off its edge.
        const QRectF reach = scale > 1.0 ? frame.adjusted(-frame.width() * 0.05, -frame.height() * 0.05,
                                                          frame.width() * 0.05, frame.height() * 0.05)
                                         : frame;
        if (!reach.intersects(exposed)) continue;
        if (scale != 1.0) {
            grown.push_back(i);
            continue;
        }
        paintPaletteCell(painter, g, cell(i));
    }
    // Grown cells go over their neighbours; the hovered one last of all.
    std::stable_sort(grown.begin(), grown.end(),
                     [this](std::size_t a, std::size_t b) { return (hovered_ != a) && (hovered_ == b); });
    for (std::size_t i : grown) paintPaletteCell(painter, cellGeometry(i), cell(i), cellScale(i));
    if (showsRing()) {
        // Drawn one point inside the frame: a pen 2 wide reaches 1 to each side of its line, so
        // the outer edge of the ring lies on the cell's frame. It follows the plain frame, even
        // when the cell is grown.
        const QRectF ring = toQtRect(cellGeometry(*focused_).cell).adjusted(1, 1, -1, -1);
        if (ring.intersects(exposed)) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(accentColor(), 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(ring, 5, 5);
            painter.restore();
        }
    }
}

// Moves the ring and scrolls it into sight; placeRing alone does not scroll. An index past the end
// counts as no cell, and naming the cell that already has the ring does nothing, not even scroll.
void PaletteSurface::setFocusedCell(std::optional<std::size_t> index) {
    if (index && *index >= cellCount()) index.reset();
    if (index == focused_) return;
    placeRing(index);
    if (focused_) revealFocusedCell();
}

// Repaints the old and the new cell even when they are the same, because callers change
// ringWanted_ just before and the ring may have to appear or vanish in place. Only a real move is
// announced.
void PaletteSurface::placeRing(std::optional<std::size_t> index, bool announce) {
    if (focused_) updateCell(*focused_);
    const bool moved = index != focused_;
    focused_ = index;
    if (focused_) updateCell(*focused_);
    if (moved && announce) announcer_.announce();
}

void PaletteSurface::revealFocusedCell() {
    if (!focused_) return;
    // Keep the ringed cell in sight inside the palette's scroll area.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        // mapTo needs an ancestor of this widget, so an area that holds the surface in some other
        // way is passed over. The innermost fitting area does the scrolling and the search ends
        // there.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        const QRectF frame = cellFrame(*focused_);
        const QPoint centre = mapTo(area->widget(), frame.center().toPoint());
        // The margins are half the cell plus 4: for a cell 40 by 40 that is 24 around its centre,
        // so the whole cell comes into sight with a little room.
        area->ensureVisible(centre.x(), centre.y(), qRound(frame.width() / 2) + 4, qRound(frame.height() / 2) + 4);
        break;
    }
}

void PaletteSurface::keyPressEvent(QKeyEvent* event) {
    // Keys with Shift, Ctrl and the like are left to the base class, which passes them on to the
    // parent. The keypad flag is let through, since arrow and Enter keys can carry it.
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    std::optional<FocusDirection> direction;
    switch (event->key()) {
    case Qt::Key_Left: direction = FocusDirection::left; break;
    case Qt::Key_Right: direction = FocusDirection::right; break;
    case Qt::Key_Up: direction = FocusDirection::up; break;
    case Qt::Key_Down: direction = FocusDirection::down; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // After a click the ring is hidden; acting by key shows which cell the key acts on.
        if (!ringWanted_ && focused_) {
            ringWanted_ = true;
            updateCell(*focused_);
        }
        // A held key's repeats never come this far (see KeyRepeats.h); only the first press counts.
        if (event->isAutoRepeat() || heldKey_ != 0 || !focused_) return;
        // With no long press to tell apart, there is nothing to wait for: the tap runs on the
        // press.
        if (!longPress_) {
            runGesture(tap_, *focused_);
            return;
        }
        // As with the pointer: held for the long-press time it is a long press, else a tap when
        // it is released.
        heldKey_ = event->key();
        // Kept apart from focused_, because arrow keys can move the ring while this key is held;
        // the action goes to the cell where the press began.
        keyPressed_ = focused_;
        keyConsumed_ = false;
        // Whichever comes first decides: the timer makes it a long press, a release before that
        // makes it a tap.
        keyHoldTimer_->start();
        return;
    default: return QWidget::keyPressEvent(event);
    }
    // After a click the first arrow key shows the ring where the click was.
    if (!ringWanted_ && focused_) {
        ringWanted_ = true;
        updateCell(*focused_);
        event->accept();
        return;
    }
    ringWanted_ = true;
    // The search for a neighbour compares frames, not indices, so it works for rows of any length;
    // the order of the frames must be that of the cells.
    std::vector<Rect> frames;
    frames.reserve(cellCount());
    for (std::size_t i = 0; i < cellCount(); ++i) frames.push_back(cellGeometry(i).cell);
    if (!focused_) setFocusedCell(firstKey(frames));
    else if (const auto next = nearestKeyInDirection(frames, *focused_, *direction)) setFocusedCell(next);
    // Accepted even when no cell lies in that direction and the ring stays put; otherwise the key
    // would go on to the scroll area and scroll it.
    event->accept();
}

void PaletteSurface::keyReleaseEvent(QKeyEvent* event) {
    if (heldKey_ == 0 || event->key() != heldKey_) return QWidget::keyReleaseEvent(event);
    event->accept();
    // On some platforms a held key sends repeated releases too; those do not end the hold.
    if (event->isAutoRepeat()) return;
    // Held for the long-press time, it was a long press even where a busy event loop has not run
    // the timer yet.
    if (isLongPress(*event)) keyHeldLong();
    keyReleased();
}

// The held state is copied and cleared before the action runs: the handler may open a menu or
// window, and the focus loss that follows calls dropHeldKey as well.
void PaletteSurface::keyReleased() {
    const std::optional<std::size_t> pressed = keyPressed_;
    const bool consumed = keyConsumed_;
    dropHeldKey();
    if (pressed && !consumed) runGesture(tap_, *pressed);
}

// Reached from the timer and from a late release. keyConsumed_ lets the action run once per hold,
// and also stops keyReleased from adding a tap.
void PaletteSurface::keyHeldLong() {
    if (!keyPressed_ || keyConsumed_) return;
    keyConsumed_ = true;
    runGesture(longPress_, *keyPressed_);
}

void PaletteSurface::dropHeldKey() {
    // There is no timer until setLongPressAction has been called, but a loss of focus comes here
    // regardless.
    if (keyHoldTimer_) keyHoldTimer_->stop();
    heldKey_ = 0;
    keyPressed_.reset();
    keyConsumed_ = false;
}

// Adds nothing when there is no long press: a plain tap needs no choice.
void PaletteSurface::buildCellMenu(QMenu& menu, std::size_t index) {
    if (!longPress_ || index >= cellCount()) return;
    // The cell as it is now: the menu acts on it whatever is built in the meantime.
    const PaletteCell chosen = cell(index);
    // Calls the overload that takes the cell itself, since after a rebuild the index may stand for
    // another cell or none; the index then serves only to place an explanation. With this as the
    // context, the entry does nothing once the surface is gone.
    menu.addAction(tr("Set as Tap"), this, [this, chosen, index] { runGesture(tap_, chosen, index); });
    QAction* hold =
        menu.addAction(tr("Set as Hold"), this, [this, chosen, index] { runGesture(longPress_, chosen, index); });
    // Settled when the menu is built; without a function to ask, the entry is enabled.
    hold->setEnabled(!holdOffered_ || holdOffered_());
}

void PaletteSurface::contextMenuEvent(QContextMenuEvent* event) {
    const bool byKey = event->reason() == QContextMenuEvent::Keyboard;
    // The menu key means the ringed cell, wherever the pointer is.
    const std::optional<std::size_t> index = byKey ? focused_ : cellAt(event->pos());
    if (!longPress_ || !index || *index >= cellCount()) {
        // Ignoring the event lets a parent widget offer its own menu.
        event->ignore();
        return;
    }
    // A right-click opens the menu of the cell under the pointer and leaves the ring where it is,
    // as on the drawn keyboard: it presses nothing.
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    buildCellMenu(*menu, *index);
    menu->popup(byKey ? mapToGlobal(cellFrame(*index).center().toPoint()) : event->globalPos());
    event->accept();
}

QVariant PaletteSurface::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Where the keyboard is in the surface: a scroll area keeps this in sight as the focus comes or
    // goes by Tab (the whole surface would scroll the last used cell away), and the menu key's menu
    // opens there.
    if (query == Qt::ImCursorRectangle && focused_ && *focused_ < cellCount())
        return cellFrame(*focused_).toAlignedRect();
    return QWidget::inputMethodQuery(query);
}

void PaletteSurface::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Other reasons, such as a window that becomes active again or a menu that closes, leave
    // ringWanted_ as it was, so the ring comes back just as the person left it.
    if (event->reason() == Qt::MouseFocusReason) ringWanted_ = false;
    else if (isKeyboardFocus(event->reason())) ringWanted_ = true;
    // Only focus that came by the keyboard scrolls. A click rings the cell it presses where it is
    // (the release must land on that same cell), and focus given back by a closing menu or window
    // leaves the palette where the person scrolled it.
    // Screen readers hear the cell the keyboard is on once they have heard of the palette.
    announcer_.announceSoon();
    if (!isKeyboardFocus(event->reason())) {
        if (focused_) updateCell(*focused_);
        return;
    }
    if (!focused_ && cellCount() > 0) {
        std::vector<Rect> frames;
        for (std::size_t i = 0; i < cellCount(); ++i) frames.push_back(cellGeometry(i).cell);
        // Placed without an announcement, because announceSoon() above has already asked for one;
        // the cell would be spoken twice.
        placeRing(firstKey(frames), false);
    }
    revealFocusedCell();
    // A scroll area scrolls a widget that takes the focus by Tab into view after this; the ringed
    // cell is what must be seen.
    QTimer::singleShot(0, this, [this] {
        // The focus may have moved on by the time this runs, and then the palette must not scroll.
        if (hasFocus()) revealFocusedCell();
    });
}

void PaletteSurface::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A key still held acts no more: its release goes elsewhere.
    dropHeldKey();
    // focused_ itself is kept, so the keyboard returns to the same cell later.
    if (focused_) updateCell(*focused_);
}

// Repaints the area the cell covers at its full hover size, plus 2 points, so that a shrinking
// cell leaves no trace. With a scale of 1.1, grow would be 0.05, and a cell 40 wide would be
// repainted 4 further out on each side.
void PaletteSurface::updateCell(std::size_t index) {
    if (index >= cellCount()) return;
    const QRectF frame = cellFrame(index);
    const qreal grow = (kPaletteHoverScale - 1.0) / 2.0;
    update(frame
               .adjusted(-frame.width() * grow - 2, -frame.height() * grow - 2, frame.width() * grow + 2,
                         frame.height() * grow + 2)
               .toAlignedRect());
}

// Starts the old cell shrinking and the new one growing; both can run at once, since each cell has
// its own transition.
void PaletteSurface::setHovered(std::optional<std::size_t> index) {
    if (index == hovered_) return;
    auto animate = [this](std::size_t i, qreal target) {
        Transition*& t = scales_[i];
        if (!t) {
            // Begins at the plain size. A cell hovered again while it is still shrinking keeps its
            // transition and is given a new target.
            t = new Transition(1.0, this);
            connect(t, &Transition::valueChanged, this, [this, i] { updateCell(i); });
            connect(t, &Transition::finished, this, [this, i] {
                // A cell back at its size needs no transition any more.
                auto it = scales_.find(i);
                // finished also comes when a cell has reached full size, and the pointer may be
                // back on a shrunken cell; in both cases the transition is still needed.
                if (it != scales_.end() && it->second->value() == 1.0 && hovered_ != i) {
                    // Deleted later, because this code runs inside the transition's own signal.
                    it->second->deleteLater();
                    scales_.erase(it);
                }
            });
        }
        t->setTarget(target, kPaletteHoverMs, QEasingCurve(QEasingCurve::InOutQuad));
        updateCell(i);
    };
    if (hovered_) animate(*hovered_, 1.0);
    hovered_ = index;
    if (hovered_) animate(*hovered_, kPaletteHoverScale);
}

bool PaletteSurface::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto index = cellAt(help->pos())) {
            QToolTip::showText(help->globalPos(), cell(*index).toolTip, this, cellFrame(*index).toAlignedRect());
        } else {
            // Hides a tip still showing for a cell the pointer has left, for instance in the gap
            // between two keys.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void PaletteSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Empty when the press lands between cells; the checks on pressed_ then keep the move, the
    // release and the timer from acting.
    pressed_ = cellAt(event->position());
    pressPos_ = event->position();
    pressConsumed_ = false;
    // The keyboard goes on from the pressed cell, unseen until an arrow key; it is in sight, so
    // nothing scrolls.
    if (pressed_) {
        ringWanted_ = false;
        placeRing(pressed_);
    }
    if (pressed_ && longPress_ && longPressTimer_) longPressTimer_->start();
    event->accept();
}

void PaletteSurface::mouseMoveEvent(QMouseEvent* event) {
    // Below the platform's drag distance a move counts as an unsteady click. The distance is the
    // sum of both directions: where it is 10, a move of 6 across and 4 down starts the drag.
    if (pressed_ && !pressConsumed_ && (event->buttons() & Qt::LeftButton) &&
        (event->position() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // Set before the drag begins, so that neither the long press nor the release acts on the
        // same press.
        pressConsumed_ = true;
        if (longPressTimer_) longPressTimer_->stop();
        startDrag(*pressed_);
        return;
    }
    // The hover stays where it is while the left button is down.
    if (!(event->buttons() & Qt::LeftButton)) setHovered(cellAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void PaletteSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Stopped first, so that the timer cannot fire in an event loop that the tap's handler may
    // run.
    if (longPressTimer_) longPressTimer_->stop();
    // Held for the long-press time, it was a long press even where a busy event loop has not run
    // the timer yet, as with the keyboard.
    if (longPressTimer_ && isLongPress(*event)) longPressed();
    // Taken only after the long-press check, which needs pressed_, and cleared before the tap, so
    // that events arriving while the handler runs find no press.
    const std::optional<std::size_t> pressed = std::exchange(pressed_, std::nullopt);
    // Sliding off the cell before letting go cancels the tap.
    if (pressed && !pressConsumed_ && cellAt(event->position()) == pressed) runGesture(tap_, *pressed);
    pressConsumed_ = false;
    event->accept();
}

void PaletteSurface::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

// Marks the press as used before the action runs, so that the release adds no tap and a second
// call does nothing.
void PaletteSurface::longPressed() {
    if (!pressed_ || pressConsumed_) return;
    pressConsumed_ = true;
    runGesture(longPress_, *pressed_);
}

void PaletteSurface::runGesture(const CellAction& action, std::size_t index) {
    if (!action || index >= cellCount()) return;
    // The handler gets its own copy: the cell's items live on whatever the handler does.
    runGesture(action, PaletteCell(cell(index)), index);
}

// The index may be out of range here, since a menu can outlive the layout it was opened on; it is
// used only to place an explanation.
void PaletteSurface::runGesture(const CellAction& action, const PaletteCell& tapped, std::size_t index) {
    if (!action) return;
    ++gestureDepth_;
    // The former value is put back afterwards, so that a gesture started from within a handler
    // does not take the outer one's cell away.
    const auto outer = std::exchange(gestureCell_, index);
    action(tapped);
    gestureCell_ = outer;
    // Must come before the decrement: while gestureDepth_ counts this gesture, rebuild() queues
    // the build; after it, the cells would be built on the spot.
    rebuild(); // fresh items for the next gesture, after this one
    --gestureDepth_;
}

// Meant to be called by a handler during its own gesture, the only time gestureCell_ is set; at
// other times it does nothing. The tip belongs to the cell's frame, so it goes when the pointer
// leaves that cell.
void PaletteSurface::explainGesture(const QString& why) {
    if (why.isEmpty() || !gestureCell_ || *gestureCell_ >= cellCount()) return;
    explained_ = why;
    const QRect frame = cellFrame(*gestureCell_).toAlignedRect();
    QToolTip::showText(mapToGlobal(frame.bottomLeft()), why, this, frame);
}

void PaletteSurface::startDrag(std::size_t index) {
    if (index >= cellCount()) return;
    const PaletteCell dragged = cell(index);
    // A cell with no payload cannot be dragged; the caller has already marked the press as used,
    // so it does not turn into a tap either.
    if (dragged.drag.empty()) return;
    const QPixmap image = dragPreview(index);
    ++gestureDepth_;
    // The hot spot is the middle of the picture in points, not pixels: an image 96 pixels wide at
    // a ratio of 2 gives 48 / 2 = 24.
    runPaletteDrag(this, makeMimeData(dragged.drag), image,
                   QPoint(image.width() / 2, image.height() / 2) / std::max<qreal>(1.0, image.devicePixelRatio()));
    // The press ended with the drag; left set, it would still count as a press afterwards.
    pressed_.reset();
    rebuild();
    --gestureDepth_;
}

// --- SectionedPaletteSurface ------------------------------------------------------------------

void PaletteSurface::paintSectionTitles(QPainter& painter, const QRectF& exposed, const std::vector<QRectF>& headers,
                                        std::size_t count, const std::function<QString(std::size_t)>& title) {
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont headerFont = font();
    headerFont.setWeight(QFont::DemiBold);
    painter.setFont(headerFont);
    painter.setPen(secondaryForeground(palette()));
    for (std::size_t s = 0; s < count; ++s) {
        const QRectF header = headers[s];
        // A title may be longer than its header's frame, so the test reaches further right, as the
        // drawing does. With x at 8, a width of 50 and a surface 300 wide, the text gets 292.
        if (!header.adjusted(0, 0, width(), 0).intersects(exposed)) continue;
        painter.drawText(
            QRectF(header.x(), header.y(), std::max<qreal>(header.width(), width() - header.x()), header.height()),
            Qt::AlignLeft | Qt::AlignVCenter, title(s));
    }
}

// Looks through the cells in order and returns the first hit; a point in a gap or on a title gives
// none.
std::optional<std::size_t> PaletteSurface::cellHolding(const std::vector<PaletteCellGeometry>& geometries,
                                                       const QPointF& point) {
    for (std::size_t i = 0; i < geometries.size(); ++i)
        if (geometries[i].cell.contains(toPoint(point))) return i;
    return std::nullopt;
}

SectionedPaletteSurface::SectionedPaletteSurface(Builder builder, QWidget* parent)
    : WidthFittedPaletteSurface(parent), builder_(std::move(builder)) {
    // As high as its rows are at the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Done here and not in the base constructor, where a virtual call would not reach this class's
    // buildCells.
    buildNow();
}

void SectionedPaletteSurface::buildCells() {
    // cells_ points into sections_, so whatever replaces or reorders the sections must fill cells_
    // again, as the loop below does.
    sections_ = builder_ ? builder_() : std::vector<PaletteCellSection>{};
    cells_.clear();
    firstOfRow_.clear();
    for (const PaletteCellSection& section : sections_) {
        // Holds the flat index of each row's first cell. A section with rows of 3 and 2 cells,
        // then one with a row of 4, gives {0, 3} and {5}.
        auto& firsts = firstOfRow_.emplace_back();
        for (const auto& row : section.rows) {
            firsts.push_back(cells_.size());
            for (const PaletteCell& cell : row) cells_.push_back(&cell);
        }
    }
    laidOutWidth_ = -1;
    layOutCells();
}

// Lays the rows out for a width without storing anything, so it can be asked about widths the
// surface does not have. keySize, if given, receives the key size that was chosen.
SectionListLayout SectionedPaletteSurface::layoutFor(double width, double* keySize) const {
    // Measures every cell at one key size, nested by section and row as layoutSectionList takes
    // it.
    const auto sizesAt = [this](double b) {
        std::vector<std::vector<std::vector<Size>>> sizes;
        for (const PaletteCellSection& section : sections_) {
            auto& rows = sizes.emplace_back();
            for (const auto& row : section.rows) {
                auto& sized = rows.emplace_back();
                for (const PaletteCell& cell : row)
                    sized.push_back(paletteCellGeometry(cell.keyShape, cell.unitSize, b).cell.size());
            }
        }
        return sizes;
    };
    const SectionListMetrics metrics;
    const SectionListLayout natural = layoutSectionList(sizesAt(kPaletteKeySize), metrics);
    // The keys narrow until the widest row fits (insets keep their size), then rows wrap.
    const double b = fittingKeySize(natural.content.width - 2 * metrics.inset, width - 2 * metrics.inset);
    if (keySize) *keySize = b;
    // Keys at full size mean that nothing had to narrow, so the unwrapped layout stands. The fit
    // leaves the insets out: with an inset of 10, a natural width of 420 and a given width of 320,
    // it compares 400 with 300.
    if (b == kPaletteKeySize) return natural;
    SectionListMetrics wrapping = metrics;
    wrapping.wrapWidth = width;
    return layoutSectionList(sizesAt(b), wrapping);
}

void SectionedPaletteSurface::layOutCells() {
    // Until the surface is shown it has no width of its own yet: every row on one line.
    const int width = isVisible() ? this->width() : -1;
    double b = kPaletteKeySize;
    // An infinite width leaves nothing to narrow or wrap.
    const SectionListLayout layout = layoutFor(width < 0 ? std::numeric_limits<double>::infinity() : width, &b);
    // While hidden this stores -1, which no real width equals, so showEvent is sure to lay out
    // again.
    laidOutWidth_ = width;
    keySize_ = b;
    // Filled by section, row and column, the order buildCells uses for cells_, so that one index
    // fits both.
    geometries_.clear();
    headers_.clear();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        headers_.push_back(toQtRect(layout.headers[s]));
        for (std::size_t r = 0; r < sections_[s].rows.size(); ++r)
            for (std::size_t c = 0; c < sections_[s].rows[r].size(); ++c) {
                const PaletteCell& cell = sections_[s].rows[r][c];
                const Rect& frame = layout.cells[s][r][c];
                geometries_.push_back(moved(paletteCellGeometry(cell.keyShape, cell.unitSize, b), frame.x, frame.y));
            }
    }
    // The size hint comes from the unnarrowed layout. Taken from the current one, a palette that
    // was once narrowed would go on asking for the narrow width.
    const SectionListLayout natural = layoutFor(std::numeric_limits<double>::infinity());
    const QSize naturalSize(int(std::ceil(natural.content.width)), int(std::ceil(natural.content.height)));
    const QSize content(int(std::ceil(layout.content.width)), int(std::ceil(layout.content.height)));
    // updateGeometry makes the parent lay out again, which can resize this widget and lead back
    // here, so it is called only on a change.
    if (content != content_ || naturalSize != natural_) {
        content_ = content;
        natural_ = naturalSize;
        updateGeometry();
    }
    update();
}


// Layouts ask this for trial widths, so the stored layout must stay untouched.
int SectionedPaletteSurface::heightForWidth(int width) const { return int(std::ceil(layoutFor(width).content.height)); }

// Goes backwards to the last section that starts at or before the index. With first indices {0, 3}
// and {5}, index 4 belongs to the first section and 6 to the second. A section without rows is
// passed over.
QString SectionedPaletteSurface::cellSection(std::size_t index) const {
    for (std::size_t s = firstOfRow_.size(); s-- > 0;)
        if (!firstOfRow_[s].empty() && firstOfRow_[s].front() <= index) return sections_[s].title;
    return {};
}

QRectF SectionedPaletteSurface::headerRect(std::size_t section) const {
    return section < headers_.size() ? headers_[section] : QRectF();
}

// An unknown section or row throws; the column is not checked.
std::size_t SectionedPaletteSurface::indexOf(std::size_t section, std::size_t row, std::size_t column) const {
    return firstOfRow_.at(section).at(row) + column;
}

std::optional<std::size_t> SectionedPaletteSurface::cellAt(const QPointF& point) const {
    return cellHolding(geometries_, point);
}

QSize SectionedPaletteSurface::sizeHint() const { return natural_; }

QSize SectionedPaletteSurface::minimumSizeHint() const {
    // A key one and a half units wide at the least key size, one a line; the height is the
    // scroll area's business.
    const SectionListMetrics metrics;
    return {int(std::ceil(kLeastPaletteKeySize * 1.5 + 2 * metrics.inset)), 0};
}

void SectionedPaletteSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintSectionTitles(painter, event->rect(), headers_, sections_.size(),
                       [this](std::size_t s) { return sections_[s].title; });
    paintCells(painter, event->rect());
}

// --- WidthFittedPaletteSurface ----------------------------------------------------------------

void WidthFittedPaletteSurface::resizeEvent(QResizeEvent* event) {
    PaletteSurface::resizeEvent(event);
    // Resizes while hidden are left to showEvent, which compares the widths again.
    if (isVisible() && width() != laidOutWidth_) layOutCells();
}

void WidthFittedPaletteSurface::showEvent(QShowEvent* event) {
    PaletteSurface::showEvent(event);
    // Qt already counts the widget as visible here, so layOutCells uses its real width.
    if (width() != laidOutWidth_) layOutCells();
}

// --- PaletteGridSurface -----------------------------------------------------------------------

PaletteGridSurface::PaletteGridSurface(QWidget* parent) : PaletteSurface(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Replaces the cells but makes none of them yet. The minimum height keeps a layout or scroll area
// from giving the surface less than all its rows need.
void PaletteGridSurface::setContent(std::size_t count, CellMaker make) {
    count_ = count;
    make_ = std::move(make);
    buildNow();
    updateGeometry();
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

std::size_t PaletteGridSurface::madeCount() const {
    return std::size_t(std::count_if(made_.begin(), made_.end(), [](const auto& c) { return c.has_value(); }));
}

// Only empties the slots; cell() fills each one the first time it is asked for, so a long grid
// costs little until it is scrolled.
void PaletteGridSurface::buildCells() { made_.assign(count_, std::nullopt); }

// The index must be below count_. The reference holds only until the next build empties the slots,
// which is why runGesture copies the cell for its handler.
const PaletteCell& PaletteGridSurface::cell(std::size_t index) {
    if (made_.size() != count_) made_.assign(count_, std::nullopt);
    std::optional<PaletteCell>& slot = made_[index];
    if (!slot) slot = make_ ? make_(index) : PaletteCell{};
    return *slot;
}

// The cells already made are kept, since only their places change.
void PaletteGridSurface::setColumns(const AdaptiveColumns& columns) {
    columns_ = columns;
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
    updateGeometry();
    update();
}

// Worked out from the present width at each call, so there is no stored layout to renew after a
// resize.
AdaptiveGrid PaletteGridSurface::grid() const {
    return AdaptiveGrid(width(), paletteCellGeometry(KeyShape::square, 1.0).cell.size(), columns_);
}

PaletteCellGeometry PaletteGridSurface::cellGeometry(std::size_t index) const {
    const Rect frame = grid().cellFrame(index);
    return moved(paletteCellGeometry(KeyShape::square, 1.0), frame.x, frame.y);
}

std::optional<std::size_t> PaletteGridSurface::cellAt(const QPointF& point) const {
    return grid().indexAt(toPoint(point), count_);
}

// paintCells makes only the cells in this range. With a cell 40 high, a band from 100 to 200 is
// looked up as 60 to 240.
std::pair<std::size_t, std::size_t> PaletteGridSurface::cellsIn(const QRectF& rect) const {
    // One row more on each side, for a grown cell reaching into the band.
    const double pitch = paletteCellGeometry(KeyShape::square, 1.0).cell.height;
    return grid().visibleRange(rect.top() - pitch, rect.bottom() + pitch, count_);
}

QSize PaletteGridSurface::sizeHint() const {
    // Asks for room for about eight keys even before the surface has a useful width, and works out
    // the height for that same width.
    const int w = std::max(width(), int(kPaletteKeySize) * 8);
    return {w, heightForWidth(w)};
}

int PaletteGridSurface::heightForWidth(int width) const {
    const AdaptiveGrid g(width, paletteCellGeometry(KeyShape::square, 1.0).cell.size(), columns_);
    // Rounded up, with 4 to spare below the last row: a grid 120.3 high gives 121 + 4 = 125.
    return int(std::ceil(g.height(count_))) + 4;
}

void PaletteGridSurface::resizeEvent(QResizeEvent* event) {
    PaletteSurface::resizeEvent(event);
    const int needed = heightForWidth(width());
    // A new minimum can resize the widget again from in here. The width is then the same, so the
    // needed height is too and the check ends the round.
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

void PaletteGridSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCells(painter, event->rect());
}

// The area becomes the owner of the surface, and parent the owner of the area.
QScrollArea* makePaletteScrollArea(PaletteSurface* surface, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    // The surface is the palette's focus stop, not the area around it.
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    // The surface follows the width of the viewport, which is what the fitting of keys and columns
    // goes by.
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(surface);
    // Has to follow setWidget, which turns background filling on for the widget it is given.
    surface->setAutoFillBackground(false);
    followPointerOnScroll(area);
    return area;
}

} // namespace kq
