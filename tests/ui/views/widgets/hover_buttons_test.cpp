// The circular icon buttons: their resting and hovered looks, their geometry, one action per
// click, and the grown button painted over its neighbours.

#include "model/Contrast.h"
#include "runtime/Animations.h"
#include "platform/RgbColor.h"
#include "platform/SymbolImage.h"
#include "views/widgets/FloatingOverlay.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/SystemColors.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace kq;

namespace {

void hover(QWidget* widget, bool on) {
    if (on) {
        const QPointF center = QRectF(widget->rect()).center();
        QEnterEvent enter(center, center, widget->mapToGlobal(center));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// The widget alone on a transparent ground.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int inkCount(const QImage& image, int minAlpha = 8) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) >= minAlpha ? 1 : 0;
    return count;
}

QString save(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/widgets"));
    const QString path = QStringLiteral(KEYQUILT_BUILD_DIR "/widgets/%1.png").arg(name);
    image.save(path);
    return path;
}

} // namespace

class HoverButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Animations::setEnabled(false); }
    void cleanup() { Animations::setEnabled(true); }

    // At rest a faint grey disc and a dimmed, legible symbol; hovered the symbol is white and opaque on a
    // disc of exactly the hover colour, grown to 1.1. Leaving brings everything back.
    void onHoverButtonStates() {
        int runs = 0;
        const QColor accent(10, 132, 255);
        OnHoverButtonView button(QStringLiteral("plus"), accent, QSizeF(40, 40), [&] { ++runs; });
        QCOMPARE(button.size(), QSize(40, 40));
        QCOMPARE(button.discRect(), QRectF(0, 0, 40, 40));
        QCOMPARE(button.imageRect(), QRectF(8, 8, 24, 24));
        QVERIFY(!button.isHovered());
        QCOMPARE(button.hoverProgress(), 0.0);

        const QImage rest = rendered(button);
        // Disc edge (no glyph there): grey at opacity 0.1.
        const QColor restDisc = rest.pixelColor(4, 20);
        QVERIFY2(restDisc.alpha() > 10 && restDisc.alpha() < 40, qPrintable(QString::number(restDisc.alpha())));
        // A dimmed symbol, grey rather than the text colour, yet as legible on its disc over the
        // window as a label.
        const QColor ink = button.foregroundAt(0);
        QCOMPARE(button.opacityAt(0), 1.0);
        QVERIFY(ink != button.palette().color(QPalette::WindowText));
        const QColor disc = button.discAt(0);
        const Rgb ground = blend(toRgb(disc), toRgb(button.palette().color(QPalette::Window)), disc.alphaF());
        QVERIFY2(contrastRatio(toRgb(ink), ground) >= kTextContrast, qPrintable(ink.name()));

        hover(&button, true);
        QVERIFY(button.isHovered());
        QCOMPARE(button.hoverProgress(), 1.0);
        QCOMPARE(button.hoverScale(), 1.1);
        QCOMPARE(button.discAt(1.0), accent);
        QCOMPARE(button.foregroundAt(1.0), QColor(Qt::white));
        QCOMPARE(button.opacityAt(1.0), 1.0);
        const QImage hovered = rendered(button);
        const QColor hoveredDisc = hovered.pixelColor(4, 20);
        QVERIFY2(qAbs(hoveredDisc.blue() - 255) < 4 && hoveredDisc.alpha() == 255, qPrintable(hoveredDisc.name()));
        // The glyph is white in the middle of the disc.
        QCOMPARE(hovered.pixelColor(20, 20), QColor(Qt::white));

        hover(&button, false);
        QVERIFY(!button.isHovered());
        QCOMPARE(rendered(button), rest);
        QCOMPARE(runs, 0);
    }

    // The focus ring shows where the keyboard put the focus, and again when a popover opened from
    // there closes and gives the focus back; not where a window's opening left it.
    void focusRingComesBackFromAPopover() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* first = new OnHoverButtonView(QStringLiteral("gear"), QColor(10, 132, 255), QSizeF(30, 30), {});
        auto* second = new OnHoverButtonView(QStringLiteral("plus"), QColor(10, 132, 255), QSizeF(30, 30), {});
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QImage rest = rendered(*second);
        second->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(rendered(*second), rest); // a window's opening left it there
        first->setFocus(Qt::TabFocusReason);
        second->setFocus(Qt::TabFocusReason);
        const QImage ringed = rendered(*second);
        QVERIFY(ringed != rest);

        auto* popover = new PopoverFrame(second, PopoverFrame::Opening::click);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setContent(new QLineEdit);
        popover->popup(second);
        QTRY_VERIFY(!second->hasFocus());
        popover->close();
        window.activateWindow();
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(rendered(*second), ringed);
    }

    // The swapping button: no disc at rest, the other symbol while hovered; with the same symbol
    // twice it is the plain button without its resting disc.
    void replaceButtonSwapsSymbols() {
        OnHoverButtonView_replace button(QStringLiteral("arrow.right"), QStringLiteral("plus"), Qt::red, QSizeF(30, 30),
                                         [] {});
        QCOMPARE(button.shownSymbol(), QStringLiteral("arrow.right"));
        QCOMPARE(button.discAt(0).alpha(), 0);
        const QImage rest = rendered(button);
        QCOMPARE(qAlpha(rest.pixel(3, 15)), 0); // no disc
        hover(&button, true);
        QCOMPARE(button.shownSymbol(), QStringLiteral("plus"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Add"));
        hover(&button, false);
        QCOMPARE(button.shownSymbol(), QStringLiteral("arrow.right"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Next"));
        // A name of its own ("Add Device") stays while hovered, for both kinds of button.
        OnHoverButtonView named(QStringLiteral("plus"), Qt::red, QSizeF(30, 30), [] {});
        for (HoverSymbolButton* b :
             {static_cast<HoverSymbolButton*>(&button), static_cast<HoverSymbolButton*>(&named)}) {
            b->setAccessibleName(QStringLiteral("Add Device"));
            hover(b, true);
            QCOMPARE(b->accessibleName(), QStringLiteral("Add Device"));
            hover(b, false);
            QCOMPARE(b->accessibleName(), QStringLiteral("Add Device"));
        }

        // What is drawn: the glyph of "arrow.right" at rest, that of "plus" when hovered.
        OnHoverButtonView_replace same(QStringLiteral("plus"), QStringLiteral("plus"), Qt::red, QSizeF(30, 30), [] {});
        QVERIFY(rendered(same) != rest);
        OnHoverButtonView plain(QStringLiteral("plus"), Qt::red, QSizeF(30, 30), [] {});
        QVERIFY(inkCount(rendered(plain), 1) > inkCount(rendered(same), 1)); // the grey disc
    }

    // A button taller than it is wide takes its margin from the width on every edge.
    void nonSquareGeometry() {
        OnHoverButtonView tall(QStringLiteral("gear"), Qt::blue, QSizeF(20, 40), [] {});
        QCOMPARE(tall.size(), QSize(20, 40));
        QCOMPARE(tall.imageRect(), QRectF(4, 8, 12, 24));
        // Label: 20 wide, 0.6·40 + 0.4·20 = 32 high; the disc is the largest circle in it.
        QCOMPARE(tall.discRect(), QRectF(0, 10, 20, 20));
        OnHoverButtonView_appear appear(QStringLiteral("plus"), Qt::blue, QSizeF(10, 20), [] {});
        QCOMPARE(appear.imageRect(), QRectF(1.5, 3, 7, 14));
        QCOMPARE(appear.discRect(), QRectF(-0.5, 4.5, 11, 11));
    }

    // One action per click, whatever the hover state; a click changes no state of the button.
    void oneActionPerClick() {
        int runs = 0;
        OnHoverButtonView button(QStringLiteral("trash"), Qt::red, QSizeF(24, 24), [&] { ++runs; });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        hover(&button, true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 3);
        QVERIFY(button.isHovered());
        const int before = runs;
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(runs, before + 1);
        // A press released outside the button does nothing.
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(runs, before + 1);
        button.setEnabled(false);
        QVERIFY(!button.isHovered());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, before + 1);

        int appearRuns = 0;
        OnHoverButtonView_appear appear(QStringLiteral("plus"), Qt::blue, QSizeF(12, 12), [&] { ++appearRuns; });
        appear.show();
        QTest::mouseClick(&appear, Qt::LeftButton);
        QCOMPARE(appearRuns, 1);
    }

    // An appearing button the keyboard's ring marks shows at once, in the first frame of its
    // growth too; unmarked it draws nothing again.
    void aMarkedAppearingButtonShowsAtOnce() {
        Animations::setEnabled(true);
        OnHoverButtonView_appear appear(QStringLiteral("plus"), Qt::blue, QSizeF(24, 24), [] {});
        appear.resize(24, 24);
        QCOMPARE(inkCount(rendered(appear), 1), 0);
        appear.setKeyboardMark(true);
        QVERIFY(appear.hoverProgress() < 0.01); // still at the start of its growth
        QVERIFY(inkCount(rendered(appear), 1) > 0);
        Animations::setEnabled(false);
        appear.setKeyboardMark(false);
        QCOMPARE(inkCount(rendered(appear), 1), 0);
    }

    // The appearing button draws nothing at rest but keeps its size; hovered it grows to three
    // times its size over its neighbours, on a layer above them.
    void appearGrowsOverItsNeighbours() {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setSpacing(0);
        row->setContentsMargins(40, 40, 40, 40);
        auto* left = new QLabel(QStringLiteral("left neighbour"));
        const QColor green(48, 209, 88);
        auto* button = new OnHoverButtonView_appear(QStringLiteral("plus"), green, QSizeF(14, 14), [] {});
        auto* right = new QLabel(QStringLiteral("right neighbour"));
        row->addWidget(left);
        row->addWidget(button);
        row->addWidget(right);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->size(), QSize(14, 14));
        QCOMPARE(inkCount(rendered(*button), 1), 0);
        const QImage restWindow = window.grab().toImage();
        save(restWindow, QStringLiteral("appear_rest"));

        hover(button, true);
        auto* overlay = button->findChild<FloatingOverlay*>();
        QVERIFY(overlay != nullptr);
        QVERIFY(overlay->isShown());
        const QRect layer = overlay->layer()->geometry();
        const QRect buttonInWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        QVERIFY(layer.contains(buttonInWindow));
        QVERIFY(layer.width() >= 3 * 15 && layer.height() >= 3 * 15);
        // The layout did not move.
        QCOMPARE(button->size(), QSize(14, 14));
        QCOMPARE(QRect(button->mapTo(&window, QPoint(0, 0)), button->size()), buttonInWindow);

        const QImage hovered = window.grab().toImage();
        save(hovered, QStringLiteral("appear_hovered"));
        // Green well outside the button itself, over where the neighbours are.
        const QPoint outside = buttonInWindow.center() + QPoint(int(14 * 1.1 * 1.3), 0);
        QVERIFY(!buttonInWindow.contains(outside));
        const QColor there = hovered.pixelColor(outside);
        QVERIFY2(qAbs(there.green() - green.green()) < 6 && qAbs(there.red() - green.red()) < 6,
                 qPrintable(there.name()));

        hover(button, false);
        QVERIFY(!overlay->isShown());
        QCOMPARE(window.grab().toImage(), restWindow);
    }

    // A sheet of the buttons at rest and hovered, on light and dark grounds, for a look by eye.
    void buttonSheet() {
        for (bool dark : {false, true}) {
            QWidget window;
            QPalette palette = window.palette();
            if (dark) {
                palette.setColor(QPalette::Window, QColor(40, 40, 44));
                palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
            }
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            auto* rows = new QVBoxLayout(&window);
            std::vector<HoverSymbolButton*> hoveredOnes;
            for (bool hovered : {false, true}) {
                auto* row = new QHBoxLayout;
                row->setSpacing(24);
                auto add = [&](HoverSymbolButton* button) {
                    row->addWidget(button);
                    if (hovered) hoveredOnes.push_back(button);
                };
                add(new OnHoverButtonView(QStringLiteral("plus"), accentColor(), QSizeF(40, 40), [] {}));
                add(new OnHoverButtonView(QStringLiteral("minus"), systemColor(KeycapColor::red), QSizeF(32, 32),
                                          [] {}));
                add(new OnHoverButtonView(QStringLiteral("gear"), accentColor(), QSizeF(32, 32), [] {}));
                add(new OnHoverButtonView(QStringLiteral("xmark.circle"), systemColor(KeycapColor::red), QSizeF(20, 20),
                                          [] {}));
                add(new OnHoverButtonView(QStringLiteral("trash"), systemColor(KeycapColor::red), QSizeF(24, 24),
                                          [] {}));
                add(new OnHoverButtonView_replace(QStringLiteral("arrow.right"), QStringLiteral("plus"), accentColor(),
                                                  QSizeF(32, 32), [] {}));
                add(new OnHoverButtonView_appear(QStringLiteral("plus"), accentColor(), QSizeF(12, 12), [] {}));
                row->addStretch();
                rows->addLayout(row);
                rows->addSpacing(30);
            }
            rows->setContentsMargins(30, 30, 30, 30);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            for (HoverSymbolButton* button : hoveredOnes) hover(button, true);
            save(window.grab().toImage(),
                 dark ? QStringLiteral("hover_buttons_dark") : QStringLiteral("hover_buttons"));
        }
    }

    // With animations on, hovering moves the look over time and lands on the hovered one.
    void hoverAnimates() {
        Animations::setEnabled(true);
        OnHoverButtonView button(QStringLiteral("plus"), Qt::blue, QSizeF(30, 30), [] {});
        hover(&button, true);
        QVERIFY(button.hoverProgress() < 1.0);
        QTRY_COMPARE(button.hoverProgress(), 1.0);
        hover(&button, false);
        QVERIFY(button.hoverProgress() > 0.0);
        QTRY_COMPARE(button.hoverProgress(), 0.0);
    }
};

QTEST_MAIN(HoverButtonsTest)
#include "hover_buttons_test.moc"
