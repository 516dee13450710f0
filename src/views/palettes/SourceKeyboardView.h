#pragma once

// The drawn source-key keyboard of the device-edit tab: the "Keyboard Type" picker (the
// configuration's own region, an undoable edit), the "Keyboard Size" picker (this view's state
// only: it survives a region changed elsewhere and starts at Builtin whenever the view is made),
// and the keyboard of that region and size. Its cells are source-key cells: a tap gives the key
// selected on the canvas the tapped source key and walks on; a drag carries a copy of the key.

#include "views/widgets/FreshOnReturn.h"
#include "views/palettes/DrawnKeyboardPane.h"
#include "views/palettes/core/SourceKeyboardLayouts.h"

namespace kq {

class SegmentedControl;

class SourceKeyboardView : public DrawnKeyboardPane, public FreshOnReturn {
    Q_OBJECT
public:
    SourceKeyboardView(const ViewContext& context, QWidget* parent = nullptr);

    BuiltInOrFullSize keyboardSize() const { return size_; }
    // The keyboard of the latest build; cell i of the surface is its key i.
    const SourceKeyboard& keyboard() const { return keyboard_; }
    SegmentedControl* typePicker() const { return type_; }
    SegmentedControl* sizePicker() const { return sizePicker_; }
    // Shown again after a tab change: the built-in size, as a new view.
    void startAfresh() override;

protected:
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
