/*
 * Fills the table of functions that make the widget for each palette tab. Every tab gets a
 * placeholder first, and the add functions then overwrite the entries they have views for, so a
 * tab they leave alone still shows a pane. paletteName gives the object names, which serve as the
 * placeholders' titles too.
 */
#include "views/palettes/PaletteFactories.h"

#include "views/widgets/PlaceholderPane.h"

namespace kq {
namespace {

PaletteFactories::Make placeholder(const QString& title) {
    // The title is captured by value because the returned function outlives this call. Each call
    // of it makes a new pane owned by the given parent.
    return [title](const ViewContext&, QWidget* parent) -> QWidget* {
        auto* pane = new PlaceholderPane(title, parent, QSize(600, 140));
        pane->setObjectName(title);
        return pane;
    };
}

} // namespace

QString PaletteFactories::paletteName(FromTab tab) {
    switch (tab) {
    case FromTab::qwertyKeyboard: return QStringLiteral("Qwerty_CustomizeKey_From");
    case FromTab::modifiers: return QStringLiteral("ModifierKeys_from");
    case FromTab::controls: return QStringLiteral("ControlKeys_from");
    case FromTab::symbols: return QStringLiteral("SymbolKeys_from");
    case FromTab::mouse: return QStringLiteral("MouseKeys_from");
    case FromTab::all: return QStringLiteral("AllKeysView_From");
    }
    // Reached only by a value that matches no case; the result is then a null string.
    return {};
}

QString PaletteFactories::paletteName(ToTab tab) {
    switch (tab) {
    case ToTab::qwertyKeyboard: return QStringLiteral("Qwerty_CustomizeKey_to");
    case ToTab::layerAndModifierKeys: return QStringLiteral("LayerAndModifierKeys_to");
    case ToTab::controls: return QStringLiteral("ControlKeysTab_to");
    case ToTab::symbols: return QStringLiteral("SymbolsTab_to");
    case ToTab::mouse: return QStringLiteral("MouseKeysTab_to");
    case ToTab::all: return QStringLiteral("AllKeysView_To");
    }
    return {};
}

QString PaletteFactories::paletteName(MacroTab tab) {
    switch (tab) {
    case MacroTab::userMacro: return QStringLiteral("UserMacroScrollView");
    case MacroTab::storedMacro: return QStringLiteral("StoredMacroView_JP_hiragana");
    }
    return {};
}

PaletteFactories PaletteFactories::placeholders() {
    PaletteFactories factories;
    // The loops follow allMembers, so a tab added to an enumeration and listed there gets an entry
    // without a change here. Its name stays empty until paletteName has a case for it.
    for (FromTab tab : allMembers<FromTab>()) factories.source(tab) = placeholder(paletteName(tab));
    for (ToTab tab : allMembers<ToTab>()) factories.target(tab) = placeholder(paletteName(tab));
    for (MacroTab tab : allMembers<MacroTab>()) factories.macro(tab) = placeholder(paletteName(tab));
    return factories;
}

PaletteFactories PaletteFactories::standard() {
    // The order matters: placeholders run after the add functions would overwrite their views.
    PaletteFactories factories = placeholders();
    addSourcePalettes(factories);
    addTargetPalettes(factories);
    addDrawnKeyboards(factories);
    addMacroPalettes(factories);
    return factories;
}

} // namespace kq
