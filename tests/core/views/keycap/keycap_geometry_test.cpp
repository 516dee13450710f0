#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/actions/WithModifier.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/keycap/core/KeycapLegends.h"
#include "views/keycap/core/KeytopOutline.h"

using namespace kq;

namespace {

constexpr double kTolerance = 1e-6;

// x design units at key size b.
constexpr double d(double x, double b) { return x * b / 190.0; }

void expectRectNear(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.width, expected.width, kTolerance) << what;
    EXPECT_NEAR(actual.height, expected.height, kTolerance) << what;
}

bool inside(KeyShape shape, double b, Point p, double unit = 1.0) {
    return outlineContains(keytopOutline(shape, {unit, b}), p);
}

} // namespace

// The enter keys: both lower parts begin a quarter unit in, under a bar as high as a square
// keytop; a point in the notch left of the lower part is not on the key.
TEST(KeytopOutline, EnterKeysAndTheirNotch) {
    for (double b : {65.0, 130.0}) {
        const double m = d(10.5, b);
        for (KeyShape enter : {KeyShape::enter_JIS, KeyShape::enter_UK}) {
            SCOPED_TRACE(std::string(rawValue(enter)) + " B=" + std::to_string(b));
            // The 1.5-unit JIS and the 1-unit UK enter are what the keytop sizes give.
            const Size size = keytopSize(enter, {1.0, b});
            EXPECT_NEAR(size.width, (enter == KeyShape::enter_JIS ? 1.5 : 1.0) * b - 2 * m, kTolerance);
            EXPECT_NEAR(size.height, d(349, b), kTolerance);

            const KeyOutline outline = keytopOutline(enter, {1.0, b});
            ASSERT_EQ(outline.kind, KeyOutline::Kind::path);
            const PathElement& lowerLeft = outline.elements[3];
            const double L = lowerLeft.center.x - lowerLeft.radius;
            EXPECT_NEAR(L, b / 4, kTolerance);
            const PathElement& barCorner = outline.elements[5];
            EXPECT_NEAR(barCorner.center.y + barCorner.radius, d(164, b), kTolerance);

            const double lowerY = size.height * 0.75;
            EXPECT_FALSE(inside(enter, b, {L / 2, lowerY})) << "notch";
            EXPECT_FALSE(inside(enter, b, {L - 0.5, lowerY})) << "just left of the lower part";
            EXPECT_TRUE(inside(enter, b, {L + 0.5, lowerY})) << "just inside the lower part";
            EXPECT_TRUE(inside(enter, b, {L / 2, d(164, b) - 1.0})) << "the bar above the notch";
            EXPECT_FALSE(inside(enter, b, {L / 2, d(164, b) + 1.0})) << "just under the bar";
            EXPECT_TRUE(inside(enter, b, {size.width - 1.0, size.height / 2}));
            // The rounded outer corners leave their very corner out.
            EXPECT_FALSE(inside(enter, b, {0.3, 0.3}));
            EXPECT_FALSE(inside(enter, b, {size.width - 0.3, size.height - 0.3}));
        }
    }
}

// The up arrow is rounded only on top, the down arrow only below; the left/right arrow and the
// other plain shapes are rounded rectangles.
TEST(KeytopOutline, ArrowCornersAndRoundedRectangles) {
    constexpr double b = 65.0;
    const Size arrow = keytopSize(KeyShape::arrow_Up, {1.0, b});
    const double e = 0.2;
    struct Case {
        KeyShape shape;
        bool topLeft, topRight, bottomRight, bottomLeft; // whether the very corner is on the key
    } cases[] = {
        {KeyShape::arrow_Up, false, false, true, true},       {KeyShape::arrow_Down, true, true, false, false},
        {KeyShape::arrow_LR, false, false, false, false},     {KeyShape::square, false, false, false, false},
        {KeyShape::enter_Tenkey, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.shape)));
        const Size s = keytopSize(c.shape, {1.0, b});
        EXPECT_EQ(inside(c.shape, b, {e, e}), c.topLeft);
        EXPECT_EQ(inside(c.shape, b, {s.width - e, e}), c.topRight);
        EXPECT_EQ(inside(c.shape, b, {s.width - e, s.height - e}), c.bottomRight);
        EXPECT_EQ(inside(c.shape, b, {e, s.height - e}), c.bottomLeft);
        EXPECT_TRUE(inside(c.shape, b, {s.width / 2, s.height / 2}));
        EXPECT_FALSE(inside(c.shape, b, {s.width / 2, s.height + 0.5}));
        EXPECT_FALSE(inside(c.shape, b, {-0.5, s.height / 2}));
    }
    EXPECT_EQ(keytopOutline(KeyShape::arrow_Up, {1.0, b}).size, arrow);
    for (KeyShape plain : {KeyShape::square, KeyShape::enter_Tenkey, KeyShape::arrow_LR}) {
        const KeyOutline outline = keytopOutline(plain, {2.0, b});
        EXPECT_EQ(outline.kind, KeyOutline::Kind::roundedRect);
        const auto elements = outlineElements(outline);
        ASSERT_EQ(elements.size(), 4u);
        for (const PathElement& corner : elements) EXPECT_NEAR(corner.radius, d(15, b), kTolerance);
    }
}

