#include "views/palettes/PaletteFactories.h"

#include "views/macros/StoredMacroView_JP_hiragana.h"
#include "views/macros/UserMacroScrollView.h"

namespace kq {

// Swaps in the macro palettes: the user's macros and the built-in macro page.
void addMacroPalettes(PaletteFactories& factories) {
    factories.macro(MacroTab::userMacro) = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return new UserMacroScrollView(context, parent);
    };
    factories.macro(MacroTab::storedMacro) = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        return makeStoredMacroPage(context, parent);
    };
}

} // namespace kq
