// Palettes drawn from kept pictures (keytop faces, symbols, the pickers) look as palettes painted
// in place: every palette of both sides, at three device pixel ratios.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include "../../WidgetPictures.h"
#include "PaletteFixture.h"
#include "model/document/Selections.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "platform/PixelPlacement.h"
#include "platform/Animations.h"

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
};

QTEST_MAIN(PaletteFacesTest)
#include "palette_faces_test.moc"


