#pragma once

// The painted surfaces every palette is made of. A surface is one widget that draws its cells
// (PaletteCell) and runs their gestures; it hit-tests the cell frames, not a widget per key.
//
//   tap          a click released on the cell it was pressed on runs the tap action
//   long press   when a long-press action is set, holding the button still runs it instead of the
//                tap (target palettes): the timer runs it while the button is down, and a release
//                KeyRepeats judges a long press (by the time stamps of the press and the release)
//                makes it one where a busy window could not run the timer in time
//   drag         moving the pressed pointer starts a drag of the cell's payload (DragClass under
//                Keyquilt's MIME types), with the drag image at the configuration's key size
//   hover        the cell under the pointer grows to 1.1 over 0.2 s about its centre and is painted
//                over its neighbours; no cell moves
//   tooltip      the cell's toolTip; after a tap or long press that could not act, why not
//   accessible   the surface's accessible children are its cells, buttons named by accessibleName;
//                the ringed cell is the focused one, announced as the ring moves while the surface
//                has the keyboard
//   keyboard     the surface is one focus stop: the arrow keys move a focus ring to the nearest
//                cell that way, Space or Return taps the ringed cell. With a long-press action,
//                Space or Return held for the long-press time is the long press and a shorter
//                press taps when it is released; a held key's repeats never act. Focus that comes
//                by the keyboard scrolls the ring into sight; a click puts the ring on the pressed
//                cell unseen (the first arrow key shows it there) and scrolls nothing, and neither
//                does focus given back by a closing menu or window
//   menu         with a long-press action, the cell's menu (right-click, the menu key) says the
//                same in words: "Set as Tap" and "Set as Hold" (only where a hold is offered)
//
// After a tap, a long press or a drag the surface builds its cells again (new items, new ids),
// always on a later event-loop turn: nothing rebuilds the cells while one of their handlers runs.
// rebuild() from anywhere inside those handlers waits the same way.
//
// Two surfaces exist:
//   SectionedPaletteSurface  titled sections of rows of touching cells, from a builder that is
//                            called on every build (every section palette, source and target);
//                            narrower than its rows, it narrows its keys down to 40 points, then
//                            wraps the rows that still do not fit, so it never scrolls sideways
//   PaletteGridSurface       the lazy adaptive grid of the all-keys palettes (SearchablePaletteGrid
//                            puts the search field above it)
// Wrap a surface in makePaletteScrollArea() to let it scroll inside the panel's 300 points.

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/AccessibleFocus.h"
#include "views/palettes/PaletteCell.h"

class QAccessibleInterface;
class QMenu;
class QTimer;

namespace kq {

class Transition;

class PaletteSurface : public QWidget {
    Q_OBJECT
public:
    using CellAction = std::function<void(const PaletteCell&)>;

    explicit PaletteSurface(QWidget* parent = nullptr);
    ~PaletteSurface() override;

    void setTapAction(CellAction action) { tap_ = std::move(action); }
    // `offered` says whether a long press sets a hold now (else it is a tap); always when unset.
    // The press is held for KeyRepeats' long-press time.
    void setLongPressAction(CellAction action, std::function<bool()> offered = {});
    // The stored key size the drag image follows (dragPreviewKeySize clamps it); 65 when unset.
    void setPreviewKeySize(std::function<double()> keySize) { previewKeySize_ = std::move(keySize); }

    virtual std::size_t cellCount() const = 0;
    // The cell at `index` (< cellCount()); a lazy surface builds it on first use.
    virtual const PaletteCell& cell(std::size_t index) = 0;
    // Its frame (the layout place, never scaled) and its keytop geometry, in widget coordinates.
    virtual PaletteCellGeometry cellGeometry(std::size_t index) const = 0;
    QRectF cellFrame(std::size_t index) const;
    virtual std::optional<std::size_t> cellAt(const QPointF& point) const = 0;

    std::optional<std::size_t> hoveredCell() const { return hovered_; }
    // The scale a cell is drawn at now (1.0 to 1.1).
    qreal cellScale(std::size_t index) const;
    // How many times the cells have been built.
    int buildCount() const { return buildCount_; }

