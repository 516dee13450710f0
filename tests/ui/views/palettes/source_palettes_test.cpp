// The source palettes on screen: sections and cells as laid out, a tap that labels the selected
// key and walks on, the drag payload and image, hover, the "All" grid's search, and a picture of
// every palette.

#include <QAccessible>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <set>

#include "../../../core/CapturedDiagnostics.h"
#include "PaletteFixture.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "views/palettes/PaletteDrag.h"
#include "views/palettes/PaletteFactories.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/SourcePalettes.h"

using namespace kq;
using namespace kq::test;

namespace {

using F = FromKeycode;

SectionedPaletteSurface* surfaceOf(QScrollArea* palette) {
    return qobject_cast<SectionedPaletteSurface*>(palette->widget());
}

QPoint centreOf(PaletteSurface& surface, std::size_t index) { return surface.cellFrame(index).center().toPoint(); }

void tap(PaletteSurface& surface, std::size_t index) {
    QTest::mouseClick(&surface, Qt::LeftButton, {}, centreOf(surface, index));
}

// A drag of one cell, recorded instead of run.
struct RecordedDrag {
    QByteArray payload;
    QStringList formats;
    QSize imageSize;
};

struct DragRecorder {
    std::vector<RecordedDrag> drags;
    PaletteDragRunner previous;
    DragRecorder() {
        previous = setPaletteDragRunner([this](QWidget*, QMimeData* data, const QPixmap& image, QPoint) {
            drags.push_back({data->data(QString::fromLatin1(mime::kDragClass)), data->formats(),
                             image.size() / image.devicePixelRatio()});
            delete data;
        });
    }
    ~DragRecorder() { setPaletteDragRunner(std::move(previous)); }
};

void drag(PaletteSurface& surface, std::size_t index) {
    const QPoint from = centreOf(surface, index);
    QTest::mousePress(&surface, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(20, 0)),
                     surface.mapToGlobal(QPointF(from + QPoint(20, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&surface, &move);
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, from + QPoint(20, 0));
}

void hover(PaletteSurface& surface, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), surface.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&surface, &move);
}

} // namespace

class SourcePalettesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Animations::setEnabled(false); }

    // Each palette as drawn: section titles and row sizes, touching cells of 65 × 63.29, and the
    // first cell's tooltip; a picture of each for a look by eye.
    void palettesAsDrawn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("rowSizes");
        QTest::addColumn<QString>("firstToolTip");
        QTest::newRow("modifiers") << "ModifierKeys_from" << QStringList{"Modifiers"} << QList<int>{9}
                                   << "keycode: modifier_keys(Keyquilt.ModifierKeys.left_shift)";
        QTest::newRow("symbols") << "SymbolKeys_from" << QStringList{"Symbols"} << QList<int>{13}
                                 << "keycode: controls_and_symbols(Keyquilt.FromKeycode.ControlsAndSymbols.hyphen)";
        QTest::newRow("mouse") << "MouseKeys_from" << QStringList{"Mouse buttons"} << QList<int>{10, 10, 12}
                               << "keycode: mouse_buttons(Keyquilt.MouseButtons.button1)";
        QTest::newRow("controls")
            << "ControlKeys_from"
            << QStringList{"Text Control",
                           "Arrow",
                           "Japanese",
                           "PC Keyboard Control",
                           "Sound",
                           "Light",
                           "D Pad",
                           "Application Launch",
                           "Generic GUI Application Control",
                           "Remote Controls Button",
                           "Generic Desktop Key",
                           "Others"}
            << QList<int>{7, 8, 5, 8, 9, 7, 7, 2, 4, 10, 8, 11, 11, 1, 10, 11}
            << "keycode: controls_and_symbols(Keyquilt.FromKeycode.ControlsAndSymbols.return_or_enter)";
    }
    void palettesAsDrawn() {
        QFETCH(QString, name);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, rowSizes);
        QFETCH(QString, firstToolTip);
        PaletteFixture f(KeycodeRegion::JIS); // the labels never follow the region
        PaletteFactories factories = PaletteFactories::placeholders();
        addSourcePalettes(factories);
        FromTab tab = FromTab::modifiers;
        for (FromTab t : allMembers<FromTab>())
            if (PaletteFactories::paletteName(t) == name) tab = t;
        std::unique_ptr<QWidget> widget(factories.source(tab)(f.context, nullptr));
        auto* palette = qobject_cast<QScrollArea*>(widget.get());
        QVERIFY(palette);
        QCOMPARE(palette->objectName(), name);
        SectionedPaletteSurface* surface = surfaceOf(palette);
        QVERIFY(surface);

        QStringList shownTitles;
        QList<int> shownRows;
        for (const PaletteCellSection& section : surface->sections()) {
            shownTitles << section.title;
            for (const auto& row : section.rows) shownRows << int(row.size());
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownRows, rowSizes);
        for (std::size_t s = 0; s < surface->sections().size(); ++s)
            for (std::size_t r = 0; r < surface->sections()[s].rows.size(); ++r) {
                const std::size_t first = surface->indexOf(s, r, 0);
                for (std::size_t c = 0; c < surface->sections()[s].rows[r].size(); ++c) {
                    const QRectF frame = surface->cellFrame(first + c);
                    QVERIFY(qAbs(frame.width() - 65.0) < 1e-6);
                    QVERIFY(qAbs(frame.height() - 65.0 * 185.0 / 190.0) < 1e-6);
                    if (c > 0) QVERIFY(qAbs(frame.left() - surface->cellFrame(first + c - 1).right()) < 1e-6);
                }
                // Rows sit under their section's title.
                QVERIFY(surface->cellFrame(first).top() >= surface->headerRect(s).bottom());
            }
        QCOMPARE(surface->cell(0).toolTip, firstToolTip);
        // Every key has an accessible name; the left and right modifier keys differ by theirs.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(surface);
        QVERIFY(accessible);
        QCOMPARE(std::size_t(accessible->childCount()), surface->cellCount());
        std::set<QString> names;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* cell = accessible->child(i);
            QVERIFY(cell && cell->role() == QAccessible::Button);
            QCOMPARE(accessible->indexOfChild(cell), i);
            // Two keys of one legend ("stop") are told apart by their description, their group.
            const QString heard =
                cell->text(QAccessible::Name) + QStringLiteral(", ") + cell->text(QAccessible::Description);
            QVERIFY2(names.insert(heard).second, qPrintable(heard));
        }

        palette->resize(surface->sizeHint().width() + 30, qMin(surface->sizeHint().height() + 4, 300));
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette));
        QVERIFY(palette->grab().save(screenshotPath(name)));
        // The whole list, unscrolled, too.
        surface->resize(surface->sizeHint());
        QVERIFY(surface->grab().save(screenshotPath(name + QStringLiteral("_full"))));
    }

    // A tap with no key selected does nothing; on a middle key it labels it and walks on; on the
    // last key it labels it and stays. The cell's own item is applied, and the palette is built
    // again only after the tap's handler (new ids on the next turn).
    void tapLabelsTheSelectedKeyAndWalksOn() {
        PaletteFixture f;
        const auto keys = f.configuration->keymap()->enabledKeysWithoutSpacers();
        Selections& s = *f.configuration->selections();
        std::unique_ptr<QScrollArea> palette(makeModifierKeysFrom(f.context));
        SectionedPaletteSurface& surface = *surfaceOf(palette.get());

        struct Case {
            const char* name;
            std::shared_ptr<KeyboardKey> selected, after;
            bool labels;
        } cases[] = {
            {"placeholder", KeyboardKey::placeholder(), KeyboardKey::placeholder(), false},
            {"middle key", keys[5], keys[6], true},
            {"last key", keys.back(), keys.back(), true},
        };
        for (const Case& c : cases) {
            s.setKeyboardKey(c.selected);
            f.settle();
            const int builds = surface.buildCount();
            const Uuid shownId = surface.cell(1).sourceItem->id;
            CapturedDiagnostics diagnostics;
            tap(surface, 1); // the right shift
            diagnostics.stream().flush();
            QCOMPARE(QString::fromStdString(diagnostics.text()), QString::fromLatin1(c.labels ? "ontapped\n" : ""));
            QCOMPARE(s.keyboardKey(), c.after);
            if (c.labels) {
                QCOMPARE(c.selected->fromDetail()->output(), F(F::ModifierKeys::right_shift));
                QCOMPARE(QString::fromStdString(c.selected->fromDetail()->display()), QStringLiteral("shift"));
                QVERIFY(c.selected->fromDetail()->isSFSymbol());
            }
            // Not rebuilt inside the tap...
            QCOMPARE(surface.buildCount(), builds);
            QCOMPARE(surface.cell(1).sourceItem->id, shownId);
            // ...but on the next turn, with new items.
            QTRY_COMPARE(surface.buildCount(), builds + 1);
            QVERIFY(surface.cell(1).sourceItem->id != shownId);
        }
    }

    // A handler that asks its own surface to rebuild still finds its cell alive; the rebuild waits.
    void rebuildFromInsideATapWaits() {
        PaletteFixture f;
        auto* surface = new SectionedPaletteSurface([] { return sourceSections(symbolSourcePalette()); });
        std::unique_ptr<QScrollArea> palette(makePaletteScrollArea(surface));
        bool stillThere = false;
        int buildsInside = -1;
        surface->setTapAction([&](const PaletteCell& cell) {
            const int before = surface->buildCount();
            surface->rebuild();
            buildsInside = surface->buildCount() - before;
            stillThere = cell.sourceItem && surface->cell(12).display == QStringLiteral("§");
        });
        const int builds = surface->buildCount();
        tap(*surface, 12);
        QCOMPARE(buildsInside, 0);
        QVERIFY(stillThere);
        QTRY_COMPARE(surface->buildCount(), builds + 1); // both requests make one build
        QCoreApplication::processEvents();
        QCOMPARE(surface->buildCount(), builds + 1);
    }

    // The payload holds the one member, an item equal to the shown one but with its own id, fresh
    // for every drag; the image follows the configuration's key size within 30…65.
    void dragCarriesItsPayloadAndImage() {
        PaletteFixture f;
        std::unique_ptr<QScrollArea> palette(makeMouseKeysFrom(f.context));
        SectionedPaletteSurface& surface = *surfaceOf(palette.get());
        DragRecorder recorder;

        std::set<QString> ids;
        for (int round = 0; round < 2; ++round) {
            const auto shown = surface.cell(2).sourceItem;
            drag(surface, 2);
            QCOMPARE(recorder.drags.size(), std::size_t(round + 1));
            const QJsonDocument json = QJsonDocument::fromJson(recorder.drags.back().payload);
            QVERIFY(json.isObject());
            QCOMPARE(json.object().keys(), QStringList{QStringLiteral("customizeKey_from")});
            const QJsonObject item = json.object().value(QStringLiteral("customizeKey_from")).toObject();
            QCOMPARE(item.value(QStringLiteral("display")).toString(), QStringLiteral("M click"));
            QCOMPARE(item.value(QStringLiteral("isUsingSFSymbol")).toBool(), false);
            const QString id = item.value(QStringLiteral("id")).toString();
            QVERIFY(id.compare(QString::fromStdString(shown->id.text()), Qt::CaseInsensitive) != 0);
            QVERIFY(ids.insert(id.toLower()).second);
            // A drag is no tap.
            QCOMPARE(f.configuration->selections()->keyboardKey(), KeyboardKey::placeholder());
            QTRY_VERIFY(surface.cell(2).sourceItem != shown);
        }
        // The recorded decoding reads it back as the same key.
        QMimeData data;
        data.setData(QString::fromLatin1(mime::kDragClass), recorder.drags.back().payload);
        const auto decoded = decodeDrag(&data);
        QVERIFY(decoded && decoded->customizeKey_from);
        QCOMPARE(decoded->customizeKey_from->output, F(F::MouseButtons::button3));

        struct Size {
            double stored;
            double drawnAt;
        } sizes[] = {{65.0, 65.0}, {40.0, 40.0}, {80.0, 65.0}, {5.0, 30.0}, {std::nan(""), 65.0}};
        for (const Size& size : sizes) {
            f.configuration->setDisplayKeySize(size.stored);
            const QSize expected(int(std::ceil(size.drawnAt * 169.0 / 190.0)),
                                 int(std::ceil(size.drawnAt * 164.0 / 190.0)));
            QCOMPARE(surface.dragPreview(0).size() / surface.dragPreview(0).devicePixelRatio(), expected);
            // The cells themselves stay at 65.
            QVERIFY(qAbs(surface.cellFrame(0).width() - 65.0) < 1e-6);
        }
    }

    // Hovering grows the cell to 1.1 where it is; no cell moves, the pointer leaving shrinks it.
    void hoverLeavesNeighboursInPlace() {
        PaletteFixture f;
        std::unique_ptr<QScrollArea> palette(makeSymbolKeysFrom(f.context));
        SectionedPaletteSurface& surface = *surfaceOf(palette.get());
        palette->resize(surface.sizeHint() + QSize(30, 30));
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
        std::vector<QRectF> frames;
        for (std::size_t i = 0; i < surface.cellCount(); ++i) frames.push_back(surface.cellFrame(i));

        hover(surface, centreOf(surface, 4));
        QCOMPARE(surface.hoveredCell(), std::optional<std::size_t>(4));
        QCOMPARE(surface.cellScale(4), qreal(1.1));
        QCOMPARE(surface.cellScale(3), qreal(1.0));
        for (std::size_t i = 0; i < surface.cellCount(); ++i) QCOMPARE(surface.cellFrame(i), frames[i]);
        QVERIFY(surface.grab().save(screenshotPath(QStringLiteral("SymbolKeys_from_hover"))));

        hover(surface, centreOf(surface, 5));
        QCOMPARE(surface.cellScale(4), qreal(1.0));
        QCOMPARE(surface.cellScale(5), qreal(1.1));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&surface, &leave);
        QCOMPARE(surface.hoveredCell(), std::nullopt);
        QCOMPARE(surface.cellScale(5), qreal(1.0));

        // With animations on, the growth takes 0.2 s.
        Animations::setEnabled(true);
        hover(surface, centreOf(surface, 6));
        QVERIFY(surface.cellScale(6) < 1.1);
        QTRY_COMPARE(surface.cellScale(6), qreal(1.1));
        Animations::setEnabled(false);
    }

    // What the target palettes take from the surface: one item shown, tapped and dragged, a glyph
    // colour, and a long press that replaces the tap.
    void targetCellsAndLongPress() {
        auto item =
            std::make_shared<CustomizeKey_to>(ToKeycode(ToKeycode::LayerKeys::layer2), "L2", false, Layer::layer2);
        const PaletteCell cell = PaletteCell::target(item, QColor(Qt::green));
        QCOMPARE(cell.targetItem, item);
        QCOMPARE(cell.drag.customizeKey, item);
        QVERIFY(!cell.sourceItem && !cell.drag.customizeKey_from);
        QCOMPARE(cell.toolTip, QStringLiteral("keycode: layer_keys(Keyquilt.ToKeycode.LayerKeys.layer2)"));
        QCOMPARE(cell.glyphColor, QColor(Qt::green));

        auto* surface = new SectionedPaletteSurface([item] {
            return std::vector<PaletteCellSection>{{QStringLiteral("Layers"), {{PaletteCell::target(item)}}}};
        });
        std::unique_ptr<QScrollArea> palette(makePaletteScrollArea(surface));
        int taps = 0, longPresses = 0;
        surface->setTapAction([&](const PaletteCell&) { ++taps; });
        surface->setLongPressAction([&](const PaletteCell& pressed) {
            ++longPresses;
            QCOMPARE(pressed.targetItem, item);
        });
        tap(*surface, 0);
        QCOMPARE(taps, 1);
        QCOMPARE(longPresses, 0);
        QTest::mousePress(surface, Qt::LeftButton, {}, centreOf(*surface, 0));
        QTRY_COMPARE(longPresses, 1);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, centreOf(*surface, 0));
        QCOMPARE(taps, 1); // the release after a long press is no tap
        // A click beside every cell does nothing.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(taps, 1);
    }

    // "All": 333 cells with ANSI labels, built lazily; the search uses the region's labels.
    void allKeysSearch() {
        PaletteFixture f(KeycodeRegion::JIS);
        AllKeysView_From all(f.context);
        all.resize(700, 300);
        all.show();
        QVERIFY(QTest::qWaitForWindowExposed(&all));
        PaletteGridSurface& grid = *all.grid();
        QCOMPARE(grid.cellCount(), std::size_t(333));
        QVERIFY(grid.madeCount() < 333); // only what is on screen
        QCOMPARE(grid.cell(0).sourceItem->output, F(F::ModifierKeys::caps_lock));
        QCOMPARE(grid.cell(332).sourceItem->output, F(F::Others::fn));
        QVERIFY(all.grab().save(screenshotPath(QStringLiteral("AllKeysView_From"))));

        auto outputs = [&grid] {
            std::vector<F> out;
            for (std::size_t i = 0; i < grid.cellCount(); ++i) out.push_back(grid.cell(i).sourceItem->output);
            return out;
        };
        const F caret(F::ControlsAndSymbols::equal_sign_or_caret);
        QTest::keyClicks(all.searchField(), QStringLiteral("^"));
        auto found = outputs();
        QVERIFY(std::find(found.begin(), found.end(), caret) != found.end());
        // Shown with its ANSI label.
        for (std::size_t i = 0; i < grid.cellCount(); ++i)
            if (grid.cell(i).sourceItem->output == caret) QCOMPARE(grid.cell(i).display, QStringLiteral("="));
        all.searchField()->setText(QStringLiteral("="));
        found = outputs();
        QVERIFY(std::find(found.begin(), found.end(), caret) == found.end());

        // A change of region re-filters at once (on the watcher's turn).
        f.configuration->keymap()->setKeycodeRegion(KeycodeRegion::ANSI);
        f.settle();
        found = outputs();
        QVERIFY(std::find(found.begin(), found.end(), caret) != found.end());

        QTest::keyClick(all.searchField(), Qt::Key_A, Qt::ControlModifier);
        all.searchField()->setText(QStringLiteral("SCROLL"));
        QCOMPARE(outputs(), (std::vector<F>{F(F::KeysInPCKeyboards::scroll_lock), F(F::Others::locking_scroll_lock)}));
        QVERIFY(all.grab().save(screenshotPath(QStringLiteral("AllKeysView_From_search"))));
        all.searchField()->clear();
        QCOMPARE(grid.cellCount(), std::size_t(333));

        // A tap in the grid labels the selected key like any source cell.
        const auto keys = f.configuration->keymap()->enabledKeysWithoutSpacers();
        f.configuration->selections()->setKeyboardKey(keys[0]);
        CapturedDiagnostics quiet;
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellFrame(0).center().toPoint());
        QCOMPARE(keys[0]->fromDetail()->output(), F(F::ModifierKeys::caps_lock));
        QCOMPARE(f.configuration->selections()->keyboardKey(), keys[1]);
    }

    // The search follows the configuration on show: another one of another region re-filters.
    void allKeysFollowTheConfigurationOnShow() {
        PaletteFixture f(KeycodeRegion::JIS);
        AllKeysView_From all(f.context);
        PaletteGridSurface& grid = *all.grid();
        const F caret(F::ControlsAndSymbols::equal_sign_or_caret);
        auto findsCaret = [&] {
            for (std::size_t i = 0; i < grid.cellCount(); ++i)
                if (grid.cell(i).sourceItem->output == caret) return true;
            return false;
        };
        all.searchField()->setText(QStringLiteral("="));
        QVERIFY(!findsCaret()); // labelled "^" on JIS
        auto ansi =
            makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::tenkeyLessSize, false);
        ansi->keymap()->setKeycodeRegion(KeycodeRegion::ANSI);
        f.viewModel.setConfiguration(ansi);
        f.settle();
        QVERIFY(findsCaret());
    }
};

QTEST_MAIN(SourcePalettesTest)
#include "source_palettes_test.moc"
