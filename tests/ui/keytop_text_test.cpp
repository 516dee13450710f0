/*
 * Checks how keytop labels and symbols are drawn by painting them into images and examining the
 * pixels. Two helpers do the painting: one leaves the canvas transparent so that the bounds of the
 * ink can be measured from alpha, the other uses an opaque ground so that whole images can be
 * compared. The tests move from font choice to fitting and eliding, then to the choice between
 * symbol and text, and last to kept layouts. The kept-layout switch is static state, so the helper
 * that turns it off turns it on again before returning.
 */
#include "platform/KeytopText.h"
#include "platform/SymbolImage.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The bounds start inside out, so the first inked pixel sets all four sides. Both corners are
// inclusive: a single pixel at (3, 5) gives a rect of width and height 1.
QRect inkBounds(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha of 24 or less out of 255 is ignored, so the faintest antialiased fringe does
            // not widen the bounds.
            if (qAlpha(image.pixel(x, y)) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The right side is still -1 only if no pixel passed the threshold; the null rect then means
    // "nothing drawn".
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage drawn(const QSize& canvas, const QRectF& rect, const QString& display, bool isSymbol, qreal pixelSize) {
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    kq::drawKeytop(painter, rect, display, isSymbol, Qt::black, pixelSize);
    painter.end();
    return image;
}

// Text drawn into a ground-filled image at a device pixel ratio, with or without the kept layouts.
QImage drawnText(const QRectF& rect, const QString& text, qreal pixelSize, qreal dpr, bool cached,
                 Qt::LayoutDirection direction = Qt::LayoutDirectionAuto) {
    kq::KeytopText::setLayoutCacheEnabled(cached);
    // Room for the box plus 4 points beyond its right and bottom edges. A 30.5 x 21 box at (10, 8)
    // ends at 40.5 and 29, which gives 45 x 33.
    const QSize logical(int(std::ceil(rect.right())) + 4, int(std::ceil(rect.bottom())) + 4);
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the rect and pixel size are read in points while the
    // image holds device pixels.
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(64, 64, 70));
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    kq::KeytopText::draw(painter, rect, text, QColor(250, 250, 250), pixelSize);
    painter.end();
    kq::KeytopText::setLayoutCacheEnabled(true);
    return image;
}

} // namespace

class KeytopTextTest : public QObject {
    Q_OBJECT
private slots:
    void recognisesCJKText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cjk");
        QTest::newRow("eisuu") << QStringLiteral("英数") << true;
        QTest::newRow("kana") << QStringLiteral("かな") << true;
        QTest::newRow("mu henkan") << QStringLiteral("無変換") << true;
        // One Japanese run is enough to make the whole label CJK, Latin letters included.
        QTest::newRow("mixed") << QStringLiteral("pcカナ") << true;
        QTest::newRow("full-width") << QStringLiteral("Ａ") << true;
        QTest::newRow("letter") << QStringLiteral("A") << false;
        QTest::newRow("yen") << QStringLiteral("¥") << false;
        QTest::newRow("open box") << QStringLiteral("␣") << false;
        QTest::newRow("combining") << QStringLiteral("◌̀") << false;
        QTest::newRow("words") << QStringLiteral("num lock") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void recognisesCJKText() {
        QFETCH(QString, text);
        QFETCH(bool, cjk);
        QCOMPARE(kq::KeytopText::isCJK(text), cjk);
        // QFontInfo reports the font really matched, not the one asked for, so both families must
        // be installed where this runs.
        const QFontInfo info(kq::KeytopText::font(text, 20));
        QCOMPARE(info.family(), cjk ? QStringLiteral("Noto Sans CJK JP") : QStringLiteral("DejaVu Sans"));
        QCOMPARE(info.pixelSize(), 20);
    }

    void cjkKeytopsHaveTheirGlyphs() {
        for (const QString& text : {QStringLiteral("英数"), QStringLiteral("かな"), QStringLiteral("無変換"),
                                    QStringLiteral("変換"), QStringLiteral("pcカナ")}) {
            const QFontMetricsF metrics(kq::KeytopText::font(text, 20));
            for (uint c : text.toUcs4()) QVERIFY2(metrics.inFontUcs4(c), qPrintable(text));
        }
    }

