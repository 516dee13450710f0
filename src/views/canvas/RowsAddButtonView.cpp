#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/DrawnKeySize.h"

#include <QMenu>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/Rows.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SystemColors.h"

namespace kq {

RowsAddButtonView::RowsAddButtonView(const ViewContext& context, std::shared_ptr<Rows> rows, QWidget* parent)
    : QWidget(parent), context_(context), rows_(std::move(rows)) {
    relayout();
}

double RowsAddButtonView::originOffset() const {
    return CanvasScale(drawnKeySize(this, *context_.viewModel.configuration())).margin() / 2;
}

namespace {

// The union of many rectangles, joined in pairs: adding them one at a time to a growing region
// costs the region's size each time.
QRegion unitedRegion(const std::vector<QRect>& rects) {
    std::vector<QRegion> parts(rects.begin(), rects.end());
    while (parts.size() > 1) {
        std::size_t joined = 0;
        for (std::size_t i = 0; i < parts.size(); i += 2)
            parts[joined++] = i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : std::move(parts[i]);
        parts.resize(joined);
    }
    return parts.empty() ? QRegion() : parts.front();
}

bool sameStrips(const std::vector<AddStrip>& a, const std::vector<AddStrip>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const AddStrip& x, const AddStrip& y) {
        return x.kind == y.kind && x.row == y.row && x.position == y.position && x.rect.x == y.rect.x &&
               x.rect.y == y.rect.y && x.rect.width == y.rect.width && x.rect.height == y.rect.height;
    });
}

// Where a strip adds its key, as a person says it: the strips of a block are told apart by it.
QString addStripName(const Rows& rows, const AddStrip& strip) {
    const int row = static_cast<int>(strip.row) + 1;
    const auto& keys = rows.rowKeys(strip.row);
    const auto at = static_cast<std::size_t>(strip.position);
    if (strip.kind == AddStrip::Kind::beforeKey && at < keys.size() && keys[at] && keys[at]->fromDetail())
        return QStringLiteral("Add Key before %1, row %2")
            .arg(QString::fromStdString(keys[at]->fromDetail()->spokenName()))
            .arg(row);
    if (strip.kind == AddStrip::Kind::emptyRow) return QStringLiteral("Add Key to empty row %1").arg(row);
    return QStringLiteral("Add Key at end of row %1").arg(row);
}

} // namespace

void RowsAddButtonView::relayout() {
    const double b = drawnKeySize(this, *context_.viewModel.configuration());
    std::vector<AddStrip> wanted = addStrips(*rows_, b);
    // Unchanged (the tab came back, say): the buttons there are the right ones.
    if (builtOffset_ == originOffset() && sameStrips(wanted, strips_)) {
        showRoom();
        return;
    }
    strips_ = std::move(wanted);
    builtOffset_ = originOffset();
    // A button may be running the click that led here: the old ones go after this event.
    for (HoverSymbolButton* button : buttons_) {
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    const double offset = originOffset();
    double right = 0.0;
    double bottom = 0.0;
    std::vector<QRect> strips;
    strips.reserve(strips_.size());
    for (const AddStrip& strip : strips_) {
        const Rect r = strip.rect.translated(offset, 0.0);
        auto* button = new OnHoverButtonView_appear(
            QStringLiteral("plus"), accentColor(), QSizeF(r.width, r.height),
            [this, strip] {
                if (hasRoomFor(1)) addKey(*rows_, strip);
            },
            this);
        button->move(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)));
        button->setAccessibleName(addStripName(*rows_, strip));
        // The drawn keyboard is one focus stop; its add strips are not stops of their own (its
        // ring reaches them).
        button->setFocusPolicy(Qt::NoFocus);
        if (strip.kind != AddStrip::Kind::emptyRow) {
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(button, &QWidget::customContextMenuRequested, this, [this, button, strip](QPoint pos) {
                QMenu* menu = buildMenu(strip, this);
                if (!menu) return;
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(button->mapToGlobal(pos));
            });
        }
        button->show();
        strips.push_back(button->geometry());
        buttons_.push_back(button);
        // The buttons' whole pixels, which may round past the strips' points.
        right = std::max({right, r.right(), double(button->geometry().right() + 1)});
        bottom = std::max({bottom, r.bottom(), double(button->geometry().bottom() + 1)});
    }
    setFixedSize(static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)));
    // The layer lies over the key cells: only its strips take the pointer, every other point
    // reaches the cells beneath (clicks, double-clicks, menus and drops).
    if (strips.empty()) clearMask(); // no strips: the layer has no size either
    else setMask(unitedRegion(strips));
    showRoom();
}

bool RowsAddButtonView::hasRoomFor(std::size_t keys) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration || configuration->canAddKeys(keys)) return true;
    showLimitNotice(this, keyLimitText());
    return false;
}

QString RowsAddButtonView::keyLimitText() {
    return QString::fromStdString(countLimitText(maxConfigurationKeys, "keys"));
}

void RowsAddButtonView::showRoom() {
    // A configuration at its key limit offers no add: the strips stay dark, and say why.
    const auto& configuration = context_.viewModel.configuration();
    const bool room = !configuration || configuration->canAddKeys();
    const QString tip = room ? QString() : keyLimitText();
    for (HoverSymbolButton* button : buttons_) {
        button->setEnabled(room);
        // Setting a tip tells the button even when it is the same one.
        if (button->toolTip() != tip) button->setToolTip(tip);
    }
}

std::optional<AddStrip> RowsAddButtonView::stripOf(const QWidget* button) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) return strips_[i];
    return std::nullopt;
}

QMenu* RowsAddButtonView::buildMenu(const AddStrip& strip, QWidget* parent) {
    const auto items = addMenuItems(strip);
    if (items.empty()) return nullptr;
    auto* menu = new QMenu(parent);
    for (AddMenuItem item : items) {
        const std::string_view text = menuText(item);
        QAction* action = menu->addAction(QString::fromUtf8(text.data(), qsizetype(text.size())), this,
                                          [rows = rows_, strip, item] { runAddMenuItem(*rows, strip, item); });
        const auto& configuration = context_.viewModel.configuration();
        const std::size_t added = keysAdded(item);
        if (added > 0 && configuration && !configuration->canAddKeys(added)) {
            action->setEnabled(false);
            action->setToolTip(keyLimitText());
        }
    }
    return menu;
}

} // namespace kq
