#include "views/palettes/SourceKeyboardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/DragClass.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "platform/SegmentedControl.h"
#include "views/palettes/DrawnKeyboardHelp.h"

namespace kq {

namespace {
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
} // namespace

SourceKeyboardView::SourceKeyboardView(const ViewContext& context, QWidget* parent)
    : DrawnKeyboardPane(context, parent), type_(new SegmentedControl(this)), sizePicker_(new SegmentedControl(this)) {
    setObjectName(QStringLiteral("sourceKeyboard"));
    setAutoFillBackground(true);

    // The two pickers, centred; their titles are not shown.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 0);
    bar->addStretch();
    type_->setObjectName(QStringLiteral("keyboardType"));
    type_->setAccessibleName(tr("Keyboard Type"));
    for (KeycodeRegion region : kAllKeycodeRegions)
        type_->addSegment(qs(rawValue(region)), static_cast<int>(region));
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

    connect(type_, &SegmentedControl::activated, this, &SourceKeyboardView::chooseRegion);
    connect(sizePicker_, &SegmentedControl::activated, this, &SourceKeyboardView::chooseSize);
    connect(surface(), &DrawnKeyboardSurface::keyTapped, this, &SourceKeyboardView::tap);
    surface()->setDragData([this](std::size_t key) { return makeMimeData(dragPayload(key)); });
    startFollowing();
}

void SourceKeyboardView::regionFollowed() {
    type_->setCurrentTag(static_cast<int>(region()));
    type_->setEnabled(current() != nullptr);
}

void SourceKeyboardView::rebuild() {
    keyboard_ = sourceKeyboard(region(), size_);
    std::vector<DrawnKeyboardSurface::Face> faces;
    faces.reserve(keyboard_.keys.size());
    for (const auto& key : keyboard_.keys)
        faces.push_back({key.keyShape, key.unitSize, key.display, key.isUsingSFSymbol, keyHelpText(key.output)});
    surface()->setKeyboard(keyboard_.layOut(), std::move(faces));
}

void SourceKeyboardView::chooseRegion(int index) {
    Configuration* configuration = current();
    if (!configuration)
        return;
    const auto region = static_cast<KeycodeRegion>(type_->tag(index));
    if (configuration->keymap()->keycodeRegion() == region)
        return;
    ActionScope scope("Keyboard Type");
    configuration->keymap()->setKeycodeRegion(region);
    // The watcher redraws the keyboard on the next turn, like any other change of the region.
}

void SourceKeyboardView::chooseSize(int index) {
    const auto size = static_cast<BuiltInOrFullSize>(sizePicker_->tag(index));
    if (size == size_)
        return;
    size_ = size;
    rebuild();
}

DragClass SourceKeyboardView::dragPayload(std::size_t key) const {
    if (key >= keyboard_.keys.size())
        return {};
    return DragClass{.customizeKey_from = sourcePaletteItem(keyboard_.keys[key])};
}

void SourceKeyboardView::tap(std::size_t key) {
    Configuration* configuration = current();
    if (!configuration || key >= keyboard_.keys.size())
        return;
    const auto& selections = configuration->selections();
    const std::shared_ptr<KeyboardKey> selected = selections->keyboardKey();
    if (!selected || selected == KeyboardKey::placeholder())
        return;
    printDiagnostic("ontapped");
    const auto item = sourcePaletteItem(keyboard_.keys[key]);
    ActionScope scope("Set Source Key");
    selected->fromDetail()->apply(*item);
    if (auto next = configuration->keymap()->keyAfter(selected->id()))
        selections->setKeyboardKey(std::move(next));
}

} // namespace kq
