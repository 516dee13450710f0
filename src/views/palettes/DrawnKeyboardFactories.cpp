/*
 * Registers the functions that make the two drawn keyboard views. Each assignment replaces the
 * tab's earlier entry, so this must run after the placeholders are filled in. The view takes its
 * object name from paletteName, as the placeholder did.
 */
#include "views/palettes/PaletteFactories.h"
#include "views/palettes/SourceKeyboardView.h"
#include "views/palettes/TargetKeyboardView.h"

namespace kq {

// The QWERTY tabs of both sides show the drawn keyboards.
void addDrawnKeyboards(PaletteFactories& factories) {
    factories.source(FromTab::qwertyKeyboard) = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        auto* view = new SourceKeyboardView(context, parent);
        view->setObjectName(PaletteFactories::paletteName(FromTab::qwertyKeyboard));
        return view;
    };
    factories.target(ToTab::qwertyKeyboard) = [](const ViewContext& context, QWidget* parent) -> QWidget* {
        auto* view = new TargetKeyboardView(context, parent);
        view->setObjectName(PaletteFactories::paletteName(ToTab::qwertyKeyboard));
        return view;
    };
}

} // namespace kq