// Only the rectangle's size counts: an outline at any origin is the one at (0, 0), and the
// unit width never changes the four drawn outlines.
TEST(KeytopOutline, OriginAndUnitSizeAreIgnored) {
    for (KeyShape shape : kAllKeyShapes) {
        const Size size = keytopSize(shape, {1.0, 65});
        EXPECT_EQ(keytopOutline(shape, {1.0, 65}, Rect{37.5, -12, size.width, size.height}),
                  keytopOutline(shape, {1.0, 65}, Rect{0, 0, size.width, size.height}))
            << rawValue(shape);
    }
    for (KeyShape own : {KeyShape::enter_JIS, KeyShape::enter_UK, KeyShape::arrow_Up, KeyShape::arrow_Down})
        EXPECT_EQ(keytopOutline(own, {1.0, 65}, Rect{0, 0, 60, 120}),
                  keytopOutline(own, {3.0, 65}, Rect{0, 0, 60, 120}));
}

// A hit shape answers in the caller's coordinates, and flattening stays within its tolerance.
TEST(KeytopOutline, HitShapeInPlace) {
    const KeyMetrics metrics{1.0, 65};
    const KeyCellLayout layout = keyCellLayout(KeyShape::enter_JIS, metrics, {100, 200});
    const KeytopHitShape hit(KeyShape::enter_JIS, metrics, layout.keytop);
    const double L = 65.0 / 4;
    const Rect& k = layout.keytop;
    EXPECT_TRUE(hit.contains({k.x + L + 2, k.bottom() - 10}));
    EXPECT_FALSE(hit.contains({k.x + L - 2, k.bottom() - 10}));
    EXPECT_TRUE(hit.contains({k.x + L - 2, k.y + 10}));
    EXPECT_FALSE(hit.contains({k.x - 1, k.y + 10}));
    EXPECT_FALSE(KeytopHitShape().contains({0, 0}));

    // Every flattened point lies on the true corner arcs.
    const KeyOutline square = keytopOutline(KeyShape::square, metrics);
    const double c = d(15, 65);
    const auto polygons = flattenOutline(square, 0.01);
    ASSERT_EQ(polygons.size(), 1u);
    for (const Point& p : polygons.front()) {
        if (p.x < c && p.y < c) {
            EXPECT_NEAR(std::hypot(p.x - c, p.y - c), c, 1e-9);
        }
    }
}

// The cell's frames: the keytop is centred in the label frame, which an up arrow puts at the
// bottom of its cell and a down arrow at the top.
TEST(KeycapGeometry, CellLayout) {
    constexpr double b = 65.0;
    struct Case {
        KeyShape shape;
        double unit;
        double keytopTop; // from the cell's top
    } cases[] = {
        {KeyShape::square, 1.0, d(10.5, b)},    {KeyShape::square, 2.25, d(10.5, b)},
        {KeyShape::enter_JIS, 1.5, d(10.5, b)}, {KeyShape::arrow_LR, 1.0, d(10.5, b)},
        {KeyShape::arrow_Up, 1.0, d(10.5, b)},  {KeyShape::arrow_Down, 1.0, d(4, b)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.shape)));
        const KeyMetrics metrics{c.unit, b};
        const KeyCellLayout layout = keyCellLayout(c.shape, metrics, {10, 20});
        EXPECT_EQ(layout.cell.origin(), (Point{10, 20}));
        EXPECT_EQ(layout.cell.size(), cellSize(c.shape, metrics));
        EXPECT_EQ(layout.keytop.size(), keytopSize(c.shape, metrics));
        EXPECT_NEAR(layout.keytop.x - layout.cell.x, d(10.5, b), kTolerance);
        EXPECT_NEAR(layout.keytop.y - layout.cell.y, c.keytopTop, kTolerance);
    }
    // A keycap framed to its keytop sits centred in whatever it is given.
    expectRectNear(keytopFrame(KeyShape::square, {1.0, b}, Rect{0, 0, 100, 100}),
                   Rect{50 - d(169, b) / 2, 50 - d(164, b) / 2, d(169, b), d(164, b)}, "frame");
}

