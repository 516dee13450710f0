#pragma once

// The drawn source-key keyboard of the device-edit tab: the "Keyboard Type" picker (the
// configuration's own region, an undoable edit), the "Keyboard Size" picker (this view's state
// only: it survives a region changed elsewhere and starts at Builtin whenever the view is made),
// and the keyboard of that region and size. A tap gives the key selected on the canvas the tapped
// source key and walks on to the next key; a drag carries the key as a payload.

#include "model/actions/DragClass.h"
#include "views/palettes/DrawnKeyboardPane.h"
#include "views/palettes/core/SourceKeyboardLayouts.h"

namespace kq {

class SegmentedControl;

class SourceKeyboardView : public DrawnKeyboardPane {
    Q_OBJECT
public:
    SourceKeyboardView(const ViewContext& context, QWidget* parent = nullptr);

    BuiltInOrFullSize keyboardSize() const { return size_; }
    const SourceKeyboard& keyboard() const { return keyboard_; }
    SegmentedControl* typePicker() const { return type_; }
    SegmentedControl* sizePicker() const { return sizePicker_; }

    // The payload of a key's drag: a new item, equal to the cell's but for its id.
    DragClass dragPayload(std::size_t key) const;
    // What a tap on a key does (the surface's keyTapped).
    void tap(std::size_t key);

protected:
    void rebuild() override;
    void regionFollowed() override;

private:
    void chooseRegion(int index);
    void chooseSize(int index);

    SegmentedControl* type_;
    SegmentedControl* sizePicker_;
    BuiltInOrFullSize size_ = BuiltInOrFullSize::builtIn;
    SourceKeyboard keyboard_;
};

} // namespace kq
