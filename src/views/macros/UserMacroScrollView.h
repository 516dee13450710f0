#pragma once

// The user macro grid of the palette panel: one macro cell (key size 65) per macro of the
// configuration, in stored order, in as many columns as fit. It follows the stored list and the
// names at once; it has no search, selection or ordering of its own.

#include <QWidget>

#include <memory>
#include <vector>

#include "viewstate/ViewContext.h"

namespace kq {

class Macro;
class PaletteGridSurface;

class UserMacroScrollView : public QWidget {
    Q_OBJECT
public:
    explicit UserMacroScrollView(const ViewContext& context, QWidget* parent = nullptr);

    PaletteGridSurface* surface() const { return surface_; }
    // The macros shown, in order.
    const std::vector<std::shared_ptr<Macro>>& macros() const { return macros_; }

private:
    void follow();
    void refresh();

    ViewContext context_;
    PaletteGridSurface* surface_;
    std::vector<std::shared_ptr<Macro>> macros_;
};

} // namespace kq
