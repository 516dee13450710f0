// The keycap painting kit: face, glow, badge, marker and its pulse, legends, the pointer helpers,
// and a contact sheet of keycaps written to the build folder for a look by eye.

#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"
#include "model/document/DeviceRows.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapModifiers.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/KeycapViews.h"
#include "views/keycap/core/KeyCellLegends.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "runtime/Animations.h"
#include "views/widgets/SystemColors.h"
#include "platform/KeytopText.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <cmath>

using namespace kq;

namespace {

// Paper for every KeycapWidget and also the expected value wherever a test claims that nothing was
// drawn. It is opaque and its three channels are equal, so an exact compare works, and a tint
// shows up as a difference between channels.
const QColor kGround(236, 236, 236);

// A widget that paints one keycap plan into its cell, on a light ground.
class KeycapWidget : public QWidget {
public:
    // The layout is computed from plan_, not from the parameter, which has been moved from by
    // then. The fixed size is rounded up so that a fractional cell is never cropped: a width of
    // 110.5 gives a widget 111 wide.
    explicit KeycapWidget(KeycapPlan plan) : plan_(std::move(plan)) {
        layout_ = keyCellLayout(plan_.shape, plan_.metrics);
        setFixedSize(QSize(int(std::ceil(layout_.cell.width)), int(std::ceil(layout_.cell.height))));
    }
    // The keytop in widget coordinates. It is both where paintEvent() draws and where the tests
    // look up pixels, so sampling with it needs grab() to give one image pixel per point.
    QRectF keytop() const { return {layout_.keytop.x, layout_.keytop.y, layout_.keytop.width, layout_.keytop.height}; }
    // Public so that a test can change it between two grabs of one widget; each grab paints anew
    // and picks up the value set last.
    std::optional<qreal> markerOpacity;
    // 1.0 is the resting size; the hover tests set 1.05. The widget does not grow along, so the
    // larger keycap has to fit in the cell's margin.
    qreal scale = 1.0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kGround);
        // Painted after the ground is filled, because the keycap leaves the cell's margin
        // uncovered and the tests read pixels there.
        KeycapPainter::paint(painter, keytop(), plan_, {markerOpacity, Qt::white, scale});
    }

private:
    KeycapPlan plan_;
    KeyCellLayout layout_;
};

// Renders off-screen, so the widget need not be shown. The fixed format puts all pictures on the
// same footing: two images of different formats would not compare equal even with the same look.
QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Each channel has to be within the tolerance on its own, limit included: with 3, a red of 51
// matches 54 but not 55. Alpha is not looked at.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Straight mix per channel: t = 0 gives a, t = 1 gives b, and halfway from red 51 to red 18 lies
// 34.5 before rounding. t is not clamped, so callers must keep it within 0 to 1.
QColor lerp(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * float(t),
                            a.greenF() + (b.greenF() - a.greenF()) * float(t),
                            a.blueF() + (b.blueF() - a.blueF()) * float(t));
}

// Text for the QVERIFY2 messages, which would otherwise not show the colour that was found.
QString describe(const QColor& c) { return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// The area is in image pixels and is clipped to the image, so it may stick out. QRect's right()
// and bottom() name the last pixel inside, hence the <= in both loops: a rectangle at left 5 and
// 10 wide ends at 14 and covers 10 columns. An empty area counts 0.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test) {
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Needs strong red and weak green and blue together. The light ground and white legends fail on
// green and blue, the dark face fails on red (51 at its top), so what remains is the badge or the
// marker.
bool reddish(const QColor& c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }

// The metrics take the width in key units first and the key size second, so swapping the two
// arguments would still compile and yield a wildly different key.
KeycapPlan labelled(KeyShape shape, double unit, double b, const std::string& text) {
    return labelledKeycap(shape, {unit, b}, text, false);
}

} // namespace