    // Short labels keep their size; long ones break at spaces or shrink, and stay inside the rect.
    void fitsTheRect_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepsSize");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("letter") << QStringLiteral("Q") << true << false;
        QTest::newRow("kana") << QStringLiteral("かな") << true << false;
        QTest::newRow("two words") << QStringLiteral("bass decrement") << false << true;
        QTest::newRow("one long word") << QStringLiteral("international4") << false << false;
        QTest::newRow("many words") << QStringLiteral("al remote networking or isp connect") << false << true;
    }

    void fitsTheRect() {
        QFETCH(QString, text);
        QFETCH(bool, keepsSize);
        QFETCH(bool, wrapped);
        const QRectF rect(10, 10, 55, 52);
        const kq::KeytopText::Fit fit = kq::KeytopText::fit(text, rect.size(), 17);
        // Compared in both directions: a row with false must come out at a size other than 17, not
        // merely be allowed to.
        QCOMPARE(fit.pixelSize == 17, keepsSize);
        QCOMPARE(fit.wrapped, wrapped);
        QVERIFY(!fit.elided);
        QVERIFY(fit.pixelSize >= 7);
        // The canvas reaches past the box, which ends at 65 across and 62 down, so text that
        // overflows leaves ink to be found instead of being cut off by the image edge.
        const QImage image = drawn(QSize(80, 80), rect, text, false, 17);
        const QRect ink = inkBounds(image);
        QVERIFY(!ink.isNull());
        // One pixel of antialiasing is tolerated on each side: ink may cover columns 9 to 65 and
        // rows 9 to 62.
        QVERIFY2(rect.adjusted(-1, -1, 1, 1).contains(QRectF(ink)), qPrintable(text));
    }

    // Past the floor of legibility the text is elided, never drawn outside the rect.
    void elidesWhatCannotFit() {
        // Without a space there is nowhere to wrap, so shrinking and then eliding are the only
        // ways left.
        const QString text = QStringLiteral("averyveryveryverylongsingleword");
        const QRectF rect(5, 5, 40, 30);
        const kq::KeytopText::Fit fit = kq::KeytopText::fit(text, rect.size(), 20);
        QVERIFY(fit.elided);
        QCOMPARE(fit.pixelSize, 8);
        const QRect ink = inkBounds(drawn(QSize(60, 60), rect, text, false, 20));
        QVERIFY(rect.adjusted(-1, -1, 1, 1).contains(QRectF(ink)));
    }

    // A symbol keytop draws the image, not its name; a text keytop draws the text.
    void symbolFlagChoosesImageOrText() {
        const QRectF rect(0, 0, 60, 60);
        const QImage asSymbol = drawn(QSize(60, 60), rect, QStringLiteral("command"), true, 20);
        const QImage asText = drawn(QSize(60, 60), rect, QStringLiteral("command"), false, 20);
        const QImage symbol = kq::SymbolImage::pixmap(QStringLiteral("command"), 20, Qt::black).toImage();
        QVERIFY(asSymbol != asText);
        // The image is about as high as its size; the word is wider than high.
        QCOMPARE(inkBounds(asSymbol).size(), inkBounds(symbol).size());
        QVERIFY(inkBounds(asText).width() > 2 * inkBounds(asText).height());

        // Same size, format and fill as the helper's canvas, because QImage equality takes in size
        // and format as well as pixels.
        QImage viaInfo(60, 60, QImage::Format_ARGB32);
        viaInfo.fill(Qt::transparent);
        QPainter painter(&viaInfo);
        kq::drawKeytop(painter, rect, kq::DisplayInfo{"command", true}, Qt::black, 20);
        painter.end();
        QCOMPARE(viaInfo, asSymbol);
    }

    // A label is laid out once and drawn from then on from the kept layout, wherever its box
    // stands: the pixels are those a fresh layout gives, at every sub-pixel position of the box
    // (half-pixel baselines included) and at one and two device pixels per point.
    void keptLayoutDrawsTheSamePixels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("dpr");
        const QList<QPair<const char*, QString>> texts{
            {"latin", QStringLiteral("A")},
            {"word", QStringLiteral("Fn")},
            {"kana", QStringLiteral("かな")},
            {"kanji", QStringLiteral("無変換")},
            {"mixed", QStringLiteral("pcカナ")},
            {"symbols", QStringLiteral("⌘⌥␣¥")},
            {"two lines", QStringLiteral("num lock")},
            {"many lines", QStringLiteral("al remote networking or isp connect")},
            {"line break", QStringLiteral("page\ndown")},
            {"elided", QStringLiteral("averyveryveryverylongsingleword")},
            {"tab", QStringLiteral("a\tb")},
            {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd 1")},
        };
        // Twelve texts at three ratios make 36 rows; the ratio in the name, as in "kana @1.5x",
        // keeps them distinct.
        for (qreal dpr : {1.0, 2.0, 1.5})
            for (const auto& [name, text] : texts) QTest::addRow("%s @%gx", name, dpr) << text << dpr;
    }

    void keptLayoutDrawsTheSamePixels() {
        QFETCH(QString, text);
        QFETCH(qreal, dpr);
        const QList<QPair<QSizeF, qreal>> boxes{{QSizeF(55, 52), 17}, {QSizeF(30.5, 21), 12}, {QSizeF(123, 40.25), 20}};
        // Added to a whole-number corner, so each offset is the box's exact fraction of a point.
        // At two device pixels per point, 0.25 becomes half a device pixel.
        const QList<QPointF> offsets{{0, 0}, {0.5, 0.5}, {0.25, 0.75}, {0.3, 0.1}, {0.75, 0.25}};
        for (const auto& [size, pixelSize] : boxes) {
            // Laid out once, in another place, by a painter that sets the direction as a widget's
            // does (an image's leaves it to the text).
            drawnText(QRectF(QPointF(7.5, 3.25), size), text, pixelSize, dpr, true, Qt::LeftToRight);
            for (const QPointF& offset : offsets) {
                const QRectF rect(QPointF(10, 8) + offset, size);
                // Both images leave the direction to the text, unlike the earlier drawing, so a
                // layout kept from a left-to-right painter must still match for the right-to-left
                // row.
                const QImage fresh = drawnText(rect, text, pixelSize, dpr, false);
                const QImage kept = drawnText(rect, text, pixelSize, dpr, true);
                // Works on a copy, as replace() edits in place and the text is drawn again on the
                // next turn.
                const QString where = QStringLiteral("%1 in %2x%3 at +%4,+%5")
                                          .arg(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")))
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(offset.x())
                                          .arg(offset.y());
                // No tolerance: a single differing pixel fails, and the message names the text,
                // box and offset.
                QVERIFY2(fresh == kept, qPrintable(where));
            }
        }
    }

    void emptyTextDrawsNothing() {
        QVERIFY(inkBounds(drawn(QSize(40, 40), QRectF(0, 0, 40, 40), QString(), false, 20)).isNull());
    }
};

// Fonts and pixmaps need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(KeytopTextTest)
#include "keytop_text_test.moc"
