// The macro palettes: the macro cell's gestures (click, long press, drag, the cell without a
// macro), the built-in macro page's cells and blanks, the user macro grid following the stored
// list, and pictures of both for a look by eye.

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

#include <memory>
#include <optional>

#include "../../../core/CapturedDiagnostics.h"
#include "../../../core/model/document/LayoutFixtures.h"
#include "../../FakeServices.h"
#include "../../HeldPress.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "views/macros/MacroKeyView.h"
#include "views/macros/StoredMacroView_JP_hiragana.h"
#include "views/macros/UserMacroScrollView.h"
#include "views/palettes/PaletteDrag.h"
#include "views/palettes/PaletteFactories.h"
#include "views/palettes/PaletteSurface.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// Drives the macro surfaces with synthetic mouse events and checks what reaches the document and
// the screen. A gesture test selects a key in the fixture, sends a press to a cell, then reads the
// outcome through target(), the current selection, the diagnostics and the drags captured on the
// way. The fixture's configuration is the state they share: the surfaces get it through the
// context, the helpers change it directly. When the macro list changes after a grid is built,
// watcher.flush() has to run before the cells are read.
struct PalettesFixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    // Built from the three members above. Members are initialised in declaration order, so it has
    // to stay below them.
    ViewContext context{viewModel, watcher, dialogs};
    std::vector<std::shared_ptr<KeyboardKey>> keys;
    std::shared_ptr<Configuration> configuration;

    PalettesFixture() {
        // Five keys, a to e, in the single row of the main device. That makes keys[4] the last
        // key, which the click test relies on.
        for (char c = 'a'; c <= 'e'; ++c) keys.push_back(test::key(test::letter(c)));
        auto keymap = test::keymap(test::device(Devices::other, test::emptyRows()),
                                   test::device(Devices::main, test::rows({keys})),
                                   test::device(Devices::mouse, test::emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>("macros", keymap);
        viewModel.setConfiguration(configuration);
        configuration->selections()->setTab(SelectedTab::remap);
    }
    Selections& selections() { return *configuration->selections(); }
    // Reads the output of key k under condition0 on layer0, where the tests look for an
    // assignment. The index is not checked, so k must stay below 5.
    std::shared_ptr<ToDetail> target(std::size_t k) {
        return keys[k]->toDetail(SpecificCondition::condition0, Layer::layer0);
    }
    // Changes a copy of the collection and stores it back whole, with the new macro in front. The
    // macro added last is therefore cell 0: after "first" and then "user Macro", cell 0 is "user
    // Macro" and cell 1 is "first".
    std::shared_ptr<Macro> addMacro(const std::string& name) {
        auto macro = std::make_shared<Macro>(name, std::nullopt, ToDetail_macroCollection::make({}));
        auto macros = configuration->macroCollection()->collection();
        macros.insert(macros.begin(), macro);
        configuration->macroCollection()->setCollection(macros);
        return macro;
    }
};

// Stamped with the input's clock, as the window system stamps a press and its release.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // A move changes no button, so Qt expects NoButton there and the held button only in
    // `buttons`. For a release it is the reverse: LeftButton is what changed and `buttons` is
    // already empty.
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    event.setTimestamp(kq::test::inputTime());
    QApplication::sendEvent(widget, &event);
}

