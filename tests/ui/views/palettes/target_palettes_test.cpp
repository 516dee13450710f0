// The target palettes: pointer handling of the target-key cell (click, long press, drag, hover),
// the inverted-T groups of the mouse palette, the "All" grid's search, and a picture of each
// palette written to the build folder for a look by eye.

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

#include <memory>
#include <optional>

#include "../../../core/model/document/LayoutFixtures.h"
#include "../../../core/views/palettes/FiveKeyFixture.h"
#include "../../FakeServices.h"
#include "../../HeldPress.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "platform/DragPayload.h"
#include "views/palettes/PaletteCell.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/CustomizeKeyView_to.h"
#include "views/palettes/PaletteDrag.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/SearchablePaletteGrid.h"
#include "views/palettes/TargetPalettes.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "runtime/Animations.h"
#include "views/widgets/SystemColors.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// Sends hand-made mouse events to the target palettes and checks what reaches the model: the tap
// or hold half of a target, a macro step, or a drag payload. The fixture hands a five-key
// configuration to a view model and builds the context last, from members declared before it. A
// palette wrapper makes the widget from that context, finds its surface and turns a keycode into a
// cell index for clicks, hovers and geometry checks. The fixture must outlive the palettes made
// from it, and drags must be captured before a gesture starts.
struct Fixture : test::FiveKeyFixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    ViewContext context{viewModel, watcher, dialogs};

    Fixture() : FiveKeyFixture("palettes") { viewModel.setConfiguration(configuration); }
};

// Stamped with the input's clock, as the window system stamps a press and its release.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // A move reports no causing button, while `buttons` still tells what is held down; a release
    // therefore passes the left button here and an empty `buttons`.
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    // An event built by hand carries time stamp 0, which would leave the length of a press
    // unknown.
    event.setTimestamp(kq::test::inputTime());
    QApplication::sendEvent(widget, &event);
}

QRectF toQt(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// A palette of a tab, with its surface.
struct Palette {
    std::unique_ptr<QWidget> widget;
    // Borrowed from the widget tree that `widget` owns, so it dies with it.
    PaletteSurface* surface = nullptr;
    // The searchable grid hands out its surface itself; in other palettes it is found by object
    // name. The tab must have a palette, because a null widget would be dereferenced below.
    Palette(ToTab tab, const ViewContext& context) : widget(makeTargetPalette(tab, context)) {
        if (auto* grid = qobject_cast<SearchablePaletteGrid*>(widget.get())) surface = grid->grid();
        else surface = widget->findChild<PaletteSurface*>(QStringLiteral("surface"));
        widget->resize(900, 300);
    }
    QPointF centre(std::size_t cell) const { return toQt(surface->cellGeometry(cell).keytop).center(); }
    QRectF frame(std::size_t cell) const { return surface->cellFrame(cell); }
    // The first cell whose output is `key`.
    std::size_t cellOf(ToKeycode key) const {
        // Returns the cell count, one past the last index, when no cell has the key. The index
        // holds for the cells as they are now, so look it up again after a search.
        for (std::size_t i = 0; i < surface->cellCount(); ++i)
            if (surface->cell(i).targetItem->output == key) return i;
        return surface->cellCount();
    }
    // Press and release hit the same point, so the hold time alone separates a click from a long
    // press. With `holdMs` 0 the release follows at once.
    void click(std::size_t cell, int holdMs = 0, kq::test::WhileHeld meanwhile = kq::test::WhileHeld::loopRuns) {
        sendMouse(surface, QEvent::MouseButtonPress, centre(cell), Qt::LeftButton);
        if (holdMs > 0) kq::test::holdPast(holdMs, meanwhile);
        sendMouse(surface, QEvent::MouseButtonRelease, centre(cell), Qt::NoButton);
        QCoreApplication::processEvents(); // the surface builds fresh cells on the next turn
    }
};

// Grabbing renders the widget even when it was not shown. The result of saving is not checked, so
// a picture that can't be written fails no test.
void savePicture(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/palettes");
    QDir().mkpath(folder);
    widget.grab().save(folder + QStringLiteral("/target_%1.png").arg(name));
}

// Drags are captured instead of run.
struct CapturedDrags {
    // One entry per drag started; an entry without a value means the mime data did not decode.
    std::vector<std::optional<DragClass>> payloads;
    QSize imageSize;
    PaletteDragRunner previous;
    CapturedDrags() {
        // The runner captures `this`, so the object must stay where it is until its destructor
        // puts the previous runner back. No QDrag takes over the mime data here, hence the delete
        // once it is decoded.
        previous = setPaletteDragRunner([this](QWidget*, QMimeData* data, const QPixmap& image, QPoint) {
            payloads.push_back(decodeDrag(data));
            // Measured in points, not pixels, so the expected sizes hold on a scaled display too.
            imageSize = image.deviceIndependentSize().toSize();
            delete data;
        });
    }
    ~CapturedDrags() { setPaletteDragRunner(std::move(previous)); }
};

} // namespace

