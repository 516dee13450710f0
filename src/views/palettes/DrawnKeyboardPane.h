#pragma once

// What the source and the target keyboard views share: a drawn keyboard surface, centred in a
// vertically scrolling area and fitted to its width (it never scrolls sideways), redrawn whenever
// the current configuration's region changes (another configuration, a new keymap, or the region
// itself).

#include <QWidget>

#include "keycodes/KeycodeRegion.h"
#include "views/palettes/DrawnKeyboardSurface.h"
#include "viewstate/ViewContext.h"

class QScrollArea;
class QVBoxLayout;

namespace kq {

class Configuration;

class DrawnKeyboardPane : public QWidget {
    Q_OBJECT
public:
    DrawnKeyboardPane(const ViewContext& context, QWidget* parent);

    DrawnKeyboardSurface* surface() const { return surface_; }
    // The region the keyboard is drawn for.
    KeycodeRegion region() const { return region_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The configuration being edited; null for the placeholder.
    Configuration* current() const;
    // Called after the region or configuration changed, before the keyboard is built again.
    virtual void regionFollowed() {}
    // Starts following the view model; call once at the end of the subclass's constructor.
    void startFollowing();
    QVBoxLayout* outerLayout() const { return outer_; }

    ViewContext context_;

private:
    void follow();
    void refreshRegion();
    void fitKeyboard();

    QVBoxLayout* outer_;
    QScrollArea* scroll_;
    DrawnKeyboardSurface* surface_;
    KeycodeRegion region_ = KeycodeRegion::ANSI;
    bool built_ = false;
};

} // namespace kq
