// The target palettes: pointer handling of the target-key cell (click, long press, drag, hover),
// the inverted-T groups of the mouse palette, the "All" grid's search, and a picture of each
// palette written to the build folder for a look by eye.

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

#include <memory>
#include <optional>

#include "../../../core/model/document/LayoutFixtures.h"
#include "../../FakeServices.h"
#include "app/ViewModel.h"
#include "app/support/ModelWatcher.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "platform/DragPayload.h"
#include "views/palettes/CustomizeKeyView_to.h"
#include "views/palettes/TargetPalettes.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "views/widgets/Animations.h"

using namespace kq;

namespace {

struct Fixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    ViewContext context{viewModel, watcher, dialogs};
    std::vector<std::shared_ptr<KeyboardKey>> keys;
    std::shared_ptr<Configuration> configuration;

    Fixture() {
        for (char c = 'a'; c <= 'e'; ++c) keys.push_back(test::key(test::letter(c)));
        auto keymap = test::keymap(test::device(Devices::other, test::emptyRows()),
                                   test::device(Devices::main, test::rows({keys})),
                                   test::device(Devices::mouse, test::emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>("palettes", keymap);
        viewModel.setConfiguration(configuration);
    }
    Selections& selections() { return *configuration->selections(); }
    std::shared_ptr<ToDetail> target(std::size_t k) {
        return keys[k]->toDetail(SpecificCondition::condition0, Layer::layer0);
    }
};

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QPointF centreOf(const TargetKeySurface& surface, std::size_t cell) { return surface.cells()[cell].keytopRect().center(); }

// The first cell whose output is `key`.
std::size_t cellOf(const TargetKeySurface& surface, ToKeycode key) {
    for (std::size_t i = 0; i < surface.cells().size(); ++i)
        if (surface.cells()[i].customizeKey_to->output == key) return i;
    return surface.cells().size();
}

void savePicture(QWidget& widget, const QString& name) {
    widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/target_palette_%1.png").arg(name));
}

// Drags are captured instead of run.
struct CapturedDrags {
    std::vector<std::optional<DragClass>> payloads;
    QSize previewSize;
    TargetKeySurface::DragRunner previous;
    CapturedDrags() {
        previous = TargetKeySurface::setDragRunner([this](QDrag& drag) {
            payloads.push_back(decodeDrag(drag.mimeData()));
            previewSize = drag.pixmap().deviceIndependentSize().toSize();
        });
    }
    ~CapturedDrags() { TargetKeySurface::setDragRunner(std::move(previous)); }
};

} // namespace

class TargetPalettesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void clickFillsTheTapHalfAndWalksOn() {
        Fixture f;
        LayerAndModifierKeys_to palette(f.context);
        palette.resize(700, 300);
        auto& surface = *palette.surface();
        f.selections().setKeyboardKey(f.keys[0]);
        const std::size_t cell = cellOf(surface, ToKeycode::LayerKeys::layer2);
        sendMouse(&surface, QEvent::MouseButtonPress, centreOf(surface, cell), Qt::LeftButton);
        sendMouse(&surface, QEvent::MouseButtonRelease, centreOf(surface, cell), Qt::NoButton);
        QCOMPARE(f.target(0)->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LayerKeys::layer2));
        QCOMPARE(f.target(0)->outputAndDisplay_tap()->layerKey(), Layer::layer2);
        QCOMPARE(f.selections().keyboardKey(), f.keys[1]);
    }

    void longPressFillsTheHoldHalfOnly() {
        Fixture f;
        LayerAndModifierKeys_to palette(f.context);
        auto& surface = *palette.surface();
        f.selections().setKeyboardKey(f.keys[2]);
        const auto tapBefore = f.target(2)->toJson(JsonForm::lossless).value("outputAndDisplay_tap", Json());
        const std::size_t cell = cellOf(surface, ToKeycode::LayerKeys::layer4_on);
        sendMouse(&surface, QEvent::MouseButtonPress, centreOf(surface, cell), Qt::LeftButton);
        QTest::qWait(600);
        sendMouse(&surface, QEvent::MouseButtonRelease, centreOf(surface, cell), Qt::NoButton);

        const auto target = f.target(2);
        QVERIFY(target->isTapHoldEnabled());
        QCOMPARE(target->outputAndDisplay_hold()->output(), ToKeycode(ToKeycode::LayerKeys::layer4_on));
        QCOMPARE(target->outputAndDisplay_hold()->layerKey(), Layer::layer4);
        QVERIFY(!target->isCustomized_tap());
        QCOMPARE(target->toJson(JsonForm::lossless).value("outputAndDisplay_tap", Json()), tapBefore);
        QCOMPARE(f.selections().keyboardKey(), f.keys[2]);
    }

    void aPressThatMovesDoesNothing() {
        Fixture f;
        CapturedDrags drags;
        ControlKeysTab_to palette(f.context);
        auto& surface = *palette.surface();
        f.selections().setKeyboardKey(f.keys[0]);
        const QPointF start = centreOf(surface, 0);
        sendMouse(&surface, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(&surface, QEvent::MouseMove, start + QPointF(15, 0), Qt::LeftButton);
        QTest::qWait(600);
        sendMouse(&surface, QEvent::MouseButtonRelease, start + QPointF(15, 0), Qt::NoButton);
        QVERIFY(!f.target(0)->isCustomized());
        QCOMPARE(f.selections().keyboardKey(), f.keys[0]);
        // It became a drag, carrying the cell's own item.
        QCOMPARE(drags.payloads.size(), std::size_t(1));
        QVERIFY(drags.payloads[0] && drags.payloads[0]->customizeKey);
        QCOMPARE(drags.payloads[0]->customizeKey->id, surface.cells()[0].customizeKey_to->id);
        QVERIFY(!drags.payloads[0]->customizeKey_from && !drags.payloads[0]->macro);
    }

    void inTheMacroTabALongPressIsAClick() {
        Fixture f;
        SymbolsTab_to palette(f.context);
        auto& surface = *palette.surface();
        auto macro = std::make_shared<Macro>("m", std::nullopt,
                                             ToDetail_macroCollection::make({std::make_shared<ToDetail_macro>(
                                                 ToKeycode(ToKeycode::LetterKeys::a))}));
        f.configuration->macroCollection()->setCollection({macro});
        f.selections().setTab(SelectedTab::macro);
        f.selections().setMacro(macro);
        f.selections().setToDetail_macro(macro->toDetailCollection()->collection()[0]);

        const std::size_t cell = cellOf(surface, ToKeycode::ShiftSymbols::dollar);
        sendMouse(&surface, QEvent::MouseButtonPress, centreOf(surface, cell), Qt::LeftButton);
        QTest::qWait(600);
        sendMouse(&surface, QEvent::MouseButtonRelease, centreOf(surface, cell), Qt::NoButton);
        const auto steps = macro->toDetailCollection()->collection();
        QCOMPARE(steps.size(), std::size_t(2));
        QCOMPARE(steps[0]->outputAndDisplay()->output(), ToKeycode(ToKeycode::ShiftSymbols::dollar));
        QCOMPARE(f.selections().toDetail_macro(), steps[1]);
    }

    void mouseGroupsAreInvertedTs() {
        Fixture f;
        MouseKeysTab_to palette(f.context);
        auto& surface = *palette.surface();
        for (ToKeycode first : {ToKeycode(ToKeycode::MouseKeys::mouse_up_slow), ToKeycode(ToKeycode::MouseKeys::scroll_up_slow)}) {
            const std::size_t start = cellOf(surface, first);
            QRectF previousDown;
            for (std::size_t g = 0; g < 3; ++g) {
                const auto rect = [&](std::size_t i) { return surface.cells()[start + g * 4 + i].cellRect(); };
                const QRectF up = rect(0), left = rect(1), down = rect(2), right = rect(3);
                QCOMPARE(up.center().x(), down.center().x());
                QCOMPARE(up.bottom(), down.top());
                QCOMPARE(left.right(), down.left());
                QCOMPARE(right.left(), down.right());
                QCOMPARE(left.top(), down.top());
                QCOMPARE(right.top(), down.top());
                if (g > 0) QCOMPARE(left.left() - (previousDown.right() + previousDown.width()), 8.0);
                previousDown = down;
            }
        }
        QCOMPARE(surface.cells()[0].cellRect().size(), QSizeF(65.0, 65.0 * 185 / 190));
        savePicture(palette, QStringLiteral("mouse"));
    }

    void hoverGrowsOneCellAndLeavesNeighboursInPlace() {
        Fixture f;
        LayerAndModifierKeys_to palette(f.context);
        auto& surface = *palette.surface();
        std::vector<QRectF> before;
        for (const auto& cell : surface.cells()) before.push_back(cell.cellRect());
        sendMouse(&surface, QEvent::MouseMove, centreOf(surface, 1), Qt::NoButton);
        QCOMPARE(surface.hoveredCell(), std::optional<std::size_t>(1));
        QCOMPARE(surface.scaleOf(1), 1.1);
        QCOMPARE(surface.scaleOf(0), 1.0);
        QCOMPARE(surface.scaleOf(2), 1.0);
        for (std::size_t i = 0; i < before.size(); ++i) QCOMPARE(surface.cells()[i].cellRect(), before[i]);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&surface, &leave);
        QCOMPARE(surface.scaleOf(1), 1.0);
        QCOMPARE(surface.hoveredCell(), std::optional<std::size_t>());
    }

    void tooltipAndPreviewSize() {
        Fixture f;
        SymbolsTab_to palette(f.context);
        auto& surface = *palette.surface();
        const std::size_t cell = cellOf(surface, ToKeycode::ShiftSymbols::question);
        QCOMPARE(surface.cells()[cell].toolTip(),
                 QStringLiteral("keycode: shift_symbols(Keyquilt.ToKeycode.ShiftSymbols.question)"));
        struct {
            double stored, drawn;
        } cases[] = {{65.0, 65.0}, {80.0, 65.0}, {20.0, 30.0}, {40.0, 40.0}};
        for (const auto& c : cases) {
            const QPixmap preview = surface.cells()[cell].dragPreview(c.stored);
            QCOMPARE(preview.width(), int(std::ceil(c.drawn - 21 * c.drawn / 190)));
        }
    }

    void allKeysSearch() {
        Fixture f;
        AllKeysView_To all(f.context);
        all.resize(700, 300);
        all.show();
        QVERIFY(QTest::qWaitForWindowExposed(&all));
        QCOMPARE(all.surface()->cells().size(), std::size_t(363));
        QCOMPARE(all.searchField()->placeholderText(), QStringLiteral("Search in All Keys"));
        QCOMPARE(all.searchField()->width(), 200);
        // Rows of as many whole columns as fit, each cell centred in its column.
        const auto& cells = all.surface()->cells();
        QCOMPARE(cells[0].cellRect().top(), cells[1].cellRect().top());
        savePicture(all, QStringLiteral("all"));

        all.searchField()->setText(QStringLiteral("Off"));
        const std::size_t offCount = all.surface()->cells().size();
        QVERIFY(offCount >= 8);
        all.searchField()->setText(QStringLiteral("OFF"));
        QCOMPARE(all.surface()->cells().size(), offCount);
        all.searchField()->setText(QStringLiteral("vk_none"));
        QCOMPARE(all.surface()->cells().size(), std::size_t(0));
        QVERIFY(all.searchField()->isVisible());
    }

    void picturesOfEveryPalette() {
        Fixture f;
        for (ToTab tab : {ToTab::layerAndModifierKeys, ToTab::controls, ToTab::symbols, ToTab::mouse, ToTab::all}) {
            std::unique_ptr<QWidget> palette(makeTargetPalette(tab, f.context));
            QVERIFY(palette);
            palette->resize(tab == ToTab::symbols ? 960 : 900, tab == ToTab::symbols ? 980 : 300);
            if (auto* view = qobject_cast<TargetPaletteView*>(palette.get()))
                palette->resize(std::max(900, view->surface()->width() + 4), view->surface()->height() + 4);
            savePicture(*palette, QString::fromLatin1(rawValue(tab).data()));
        }
        QVERIFY(!makeTargetPalette(ToTab::qwertyKeyboard, f.context));
    }
};

QTEST_MAIN(TargetPalettesTest)
#include "target_palettes_test.moc"
