#include "platform/SymbolImage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {

// The bounding box of the pixels that carry ink (alpha above a small threshold).
QRect inkBounds(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int inkCount(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) count += qAlpha(line[x]) > 24 ? 1 : 0;
    }
    return count;
}

QImage render(const QString& name, int size, const QColor& color = Qt::black) {
    return kq::SymbolImage::pixmap(name, size, color).toImage();
}

} // namespace

class SymbolImageTest : public QObject {
    Q_OBJECT
private slots:
    // Every entry's font is installed and holds its glyph, so none draws the placeholder; the
    // sheet is kept for a look by eye.
    void everyEntryDrawsItsOwnGlyph() {
        const QStringList names = kq::SymbolImage::knownNames();
        QVERIFY(names.size() > 50);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        const QImage placeholder = render(QStringLiteral("no.such.symbol"), 48);

        constexpr int cell = 120, columns = 8;
        QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            QVERIFY2(kq::SymbolImage::isKnown(name), qPrintable(name));
            QVERIFY2(kq::SymbolImage::isAvailable(name), qPrintable(name));
            const QImage image = render(name, 48);
            QVERIFY2(inkCount(image) > 40, qPrintable(name));
            QVERIFY2(image != placeholder, qPrintable(name));

            const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
            painter.setPen(QColor(220, 220, 220));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            kq::SymbolImage::paint(painter, box.adjusted(10, 10, -10, -30), name, Qt::black, 56);
            QFont small = painter.font();
            small.setPixelSize(10);
            painter.setFont(small);
            painter.setPen(Qt::darkGray);
            painter.drawText(box.adjusted(2, cell - 22, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, name);
        }
        painter.end();
        QVERIFY(sheet.save(QStringLiteral(KEYQUILT_BUILD_DIR "/symbol_images.png")));
    }

    // Outlines built beside the main thread, on the thread pool: a new icon's at start, while the
    // icon waits to be drawn, and every outline of the table in one piece of work when a
    // configuration opens. Every symbol comes out the same to the pixel as one built on the main
    // thread, at two sizes and device pixel ratios; with the whole table built ahead, the main
    // thread builds none of them itself.
    void outlinesBuiltAheadDrawTheSame_data() {
        QTest::addColumn<bool>("wholeTable");
        QTest::newRow("icons") << false;
        QTest::newRow("the whole table") << true;
    }
    void outlinesBuiltAheadDrawTheSame() {
        QFETCH(bool, wholeTable);
        const QStringList names = kq::SymbolImage::knownNames();
        auto drawAll = [&names] {
            QList<QImage> images;
            for (const QString& name : names)
                for (const auto& [size, ratio] : {std::pair{17, 1.0}, std::pair{48, 2.0}})
                    images.append(kq::SymbolImage::pixmap(name, size, Qt::black, ratio).toImage());
            return images;
        };
        kq::SymbolImage::forgetOutlines();
        const QList<QImage> onTheMainThread = drawAll();
        kq::SymbolImage::forgetOutlines();
        QList<QIcon> icons;
        if (wholeTable) {
            kq::SymbolImage::buildOutlinesAhead();
            kq::SymbolImage::finishOutlinesAhead();
        } else {
            for (const QString& name : names) icons.append(kq::SymbolImage::icon(name));
        }
        const int builtHere = kq::SymbolImage::outlinesBuiltOnThisThread();
        const QList<QImage> builtAhead = drawAll();
        if (wholeTable) QCOMPARE(kq::SymbolImage::outlinesBuiltOnThisThread(), builtHere);
        QCOMPARE(builtAhead.size(), onTheMainThread.size());
        for (qsizetype i = 0; i < builtAhead.size(); ++i)
            QVERIFY2(builtAhead[i] == onTheMainThread[i], qPrintable(names[i / 2]));
    }

