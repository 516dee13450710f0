// Draws every keytop of the catalogue, both families and all regions, into contact sheets under
// the build folder, and checks that each one draws something legible inside its keytop.

#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"
#include "platform/KeytopText.h"
#include "platform/SymbolImage.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QtTest>

#include <vector>

namespace {

// A one-unit key at the editor's default key size of 65 points: key unit 190 design units, cell
// 185 high, keytop inset 10.5 per side and its label area a further 6.5.
constexpr qreal kBase = 65.0;
// Scale from design units to pixels: 65 / 190 is about 0.342, so every size below follows kBase
// when it changes.
constexpr qreal kUnit = kBase / 190.0;
// Comes to 65 by about 63.3. The height is fractional, so code that needs whole pixels has to
// round it.
const QSizeF kCellSize(190 * kUnit, 185 * kUnit);
constexpr qreal kKeytopInset = 10.5 * kUnit;
// Measured from the cell edge, not the keytop edge: 17 units, about 5.8 pixels.
constexpr qreal kLabelInset = (10.5 + 6.5) * kUnit;
constexpr qreal kLabelSize = 50 * kUnit;

// Serves as both the fill of the keytop and the reference colour that inkOnFace compares against,
// so drawing and measuring must share it.
const QColor kFace(88, 88, 92);
const QColor kLabel(Qt::white);

struct Keytop {
    QString member; // category.member
    // Label text, or the name of a symbol image when isSymbol is true.
    QString display;
    bool isSymbol;
};

// Passes the length explicitly because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Works for either family, since it needs only displayInfo, categoryKey and rawValue from the key
// type. The result keeps the order of the input.
template <class Keycode>
std::vector<Keytop> keytops(const std::vector<Keycode>& keys, kq::KeycodeRegion region) {
    std::vector<Keytop> out;
    out.reserve(keys.size());
    for (const Keycode& key : keys) {
        const kq::DisplayInfo info = key.displayInfo(region);
        out.push_back(
            {qs(key.categoryKey()) + QLatin1Char('.') + qs(key.rawValue()), qs(info.display), info.isSFSymbol});
    }
    return out;
}

QString regionName(kq::KeycodeRegion region) { return qs(kq::rawValue(region)); }

// One keytop drawn on its own: the face, and the label in its label area.
QImage drawKeytopCell(const Keytop& keytop) {
    // The image is rounded to 65 by 63 pixels, while the rectangles below keep the fractional cell
    // size.
    QImage image(kCellSize.toSize(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face =
        QRectF(QPointF(0, 0), kCellSize).adjusted(kKeytopInset, kKeytopInset, -kKeytopInset, -kKeytopInset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFace);
    painter.drawRoundedRect(face, 15 * kUnit, 15 * kUnit);
    const QRectF label =
        QRectF(QPointF(0, 0), kCellSize).adjusted(kLabelInset, kLabelInset, -kLabelInset, -kLabelInset);
    kq::drawKeytop(painter, label, keytop.display, keytop.isSymbol, kLabel, kLabelSize);
    return image;
}

// Pixels that differ from the face, and their bounds.
struct Ink {
    int count = 0;
    // Null for as long as count is zero.
    QRect bounds;
};

// Counts label pixels inside an area 3 pixels further in than the face on each side. The margin
// leaves out the antialiased edge and rounded corners, which differ from the face colour without
// belonging to a label.
Ink inkOnFace(const QImage& cell) {
    Ink ink;
    const QRect area = QRectF(QPointF(0, 0), kCellSize)
                           .adjusted(kKeytopInset + 3, kKeytopInset + 3, -kKeytopInset - 3, -kKeytopInset - 3)
                           .toRect();
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QColor pixel = cell.pixelColor(x, y);
            // Sums the difference over the three channels. Pure white against the face gives 167 +
            // 167 + 163 = 497, so a faintly antialiased label pixel still passes 60, while small
            // colour deviations do not.
            const bool differs = std::abs(pixel.red() - kFace.red()) + std::abs(pixel.green() - kFace.green()) +
                                     std::abs(pixel.blue() - kFace.blue()) >
                                 60;
            if (!differs || !area.contains(x, y)) continue;
            ++ink.count;
            // The first hit replaces the null rectangle; later ones widen it by one pixel's
            // rectangle at a time.
            ink.bounds = ink.bounds.isNull() ? QRect(x, y, 1, 1) : ink.bounds.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
}

// Writes the keytops as pages of a contact sheet, each cell named small under its keytop.
void writeSheets(const QString& stem, const std::vector<Keytop>& keytops, const std::vector<QImage>& cells) {
    constexpr int columns = 12, rows = 10;
    const int cellWidth = 104, cellHeight = static_cast<int>(kCellSize.height()) + 28;
    const int perPage = columns * rows;
    // Steps a page of 120 at a time: 333 keytops give pages of 120, 120 and 93.
    for (std::size_t first = 0, page = 1; first < keytops.size(); first += perPage, ++page) {
        const std::size_t count = std::min<std::size_t>(perPage, keytops.size() - first);
        // Rounds up so that a partly filled row still gets its height: 93 cells need (93 + 11) /
        // 12 = 8 rows.
        const int usedRows = static_cast<int>((count + columns - 1) / columns);
        QImage sheet(columns * cellWidth, usedRows * cellHeight, QImage::Format_ARGB32);
        sheet.fill(QColor(236, 236, 236));
        QPainter painter(&sheet);
        QFont small(kq::KeytopText::font(QStringLiteral("a"), 9));
        painter.setFont(small);
        for (std::size_t i = 0; i < count; ++i) {
            // Fills row by row; index 30 lands in column 6 of row 2, both counted from zero.
            const int column = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
            const QPoint origin(column * cellWidth, row * cellHeight);
            painter.drawImage(origin + QPoint((cellWidth - cells[first + i].width()) / 2, 0), cells[first + i]);
            // Blue captions mark symbol keytops, dark grey ones mark text.
            painter.setPen(keytops[first + i].isSymbol ? QColor(20, 60, 160) : QColor(40, 40, 40));
            // Takes everything after the first dot, so a member name that contains dots itself
            // stays whole.
            const QString member = keytops[first + i].member.section(QLatin1Char('.'), 1);
            painter.drawText(
                QRect(origin.x() + 1, origin.y() + static_cast<int>(kCellSize.height()), cellWidth - 2, 27),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, member);
        }
        // Finishes painting before the image is saved.
        painter.end();
        const QString path = QStringLiteral(KEYQUILT_BUILD_DIR "/keytops/%1_%2.png").arg(stem).arg(page);
        // On failure this returns from writeSheets only; the caller still goes on to its own final
        // check.
        QVERIFY2(sheet.save(path), qPrintable(path));
    }
}

void checkAndWrite(const QString& stem, const std::vector<Keytop>& keytops) {
    QVERIFY(QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/keytops")));
    // Problems are gathered rather than asserted on the spot, so one run reports all of them and
    // the sheets are still written for inspection.
    QStringList problems;
    std::vector<QImage> cells;
    cells.reserve(keytops.size());
    const QRectF face =
        QRectF(QPointF(0, 0), kCellSize).adjusted(kKeytopInset, kKeytopInset, -kKeytopInset, -kKeytopInset);
    for (const Keytop& keytop : keytops) {
        if (keytop.display.isEmpty()) problems << keytop.member + QStringLiteral(": empty keytop");
        if (keytop.isSymbol) {
            if (!kq::SymbolImage::isAvailable(keytop.display))
                problems << keytop.member + QStringLiteral(": symbol \"%1\" falls back").arg(keytop.display);
        } else {
            // Every character is in the font chosen for it: no missing-glyph boxes, no stand-ins.
            const QFontMetricsF metrics(kq::KeytopText::font(keytop.display, kLabelSize));
            // Goes by code points, so a character stored as a surrogate pair is looked up once, as
            // a whole.
            for (uint c : keytop.display.toUcs4()) {
                if (!metrics.inFontUcs4(c))
                    problems << keytop.member + QStringLiteral(": U+%1 missing").arg(c, 4, 16, QLatin1Char('0'));
            }
            // Uses the same label area and size as drawKeytopCell, so the fit tested here is for
            // the space the label is drawn in.
            const kq::KeytopText::Fit fit = kq::KeytopText::fit(
                keytop.display, face.adjusted(6.5 * kUnit, 6.5 * kUnit, -6.5 * kUnit, -6.5 * kUnit).size(), kLabelSize);
            if (fit.elided) problems << keytop.member + QStringLiteral(": \"%1\" elided").arg(keytop.display);
        }
        QImage cell = drawKeytopCell(keytop);
        const Ink ink = inkOnFace(cell);
        if (ink.count < 4) problems << keytop.member + QStringLiteral(": blank keytop");
        else if (!face.contains(QRectF(ink.bounds)))
            problems << keytop.member + QStringLiteral(": label leaves the keytop");
        // Runs for failing keytops too, which keeps cells aligned with keytops for writeSheets.
        // The move must come after the ink is measured.
        cells.push_back(std::move(cell));
    }
    // Must precede the check below, which returns on failure and would otherwise leave no sheets
    // to look at.
    writeSheets(stem, keytops, cells);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

} // namespace

// Lets the region travel through a QtTest data column; it has to stand at global scope and ahead
// of addColumn and QFETCH.
Q_DECLARE_METATYPE(kq::KeycodeRegion)

class KeytopContactSheetTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs this with sourceKeytops by the _data suffix and runs that test once per row,
    // here one per region.
    void sourceKeytops_data() {
        QTest::addColumn<kq::KeycodeRegion>("region");
        for (kq::KeycodeRegion region : kq::kAllKeycodeRegions) QTest::newRow(qPrintable(regionName(region))) << region;
    }

    void sourceKeytops() {
        QFETCH(kq::KeycodeRegion, region);
        const std::vector<Keytop> all = keytops(kq::FromKeycode::allKeys(), region);
        // Pins the size of the catalogue, so adding or removing a source key means updating this
        // number.
        QCOMPARE(all.size(), std::size_t{333});
        checkAndWrite(QStringLiteral("from_") + regionName(region), all);
    }

    void targetKeytops_data() { sourceKeytops_data(); }

    void targetKeytops() {
        QFETCH(kq::KeycodeRegion, region);
        std::vector<kq::ToKeycode> keys = kq::ToKeycode::allKeys();
        // Put in front explicitly, so it takes the first cell of the first sheet.
        keys.insert(keys.begin(), kq::ToKeycode::notCustomized());
        checkAndWrite(QStringLiteral("to_") + regionName(region), keytops(keys, region));
    }

    // Every symbol name either family can return has its own image in the table.
    void everyCatalogueSymbolHasAnEntry() {
        // A set, because the same symbol can turn up in several regions and in both families.
        QSet<QString> names;
        for (kq::KeycodeRegion region : kq::kAllKeycodeRegions) {
            for (const Keytop& keytop : keytops(kq::FromKeycode::allKeys(), region))
                if (keytop.isSymbol) names.insert(keytop.display);
            for (const Keytop& keytop : keytops(kq::ToKeycode::allKeys(), region))
                if (keytop.isSymbol) names.insert(keytop.display);
        }
        // Keeps the loop below from passing trivially when few or no symbols were collected.
        QVERIFY(names.size() > 40);
        for (const QString& name : names) QVERIFY2(kq::SymbolImage::isKnown(name), qPrintable(name));
    }
};

// Supplies main() with the application object that fonts need. The moc include after it is
// required because the Q_OBJECT class lives in a source file.
QTEST_MAIN(KeytopContactSheetTest)
#include "keytop_contact_sheet_test.moc"