// Each test function builds its own fixture and palette, so no selection or customization carries
// over from one to the next.
class TargetPalettesTest : public QObject {
    Q_OBJECT

private slots:
    // With animations on, a hovered cell would still be growing when its scale is compared with
    // 1.1 right after the mouse move.
    void initTestCase() { Animations::setEnabled(false); }

    void clickFillsTheTapHalfAndWalksOn() {
        Fixture f;
        Palette p(ToTab::layerAndModifierKeys, f.context);
        f.selections().setKeyboardKey(f.keys[0]);
        p.click(p.cellOf(ToKeycode::LayerKeys::layer2));
        QCOMPARE(f.target(0)->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LayerKeys::layer2));
        QCOMPARE(f.target(0)->outputAndDisplay_tap()->layerKey(), Layer::layer2);
        QCOMPARE(f.selections().keyboardKey(), f.keys[1]);
        // No key is selected again before this click: the first one moved the selection from
        // keys[0] to keys[1], so the shift lands in target 1 and the selection goes on to keys[2].
        p.click(p.cellOf(ModifierKeys::left_shift));
        QCOMPARE(f.target(1)->outputAndDisplay_tap()->output(), ToKeycode(ModifierKeys::left_shift));
        QCOMPARE(f.selections().keyboardKey(), f.keys[2]);
    }

    // Held past the long-press time, by the timer that tells it while the button is down or, where
    // the window was too busy to run it, by the time stamps of the press and its release.
    void longPressFillsTheHoldHalfOnly_data() {
        // The enum travels through the data table as an int and is cast back where the click is
        // made.
        QTest::addColumn<int>("meanwhile");
        QTest::newRow("the loop runs") << int(test::WhileHeld::loopRuns);
        QTest::newRow("the window is busy") << int(test::WhileHeld::windowBusy);
    }
    void longPressFillsTheHoldHalfOnly() {
        QFETCH(int, meanwhile);
        Fixture f;
        Palette p(ToTab::layerAndModifierKeys, f.context);
        f.selections().setKeyboardKey(f.keys[2]);
        // The whole tap half is kept as JSON, so a change to its label or layer would show as well
        // as one to its output.
        const Json tapBefore = f.target(2)->outputAndDisplay_tap()->toJson();
        p.click(p.cellOf(ToKeycode::LayerKeys::layer4_on), 600, test::WhileHeld(meanwhile));

        const auto target = f.target(2);
        // The key did not have to be set up for tap-hold: the long press itself must leave it
        // enabled.
        QVERIFY(target->isTapHoldEnabled());
        QCOMPARE(target->outputAndDisplay_hold()->output(), ToKeycode(ToKeycode::LayerKeys::layer4_on));
        QCOMPARE(target->outputAndDisplay_hold()->layerKey(), Layer::layer4);
        QVERIFY(!target->isCustomized_tap());
        QCOMPARE(target->outputAndDisplay_tap()->toJson(), tapBefore);
        // Unlike a click, a long press leaves the selection on the same key.
        QCOMPARE(f.selections().keyboardKey(), f.keys[2]);
    }

    void aPressThatMovesDoesNothing() {
        Fixture f;
        CapturedDrags drags;
        Palette p(ToTab::controls, f.context);
        f.selections().setKeyboardKey(f.keys[0]);
        // A copy of the shared pointer, so the item can still be compared after the gesture even
        // if the surface has built fresh cells.
        const auto shown = p.surface->cell(0).targetItem;
        const QPointF start = p.centre(0);
        sendMouse(p.surface, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(p.surface, QEvent::MouseMove, start + QPointF(15, 0), Qt::LeftButton);
        // As long as the hold that counts as a long press in the test above; after the move it
        // must fill neither half.
        QTest::qWait(600);
        sendMouse(p.surface, QEvent::MouseButtonRelease, start + QPointF(15, 0), Qt::NoButton);
        QVERIFY(!f.target(0)->isCustomized());
        QCOMPARE(f.selections().keyboardKey(), f.keys[0]);
        // It became a drag, carrying the very item the cell showed, one unit at the key size.
        QCOMPARE(drags.payloads.size(), std::size_t(1));
        QVERIFY(drags.payloads[0] && drags.payloads[0]->customizeKey);
        // Compared by id, since the payload was decoded from mime data and is an object of its
        // own.
        QCOMPARE(drags.payloads[0]->customizeKey->id, shown->id);
        QVERIFY(!drags.payloads[0]->customizeKey_from && !drags.payloads[0]->macro);
        // Worked through: 21 * 65 / 190 is about 7.18, which leaves 57.82, rounded up to 58
        // points.
        QCOMPARE(drags.imageSize.width(), int(std::ceil(65.0 - 21 * 65.0 / 190)));

        f.configuration->setDisplayKeySize(20.0);
        p.surface->rebuild();
        // A key size of 20 is previewed as if it were 30: 30 - 3.32 = 26.68, rounded up to 27.
        QCOMPARE(p.surface->dragPreview(0).deviceIndependentSize().width(), std::ceil(30.0 - 21 * 30.0 / 190));

        // A wide key (the drawn target keyboard's space bar) is dragged one unit wide as well.
        PaletteCell wide = p.surface->cell(0);
        // Changed on a copy, so the surface keeps its own cell. At full width this key would span
        // 6.25 * 65 = 406.25 points, yet the preview must stay at 58.
        wide.unitSize = 6.25;
        QCOMPARE(paletteDragPreview(wide, 65.0).deviceIndependentSize().width(), std::ceil(65.0 - 21 * 65.0 / 190));
    }

    void inTheMacroTabALongPressIsAClick() {
        Fixture f;
        Palette p(ToTab::symbols, f.context);
        auto macro = std::make_shared<Macro>(
            "m", std::nullopt,
            ToDetail_macroCollection::make({std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a))}));
        f.configuration->macroCollection()->setCollection({macro});
        f.selections().setTab(SelectedTab::macro);
        f.selections().setMacro(macro);
        // Tab, macro and step are all selected, so the palette writes to the macro's step and not
        // to a keyboard key.
        f.selections().setToDetail_macro(macro->toDetailCollection()->collection()[0]);

        p.click(p.cellOf(ToKeycode::ShiftSymbols::dollar), 600);
        const auto steps = macro->toDetailCollection()->collection();
        // The single step `a` became the dollar sign, and a second step was added behind it and
        // selected, ready for the next click.
        QCOMPARE(steps.size(), std::size_t(2));
        QCOMPARE(steps[0]->outputAndDisplay()->output(), ToKeycode(ToKeycode::ShiftSymbols::dollar));
        QCOMPARE(f.selections().toDetail_macro(), steps[1]);
    }

    void mouseGroupsAreInvertedTs() {
        Fixture f;
        Palette p(ToTab::mouse, f.context);
        // An exact count: adding or removing a mouse key means changing this number as well.
        QCOMPARE(p.surface->cellCount(), std::size_t(67));
        for (ToKeycode first :
             {ToKeycode(ToKeycode::MouseKeys::mouse_up_slow), ToKeycode(ToKeycode::MouseKeys::scroll_up_slow)}) {
            // Each family is three groups of four cells, stored in the order up, left, down,
            // right. The last one is therefore at start + 2 * 4 + 3 = start + 11.
            const std::size_t start = p.cellOf(first);
            QRectF previousRight;
            for (std::size_t g = 0; g < 3; ++g) {
                const auto rect = [&](std::size_t i) { return p.frame(start + g * 4 + i); };
                const QRectF up = rect(0), left = rect(1), down = rect(2), right = rect(3);
                QCOMPARE(up.center().x(), down.center().x());
                QCOMPARE(up.bottom(), down.top());
                QCOMPARE(left.right(), down.left());
                QCOMPARE(right.left(), down.right());
                QCOMPARE(left.top(), down.top());
                QCOMPARE(right.top(), down.top());
                // The first group has no left neighbour, so the 8 point gap is measured from the
                // second group on.
                if (g > 0) QCOMPARE(left.left() - previousRight.right(), 8.0);
                previousRight = right;
            }
        }
        // The frame is slightly lower than wide: 65 * 185 / 190 is about 63.29.
        QCOMPARE(p.frame(0).size(), QSizeF(65.0, 65.0 * 185 / 190));
        p.widget->resize(900, p.surface->sizeHint().height() + 4);
        savePicture(*p.widget, QStringLiteral("mouse"));
    }

    void hoverGrowsOneCellAndLeavesNeighboursInPlace() {
        Fixture f;
        Palette p(ToTab::layerAndModifierKeys, f.context);
        std::vector<QRectF> before;
        for (std::size_t i = 0; i < p.surface->cellCount(); ++i) before.push_back(p.frame(i));
        // No button is held, which makes this move a hover and not the start of a drag.
        sendMouse(p.surface, QEvent::MouseMove, p.centre(1), Qt::NoButton);
        QCOMPARE(p.surface->hoveredCell(), std::optional<std::size_t>(1));
        QCOMPARE(p.surface->cellScale(1), 1.1);
        QCOMPARE(p.surface->cellScale(0), 1.0);
        QCOMPARE(p.surface->cellScale(2), 1.0);
        // Growing is a scale on top of the layout: the frames, that of the hovered cell included,
        // must be exactly what they were.
        for (std::size_t i = 0; i < before.size(); ++i) QCOMPARE(p.frame(i), before[i]);
        // The real pointer was not moved by the events sent here, so leaving has to be sent by
        // hand too.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(p.surface, &leave);
        QCOMPARE(p.surface->cellScale(1), 1.0);
        QCOMPARE(p.surface->hoveredCell(), std::optional<std::size_t>());
    }

    void cellsShowTheirKeyCodeAndLayerColour() {
        Fixture f;
        Palette symbols(ToTab::symbols, f.context);
        QCOMPARE(symbols.surface->cellCount(), std::size_t(122));
        QCOMPARE(symbols.surface->cell(symbols.cellOf(ToKeycode::ShiftSymbols::question)).toolTip,
                 QStringLiteral("keycode: shift_symbols(Keyquilt.ToKeycode.ShiftSymbols.question)"));
        Palette layers(ToTab::layerAndModifierKeys, f.context);
        const auto& on3 = layers.surface->cell(layers.cellOf(ToKeycode::LayerKeys::layer3_on));
        const auto& shift = layers.surface->cell(layers.cellOf(ModifierKeys::left_shift));
        QCOMPARE(on3.glyphColor, systemColor(KeycapColor::purple));
        QCOMPARE(shift.glyphColor, systemColor(KeycapColor::white));
        // Target keytops run from a lighter grey to a darker one, opaque, so their legends read on
        // any window; source keytops are flat.
        QCOMPARE(shift.fill, targetKeytopFill());
        QCOMPARE(shift.fill.top.alpha(), 255);
        QCOMPARE(sourceKeytopFill().top, sourceKeytopFill().bottom);
        const QImage face = layers.surface->grab().toImage();
        const QRectF keytop = layers.surface->cellFrame(layers.cellOf(ModifierKeys::left_shift));
        const QColor top = face.pixelColor(QPointF(keytop.left() + 8, keytop.top() + 8).toPoint());
        const QColor bottom = face.pixelColor(QPointF(keytop.left() + 8, keytop.bottom() - 8).toPoint());
        // Lightness runs from 0 to 255; the margin of 15 asks for a gradient that can be seen, not
        // a rounding difference.
        QVERIFY2(top.lightness() > bottom.lightness() + 15,
                 qPrintable(QStringLiteral("%1 %2").arg(top.name(), bottom.name())));
        // A cell and its payload share one item.
        QCOMPARE(on3.drag.customizeKey, on3.targetItem);
        // Left and right keys look alike but are named apart.
        const auto& rightShift = layers.surface->cell(layers.cellOf(ModifierKeys::right_shift));
        QCOMPARE(shift.display, rightShift.display);
        // With equal legends, the accessible name is what tells the two keys apart for a screen
        // reader.
        QVERIFY(shift.accessibleName != rightShift.accessibleName);
    }

    void allKeysSearch() {
        Fixture f;
        Palette p(ToTab::all, f.context);
        auto* all = qobject_cast<SearchablePaletteGrid*>(p.widget.get());
        QVERIFY(all);
        p.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.widget.get()));
        QCOMPARE(all->grid()->cellCount(), std::size_t(363));
        QCOMPARE(all->searchField()->placeholderText(), QStringLiteral("Search in All Keys"));
        QCOMPARE(all->searchField()->width(), 200);
        QVERIFY(all->searchField()->geometry().left() < 20); // at the row's leading edge
        savePicture(*p.widget, QStringLiteral("all"));

        all->setSearchText(QStringLiteral("Off"));
        const std::size_t offCount = all->grid()->cellCount();
        QVERIFY(offCount >= 8);
        all->setSearchText(QStringLiteral("OFF"));
        // The same count for "Off" and "OFF" shows that the search ignores case.
        QCOMPARE(all->grid()->cellCount(), offCount);
        all->setSearchText(QStringLiteral("vk_none"));
        // A search without a match empties the grid; it does not fall back to the full list.
        QCOMPARE(all->grid()->cellCount(), std::size_t(0));

        // A click in the grid assigns like any other target cell.
        all->setSearchText(QStringLiteral("ON"));
        f.selections().setKeyboardKey(f.keys[4]);
        const std::size_t on5 = p.cellOf(ToKeycode::LayerKeys::layer5_on);
        // Indices count the filtered cells, so this one was looked up after the search. The check
        // also catches a key that was not found, as `cellOf` then returns the count itself.
        QVERIFY(on5 < all->grid()->cellCount());
        // After a search the cells have no size until the layout has run; a click before that
        // would miss.
        QVERIFY(QTest::qWaitFor([&] { return all->grid()->cellFrame(on5).width() > 0; }));
        all->scrollArea()->ensureVisible(int(p.centre(on5).x()), int(p.centre(on5).y()));
        p.click(on5);
        QCOMPARE(f.target(4)->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LayerKeys::layer5_on));
        QCOMPARE(f.target(4)->outputAndDisplay_tap()->layerKey(), Layer::layer5);
    }

    void picturesOfEveryPalette() {
        Fixture f;
        for (ToTab tab : {ToTab::layerAndModifierKeys, ToTab::controls, ToTab::symbols}) {
            Palette p(tab, f.context);
            // Sized from the surface's own hint plus a small margin, so the picture shows the
            // palette without scrolling.
            p.widget->resize(std::max(900, p.surface->sizeHint().width() + 20), p.surface->sizeHint().height() + 4);
            savePicture(*p.widget, QString::fromLatin1(rawValue(tab).data()));
        }
        // This tab has no palette, so the factory returns null and callers must check for it.
        QVERIFY(!makeTargetPalette(ToTab::qwertyKeyboard, f.context));

        // In the panel of the remap tab, within its 300 points.
        f.selections().setToTab(ToTab::mouse);
        CustomizeKeyAndMacroKeyView panel(f.context);
        panel.resize(900, 340);
        // The flush hands the tab change to the panel; the event loop turn after it lets posted
        // layout work finish before the picture.
        f.watcher.flush();
        QCoreApplication::processEvents();
        QCOMPARE(panel.findChild<QWidget*>(QStringLiteral("MouseKeysTab_to")) != nullptr, true);
        savePicture(panel, QStringLiteral("panel_remap_mouse"));
    }
};

QTEST_MAIN(TargetPalettesTest)
#include "target_palettes_test.moc"
