// Contrast ratios as WCAG 2 defines them, and the inks keycap legends take on their faces: every
// named colour, plain or faded, reaches 4.5:1 on every face a legend is drawn on.

#include <gtest/gtest.h>

#include <string>

#include "model/Contrast.h"
#include "views/keycap/core/KeycapInks.h"

using namespace kq;

namespace {

std::string describe(Rgb c) {
    return "(" + std::to_string(int(c.r + 0.5)) + "," + std::to_string(int(c.g + 0.5)) + "," +
           std::to_string(int(c.b + 0.5)) + ")";
}

constexpr KeycapColor kNamed[] = {KeycapColor::white,  KeycapColor::gray,  KeycapColor::red,    KeycapColor::yellow,
                                  KeycapColor::orange, KeycapColor::green, KeycapColor::purple, KeycapColor::blue,
                                  KeycapColor::cyan,   KeycapColor::indigo};

} // namespace

TEST(Contrast, RatiosAsWcagGivesThem) {
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({120, 130, 140}, {120, 130, 140}), 1.0, 1e-9);
    // The grey that just reaches 4.5:1 on white, and the one just short of it.
    EXPECT_GE(contrastRatio({118, 118, 118}, {255, 255, 255}), 4.5);
    EXPECT_LT(contrastRatio({119, 119, 119}, {255, 255, 255}), 4.5);
    EXPECT_NEAR(relativeLuminance({255, 0, 0}), 0.2126, 1e-4);
    EXPECT_NEAR(relativeLuminance({0, 255, 0}), 0.7152, 1e-4);
    EXPECT_EQ(blend({255, 255, 255}, {0, 0, 0}, 0.5), (Rgb{127.5, 127.5, 127.5}));
}

TEST(Contrast, LegibleOnMovesAColourJustAsFarAsItTakes) {
    const Rgb dark{51, 49, 42};
    // Legible already: kept as it is.
    EXPECT_EQ(legibleOn({255, 255, 255}, dark), (Rgb{255, 255, 255}));
    EXPECT_EQ(legibleOn({48, 209, 88}, dark), (Rgb{48, 209, 88}));
    // Too dark on a dark ground: lighter, keeping its hue (blue stays the strongest channel).
    const Rgb blue = legibleOn({10, 132, 255}, dark);
    EXPECT_GE(contrastRatio(blue, dark), kTextContrast);
    EXPECT_LT(contrastRatio(blue, dark), kTextContrast + 0.05) << "no lighter than it takes";
    EXPECT_GT(blue.b, blue.g);
    EXPECT_GT(blue.g, blue.r);
    // Too light on a light ground: darker.
    const Rgb light{233, 233, 233};
    const Rgb handle = legibleOn({200, 200, 200}, light, kControlContrast);
    EXPECT_GE(contrastRatio(handle, light), kControlContrast);
    EXPECT_LT(handle.r, 200);
    // On a gradient it reaches the ratio on both stops.
    const Rgb stops[] = {{96, 96, 96}, {60, 60, 60}};
    const Rgb cyan = legibleOn({100, 210, 255}, stops, 2);
    for (const Rgb& stop : stops) EXPECT_GE(contrastRatio(cyan, stop), kTextContrast);
}

// Every named colour at every opacity a legend takes (full, the faded hold and fallback 0.5, the
// dimmed own key 0.45), on every face: 4.5:1 or more on both stops of the face.
TEST(KeycapInks, EveryLegendReachesTextContrastOnEveryFace) {
    struct Face {
        const char* name;
        KeycapFace face;
    };
    const Face faces[] = {{"key cell", canvasFace(false)},
                          {"selected key cell", canvasFace(true)},
                          {"source palette key", sourcePaletteFace()},
                          {"target palette key", targetPaletteFace()}};
    for (const Face& f : faces) {
        for (KeycapColor color : kNamed) {
            for (double opacity : {1.0, 0.5, 0.45}) {
                const Rgb ink = legendInk(keycapRgb(color), opacity, f.face);
                for (const Rgb& stop : {f.face.top, f.face.bottom})
                    EXPECT_GE(contrastRatio(ink, stop), kTextContrast)
                        << f.name << ": colour " << int(color) << " at " << opacity << " drawn " << describe(ink)
                        << " on " << describe(stop);
            }
        }
        // A legend that is legible as it is keeps its colour.
        EXPECT_EQ(legendInk(keycapRgb(KeycapColor::white), 1.0, f.face), (Rgb{255, 255, 255})) << f.name;
    }
    // The palette's layer keys: the layer 7 key's cyan as it is, where it reads.
    EXPECT_GE(contrastRatio(keycapRgb(KeycapColor::cyan), targetPaletteFace().top), 3.0);
    // A faded legend stays fainter than a full one of its colour.
    const KeycapFace face = canvasFace(false);
    EXPECT_LT(relativeLuminance(legendInk(keycapRgb(KeycapColor::white), 0.5, face)),
              relativeLuminance(legendInk(keycapRgb(KeycapColor::white), 1.0, face)));
}