    // Every symbol name the editor asks for by name: the buttons and toolbars of the window, the
    // keycaps' badge and modifier block, the hover buttons of the canvas and the macro editor, the
    // search fields, and the symbols that key displays and palettes carry. None may fall back.
    void namesOfTheEditorAreKnown() {
        const char* const names[] = {
            // Buttons and toolbars.
            "plus",
            "minus",
            "gear",
            "trash",
            "questionmark",
            "xmark.circle",
            "xmark.circle.fill",
            "magnifyingglass",
            "arrow.right",
            "plus.circle.fill",
            "square.and.arrow.up",
            "square.and.arrow.down",
            "sidebar.right",
            "document.badge.gearshape",
            // Keycaps: the caution badge and the modifier block.
            "exclamationmark.triangle.fill",
            "shift",
            "control",
            "command",
            "option",
            "globe",
            // Key displays of the drawn keyboards and palettes.
            "capslock",
            "return",
            "escape",
            "delete.left",
            "delete.right",
            "arrow.right.to.line",
            "lock",
            "arrowtriangle.up.fill",
            "arrowtriangle.down.fill",
            "arrowtriangle.left.fill",
            "arrowtriangle.right.fill",
            "arrow.up",
            "arrow.down",
            "arrow.up.to.line",
            "arrow.down.to.line",
            "sun.min.fill",
            "sun.max.fill",
            "light.min",
            "light.max",
            "rectangle.3.group",
            "square.grid.3x2",
            "speaker.slash",
            "speaker.wave.1",
            "speaker.wave.3",
            "backward",
            "forward",
            "playpause",
            "eject",
            "microphone",
            "printer",
            "text.insert",
            "filemenu.and.selection",
            "questionmark.circle",
            "power",
            // Targets that are not keys: layers, mouse, software functions.
            "square.dotted",
            "1.square",
            "2.square",
            "3.square",
            "4.square",
            "5.square",
            "6.square",
            "7.square",
            "8.square",
            "cursorarrow.motionlines",
            "hand.point.up.left.and.text",
            "tachometer",
            "cursorarrow.click.2",
            "dot.scope.display",
            "powersleep",
        };
        for (const char* name : names) {
            QVERIFY2(kq::SymbolImage::isKnown(QString::fromLatin1(name)), name);
            QVERIFY2(kq::SymbolImage::isAvailable(QString::fromLatin1(name)), name);
        }
    }

    // An unknown name draws the same small outline whatever the name: nothing of the name's text.
    void unknownNameDrawsThePlaceholder() {
        const QStringList unknown{QStringLiteral("no.such.symbol"), QStringLiteral("W"),
                                  QStringLiteral("a much longer unknown name"), QString()};
        QVERIFY(!kq::SymbolImage::isKnown(unknown.first()));
        QVERIFY(!kq::SymbolImage::isAvailable(unknown.first()));
        const QImage first = render(unknown.first(), 40);
        QVERIFY(inkCount(first) > 20);
        for (const QString& name : unknown) QCOMPARE(render(name, 40), first);
        // Centred and well inside the image.
        const QRect ink = inkBounds(first);
        QVERIFY(ink.width() <= 30 && ink.height() <= 30);
        QVERIFY(std::abs(ink.center().x() - 20) <= 1 && std::abs(ink.center().y() - 20) <= 1);
        // A name is case-sensitive, as the table's names are.
        QVERIFY(!kq::SymbolImage::isKnown(QStringLiteral("Command")));
    }

