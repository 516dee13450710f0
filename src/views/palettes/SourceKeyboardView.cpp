/*
 * Shows a drawn source keyboard under two pickers and draws it anew when the region or the size
 * changes. The two take different paths: chooseSize() changes this view's own size_ and rebuilds
 * the surface at once, while chooseRegion() writes to the keymap and leaves the redraw to the
 * watcher. The builder reads region() and size_ afresh on each build, so both must be up to date
 * before a rebuild.
 */
#include "views/palettes/SourceKeyboardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "views/widgets/SegmentedControl.h"
#include "views/palettes/CustomizeKeyView_from.h"
#include "views/palettes/PaletteCell.h"

namespace kq {

namespace {
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
} // namespace

SourceKeyboardView::SourceKeyboardView(const ViewContext& context, QWidget* parent)
    : DrawnKeyboardPane(context, parent), type_(new SegmentedControl(this)), sizePicker_(new SegmentedControl(this)) {
    setAutoFillBackground(true);

    // The two pickers, centred; their titles are not shown.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 0);
    bar->addStretch();
    type_->setObjectName(QStringLiteral("keyboardType"));
    type_->setAccessibleName(tr("Keyboard Type"));
    for (KeycodeRegion region : kAllKeycodeRegions) type_->addSegment(qs(rawValue(region)), static_cast<int>(region));
    type_->setFixedWidth(300);
    bar->addWidget(type_);
    sizePicker_->setObjectName(QStringLiteral("keyboardSize"));
    sizePicker_->setAccessibleName(tr("Keyboard Size"));
    for (BuiltInOrFullSize size : kAllBuiltInOrFullSize)
        sizePicker_->addSegment(QString::fromStdString(label(size)), static_cast<int>(size));
    sizePicker_->setFixedWidth(200);
    sizePicker_->setCurrentTag(static_cast<int>(size_));
    bar->addWidget(sizePicker_);
    bar->addStretch();
    outerLayout()->insertLayout(0, bar);
    // The pickers sit above the keyboard: Tab reaches them first.
    setTabOrder(type_, sizePicker_);
    setTabOrder(sizePicker_, surface());

    connect(type_, &SegmentedControl::activated, this, &SourceKeyboardView::chooseRegion);
    connect(sizePicker_, &SegmentedControl::activated, this, &SourceKeyboardView::chooseSize);

    // Every build makes the keys anew: two items per key, the cell's and the payload's.
    surface()->setBuilder([this] {
        // One cell is pushed per key, in the order of keyboard_.keys. Leaving a key out or sorting
        // here would break the match between a cell's index and its key.
        keyboard_ = sourceKeyboard(region(), size_);
        std::vector<PaletteCell> cells;
        cells.reserve(keyboard_.keys.size());
        for (const auto& key : keyboard_.keys)
            cells.push_back(
                PaletteCell::source({key.output, key.display, key.isUsingSFSymbol, key.unitSize, key.keyShape}));
        return DrawnKeyboardSurface::Built{keyboard_.root, keyboard_.geometry(), keyboard_.keySize, std::move(cells)};
    });
    CustomizeKeyView_from::attach(*surface(), context_);
    // Comes after the segments are added and the builder is set: regionFollowed() selects one of
    // those segments by its tag.
    startFollowing();
}

// Without a configuration there is nowhere to write a region, so the picker is disabled but still
// shows what region() gives.
void SourceKeyboardView::regionFollowed() {
    type_->setCurrentTag(static_cast<int>(region()));
    type_->setEnabled(current() != nullptr);
}

void SourceKeyboardView::chooseRegion(int index) {
    Configuration* configuration = current();
    if (!configuration) return;
    const auto region = static_cast<KeycodeRegion>(type_->tag(index));
    // Choosing the region already set returns before the ActionScope opens, so no edit is made.
    if (configuration->keymap()->keycodeRegion() == region) return;
    ActionScope scope("Keyboard Type");
    configuration->keymap()->setKeycodeRegion(region);
    // The watcher lays the keyboard out on the next turn, as for any other change of the region.
}

// chooseSize() takes a segment's index, not a size, so the picker is moved first and its index
// passed on. If size_ is builtIn already, nothing is rebuilt.
void SourceKeyboardView::startAfresh() {
    sizePicker_->setCurrentTag(static_cast<int>(BuiltInOrFullSize::builtIn));
    chooseSize(sizePicker_->currentIndex());
}

void SourceKeyboardView::chooseSize(int index) {
    const auto size = static_cast<BuiltInOrFullSize>(sizePicker_->tag(index));
    if (size == size_) return;
    size_ = size;
    surface()->rebuild();
}

} // namespace kq
