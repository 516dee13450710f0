#pragma once

// The all-keys palettes' layout: a row with the search field at its trailing end (200 points wide,
// placeholder "Search in All Keys", at most 50 high) above a scrolling lazy grid of cells.
//
// The palette supplies a filter: for a search text, how many keys are shown and how to make the
// cell of the i-th of them. The grid follows the field as it is typed in (no Return needed) and
// builds cells only as they scroll into view. refilter() runs the filter again with the same text
// (when something else it reads changes, such as the keyboard region).
//
// The search text lives in the widget only: a new palette starts empty.

#include <QString>
#include <QWidget>

#include <functional>

#include "views/widgets/FreshOnReturn.h"
#include "views/palettes/PaletteSurface.h"

class QLineEdit;
class QScrollArea;

namespace kq {

class SearchablePaletteGrid : public QWidget, public FreshOnReturn {
    Q_OBJECT
public:
    struct Content {
        std::size_t count = 0;
        PaletteGridSurface::CellMaker make;
    };
    using Filter = std::function<Content(const QString& searchText)>;

    explicit SearchablePaletteGrid(Filter filter, QWidget* parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString& text);
    void refilter();
    // Shown again after a tab change: no search text, as in a new palette.
    void startAfresh() override { setSearchText(QString()); }

    QLineEdit* searchField() const { return field_; }
    PaletteGridSurface* grid() const { return grid_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    Filter filter_;
    QLineEdit* field_;
    PaletteGridSurface* grid_;
    QScrollArea* scroll_;
};

} // namespace kq