    // The placeholder is drawn once and blitted: it stands where a stroke straight onto the ground
    // would, at every sub-pixel position, at one and two device pixels per point, and in a dimmed
    // legend (a translucent painter) too. Blending a picture differs from stroking in place only
    // by rounding on the anti-aliased edge.
    void placeholderBlitMatchesAStrokeInPlace() {
        const QColor ground(40, 40, 46);
        const QColor ink(250, 250, 250);
        for (qreal dpr : {1.0, 2.0}) {
            for (qreal opacity : {1.0, 0.5}) {
                for (const QPointF offset : {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(0.25, 0.7)}) {
                    const QRectF rect(QPointF(6, 5) + offset, QSizeF(40, 36));
                    const qreal pixelSize = 30;
                    auto canvas = [&] {
                        QImage image(QSize(56, 50) * dpr, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(dpr);
                        image.fill(ground);
                        return image;
                    };
                    QImage blitted = canvas();
                    {
                        QPainter painter(&blitted);
                        painter.setOpacity(opacity);
                        kq::SymbolImage::paint(painter, rect, QStringLiteral("no.such.symbol"), ink, pixelSize);
                    }
                    QImage stroked = canvas();
                    {
                        const qreal side = std::min(pixelSize * 0.6, std::min(rect.width(), rect.height()) * 0.9);
                        const qreal width = std::max(1.0, side / 10.0);
                        QRectF box(0, 0, side - width, side - width);
                        box.moveCenter(rect.center());
                        QColor stroke = ink;
                        stroke.setAlphaF(0.6F);
                        QPainter painter(&stroked);
                        painter.setOpacity(opacity);
                        painter.setRenderHint(QPainter::Antialiasing);
                        painter.setPen(QPen(stroke, width));
                        painter.drawRoundedRect(box, side * 0.2, side * 0.2);
                    }
                    int worst = 0;
                    for (int y = 0; y < blitted.height(); ++y)
                        for (int x = 0; x < blitted.width(); ++x) {
                            const QRgb a = blitted.pixel(x, y), b = stroked.pixel(x, y);
                            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                              std::abs(qBlue(a) - qBlue(b))});
                        }
                    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("%1 at %2x, opacity %3, +%4,+%5")
                                                        .arg(worst)
                                                        .arg(dpr)
                                                        .arg(opacity)
                                                        .arg(offset.x())
                                                        .arg(offset.y())));
                }
            }
        }
    }

    void drawsAtTheRequestedSize_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"command", "globe", "speaker.wave.3", "3.square", "arrowtriangle.up.fill", "escape",
                                 "playpause", "no.such.symbol"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void drawsAtTheRequestedSize() {
        QFETCH(QString, name);
        qreal previous = 0;
        for (int size : {12, 24, 48, 96}) {
            const QImage image = render(name, size);
            QCOMPARE(image.size(), QSize(size, size));
            const QRect ink = inkBounds(image);
            QVERIFY(!ink.isNull());
            const int extent = std::max(ink.width(), ink.height());
            QVERIFY2(extent <= size && extent >= size * 0.35, qPrintable(QString::number(extent)));
            QVERIFY(std::abs(ink.center().x() - size / 2.0) <= 1.5 + size * 0.02);
            QVERIFY(std::abs(ink.center().y() - size / 2.0) <= 1.5 + size * 0.02);
            if (size >= 48) QVERIFY(std::abs(extent / previous - 2.0) < 0.2);
            previous = extent;
        }
        // A device pixel ratio of 2 gives twice the pixels for the same logical size.
        const QPixmap sharp = kq::SymbolImage::pixmap(name, 24, Qt::black, 2.0);
        QCOMPARE(sharp.size(), QSize(48, 48));
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(24, 24));
        const int sharpExtent = std::max(inkBounds(sharp.toImage()).width(), inkBounds(sharp.toImage()).height());
        const int plainExtent = std::max(inkBounds(render(name, 48)).width(), inkBounds(render(name, 48)).height());
        QVERIFY(std::abs(sharpExtent - plainExtent) <= 2);
    }

    void drawsInTheRequestedColour() {
        const QImage image = render(QStringLiteral("globe"), 48, QColor(200, 30, 40));
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb pixel = argb.pixel(x, y);
                if (qAlpha(pixel) == 255) QCOMPARE(QColor(pixel), QColor(200, 30, 40));
            }
        }
    }

    // A size larger than the rect shrinks the image into it rather than spilling over.
    void paintShrinksIntoTheRect() {
        for (const QString& name : {QStringLiteral("rectangle.3.group"), QStringLiteral("no.such.symbol")}) {
            QImage image(100, 100, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            const QRectF rect(40, 30, 20, 16);
            kq::SymbolImage::paint(painter, rect, name, Qt::black, 80);
            painter.end();
            const QRect ink = inkBounds(image);
            QVERIFY(!ink.isNull());
            QVERIFY2(QRectF(rect).adjusted(-1, -1, 1, 1).contains(QRectF(ink)), qPrintable(name));
        }
    }

    void iconFollowsTheMode() {
        const QIcon icon = kq::SymbolImage::icon(QStringLiteral("gear"), Qt::black);
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(32, 32));
        QVERIFY(inkCount(normal) > 40);
        // The same shape, dimmed when disabled.
        QCOMPARE(inkBounds(normal), inkBounds(disabled));
        auto strongest = [](const QImage& image) {
            int alpha = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
            return alpha;
        };
        QCOMPARE(strongest(normal), 255);
        QVERIFY(strongest(disabled) < 128);
        QVERIFY(!kq::SymbolImage::icon(QStringLiteral("plus")).pixmap(QSize(16, 16)).isNull());
    }

    // An application closed while the outlines are still being built beside it (right after a
    // configuration opens) ends normally: the building is not left reading fonts that are gone.
    void quitWhileOutlinesAreBuiltAhead() {
        for (int run = 0; run < 3; ++run) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            child.setProcessEnvironment(env);
            child.start(QStringLiteral(KEYQUILT_QUIT_WHILE_OUTLINES_BUILD), {});
            QVERIFY(child.waitForStarted(10000));
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAllStandardError().constData());
        }
    }
};

QTEST_MAIN(SymbolImageTest)
#include "symbol_image_test.moc"
