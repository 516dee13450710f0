#include "views/palettes/TargetKeyboardView.h"

#include "model/ChangeHub.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "views/palettes/DrawnKeyboardHelp.h"

namespace kq {

namespace {

// The selected key of the remap tab, or null when none is selected.
std::shared_ptr<KeyboardKey> selectedRemapKey(Configuration& configuration) {
    const auto& selections = configuration.selections();
    if (selections->tab() != SelectedTab::remap)
        return nullptr;
    auto key = selections->keyboardKey();
    return key && key != KeyboardKey::placeholder() ? key : nullptr;
}

} // namespace

TargetKeyActions TargetKeyActions::remapDefaults() {
    TargetKeyActions actions;
    actions.tap = [](Configuration& configuration, const std::shared_ptr<CustomizeKey_to>& item) {
        const auto key = selectedRemapKey(configuration);
        if (!key)
            return;
        const auto& selections = configuration.selections();
        ActionScope scope("Set Target Key");
        key->toDetail(selections->condition(), selections->layer())->applyTap(*item);
        if (auto next = configuration.keymap()->keyAfter(key->id()))
            selections->setKeyboardKey(std::move(next));
    };
    actions.longPress = [](Configuration& configuration, const std::shared_ptr<CustomizeKey_to>& item) {
        const auto key = selectedRemapKey(configuration);
        if (!key)
            return;
        const auto& selections = configuration.selections();
        ActionScope scope("Set Hold Key");
        key->toDetail(selections->condition(), selections->layer())->applyHold(*item);
    };
    return actions;
}

TargetKeyboardView::TargetKeyboardView(const ViewContext& context, QWidget* parent, TargetKeyActions actions)
    : DrawnKeyboardPane(context, parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("targetKeyboard"));
    setAutoFillBackground(true);
    surface()->setLongPressEnabled(static_cast<bool>(actions_.longPress));
    connect(surface(), &DrawnKeyboardSurface::keyTapped, this, &TargetKeyboardView::tap);
    connect(surface(), &DrawnKeyboardSurface::keyLongPressed, this, &TargetKeyboardView::longPress);
    surface()->setDragData([this](std::size_t key) { return makeMimeData(dragPayload(key)); });
    startFollowing();
}

void TargetKeyboardView::rebuild() {
    keyboard_ = targetKeyboard(region());
    items_.clear();
    items_.reserve(keyboard_.keys.size());
    std::vector<DrawnKeyboardSurface::Face> faces;
    faces.reserve(keyboard_.keys.size());
    for (const auto& key : keyboard_.keys) {
        items_.push_back(targetPaletteItem(key));
        faces.push_back({key.keyShape, key.unitSize, key.display, key.isUsingSFSymbol, keyHelpText(key.output)});
    }
    surface()->setKeyboard(keyboard_.layOut(), std::move(faces));
}

DragClass TargetKeyboardView::dragPayload(std::size_t key) const {
    if (key >= items_.size())
        return {};
    return DragClass{.customizeKey = items_[key]};
}

void TargetKeyboardView::tap(std::size_t key) {
    Configuration* configuration = current();
    if (!configuration || key >= items_.size() || !actions_.tap)
        return;
    actions_.tap(*configuration, items_[key]);
}

void TargetKeyboardView::longPress(std::size_t key) {
    Configuration* configuration = current();
    if (!configuration || key >= items_.size() || !actions_.longPress)
        return;
    actions_.longPress(*configuration, items_[key]);
}

} // namespace kq
