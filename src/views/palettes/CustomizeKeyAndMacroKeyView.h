#pragma once

// The palette panel below the keyboard: a row of segmented pickers for the palette tabs above
// exactly one palette, both following the configuration's selection:
//
//   editor tab   pickers                                        palette
//   deviceEdit   "From Customize Key" (FromTab)                 source palette by fromTab
//   macro        "To Customize tab" (ToTab)                     target palette by toTab
//   remap/combo  "display custom type" (CustomOrMacroTab), then  target palette by toTab, or
//                "Macro Tab" (MacroTab) or "To Customize tab"    macro palette by macroTab
//
// A picker writes only its own field (one undo step); the panel follows the selection on the next
// event-loop turn. The palette stays while the same palette is wanted in the same place; the
// device-edit tab, the macro tab and the remap and combo tabs (together) are three places, and a
// palette's own state (search text, keyboard size) starts afresh whenever another palette or
// another place takes over. (The palette a place shows when the tab leaves it is kept hidden and
// comes back with its state afresh: a tab change makes no palette.) The palette gets at most 300
// points of height; the panel asks for that much whatever the palette, so that another palette
// never moves it, and gives way down to its pickers and one row of keys (the palette scrolls below
// that). The pickers never make the panel wider than the editor: their paddings give way, then
// their segments narrow and elide (a cut label shows whole as its tooltip). With two pickers the
// first ends at the panel's middle and the second starts there, or, where the second would not
// read whole in its half, as far left as it needs; neither moves when the other changes.
//
// Palettes come from PaletteFactories (placeholders until a palette exists).

#include <QWidget>

#include <array>
#include <optional>

#include "model/document/SelectedTab.h"
#include "views/palettes/PaletteFactories.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"

class QHBoxLayout;
class QVBoxLayout;

namespace kq {

class Configuration;
class SegmentedControl;

class CustomizeKeyAndMacroKeyView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPaletteHeight = 300;
    static constexpr int kPickerPadding = 50;
    // The least height of the palette: two rows of palette keys with their section title, so a
    // low window still offers a choice of keys.
    static constexpr int kMinPaletteHeight = 150;
    // The least width of one picker segment; its label elides below its own width.
    static constexpr int kMinSegmentWidth = 44;

    explicit CustomizeKeyAndMacroKeyView(const ViewContext& context,
                                         PaletteFactories factories = PaletteFactories::standard(),
                                         QWidget* parent = nullptr);
    ~CustomizeKeyAndMacroKeyView() override;

    // The pickers shown, left to right (each named by its title).
    std::vector<SegmentedControl*> pickers() const;
    // The palette shown, and its name (PaletteFactories::paletteName).
    QWidget* palette() const { return palette_; }
    QString paletteName() const;
    QWidget* paletteArea() const { return area_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Place { deviceEdit, macro, remapOrCombo };
    enum class Side { source, target, macro };
    struct Choice {
        Place place;
        Side side;
        int tab;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    enum PickerIndex { fromPicker, toPicker, customOrMacroPicker, macroPicker, pickerCount };

    void follow();
    void refresh();
    void showPickers(const std::vector<std::pair<PickerIndex, std::pair<int, int>>>& shown);
    void showPalette(const Choice& choice);
    QWidget* makePalette(const Choice& choice);
    // Makes the palette `place` shows first, kept hidden for it, while another place is shown.
    void makePaletteAhead(Place place, const Configuration* configuration);
    // The palette of a place the tab left, kept hidden for the place's return.
    void keepPalette(const Choice& choice, QWidget* palette);
    // The palette kept for the choice's place, if it is the one wanted; null otherwise.
    QWidget* takeKeptPalette(const Choice& choice);
    void dropKeptPalettes();
    static void startPaletteAfresh(QWidget* palette);
    void choose(PickerIndex picker, int tag);

    ViewContext context_;
    PaletteFactories factories_;
    std::shared_ptr<Configuration> configuration_;
    QVBoxLayout* column_;
    QHBoxLayout* pickerRow_;
    // The two halves of the picker row: the leading picker, the trailing one.
    std::array<QWidget*, 2> halves_{};
    std::array<SegmentedControl*, pickerCount> pickers_{};
    std::vector<SegmentedControl*> shownPickers_;
    QWidget* area_;
    QVBoxLayout* areaLayout_;
    QWidget* palette_ = nullptr;
    std::optional<Choice> shown_;
    struct KeptPalette {
        Choice choice{};
        QWidget* palette = nullptr;
    };
    std::array<KeptPalette, 3> kept_{};           // by place
    std::weak_ptr<const Configuration> aheadFor_; // the configuration whose palettes were made ahead
};

} // namespace kq
