/*
 * Stacks a search field over a scrolling grid and turns each change of the text into new grid
 * content. Typing and setSearchText() both reach refilter() through the field's textChanged
 * signal. There the filter gives a count and a cell maker, which go to the grid together; the
 * maker runs later, as cells are drawn or used.
 */
#include "views/palettes/SearchablePaletteGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>


namespace kq {

SearchablePaletteGrid::SearchablePaletteGrid(Filter filter, QWidget* parent)
    : QWidget(parent), filter_(std::move(filter)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* searchRow = new QWidget(this);
    searchRow->setMaximumHeight(50);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(8, 4, 8, 4);
    field_ = new QLineEdit(searchRow);
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setPlaceholderText(tr("Search in All Keys"));
    field_->setAccessibleName(tr("Search in All Keys"));
    field_->setFixedWidth(200);
    field_->setClearButtonEnabled(true);
    row->addWidget(field_);
    row->addStretch(1); // the field sits at the leading edge
    column->addWidget(searchRow);

    grid_ = new PaletteGridSurface;
    grid_->setObjectName(QStringLiteral("grid"));
    scroll_ = makePaletteScrollArea(grid_, this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // scroll indicators shown
    column->addWidget(scroll_, 1);

    connect(field_, &QLineEdit::textChanged, this, [this] { refilter(); });
    // The empty field has emitted nothing yet, so the first content is asked for here. The filter
    // therefore runs during construction.
    refilter();
}

QString SearchablePaletteGrid::searchText() const { return field_->text(); }

// Setting the text already there emits no textChanged, so the filter runs again only through
// refilter().
void SearchablePaletteGrid::setSearchText(const QString& text) { field_->setText(text); }

void SearchablePaletteGrid::refilter() {
    Content content = filter_ ? filter_(field_->text()) : Content{};
    grid_->setContent(content.count, std::move(content.make));
}

} // namespace kq
