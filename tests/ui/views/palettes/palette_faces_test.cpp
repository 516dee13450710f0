// Palettes drawn from kept pictures (keytop faces, symbols, the pickers) look as palettes painted
// in place: every palette of both sides, at three device pixel ratios.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

#include "../../WidgetPictures.h"
#include "PaletteFixture.h"
#include "model/document/Selections.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteCell.h"
#include "platform/PixelPlacement.h"
#include "runtime/Animations.h"

using namespace kq;

class PaletteFacesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Animations::setEnabled(false); }
    void cleanup() { setKeptPicturesEnabled(true); }

    void keptPicturesLookLikePaintingInPlace_data() {
        QTest::addColumn<FromTab>("from");
        QTest::addColumn<ToTab>("to");
        QTest::newRow("keyboards") << FromTab::qwertyKeyboard << ToTab::qwertyKeyboard;
        QTest::newRow("modifiers and layers") << FromTab::modifiers << ToTab::layerAndModifierKeys;
        QTest::newRow("controls") << FromTab::controls << ToTab::controls;
        QTest::newRow("symbols") << FromTab::symbols << ToTab::symbols;
        QTest::newRow("mouse") << FromTab::mouse << ToTab::mouse;
        QTest::newRow("all") << FromTab::all << ToTab::all;
    }

    void keptPicturesLookLikePaintingInPlace() {
        QFETCH(FromTab, from);
        QFETCH(ToTab, to);
        test::PaletteFixture f(KeycodeRegion::JIS);
        f.configuration->selections()->setFromTab(from);
        f.configuration->selections()->setToTab(to);
        CustomizeKeyAndMacroKeyView panel(f.context);
        panel.resize(1300, 340);
        f.settle();
        for (qreal dpr : {1.0, 1.5, 2.0}) {
            setKeptPicturesEnabled(false);
            const QImage fresh = test::renderedAt(panel, dpr, Qt::white);
            setKeptPicturesEnabled(true);
            test::renderedAt(panel, dpr, Qt::white); // draws the pictures to keep
            const QImage kept = test::renderedAt(panel, dpr, Qt::white);
            const test::PictureDifference difference = test::pictureDifference(fresh, kept);
            // Antialiased edges are translucent: a kept picture is blended as premultiplied pixels, a
            // fill blends its colour, and the two round apart by a few steps of coverage, which on
            // the dark opaque faces against white is up to a dozen steps of colour.
            QVERIFY2(difference.largest <= 12, qPrintable(QStringLiteral("@%1x: ").arg(dpr) + difference.text()));
        }
    }

    // A palette's cells lie at every fraction of a pixel; each keytop face is drawn from its
    // nearest whole pixel, so a cell a fraction away from another draws the very same pixels
    // (one kept picture serves every cell of a size).
    void facesLieOnWholePixels_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("unitSize");
        QTest::newRow("square @1x") << 1.0 << int(KeyShape::square) << 1.0;
        QTest::newRow("square @1.5x") << 1.5 << int(KeyShape::square) << 1.0;
        QTest::newRow("wide @1.5x") << 1.5 << int(KeyShape::square) << 1.75;
        QTest::newRow("JIS Return @1.5x") << 1.5 << int(KeyShape::enter_JIS) << 1.5;
        QTest::newRow("up arrow @1.5x") << 1.5 << int(KeyShape::arrow_Up) << 1.0;
        QTest::newRow("square @2x") << 2.0 << int(KeyShape::square) << 1.0;
    }
    void facesLieOnWholePixels() {
        QFETCH(qreal, dpr);
        QFETCH(int, shape);
        QFETCH(double, unitSize);
        PaletteCell cell; // no glyph: the face alone
        cell.keyShape = KeyShape(shape);
        cell.unitSize = unitSize;
        cell.fill = targetKeytopFill();
        const PaletteCellGeometry at = paletteCellGeometry(cell.keyShape, unitSize, kPaletteKeySize, {20.0, 20.0});
        // The keytop's corner in device pixels, and the whole pixel nearest it.
        const QPointF corner(at.keytop.x * dpr, at.keytop.y * dpr);
        const QPointF whole(std::round(corner.x()), std::round(corner.y()));
        const QSize size = (QSizeF(at.cell.width + 40, at.cell.height + 40) * dpr).toSize();
        auto picture = [&](QPointF offset) {
            // The cell moved so that its keytop's corner lies `offset` device pixels from `whole`.
            const QPointF move = (whole + offset - corner) / dpr;
            const PaletteCellGeometry g =
                paletteCellGeometry(cell.keyShape, unitSize, kPaletteKeySize, {20.0 + move.x(), 20.0 + move.y()});
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::white);
            QPainter painter(&image);
            paintPaletteCell(painter, g, cell);
            return image;
        };
        const QImage onPixel = picture({0, 0});
        for (const QPointF offset : {QPointF(0.3, 0.0), QPointF(0.0, -0.3), QPointF(-0.4, 0.4), QPointF(0.2, 0.2)}) {
            const test::PictureDifference difference = test::pictureDifference(onPixel, picture(offset));
            QVERIFY2(
                difference.pixels == 0,
                qPrintable(QStringLiteral("%1 px, %2 px off: ").arg(offset.x()).arg(offset.y()) + difference.text()));
        }
    }
};

QTEST_MAIN(PaletteFacesTest)
#include "palette_faces_test.moc"
