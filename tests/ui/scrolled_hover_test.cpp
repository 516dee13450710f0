// Hover follows a still pointer while the wheel scrolls: the keycap that leaves the pointer is
// drawn at rest again, and the one that comes under it grows, without the pointer moving; on the
// drawn keyboard and in a palette.

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QtTest>

#include "EditorWindow.h"
#include "views/palettes/PaletteSurface.h"

using namespace kq;
using namespace kq::test;

namespace {

// The pointer comes to rest at `global`: the platform's cursor is there, and the window under it
// saw it arrive.
void restPointer(EditorWindow& e, QPoint global) {
    QCursor::setPos(global);
    pointerMove(global - QPoint(0, 30));
    pointerMove(global);
    e.settle();
}

// One notch of the wheel at the pointer, sideways or down, where the widget under the pointer
// hands it on: to the viewport of the scroll area that holds it.
void wheel(EditorWindow& e, QPoint global, QPoint angle) {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = QApplication::widgetAt(global); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    QVERIFY(area);
    QWidget* viewport = area->viewport();
    QWheelEvent event(viewport->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(viewport, &event);
    e.settle();
}

KeyboardKeyView* cellUnder(QPoint global) {
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (auto* cell = qobject_cast<KeyboardKeyView*>(w)) return cell;
    return nullptr;
}

} // namespace

class ScrolledHoverTest : public QObject {
    Q_OBJECT

private slots:
    void keyboardKeyUnderAStillPointer() {
        // The full-size keyboard: the built-in one fits 1,024 by 700 at a fitted key size.
        EditorWindow e(AppFixture::templateConfiguration(SelectedTab::remap, KeyboardSize::fullSize));
        e.window().resize(1024, 700);
        e.settle();
        auto* canvas = e.shown<AllDeviceView>();
        QVERIFY(canvas);
        QScrollBar* across = canvas->horizontalScrollBar();
        QVERIFY2(across->maximum() > 0, "the full-size keyboard scrolls sideways at 1,024 by 700");
        // From the start: the wheel below has the whole range (some 60 px here) to pass a key.
        across->setValue(0);
        e.settle();

        // Across the middle of the viewport, on the height of a key's middle (the viewport's own
        // middle may fall between two rows).
        QPoint at = canvas->viewport()->mapToGlobal(canvas->viewport()->rect().center());
        KeyboardKeyView* middle = cellUnder(at + QPoint(0, 8));
        if (!middle) middle = cellUnder(at - QPoint(0, 8));
        if (middle) at.setY(middle->mapToGlobal(middle->rect().center()).y());
        restPointer(e, at);
        KeyboardKeyView* before = cellUnder(at);
        QVERIFY(before);
        QTRY_VERIFY(before->isHovered());

        const int was = across->value();
        // On to the next key, past the gap between two keys.
        for (int notch = 0; notch < 6 && (cellUnder(at) == before || !cellUnder(at)); ++notch)
            wheel(e, at, QPoint(-120, 0));
        QVERIFY(across->value() != was);
        KeyboardKeyView* after = cellUnder(at);
        QVERIFY(after && after != before);
        QTRY_VERIFY(!before->isHovered());
        QTRY_VERIFY(after->isHovered());
        QVERIFY(e.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/scrolled_hover_keyboard.png")));
    }

    void paletteKeyUnderAStillPointer() {
        EditorWindow e(SelectedTab::remap);
        e.window().resize(1024, 700);
        e.settle();
        const auto [first, output] = e.targetPaletteKey(0);
        QVERIFY(!first.isNull());
        auto* surface = qobject_cast<PaletteSurface*>(QApplication::widgetAt(first));
        QVERIFY(surface);
        auto* area = qobject_cast<QScrollArea*>(surface->parentWidget()->parentWidget());
        QVERIFY2(area && area->verticalScrollBar()->maximum() > 0, "the palette scrolls at 1,024 by 700");

        restPointer(e, first);
        const auto hovered = surface->cellAt(surface->mapFromGlobal(QPointF(first)));
        QVERIFY(hovered);
        QTRY_COMPARE(surface->hoveredCell(), hovered);

        for (int notch = 0; notch < 6 && surface->cellAt(surface->mapFromGlobal(QPointF(first))) == hovered; ++notch)
            wheel(e, first, QPoint(0, -120));
        const auto now = surface->cellAt(surface->mapFromGlobal(QPointF(first)));
        QVERIFY(now != hovered);
        QTRY_COMPARE(surface->hoveredCell(), now);
    }
};

QTEST_MAIN(ScrolledHoverTest)
#include "scrolled_hover_test.moc"