// The badge, the marker and the glow; all in the keytop frame.
TEST(KeycapGeometry, BadgeMarkerAndGlow) {
    struct Case {
        KeyShape shape;
        double b;
    } cases[] = {{KeyShape::square, 65}, {KeyShape::enter_JIS, 65}, {KeyShape::arrow_Up, 130}, {KeyShape::square, 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.shape)) + " B=" + std::to_string(c.b));
        const KeyMetrics metrics{1.0, c.b};
        const Size keytop = keytopSize(c.shape, metrics);
        const double m = d(10.5, c.b);

        EXPECT_FALSE(cautionBadgeRect(false, c.shape, metrics).has_value());
        const auto badge = cautionBadgeRect(true, c.shape, metrics);
        ASSERT_TRUE(badge.has_value());
        expectRectNear(*badge, Rect{keytop.width - 5 * m, 2 * m, 3 * m, 3 * m}, "badge");
        EXPECT_NEAR(KeycapScale(c.b).cautionSymbolSize(), 3 * m, kTolerance);

        expectRectNear(recordingMarkerRect(c.shape, metrics), Rect{m, keytop.height / 2 - m, 2 * m, 2 * m}, "marker");

        EXPECT_NEAR(KeycapScale(c.b).glowRadius(true), m, kTolerance);
        EXPECT_EQ(KeycapScale(c.b).glowRadius(false), 0.0);
    }
    // Overview slots: padded corners of the keytop.
    const KeyMetrics metrics{1.0, 65};
    const Size keytop = keytopSize(KeyShape::square, metrics);
    const double pad = KeycapScale(65).overviewPadding();
    EXPECT_NEAR(pad, d(5.25, 65), kTolerance);
    expectRectNear(legendRect({10, 8}, KeyShape::square, metrics, Alignment::bottomTrailing, pad),
                   Rect{keytop.width - pad - 10, keytop.height - pad - 8, 10, 8}, "bottom trailing");
    expectRectNear(legendRect({10, 8}, KeyShape::square, metrics, Alignment::top, pad),
                   Rect{(keytop.width - 10) / 2, pad, 10, 8}, "top");
    expectRectNear(legendRect({10, 8}, KeyShape::square, metrics, Alignment::leading, 0),
                   Rect{0, (keytop.height - 8) / 2, 10, 8}, "leading");
}

// Every length of a keycap doubles with the key size.
TEST(KeycapGeometry, EverythingDoublesFrom65To130) {
    const KeycapScale small(65), large(130);
    EXPECT_NEAR(small.mainLegendSize(), 17.1052632, 1e-6);
    EXPECT_NEAR(small.holdLegendSize(), 41.0526316, 1e-6);
    EXPECT_NEAR(small.smallLegendSize(), 8.5526316, 1e-6);
    EXPECT_NEAR(small.overviewPadding(), 1.7960526, 1e-6);
    EXPECT_NEAR(large.mainLegendSize(), 34.2105263, 1e-6);
    EXPECT_NEAR(large.holdLegendSize(), 82.1052632, 1e-6);
    EXPECT_NEAR(large.smallLegendSize(), 17.1052632, 1e-6);
    EXPECT_NEAR(large.overviewPadding(), 3.5921053, 1e-6);
    for (auto length : {&KeycapScale::margin, &KeycapScale::cornerRadius, &KeycapScale::cautionSymbolSize,
                        &KeycapScale::cautionInset, &KeycapScale::markerDiameter, &KeycapScale::markerInset})
        EXPECT_NEAR((large.*length)(), 2 * (small.*length)(), kTolerance);
    EXPECT_NEAR(large.glowRadius(true), 2 * small.glowRadius(true), kTolerance);

    for (KeyShape shape : kAllKeyShapes) {
        SCOPED_TRACE(std::string(rawValue(shape)));
        const KeyMetrics at65{1.25, 65}, at130{1.25, 130};
        const Rect badge = *cautionBadgeRect(true, shape, at65), badge2 = *cautionBadgeRect(true, shape, at130);
        expectRectNear(badge2, Rect{2 * badge.x, 2 * badge.y, 2 * badge.width, 2 * badge.height}, "badge");
        const Rect marker = recordingMarkerRect(shape, at65), marker2 = recordingMarkerRect(shape, at130);
        expectRectNear(marker2, Rect{2 * marker.x, 2 * marker.y, 2 * marker.width, 2 * marker.height}, "marker");
        const KeyCellLayout cell = keyCellLayout(shape, at65), cell2 = keyCellLayout(shape, at130);
        expectRectNear(cell2.keytop,
                       Rect{2 * cell.keytop.x, 2 * cell.keytop.y, 2 * cell.keytop.width, 2 * cell.keytop.height},
                       "keytop");
        // The outline's corners and notch scale with it.
        const auto outline = outlineElements(keytopOutline(shape, at65));
        const auto outline2 = outlineElements(keytopOutline(shape, at130));
        ASSERT_EQ(outline.size(), outline2.size());
        for (std::size_t i = 0; i < outline.size(); ++i) {
            EXPECT_NEAR(outline2[i].center.x, 2 * outline[i].center.x, kTolerance);
            EXPECT_NEAR(outline2[i].center.y, 2 * outline[i].center.y, kTolerance);
            EXPECT_NEAR(outline2[i].point.x, 2 * outline[i].point.x, kTolerance);
            EXPECT_NEAR(outline2[i].radius, 2 * outline[i].radius, kTolerance);
        }
    }
    ModifierFlags two{true, true, true, false, false, false};
    EXPECT_NEAR(modifierSymbolSize(two, 130), 2 * modifierSymbolSize(two, 65), kTolerance);
}