// Qt Test runs each private slot as a test. The slots build their own plans, widgets and
// documents, so none relies on another except for the output folder, which initTestCase() makes.
// What is switched globally, animations and the layout cache, is put back before a slot ends.
class KeycapViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots. QImage::save() does not create folders, so
    // without this step the saves would fail; mkpath() also succeeds when the folder is already
    // there.
    void initTestCase() { QVERIFY(QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/keycaps"))); }

    // The face's gradient runs from its top colour to its bottom colour, lighter when selected;
    // sampled on the face's left part, away from the centred legend.
    void faceGradient_data() {
        // One run of faceGradient() per row, each reading its value with QFETCH.
        QTest::addColumn<bool>("selected");
        QTest::newRow("unselected") << false;
        QTest::newRow("selected") << true;
    }
    void faceGradient() {
        QFETCH(bool, selected);
        // Holds for as long as the object lives, here to the end of the test, so it has to be a
        // named local and not a temporary.
        Animations::Disabled still;
        KeycapPlan plan = labelled(KeyShape::square, 2.0, 130, "Tab");
        plan.isSelected = selected;
        plan.hilightColor = KeycapColor::orange;
        KeycapWidget widget(plan);
        const QImage image = grabbed(widget);
        // For the eye only: the result is not checked, so a failed write does not fail the
        // gradient test.
        image.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keycaps/face_%1.png").arg(selected ? "selected" : "plain"));
        const QRectF keytop = widget.keytop();
        const QColor top = KeyTopView::topColor(selected), bottom = KeyTopView::bottomColor(selected);
        // Pins the colours themselves. The comparison further down takes its expected values from
        // the same two functions, so on its own it would go along with any change of palette.
        QCOMPARE(top, selected ? QColor(80, 80, 70) : QColor(51, 49, 42));
        QCOMPARE(bottom, selected ? QColor(50, 50, 70) : QColor(18, 18, 38));
        const int x = int(keytop.left() + keytop.width() * 0.12);
        for (double share : {0.15, 0.5, 0.85}) {
            const int y = int(keytop.top() + keytop.height() * share);
            // A pixel shows the colour at its middle, hence the 0.5. For a face reaching from 4 to
            // 104, the share 0.15 gives y = 19 and a mix of (19.5 - 4) / 100 = 0.155. The
            // tolerance of 3 in the check leaves room for rounding.
            const QColor expected = lerp(top, bottom, (y + 0.5 - keytop.top()) / keytop.height());
            const QColor actual = image.pixelColor(x, y);
            QVERIFY2(near(actual, expected, 3), qPrintable(describe(actual) + " vs " + describe(expected)));
        }
    }

    // A selected face glows in its highlight colour just outside its edge; an unselected one
    // shows nothing there whatever its highlight colour.
    void glowOnlyWhenSelected() {
        for (bool selected : {false, true}) {
            KeycapPlan plan = labelled(KeyShape::square, 1.0, 130, "A");
            plan.isSelected = selected;
            plan.hilightColor = KeycapColor::blue;
            KeycapWidget widget(plan);
            const QImage image = grabbed(widget);
            const QRectF keytop = widget.keytop();
            // Two pixels out is clear of the face's smoothed edge but still near enough to catch
            // the glow.
            const QColor outside = image.pixelColor(int(keytop.left()) - 2, int(keytop.center().y()));
            if (selected) {
                // On the bare ground blue and red are equal, so a lead of more than 20 can only
                // come from a blue tint.
                QVERIFY2(outside.blue() > outside.red() + 20, qPrintable(describe(outside)));
            } else {
                QCOMPARE(outside, kGround);
            }
            // Beyond the glow's reach the ground is untouched.
            QCOMPARE(image.pixelColor(0, 0), kGround);
        }
        // A hovered cell grows its keycap about the keytop's centre, over the margin around it.
        KeycapWidget grown(labelled(KeyShape::square, 1.0, 130, "A"));
        // Growth is split between both sides: a keytop 115 points wide gains 5.75 at 1.05, nearly
        // 2.9 on each side. The pixel one step left of the resting edge is therefore dark face
        // now, where the ungrown keycap would leave light ground.
        grown.scale = 1.05;
        const QRectF keytop = grown.keytop();
        const QColor edge = grabbed(grown).pixelColor(int(keytop.left()) - 1, int(keytop.center().y()));
        QVERIFY2(edge.red() < 80 && edge.blue() < 80, qPrintable(describe(edge)));
    }

    // The badge takes no space and draws nothing while off; on, a red triangle 2·m in from the
    // top-right corner.
    void cautionBadge() {
        const KeyMetrics metrics{1.0, 130};
        // Asked with a real keytop, so the empty result comes from the badge being off and not
        // from a lack of room.
        const CautionView off{false, metrics, KeyShape::square, Qt::red};
        QVERIFY(off.rect(QRectF(10, 10, 100, 100)).isEmpty());

        KeycapPlan plan = labelled(KeyShape::square, 1.0, 130, "B");
        KeycapWidget plain(plan);
        // The first widget holds its own copy of the plan, so setting the flag now changes only
        // the second one.
        plan.caution = true;
        KeycapWidget badged(plan);
        const QImage without = grabbed(plain), with = grabbed(badged);
        const CautionView on{true, metrics, KeyShape::square, systemColor(KeycapColor::red)};
        const QRectF badge = on.rect(badged.keytop());
        // The expected margin is worked out here rather than asked from the view: 10.5 * 130 / 190
        // is about 7.18, which puts the badge about 14.37 in from the right and the top.
        const double m = 10.5 * 130 / 190;
        QCOMPARE(badge.right(), badged.keytop().right() - 2 * m);
        QCOMPARE(badge.top(), badged.keytop().top() + 2 * m);
        // A lower bound, not an exact count, since the number of fully red pixels depends on how
        // the edges are smoothed. The zero on the unbadged picture shows that the red comes from
        // the badge.
        QVERIFY(countPixels(with, badge.toAlignedRect(), reddish) > 20);
        QCOMPARE(countPixels(without, badge.toAlignedRect(), reddish), 0);
        // Everything else is the same picture.
        QImage masked = with;
        // Both pictures get the same black patch, two points larger than the badge so that its
        // smoothed edge is hidden too. The unnamed painter ends with the statement, so the drawing
        // is complete before the images are compared.
        QPainter(&masked).fillRect(badge.adjusted(-2, -2, 2, 2), Qt::black);
        QImage maskedWithout = without;
        QPainter(&maskedWithout).fillRect(badge.adjusted(-2, -2, 2, 2), Qt::black);
        QCOMPARE(masked, maskedWithout);
    }

    // The marker keeps its place: a red dot at the leading edge while shown, the bare face there
    // while hidden.
    void markerKeepsItsPlace() {
        KeycapPlan plan = labelled(KeyShape::enter_JIS, 1.5, 130, "Enter");
        plan.showsMarker = true;
        KeycapWidget widget(plan);
        const QRectF dot = RecordingIndicatorView{plan.metrics, plan.shape}.rect(widget.keytop());
        // With m at about 7.18 the dot reaches from 7.18 to 21.55 from the keytop's left edge, and
        // its middle, where the pixel is read, lies at 14.37.
        const double m = 10.5 * 130 / 190;
        QCOMPARE(dot.left(), widget.keytop().left() + m);
        QCOMPARE(dot.center().y(), widget.keytop().center().y());
        QCOMPARE(dot.width(), 2 * m);
        const QPoint middle = dot.center().toPoint();
        for (qreal opacity : {0.0, 1.0}) {
            widget.markerOpacity = opacity;
            const QColor at = grabbed(widget).pixelColor(middle);
            // Comparing the two truths tests both directions: red at opacity 1, and no red at
            // opacity 0.
            QVERIFY2(reddish(at) == (opacity > 0), qPrintable(describe(at)));
        }
        // A plan without a marker never draws one.
        plan.showsMarker = false;
        // The indicator is turned on deliberately, to show that it cannot bring up a marker that
        // showsMarker rules out.
        plan.indicator = true;
        KeycapWidget none(plan);
        QVERIFY(!reddish(grabbed(none).pixelColor(middle)));
    }

    // The marker pulses exactly while its indicator is on, and fades out once when it goes off.
    void markerPulse() {
        // A precondition: with animations off the pulse jumps straight to its end value, and the
        // waits below for a falling opacity would only run into their timeouts.
        QVERIFY(Animations::enabled());
        RecordingPulse pulse;
        // Connected before the first setIndicator(), since a spy counts only what is emitted after
        // it is made.
        QSignalSpy changes(&pulse, &RecordingPulse::changed);
        QCOMPARE(pulse.opacity(), 0.0);
        QVERIFY(!pulse.isAnimating());
        pulse.setIndicator(true);
        QVERIFY(pulse.isAnimating());
        // QTRY_VERIFY runs the event loop while it polls, which lets the animation advance. It
        // sees the opacity only at moments in between, so the limits stay a little short of 0 and
        // 1. High, then low, then high again proves a full turn rather than a single fade.
        QTRY_VERIFY(pulse.opacity() > 0.97);
        // It turns back and goes on: lower again, then higher again.
        QTRY_VERIFY(pulse.opacity() < 0.1);
        QTRY_VERIFY(pulse.opacity() > 0.9);
        QVERIFY(pulse.isAnimating());
        // Many notifications mean that the opacity moved in steps; a marker merely switched on and
        // off would send far fewer.
        QVERIFY(changes.count() > 10);

        pulse.setIndicator(false);
        QTRY_VERIFY(!pulse.isAnimating());
        QCOMPARE(pulse.opacity(), 0.0);
        // Counted once the fade has ended. If the count still stands after 150 ms of running
        // events, an idle pulse is causing no repaints.
        const int settled = changes.count();
        QTest::qWait(150);
        QCOMPARE(changes.count(), settled);

        // Without animations it is simply on or off.
        Animations::Disabled still;
        pulse.setIndicator(true);
        QCOMPARE(pulse.opacity(), 1.0);
        QVERIFY(!pulse.isAnimating());
        pulse.setIndicator(false);
        QCOMPARE(pulse.opacity(), 0.0);
        QVERIFY(!pulse.isAnimating());
    }

    // Legends: a text is shown verbatim, the modifier block sits left of its label, a macro that is
    // gone reads "Missing Macro" in red.
    void legendsAndMacroNames() {
        // The word "none" has to be drawn as a word and not taken to mean the absence of a legend;
        // its four letters at size 17.1 are wider than 17.
        const SFSymbolOrTextView none{QStringLiteral("none"), false, 17.1, std::nullopt};
        QVERIFY(none.naturalSize().width() > 17);
        // A symbol fills a square of its size, so 20 gives 20 by 20, whereas a text is as wide as
        // its letters.
        QCOMPARE(SFSymbolOrTextView({QStringLiteral("globe"), true, 20, std::nullopt}).naturalSize(), QSizeF(20, 20));

        const KeyMetrics metrics{1.0, 65};
        // The flags go by position. The first one alone yields no glyph, as the empty block below
        // shows; the other two set here each add one.
        const ModifierFlags commandShift{true, true, false, true, false, false};
        LegendItem item{{LegendPart::modifierBlock(commandShift, 65, KeycapColor::white),
                         LegendPart::label("A", false, KeycapScale(65).mainLegendSize(), KeycapColor::white)}};
        const QRectF keytop(0, 0, 57.8, 56.1);
        const auto rects = KeycapPainter::partRects(keytop, KeyShape::square, metrics, item);
        QCOMPARE(rects.size(), std::size_t(2));
        QCOMPARE(rects[0].right(), rects[1].left());
        // One glyph cell is 65 * 50 / 380, about 8.55 wide and as high. Two modifiers stand one
        // above the other, so the block is 8.55 by 17.1.
        QCOMPARE(rects[0].size(), QSizeF(65 * 50 / 380.0, 2 * 65 * 50 / 380.0));
        QVERIFY(std::abs(rects[0].left() + rects[1].right() - keytop.width()) < 1e-6); // centred as a row
        QCOMPARE(rects[0].center().y(), keytop.center().y());

        // Parts may stand apart; an empty modifier block takes neither width nor spacing.
        item.spacing = 4.0;
        const auto spaced = KeycapPainter::partRects(keytop, KeyShape::square, metrics, item);
        QCOMPARE(spaced[1].left() - spaced[0].right(), 4.0);
        // Only the first flag is set, so the block is empty. Were its spacing of 4 still counted,
        // the label's middle would sit 2 points off the keytop's middle, which the last check of
        // this group would catch.
        LegendItem bare{{LegendPart::modifierBlock({true}, 65), LegendPart::label("A", false, 17)}};
        bare.spacing = 4.0;
        const auto bareRects = KeycapPainter::partRects(keytop, KeyShape::square, metrics, bare);
        QCOMPARE(bareRects[0].width(), 0.0);
        QVERIFY(std::abs(bareRects[1].center().x() - keytop.center().x()) < 1e-6);

        // A long text gives way inside the keytop instead of spilling over.
        LegendItem wide{{LegendPart::modifierBlock(commandShift, 65),
                         LegendPart::label("a very long legend", false, KeycapScale(65).mainLegendSize())}};
        const auto squeezed = KeycapPainter::partRects(keytop, KeyShape::square, metrics, wide);
        QVERIFY(squeezed.back().right() <= keytop.right() + 1e-6);
        QVERIFY(squeezed.front().left() >= keytop.left() - 1e-6);

        const auto document = std::make_shared<Configuration>("macros", scratchKeymap());
        Configuration& configuration = *document;
        const MacroTextView missing{Layer::layer3, "no such macro", std::nullopt};
        // An unknown id is no error: the view comes back with a text and a colour of its own,
        // ready to draw.
        QCOMPARE(missing.view(configuration).symbolName, QStringLiteral("Missing Macro"));
        QCOMPARE(*missing.view(configuration).color, systemColor(KeycapColor::red));
        const MacroTextView kana{Layer::layer0, "きゃ", 30.0};
        // The macro is not in this new configuration but among the stored kana macros. The
        // expected name is read from there, so the test does not depend on its wording.
        QCOMPARE(kana.view(configuration).symbolName, QString::fromStdString(storedKanaMacros().find("きゃ")->name()));
        QCOMPARE(*kana.view(configuration).color, QColor(Qt::white));
        QCOMPARE(kana.view(configuration).size, 30.0);
        // Without a size of its own a macro name follows the configuration's key size: 50 * 130 /
        // 190 is about 34.2. The view above was given 30 and keeps it.
        configuration.setDisplayKeySize(130);
        QCOMPARE(MacroTextView({Layer::layer0, "きゃ", std::nullopt}).view(configuration).size, 50 * 130 / 190.0);
    }

    // The legends of real key cells, measured with the fonts they are drawn in: every part inside
    // its legend's place, no part of one legend over a part of another, and each legend's ink 4.5:1
    // on the face; at the key sizes a configuration can have. A sheet of them goes to the build
    // folder.
    void keyCellLegendsKeepToTheirPlaces() {
        const auto document = std::make_shared<Configuration>("legends", scratchKeymap());
        auto macro = std::make_shared<Macro>("Greeting", std::nullopt, ToDetail_macroCollection::make({}));
        // The macro has to be in the document's collection, because the hold set up below refers
        // to it only by its id.
        document->macroCollection()->setCollection({macro});
        // Both references point into the keymap held by the document, so the document has to
        // outlive them and the setups that capture them.
        KeyboardKey& f = *document->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front();
        ToDetail& base = *f.toDetail(SpecificCondition::condition0, Layer::layer0);
        const auto output = [](const char* text, Layer layer = Layer::layer0) {
            return OutputAndDisplay(ToKeycode::LetterKeys::a, text, false, layer);
        };
        WithModifier command;
        command.setIsWithModifier(true);
        command.setIsWithCommand(true);
        // The functions are stored now and run one by one in the drawing loop, all on the same
        // key. Their order is thus part of the test: moving one changes what the later ones are
        // measured with. The text beside each names it in the failure messages.
        const auto setups = std::vector<std::pair<const char*, std::function<void()>>>{
            {"a layer-1 hold",
             [&] {
                 base.applyHold(output("layer1", Layer::layer1), WithModifier());
                 base.setIsTapHoldEnabled(true);
             }},
            {"a macro hold",
             [&] {
                 base.setIsCustomized_hold(true);
                 base.setIsMacro_hold(true);
                 base.setMacro_id_hold(macro->id().text());
             }},
            {"a tap with command", [&] { base.applyTap(output("Escape"), command); }},
            {"every layer",
             [&] {
                 for (Layer layer : allLayers())
                     if (layer != Layer::layer0)
                         f.toDetail(SpecificCondition::condition0, layer)->applyTap(output("Tab"), WithModifier());
             }},
            {"an error", [&] { base.setError(true); }},
        };
        // Sized in points and doubled for two pixels per point. Five setups at 130 points each,
        // starting at 4, end at 654 and fit in the 680.
        QImage sheet(2 * 900, 2 * 680, QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(2.0);
        sheet.fill(QColor(118, 118, 124));
        QPainter painter(&sheet);
        double y = 4;
        for (const auto& [what, setup] : setups) {
            setup(); // each adds to the ones before
            double x = 4;
            for (double b : {30.0, 45.0, 65.0, 130.0}) {
                for (double unit : {1.0, 2.0}) {
                    document->setDisplayKeySize(b);
                    // Made anew after the key size is set, so that the plan is built for the size
                    // of this round.
                    KeyCellContext context = KeyCellContext::of(*document);
                    context.tab = SelectedTab::remap;
                    KeycapPlan plan = keyCellPlan(f, context, false);
                    plan.metrics.unitSize = unit;
                    // Has to follow the change of width: the places depend on the keytop's size,
                    // and those of another width would not match the keytop measured next.
                    placeKeyCellLegends(plan);
                    const KeyCellLayout cell = keyCellLayout(plan.shape, plan.metrics, {x, y});
                    const QRectF keytop(cell.keytop.x, cell.keytop.y, cell.keytop.width, cell.keytop.height);
                    // Each part keeps the index of its legend, so the later comparison can tell
                    // neighbours within one legend from parts of two different ones.
                    std::vector<std::pair<std::size_t, QRectF>> parts;
                    for (std::size_t i = 0; i < plan.legends.size(); ++i) {
                        const LegendItem& item = plan.legends[i];
                        // Checked first, as the place is optional and is dereferenced right after.
                        QVERIFY2(item.place, what);
                        // A legend's place is relative to the keytop, while partRects() answers in
                        // the sheet's coordinates; the keytop's corner is added to bring the two
                        // together.
                        const QRectF place(keytop.x() + item.place->x, keytop.y() + item.place->y, item.place->width,
                                           item.place->height);
                        for (const QRectF& r : KeycapPainter::partRects(keytop, plan.shape, plan.metrics, item)) {
                            // A part without area, such as a modifier block with nothing to show,
                            // can neither overrun its place nor cover another part.
                            if (r.isEmpty()) continue;
                            QVERIFY2(
                                place.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(r),
                                qPrintable(QStringLiteral("%1 at B %2: a part beyond its place").arg(what).arg(b)));
                            parts.emplace_back(i, r);
                        }
                        // The ink is asked from the painter, so this measures the colour really
                        // used for the part and not just the one the legend names.
                        for (const LegendPart& part : item.parts)
                            QVERIFY(
                                contrastRatio(toRgb(KeycapPainter::partInk(part, item, Qt::white, canvasFace(false))),
                                              canvasFace(false).top) >= kTextContrast);
                    }
                    // Starting j after i visits each pair once. Parts that merely touch pass,
                    // since their intersection has no area; parts of the same legend are left to
                    // its own row layout.
                    for (std::size_t i = 0; i < parts.size(); ++i)
                        for (std::size_t j = i + 1; j < parts.size(); ++j)
                            if (parts[i].first != parts[j].first)
                                QVERIFY2(!parts[i].second.intersected(parts[j].second).isValid() ||
                                             parts[i].second.intersected(parts[j].second).isEmpty(),
                                         qPrintable(QStringLiteral("%1 at B %2: two legends meet").arg(what).arg(b)));
                    // Keys of size 130 go through all the checks but are not drawn, and x does not
                    // advance for them, so they take no room on the sheet.
                    if (b <= 65) KeycapPainter::paint(painter, keytop, plan);
                    if (b <= 65) x += cell.cell.width + 6;
                }
            }
            y += 2 * 65;
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        QVERIFY(sheet.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keycaps/key_cell_legend_places.png")));
    }

    // A keycap grown by hover (painted straight onto the painter, a few rows at a time) looks
    // the same in a child widget placed anywhere in its window as in a window of its own.
    void grownKeycapInAChildWidget() {
        KeycapPlan plan = labelled(KeyShape::square, 1.5, 65.0, "Q");
        plan.isSelected = true;
        KeycapWidget alone(plan);
        alone.scale = 1.05;
        const QImage expected = grabbed(alone);

        QWidget window;
        // The child at (37, 23) lies fully inside: 43 points remain to its right and 37 below, so
        // nothing is clipped by the window.
        window.resize(alone.width() + 80, alone.height() + 60);
        window.setAutoFillBackground(true);
        auto* child = new KeycapWidget(plan);
        // Hands the child to the window, which deletes it when the test ends.
        child->setParent(&window);
        child->scale = 1.05;
        // With an offset in both directions, any step that painted in window coordinates instead
        // of the child's own would come out shifted and break the exact comparison.
        child->move(37, 23);
        // The child's geometry is in the window's coordinates, so this cuts out just the child's
        // part of the picture.
        const QImage inWindow = grabbed(window).copy(child->geometry());
        QCOMPARE(inWindow, expected);
    }

    // The keycap frame and the popover on hover of the selected key.
    void shapeFrameAndSelectedOnHover() {
        const KeyTopShapeFrame frame{KeyShape::enter_JIS, {1.5, 65}};
        const QRectF container(0, 0, 120, 140);
        const QRectF keytop = frame.frame(container);
        QCOMPARE(keytop.center(), container.center());
        QCOMPARE(keytop.size(), frame.size());
        // A point in the outline's notch: 8.125 in from the left and 10 above the bottom. It lies
        // in the bounding rectangle but outside the shape, while the same column near the top lies
        // inside, so a plain rectangle test would fail here.
        const QPointF notch(keytop.left() + 65 / 8.0, keytop.bottom() - 10);
        QVERIFY(keytop.contains(notch));
        QVERIFY(!frame.contains(container, notch));
        QVERIFY(frame.contains(container, QPointF(keytop.left() + 65 / 8.0, keytop.top() + 10)));
        QVERIFY(!frame.contains(container, QPointF(keytop.left() - 1, keytop.center().y())));

        bool show = false;
        // Reads and writes the local flag through references, so the effect of each hoverAction()
        // can be read straight from it.
        Binding<bool> showPopover{[&] { return show; }, [&](bool value) { show = value; }};
        SelectedOnHover{false, showPopover}.hoverAction(true);
        QVERIFY(!show);
        SelectedOnHover{true, showPopover}.hoverAction(true);
        QVERIFY(show);
        // The pointer leaving does not close the popover: the flag that the previous step set has
        // to stay true.
        SelectedOnHover{true, showPopover}.hoverAction(false);
        QVERIFY(show);

        // A widget's hover follows its keytop outline, not its rectangle.
        QWidget widget;
        widget.resize(120, 140);
        // The outline is given as a function, so it can be worked out from the widget's rectangle
        // at the time it is needed and not from the one at construction.
        OutlineHover hover(&widget, [&] { return frame.outline(QRectF(widget.rect())); });
        QSignalSpy changes(&hover, &OutlineHover::hoverChanged);
        QEnterEvent enterNotch(notch, notch, widget.mapToGlobal(notch));
        // sendEvent() delivers before it returns, so the hover state can be checked at once
        // without running the event loop.
        QApplication::sendEvent(&widget, &enterNotch);
        QVERIFY(!hover.isHovered());
        QMouseEvent moveOn(QEvent::MouseMove, keytop.center(), widget.mapToGlobal(keytop.center()), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &moveOn);
        QVERIFY(hover.isHovered());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
        QVERIFY(!hover.isHovered());
        // One change for moving onto the shape and one for leaving. Entering through the notch
        // must not announce anything.
        QCOMPARE(changes.count(), 2);
    }

    // Keycaps of every shape, selected or not, with modifier blocks, a macro name in kana, a
    // caution badge and a marker, on one sheet.
    // Keycaps whose legends come from kept text layouts give the pixels of legends laid out
    // afresh: Latin, CJK, symbol and wrapped labels, at one and two device pixels per point, on
    // keycaps standing at whole and half points. The two sheets are kept for a look by eye.
    void legendsFromKeptLayoutsLookTheSame() {
        const double b = 65.0;
        const KeycapScale scale(b);
        auto label = [&](std::string text, bool symbol = false) {
            return LegendItem{{LegendPart::label(std::move(text), symbol, scale.mainLegendSize(), KeycapColor::white)}};
        };
        auto small = [&](std::string text, Alignment alignment, KeycapColor color) {
            return LegendItem::of(LegendPart::label(std::move(text), false, scale.smallLegendSize(), color), alignment,
                                  scale.overviewPadding());
        };
        // Each inner list holds the legends of one keycap and fills one column; there are ten. A
        // symbol name that does not exist is among them, so that whatever is drawn in its stead is
        // compared too.
        const std::vector<std::vector<LegendItem>> legends = {
            {label("A"), small("q", Alignment::bottomTrailing, KeycapColor::gray)},
            {label("英数"), small("F1", Alignment::topLeading, KeycapColor::orange)},
            {label("かな"), small("⌫", Alignment::trailing, KeycapColor::cyan)},
            {label("shift", true), small("無変換", Alignment::bottomTrailing, KeycapColor::gray)},
            {label("no.such.symbol", true)},
            {label("num lock")},
            {label("bass decrement")},
            {label("scroll lock")},
            {label("⌘⌥␣¥")},
            {LegendItem{{LegendPart::label("pcカナ", false, scale.holdLegendSize(), KeycapColor::purple)},
                        Alignment::center,
                        0,
                        0.5}},
        };
        auto sheet = [&](qreal dpr, bool cached) {
            KeytopText::setLayoutCacheEnabled(cached);
            const int columns = int(legends.size());
            // Ten columns at 1.2 * 65 = 78 points plus 20 make 800 points across, and two rows
            // plus 20 make 176 down, both multiplied by the pixel ratio.
            QImage image(QSize(int(columns * 1.2 * b + 20), int(2.4 * b + 20)) * dpr, QImage::Format_ARGB32);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(118, 118, 124));
            QPainter painter(&image);
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < columns; ++i) {
                    KeycapPlan plan;
                    plan.metrics = {1.0, b};
                    plan.legends = legends[std::size_t(i)];
                    // The second row stands half a point off, so baselines fall on half pixels.
                    const QPointF origin(8 + i * 1.2 * b + row * 0.5, 8 + row * 1.2 * b + row * 0.5);
                    const KeyCellLayout layout = keyCellLayout(plan.shape, plan.metrics, {origin.x(), origin.y()});
                    KeycapPainter::paint(
                        painter, QRectF(layout.keytop.x, layout.keytop.y, layout.keytop.width, layout.keytop.height),
                        plan);
                }
            }
            painter.end();
            // The switch is global, so it goes back on before returning; otherwise the uncached
            // sheet would leave the cache off for the tests that follow.
            KeytopText::setLayoutCacheEnabled(true);
            return image;
        };
        for (qreal dpr : {1.0, 2.0}) {
            sheet(dpr, true); // lays the legends out
            const QImage fresh = sheet(dpr, false);
            const QImage kept = sheet(dpr, true);
            // Saved before the comparison, so that the picture is there to look at when the check
            // fails. The ratio in the name keeps the two files apart.
            QVERIFY(kept.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keycaps/kept_legends_%1x.png").arg(dpr)));
            // Compares exactly, without a tolerance: a single differing pixel fails the test.
            QVERIFY2(fresh == kept, qPrintable(QStringLiteral("at %1x").arg(dpr)));
        }
    }

    void contactSheet() {
        constexpr double b = 65.0;
        const KeycapScale scale(b);
        const auto document = std::make_shared<Configuration>("sheet", scratchKeymap());
        const Configuration& configuration = *document;
        const MacroLegend kanaMacro = MacroTextView{Layer::layer2, "きゃ", std::nullopt}.legend(configuration);
        // No macro has this id, so the entry below shows how the text for a missing macro looks on
        // a real face.
        const MacroLegend gone = MacroTextView{Layer::layer0, "gone", std::nullopt}.legend(configuration);

        // The two flags come last and have defaults, so the entries that need neither can leave
        // them out.
        struct Entry {
            KeyShape shape;
            double unit;
            std::vector<LegendItem> legends;
            bool caution = false;
            bool marker = false;
        };
        auto main = [&](std::string text, bool symbol = false, KeycapColor color = KeycapColor::white) {
            return LegendItem{{LegendPart::label(std::move(text), symbol, scale.mainLegendSize(), color)}};
        };
        auto corner = [&](std::string text) {
            return LegendItem{{LegendPart::label(std::move(text), false, scale.smallLegendSize(), KeycapColor::gray)},
                              Alignment::bottomTrailing};
        };
        const ModifierFlags cmd{true, false, false, true, false, false};
        const ModifierFlags shiftCtrl{true, true, true, false, false, false};
        const ModifierFlags all{true, true, true, true, true, true};
        // Fifteen entries, each drawn twice, first unselected and then selected. The widest key
        // stands last, as it uses up the rest of its row.
        std::vector<Entry> entries = {
            {KeyShape::square, 1.0, {main("A")}},
            {KeyShape::square,
             1.0,
             {LegendItem{{LegendPart::modifierBlock(cmd, b, KeycapColor::white),
                          LegendPart::label("C", false, scale.mainLegendSize(), KeycapColor::white)}},
              corner("c")}},
            {KeyShape::square,
             1.5,
             {LegendItem{{LegendPart::modifierBlock(shiftCtrl, b, KeycapColor::green),
                          LegendPart::label("tab", false, scale.mainLegendSize(), KeycapColor::green)}}}},
            {KeyShape::square,
             1.25,
             {LegendItem{{LegendPart::modifierBlock(all, b, KeycapColor::orange),
                          LegendPart::label("return", true, scale.mainLegendSize(), KeycapColor::orange)}}}},
            {KeyShape::square, 1.0, {LegendItem{{LegendPart::macro(kanaMacro)}}}, false, true},
            {KeyShape::square, 1.5, {LegendItem{{LegendPart::macro(gone)}}}, true},
            {KeyShape::square,
             1.0,
             {LegendItem{{LegendPart::label("英数", false, scale.holdLegendSize(), KeycapColor::purple)},
                         Alignment::center,
                         0,
                         0.5},
              main("かな"), corner("eisuu")}},
            {KeyShape::square,
             1.0,
             {main("shift", true),
              LegendItem{{LegendPart::label("1", false, scale.smallLegendSize(), KeycapColor::orange)},
                         Alignment::topLeading,
                         scale.overviewPadding()},
              LegendItem{{LegendPart::label("F4", false, scale.smallLegendSize(), KeycapColor::blue)},
                         Alignment::bottomTrailing,
                         scale.overviewPadding()},
              LegendItem{{LegendPart::label("⌫", false, scale.smallLegendSize(), KeycapColor::cyan)},
                         Alignment::trailing,
                         scale.overviewPadding()}},
             true,
             true},
            {KeyShape::enter_JIS, 1.5, {main("return", true)}, false, true},
            {KeyShape::enter_UK, 1.0, {main("return", true)}},
            {KeyShape::enter_Tenkey, 1.0, {main("enter")}, true},
            {KeyShape::arrow_Up, 1.0, {main("arrowtriangle.up.fill", true)}},
            {KeyShape::arrow_Down, 1.0, {main("arrowtriangle.down.fill", true)}},
            {KeyShape::arrow_LR, 1.0, {main("arrowtriangle.left.fill", true)}},
            {KeyShape::square, 6.0, {main("space bar")}},
        };
        const int pitch = int(b * 1.7);
        const int rowHeight = int(2.2 * b);
        const int columns = 8;
        // Rounded up to whole rows: (30 + 7) / 8 gives 4. That suffices because each pass fills
        // exactly two rows: 14 single slots and the wide key, which takes the last two.
        const int rows = int((entries.size() * 2 + columns - 1) / columns);
        // At twice the pixels, on a grey like a device plate's, so every edge can be judged.
        QImage sheet(2 * (columns * pitch + int(6 * b)), 2 * (rows * rowHeight + 10), QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(2.0);
        sheet.fill(QColor(118, 118, 124));
        QPainter painter(&sheet);
        int slot = 0;
        for (bool selected : {false, true}) {
            for (const Entry& entry : entries) {
                KeycapPlan plan;
                plan.shape = entry.shape;
                plan.metrics = {entry.unit, b};
                plan.isSelected = selected;
                plan.hilightColor = selected ? KeycapColor::orange : KeycapColor::white;
                plan.legends = entry.legends;
                plan.caution = entry.caution;
                // On for all keys, so the marker has its place on each; the indicator then tells
                // on which ones it is lit.
                plan.showsMarker = true;
                plan.indicator = entry.marker;
                const QPointF origin((slot % columns) * pitch + 8, (slot / columns) * rowHeight + 8);
                const KeyCellLayout layout = keyCellLayout(plan.shape, plan.metrics, {origin.x(), origin.y()});
                KeycapPainter::paint(
                    painter, QRectF(layout.keytop.x, layout.keytop.y, layout.keytop.width, layout.keytop.height), plan);
                // A key wider than two units ends its row. At slot 14 that adds 8 - 6 = 2, and the
                // next key starts at slot 16.
                slot += entry.unit > 2 ? columns - (slot % columns) : 1;
            }
            // Brings the selected pass to the start of a row. When the slot is already there, as
            // at 16, the remainder is 0 and the plain formula would add 8 and leave a row empty;
            // the condition turns that into 0.
            slot += columns - (slot % columns) == columns ? 0 : columns - (slot % columns);
        }
        painter.end();
        QVERIFY(sheet.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keycaps/contact_sheet.png")));

        // A drag image holds the whole cell, glow included.
        KeycapPlan dragged = labelled(KeyShape::square, 1.0, b, "Q");
        dragged.isSelected = true;
        const QPixmap pixmap = KeycapPainter::cellPixmap(dragged, 2.0);
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        // The size is in device pixels, rounded up: 2 * 65 = 130 across, and 2 * 185 * 65 / 190 =
        // 126.6, so 127 down.
        QCOMPARE(pixmap.size(), QSize(int(std::ceil(2 * b)), int(std::ceil(2 * 185 * b / 190))));
    }
};

// Provides main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(KeycapViewsTest)
#include "keycap_views_test.moc"