    // Builds the cells again; on the next event-loop turn when called from a gesture's handler.
    void rebuild();
    // Whether a gesture's handler is running.
    bool inGesture() const { return gestureDepth_ > 0; }
    // From a gesture's handler: why the gesture did nothing, shown as a tooltip at its cell (none
    // for an empty text). What it showed last, for tests.
    void explainGesture(const QString& why);
    const QString& lastExplanation() const { return explained_; }

    // The drag image of a cell, as a drag would show it.
    QPixmap dragPreview(std::size_t index);

    // The cell the keyboard's focus ring is on (shown while the surface has the focus).
    std::optional<std::size_t> focusedCell() const { return focused_; }
    // Whether the ring shows now: with the focus, unless a click gave it (until an arrow key).
    bool showsRing() const { return hasFocus() && ringWanted_ && focused_ && *focused_ < cellCount(); }
    void setFocusedCell(std::optional<std::size_t> index);

    // The menu of a cell: "Set as Tap" and "Set as Hold"; empty without a long-press action.
    void buildCellMenu(QMenu& menu, std::size_t index);

    // The accessibility interface of each cell (a button named by spokenCellName()), made on first
    // use and owned by the surface.
    QAccessibleInterface* accessibleCell(std::size_t index);
    // What a reader hears as a cell's name: its accessibleName, told apart from the other cells of
    // the surface that share it by, in turn, the key's group ("Mute, Media controls"), its key code
    // in words, the section it stands in, and its place among them ("A, 2 of 2").
    QString spokenCellName(std::size_t index);
    std::optional<std::size_t> indexOfAccessibleCell(const QAccessibleInterface* cell) const;

signals:
    void cellsBuilt();

protected:
    // Replaces the cells (and lays them out).
    virtual void buildCells() = 0;
    // The title of the section a cell stands in; none where the surface has no sections.
    virtual QString cellSection(std::size_t) const { return {}; }
    // The cells that may meet `rect` (all of them unless a subclass knows better).
    virtual std::pair<std::size_t, std::size_t> cellsIn(const QRectF& rect) const;
    // Paints the cells that meet `exposed`, a hovered or shrinking one last (over its neighbours).
    void paintCells(QPainter& painter, const QRectF& exposed);
    // For subclasses: builds now, counting and telling.
    void buildNow();
    // For sectioned subclasses: the first `count` section titles whose header rows meet `exposed`,
    // each as wide as the surface allows.
    void paintSectionTitles(QPainter& painter, const QRectF& exposed, const std::vector<QRectF>& headers,
                            std::size_t count, const std::function<QString(std::size_t)>& title);
    // The first of `geometries` whose cell frame holds `point`.
    static std::optional<std::size_t> cellHolding(const std::vector<PaletteCellGeometry>& geometries,
                                                  const QPointF& point);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void setHovered(std::optional<std::size_t> index);
    // Moves the ring without scrolling (and tells screen readers, unless `announce` is false);
    // revealFocusedCell() scrolls the ringed cell into sight.
    void placeRing(std::optional<std::size_t> index, bool announce = true);
    void revealFocusedCell();
    void runGesture(const CellAction& action, std::size_t index);
    // `index` is where the cell stood when the gesture began: a refusal is explained there.
    void runGesture(const CellAction& action, const PaletteCell& cell, std::size_t index);
    void startDrag(std::size_t index);
    void longPressed();
    void keyHeldLong();
    // The held key went up (not as half of a repeat): a tap unless the hold was a long press.
    void keyReleased();
    // Ends a press of Space or Return without acting (the focus left, the cells changed).
    void dropHeldKey();
    void updateCell(std::size_t index);