// Key sizes from a file are clamped where they are drawn.
TEST(KeycapGeometry, HostileKeySizesAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(KeycapScale(nan).keySize(), 65.0);
    EXPECT_EQ(KeycapScale(inf).keySize(), 256.0);
    EXPECT_EQ(KeycapScale(-3).keySize(), 16.0);
    EXPECT_EQ(recordingMarkerRect(KeyShape::square, {1.0, 1e9}), recordingMarkerRect(KeyShape::square, {1.0, 256}));
    EXPECT_EQ(cautionBadgeRect(true, KeyShape::square, {nan, nan}), cautionBadgeRect(true, KeyShape::square, {1, 65}));
    for (double b : {nan, inf, -inf, 0.0, 1e300}) {
        const ModifierFlags one{true, true};
        EXPECT_TRUE(std::isfinite(modifierSymbolSize(one, b)));
        EXPECT_TRUE(std::isfinite(KeycapScale(b).holdLegendSize()));
    }
}

// The modifier block: symbol size by the number of flags, and its lines.
TEST(ModifierLegend, SymbolSizeAndLines) {
    const double s = d(50, 65);
    using Lines = std::vector<std::vector<std::string_view>>;
    struct Case {
        ModifierFlags flags;
        double size;
        Lines lines;
    } cases[] = {
        {{true, false, false, false, false, false}, s, {}},
        {{true, false, false, true, false, false}, s, {{"command"}}},
        {{true, true, false, true, false, false}, s / 2, {{"shift"}, {"command"}}},
        {{true, false, true, false, true, false}, s / 2, {{"control"}, {"option"}}},
        {{true, true, true, true, false, false}, s / 3, {{"shift", "control"}, {"command"}}},
        {{true, true, true, true, true, true}, s / 3, {{"shift", "control"}, {"command", "option"}, {"globe"}}},
        {{true, false, false, false, false, true}, s, {{"globe"}}},
        // The master switch off hides every flag; the size still counts them.
        {{false, true, false, true, false, false}, s / 2, {}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(modifierSymbolSize(c.flags, 65), c.size, kTolerance) << c.flags.count();
        EXPECT_EQ(modifierLines(c.flags), c.lines) << c.flags.count();
        EXPECT_EQ(c.flags.showsAny(), !c.lines.empty());
    }
    EXPECT_NEAR(modifierSymbolSize({true, true, true, true, true, true}, 65), 50 * 65 / 570.0, kTolerance);

    auto model = std::make_shared<WithModifier>();
    model->setIsWithModifier(true);
    model->setIsWithOption(true);
    EXPECT_EQ(ModifierFlags::of(*model), (ModifierFlags{true, false, false, false, true, false}));
}

// Layer colours, the tint of an output, and the macro name a keycap writes.
TEST(KeycapLegends, ColoursAndMacroNames) {
    const KeycapColor table[] = {KeycapColor::white,  KeycapColor::orange, KeycapColor::green,
                                 KeycapColor::purple, KeycapColor::blue,   KeycapColor::yellow,
                                 KeycapColor::red,    KeycapColor::cyan,   KeycapColor::indigo};
    for (Layer layer : allLayers())
        EXPECT_EQ(layerTableColor(layer), table[static_cast<int>(layer)]) << rawValue(layer);
    EXPECT_EQ(outputTint(Layer::layer0, Layer::layer0), KeycapColor::white);
    EXPECT_EQ(outputTint(Layer::layer0, Layer::layer2), KeycapColor::green);
    EXPECT_EQ(outputTint(Layer::layer3, Layer::layer0), KeycapColor::purple);
    EXPECT_EQ(outputTint(Layer::layer3, Layer::layer6), KeycapColor::purple);

    auto mine = std::make_shared<Macro>("Greeting 挨拶", std::nullopt, ToDetail_macroCollection::make());
    const auto macros = MacroCollection::make({mine});
    struct Case {
        std::string id;
        Layer layer;
        std::optional<double> fontSize;
        MacroLegend expected;
    } cases[] = {
        {mine->id().text(), Layer::layer0, std::nullopt, {"Greeting 挨拶", KeycapColor::white, d(50, 65), true}},
        {mine->id().text(), Layer::layer4, 8.0, {"Greeting 挨拶", KeycapColor::blue, 8.0, true}},
        {"か",
         Layer::layer1,
         std::nullopt,
         {storedKanaMacros().find("か")->name(), KeycapColor::orange, d(50, 65), true}},
        {Uuid::random().text(), Layer::layer2, std::nullopt, {"Missing Macro", KeycapColor::red, d(50, 65), false}},
        {"", Layer::layer0, d(120, 65), {"Missing Macro", KeycapColor::red, d(120, 65), false}},
    };
    for (const auto& c : cases) {
        const MacroLegend legend = macroLegend(*macros, c.id, c.layer, 65, c.fontSize);
        EXPECT_EQ(legend.text, c.expected.text) << c.id;
        EXPECT_EQ(legend.color, c.expected.color) << c.id;
        EXPECT_NEAR(legend.size, c.expected.size, kTolerance) << c.id;
        EXPECT_EQ(legend.found, c.expected.found) << c.id;
    }
    const LegendPart part = LegendPart::macro(macroLegend(*macros, "nope", Layer::layer0, 65));
    EXPECT_EQ(part.kind, LegendPart::Kind::text);
    EXPECT_EQ(part.text, "Missing Macro");
    EXPECT_EQ(LegendPart::label("globe", true, 10).kind, LegendPart::Kind::symbol);
}

// A remapped half-height arrow key: what it sends has a middle of legible height, at both ends of
// the slider and at the smallest size the drawn keyboard shrinks to, with or without the key's
// own name in the corner.
TEST(KeycapGeometry, HalfHeightArrowsKeepTheirMiddle) {
    for (KeyShape shape : {KeyShape::arrow_Up, KeyShape::arrow_Down})
        for (double keySize : {30.0, 38.0, 65.0})
            for (bool corner : {false, true}) {
                KeyCellLegendNeeds needs;
                needs.middle = true;
                needs.corner = corner;
                const KeyCellLegendPlaces places = keyCellLegendPlaces(shape, KeyMetrics{1.0, keySize}, needs);
                EXPECT_GE(places.middle.height, KeycapScale(keySize).mainLegendSize() * 0.6)
                    << keySize << (corner ? " with corner" : "");
            }
}

// A key with both halves set and its own name in the corner: the hold legend below the tap
// legend keeps a legible height, at the smallest size the drawn keyboard shrinks to and at the
// usual one.
TEST(KeycapGeometry, HoldLegendKeepsALegibleHeight) {
    KeyCellLegendNeeds needs;
    needs.middle = true;
    needs.hold = true;
    needs.corner = true;
    for (double keySize : {38.0, 65.0}) {
        const KeyCellLegendPlaces places = keyCellLegendPlaces(KeyShape::square, KeyMetrics{1.0, keySize}, needs);
        // A small line at least (the bands' height), not the 5 px the tap legend left it at 38.
        EXPECT_GE(places.hold.height, KeycapScale(keySize).smallLegendSize() * 1.5) << keySize;
        EXPECT_GE(places.middle.height, KeycapScale(keySize).mainLegendSize() * 0.4) << keySize;
    }
}
