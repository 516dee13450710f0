#pragma once

// The target palettes of the remap, combo and macro tabs: "Layer and Modifiers", "Contorols",
// "Symbols", "Mouse" and the searchable "All" grid. Each is a scrolling list of titled sections
// painted by one TargetKeySurface; their cells are built anew each time a palette is made.

#include <QScrollArea>
#include <QWidget>

#include <vector>

#include "app/ViewContext.h"
#include "model/document/PaletteTabs.h"
#include "views/palettes/core/TargetPaletteTables.h"

class QLineEdit;

namespace kq {

class TargetKeySurface;

// A palette of sections (every target tab but "All" and the drawn keyboard).
class TargetPaletteView : public QScrollArea {
    Q_OBJECT
public:
    TargetPaletteView(const ViewContext& context, const TargetPalette& palette, QWidget* parent = nullptr);
    TargetKeySurface* surface() const { return surface_; }

private:
    TargetKeySurface* surface_;
};

class LayerAndModifierKeys_to : public TargetPaletteView {
    Q_OBJECT
public:
    explicit LayerAndModifierKeys_to(const ViewContext& context, QWidget* parent = nullptr);
};

class ControlKeysTab_to : public TargetPaletteView {
    Q_OBJECT
public:
    explicit ControlKeysTab_to(const ViewContext& context, QWidget* parent = nullptr);
};

class MouseKeysTab_to : public TargetPaletteView {
    Q_OBJECT
public:
    explicit MouseKeysTab_to(const ViewContext& context, QWidget* parent = nullptr);
};

class SymbolsTab_to : public TargetPaletteView {
    Q_OBJECT
public:
    explicit SymbolsTab_to(const ViewContext& context, QWidget* parent = nullptr);
};

// Every target key in a grid of as many 65-point columns as fit, under a search field that
// narrows it to the keys whose keytop text contains what is typed.
class AllKeysView_To : public QWidget {
    Q_OBJECT
public:
    explicit AllKeysView_To(const ViewContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    TargetKeySurface* surface() const { return surface_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    ViewContext context_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    TargetKeySurface* surface_;
    int columns_ = 0;
};

// The palette of a target tab; nullptr for the drawn keyboard, which is not made here.
QWidget* makeTargetPalette(ToTab tab, const ViewContext& context, QWidget* parent = nullptr);

} // namespace kq