    CellAction tap_;
    CellAction longPress_;
    std::function<bool()> holdOffered_;
    std::function<double()> previewKeySize_;
    QTimer* longPressTimer_ = nullptr;
    QTimer* keyHoldTimer_ = nullptr;

    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> focused_;
    bool ringWanted_ = true;
    std::map<std::size_t, Transition*> scales_;
    std::optional<std::size_t> pressed_;
    QPointF pressPos_;
    bool pressConsumed_ = false; // the press became a long press or a drag
    // Space or Return held on a cell: the key, the cell, and whether the hold became a long press.
    int heldKey_ = 0;
    std::optional<std::size_t> keyPressed_;
    bool keyConsumed_ = false;
    int gestureDepth_ = 0;
    std::optional<std::size_t> gestureCell_; // the cell of the gesture running
    QString explained_;
    bool rebuildQueued_ = false;
    int buildCount_ = 0;
    ItemInterfaces accessibleCells_;
    std::vector<QString> spokenNames_; // told apart; worked out on first use after each build
    FocusedItemAnnouncer announcer_;
};

// A surface whose cells are laid out for its width: again whenever it is shown at a new width.
class WidthFittedPaletteSurface : public PaletteSurface {
    Q_OBJECT
public:
    using PaletteSurface::PaletteSurface;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Places the built cells for the surface's width (unbounded while it is not shown) and notes
    // that width in laidOutWidth_.
    virtual void layOutCells() = 0;

    int laidOutWidth_ = -1;
};

class SectionedPaletteSurface : public WidthFittedPaletteSurface {
    Q_OBJECT
public:
    using Builder = std::function<std::vector<PaletteCellSection>()>;

    explicit SectionedPaletteSurface(Builder builder, QWidget* parent = nullptr);

    const std::vector<PaletteCellSection>& sections() const { return sections_; }
    QRectF headerRect(std::size_t section) const;
    // The flat index of a cell.
    std::size_t indexOf(std::size_t section, std::size_t row, std::size_t column) const;

    std::size_t cellCount() const override { return cells_.size(); }
    const PaletteCell& cell(std::size_t index) override { return *cells_[index]; }
    PaletteCellGeometry cellGeometry(std::size_t index) const override { return geometries_[index]; }
    std::optional<std::size_t> cellAt(const QPointF& point) const override;

    // The key size the cells are drawn at for the surface's width (65 where the rows fit).
    double keySize() const { return keySize_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void buildCells() override;
    QString cellSection(std::size_t index) const override;
    void paintEvent(QPaintEvent* event) override;
    void layOutCells() override;

private:
    // Places the built cells for `width` (unbounded while the surface is not shown).
    SectionListLayout layoutFor(double width, double* keySize = nullptr) const;

    Builder builder_;
    std::vector<PaletteCellSection> sections_;
    std::vector<const PaletteCell*> cells_; // into sections_, in section, row, cell order
    std::vector<PaletteCellGeometry> geometries_;
    std::vector<std::vector<std::size_t>> firstOfRow_; // [section][row]: flat index of the row's first cell
    std::vector<QRectF> headers_;
    QSize content_;
    QSize natural_; // at 65 points a key, every row on one line
    double keySize_ = kPaletteKeySize;
};

class PaletteGridSurface : public PaletteSurface {
    Q_OBJECT
public:
    using CellMaker = std::function<PaletteCell(std::size_t index)>;

    explicit PaletteGridSurface(QWidget* parent = nullptr);

    // Shows `count` cells, made by `make` when first drawn or used (and again after each build).
    void setContent(std::size_t count, CellMaker make);
    // How many cells have been made since the last build (the grid is lazy).
    std::size_t madeCount() const;
    // How the columns and rows are sized; the all-keys palettes keep the default.
    void setColumns(const AdaptiveColumns& columns);

    std::size_t cellCount() const override { return count_; }
    const PaletteCell& cell(std::size_t index) override;
    PaletteCellGeometry cellGeometry(std::size_t index) const override;
    std::optional<std::size_t> cellAt(const QPointF& point) const override;
    AdaptiveGrid grid() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void buildCells() override;
    std::pair<std::size_t, std::size_t> cellsIn(const QRectF& rect) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::size_t count_ = 0;
    AdaptiveColumns columns_;
    CellMaker make_;
    std::vector<std::optional<PaletteCell>> made_;
};

// A scroll area for a palette surface: no frame, no background of its own, scroll bars as needed.
QScrollArea* makePaletteScrollArea(PaletteSurface* surface, QWidget* parent = nullptr);

} // namespace kq
