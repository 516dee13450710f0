// Palette keytop faces drawn once and blitted look as faces filled in place: every palette of
// both sides, at three device pixel ratios, its picture taken with fresh fills and kept faces.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include "PaletteFixture.h"
#include "model/document/Selections.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteCell.h"
#include "views/widgets/Animations.h"

using namespace kq;

namespace {

QImage renderedPanel(QWidget& panel, qreal dpr) {
    QImage image((QSizeF(panel.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    panel.render(&painter);
    return image;
}

// The largest difference of one channel between two pictures of one size, and how many pixels differ.
std::pair<int, int> channelDifference(const QImage& a, const QImage& b) {
    int largest = 0, pixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] == pb[x]) continue;
            ++pixels;
            largest = std::max({largest, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return {largest, pixels};
}

} // namespace

class PaletteFacesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Animations::setEnabled(false); }
    void cleanup() { setPaletteFacesKept(true); }

    void keptFacesLookLikeFacesFilledInPlace_data() {
        QTest::addColumn<FromTab>("from");
        QTest::addColumn<ToTab>("to");
        QTest::newRow("keyboards") << FromTab::qwertyKeyboard << ToTab::qwertyKeyboard;
        QTest::newRow("modifiers and layers") << FromTab::modifiers << ToTab::layerAndModifierKeys;
        QTest::newRow("controls") << FromTab::controls << ToTab::controls;
        QTest::newRow("symbols") << FromTab::symbols << ToTab::symbols;
        QTest::newRow("mouse") << FromTab::mouse << ToTab::mouse;
        QTest::newRow("all") << FromTab::all << ToTab::all;
    }

    void keptFacesLookLikeFacesFilledInPlace() {
        QFETCH(FromTab, from);
        QFETCH(ToTab, to);
        test::PaletteFixture f(KeycodeRegion::JIS);
        f.configuration->selections()->setFromTab(from);
        f.configuration->selections()->setToTab(to);
        CustomizeKeyAndMacroKeyView panel(f.context);
        panel.resize(1300, 340);
        f.settle();
        for (qreal dpr : {1.0, 1.5, 2.0}) {
            setPaletteFacesKept(false);
            const QImage fresh = renderedPanel(panel, dpr);
            setPaletteFacesKept(true);
            renderedPanel(panel, dpr); // draws the faces to keep
            const QImage kept = renderedPanel(panel, dpr);
            const auto [largest, pixels] = channelDifference(fresh, kept);
            // The faces are translucent: a kept face is blended as premultiplied pixels, a fill
            // blends its colour, and the two round apart by a step or two.
            QVERIFY2(largest <= 2, qPrintable(QStringLiteral("@%1x: %2 pixels differ, by up to %3")
                                                  .arg(dpr)
                                                  .arg(pixels)
                                                  .arg(largest)));
        }
    }
};

QTEST_MAIN(PaletteFacesTest)
#include "palette_faces_test.moc"