QRectF toQt(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

QPointF centre(PaletteSurface& surface, std::size_t cell) { return toQt(surface.cellGeometry(cell).keytop).center(); }

// A press on a cell, held `holdMs`, moved by `move` before the release.
void press(PaletteSurface& surface, std::size_t cell, int holdMs = 0, QPointF move = {}) {
    const QPointF start = centre(surface, cell);
    sendMouse(&surface, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The move goes out before the hold. With both given, the pointer has already left its start
    // when the waiting begins, so the gesture is tested as a drag and not as a long press.
    if (!move.isNull()) sendMouse(&surface, QEvent::MouseMove, start + move, Qt::LeftButton);
    if (holdMs > 0) kq::test::holdPast(holdMs);
    sendMouse(&surface, QEvent::MouseButtonRelease, start + move, Qt::NoButton);
    // Lets work queued by the release run before the caller checks the result.
    QCoreApplication::processEvents();
}

void savePicture(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros");
    QDir().mkpath(folder);
    widget.grab().save(folder + QStringLiteral("/%1.png").arg(name));
}

// Replaces the global drag runner for its own lifetime and keeps one entry per drag, empty if the
// data did not decode. The runner captures `this`, so the object must stay where it was built.
// Nested captures would have to end in reverse order, as each one puts back the runner it found.
struct CapturedDrags {
    std::vector<std::optional<DragClass>> payloads;
    PaletteDragRunner previous;
    CapturedDrags() {
        previous = setPaletteDragRunner([this](QWidget*, QMimeData* data, const QPixmap&, QPoint) {
            payloads.push_back(decodeDrag(data));
            // The data is handed over to the runner, so it is deleted here once its payload is
            // decoded.
            delete data;
        });
    }
    ~CapturedDrags() { setPaletteDragRunner(std::move(previous)); }
};

// A user macro grid in a window of its own.
struct Grid {
    UserMacroScrollView view;
    explicit Grid(const ViewContext& context) : view(context) {
        view.resize(420, 300);
        view.show();
    }
    PaletteGridSurface& surface() { return *view.surface(); }
};

} // namespace

// Each test builds its own fixture, so no document state passes from one to the next. The fixture
// is declared before the grid or page that uses its context, and so is destroyed after it.
class MacroPalettesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void clickAssignsTheTapHalfAndWalksOn() {
        PalettesFixture f;
        auto macro = f.addMacro("greet");
        Grid g(f.context);
        // Starting at keys[3] leaves exactly one step to walk: the first click moves the selection
        // to keys[4], the second has nowhere further to go.
        f.selections().setKeyboardKey(f.keys[3]);
        press(g.surface(), 0);
        QVERIFY(f.target(3)->isMacro_tap());
        QCOMPARE(f.target(3)->macro_id_tap(), macro->id().text());
        QCOMPARE(f.selections().keyboardKey(), f.keys[4]);
        // The last key: assigned, the selection stays.
        press(g.surface(), 0);
        QVERIFY(f.target(4)->isMacro_tap());
        QCOMPARE(f.selections().keyboardKey(), f.keys[4]);
    }

    // A press held 0.5 s is a long press (hold half only, no click after it); one that moves
    // further than the drag distance is a drag of the macro and assigns nothing.
    void longPressAndMovedPress() {
        PalettesFixture f;
        auto macro = f.addMacro("hold me");
        Grid g(f.context);
        CapturedDrags drags;
        f.selections().setKeyboardKey(f.keys[1]);
        {
            // The inner block ends this capture before the later one for the macro tab begins.
            test::CapturedDiagnostics lines;
            press(g.surface(), 0, 650);
            QVERIFY(f.target(1)->isMacro_hold());
            QVERIFY(!f.target(1)->isMacro_tap());
            QCOMPARE(f.selections().keyboardKey(), f.keys[1]);
            // The whole text is compared, so an extra line from a click on release would fail here
            // too.
            QCOMPARE(QString::fromStdString(lines.text()), QStringLiteral("long pressed\n"));
        }
        f.selections().setKeyboardKey(f.keys[2]);
        // Held for the same 650 ms as the long press above, but 12 to the side. Only the movement
        // differs, and neither half may be assigned.
        press(g.surface(), 0, 650, QPointF(12, 0));
        QVERIFY(!f.target(2)->isMacro_tap() && !f.target(2)->isMacro_hold());
        QCOMPARE(f.selections().keyboardKey(), f.keys[2]);
        // Exactly one drag: the long press on keys[1] must not have started one either.
        QCOMPARE(drags.payloads.size(), std::size_t(1));
        QVERIFY(drags.payloads[0] && drags.payloads[0]->macro);
        QCOMPARE(drags.payloads[0]->macro->id(), macro->id());
        QVERIFY(!drags.payloads[0]->customizeKey && !drags.payloads[0]->toDetail);

        // In the macro tab nothing is offered: a held press is only a click, which tells and
        // changes nothing.
        f.selections().setTab(SelectedTab::macro);
        test::CapturedDiagnostics lines;
        press(g.surface(), 0, 650);
        QVERIFY(!f.target(2)->isMacro_hold());
        QCOMPARE(QString::fromStdString(lines.text()), QStringLiteral("Macro key clicked in macro tab\n"));
    }

    void aCellWithoutAMacroDoesNothing() {
        PalettesFixture f;
        CapturedDrags drags;
        // Started before the cell is made, because make(nullptr) already writes its message while
        // the content is set.
        test::CapturedDiagnostics lines;
        PaletteGridSurface surface;
        MacroKeyView::attach(surface, f.context);
        surface.setContent(1, [](std::size_t) { return MacroKeyView::make(nullptr); });
        // The surface is never shown, so it gets its size here for the presses to have a cell to
        // land on.
        surface.resize(200, 100);
        QCOMPARE(surface.cell(0).display, QStringLiteral("user Macro"));
        QVERIFY(
            QString::fromStdString(lines.text()).startsWith(QStringLiteral("MacroKeyView Detect Optional Value\n")));
        f.selections().setKeyboardKey(f.keys[0]);
        // Click, long press and drag in turn. One check afterwards covers all three, since any of
        // them could only have added an assignment, moved the selection or recorded a drag.
        press(surface, 0);
        press(surface, 0, 650);
        press(surface, 0, 0, QPointF(15, 0));
        QVERIFY(!f.target(0)->isMacro_tap() && !f.target(0)->isMacro_hold());
        QCOMPARE(f.selections().keyboardKey(), f.keys[0]);
        QVERIFY(drags.payloads.empty());
    }

    void storedPageCellsBlanksAndPicture() {
        PalettesFixture f;
        std::unique_ptr<QWidget> page(makeStoredMacroPage(f.context));
        QCOMPARE(page->objectName(), PaletteFactories::paletteName(MacroTab::storedMacro));
        auto* surface = page->findChild<StoredMacroPageSurface*>();
        QVERIFY(surface);
        page->resize(860, 300);
        page->show();
        QCoreApplication::processEvents();
        QCOMPARE(surface->cellCount(), std::size_t(155));
        for (const char* key : {"あ", "ん", "ゆ", "ゔぁ", "きょ", "[]", "\"\"", "<-"}) {
            // The lookup gives an optional, so it is verified before it is dereferenced. The key
            // is passed as the failure message to tell which one of the list is missing.
            const auto at = surface->cellOf(QString::fromUtf8(key));
            QVERIFY2(at, key);
            QCOMPARE(surface->cell(*at).display, QString::fromUtf8(key));
            QCOMPARE(surface->cell(*at).drag.macro, storedMacro(key));
            QCOMPARE(surface->cellFrame(*at).width(), 45.0);
        }
        QVERIFY(!surface->cellOf(QStringLiteral("ゔゅ")));
        // Blanks take no pointer: the place below "や" (the i row) hits nothing.
        const QRectF ya = surface->cellFrame(*surface->cellOf(QStringLiteral("や")));
        // One frame height below the centre of "や" is the middle of the next row, give or take the
        // gap between rows.
        QVERIFY(!surface->cellAt(ya.center() + QPointF(0, ya.height())));
        // "あ" stands right of "か": the chart reads right to left.
        QVERIFY(surface->cellFrame(*surface->cellOf(QStringLiteral("あ"))).left() >
                surface->cellFrame(*surface->cellOf(QStringLiteral("か"))).left());

        // A click on a built-in cell assigns its library key.
        f.selections().setKeyboardKey(f.keys[0]);
        press(*surface, *surface->cellOf(QStringLiteral("か")));
        QCOMPARE(f.target(0)->macro_id_tap(), std::string("か"));

        // Grown to its full size hint first, so the picture shows the complete chart and not the
        // part that fits the 860 by 300 page.
        surface->resize(surface->sizeHint());
        savePicture(*surface, QStringLiteral("stored_macro_page"));
    }

    void userGridFollowsTheStoredList() {
        PalettesFixture f;
        auto first = f.addMacro("first");
        Grid g(f.context);
        QCOMPARE(g.surface().cellCount(), std::size_t(1));
        // Added after the grid exists, so this one arrives through the watcher, while "first" was
        // there when the grid was built.
        auto added = f.addMacro("user Macro");
        f.watcher.flush();
        QCOMPARE(g.surface().cellCount(), std::size_t(2));
        QCOMPARE(g.surface().cell(0).display, QStringLiteral("user Macro")); // new macros stand at the top
        first->setName("renamed");
        f.watcher.flush();
        QCOMPARE(g.surface().cell(1).display, QStringLiteral("renamed"));
        // Compares shared pointers: the cell must carry the stored macro itself, not a copy with
        // the same name.
        QCOMPARE(g.surface().cell(1).drag.macro, first);
        QCOMPARE(g.surface().cellFrame(0).width(), 65.0);
        // Columns of 62.95 to 100 points, 8 apart, rows 5 apart.
        const AdaptiveGrid grid = g.surface().grid();
        QVERIFY(grid.columnWidth() >= 62.95 && grid.columnWidth() <= 100.0);
        // n columns need n * 62.95 + (n - 1) * 8, so n is the whole part of (width + 8) / 70.95. A
        // width of 420 gives 428 / 70.95 = 6.03, hence 6 columns; a seventh would need 488.65.
        QCOMPARE(grid.columns(), int((g.surface().width() + 8.0) / (62.95 + 8.0)));
        // Seven more make nine macros, enough for a second row. `grid` is a copy taken before
        // this, so the checks below also need the surface to keep its width.
        for (const char* name : {"かな", "a longer macro name", "x", "->", "copy", "paste", "mail"}) f.addMacro(name);
        f.watcher.flush();
        f.watcher.flush();
        QVERIFY(g.surface().cellCount() > std::size_t(grid.columns()));
        // The cell whose index equals the column count is the first of the second row, so this is
        // the gap between rows.
        QCOMPARE(g.surface().cellFrame(std::size_t(grid.columns())).top() - g.surface().cellFrame(0).bottom(), 5.0);
        // Measured from left edge to left edge, because a frame is 65 wide whatever the column
        // width is.
        QCOMPARE(g.surface().cellFrame(1).left() - g.surface().cellFrame(0).left(), grid.columnWidth() + 8.0);
        savePicture(g.view, QStringLiteral("user_macro_grid"));
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MacroPalettesTest)
#include "macro_palettes_test.moc"
