#include "platform/SymbolImage.h"

#include <QApplication>
#include <QCache>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTransform>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/PixelPlacement.h"
#include "platform/PlatformFonts.h"
#include "runtime/ThreadPoolWork.h"

namespace kq {
namespace {

enum class GlyphFont : std::uint8_t { material, sans, sansBold, monoBold };

// One glyph of an image: its font, code point, size relative to the requested size, and the
// offset of its ink centre from the image centre (in units of the requested size).
struct GlyphLayer {
    GlyphFont font = GlyphFont::material;
    char32_t codepoint = 0;
    float scale = 1.0F;
    float dx = 0.0F;
    float dy = 0.0F;
};

struct SymbolEntry {
    std::string_view name;
    std::array<GlyphLayer, 2> layers{};
    int layerCount = 1;
    // A DejaVu Sans glyph drawn when the main font is missing; 0 for none.
    char32_t alternate = 0;
    float alternateScale = 1.0F;
};

constexpr SymbolEntry material(std::string_view name, char32_t codepoint, char32_t alternate = 0, float scale = 1.0F) {
    return {name, {GlyphLayer{GlyphFont::material, codepoint, scale}}, 1, alternate, scale};
}

constexpr SymbolEntry unicode(std::string_view name, GlyphFont font, char32_t codepoint, float scale) {
    return {name, {GlyphLayer{font, codepoint, scale}}, 1, 0, 1.0F};
}

constexpr SymbolEntry layered(std::string_view name, GlyphLayer first, GlyphLayer second, char32_t alternate = 0) {
    return {name, {first, second}, 2, alternate, 1.0F};
}

// A digit in a rounded square, as the momentary layer keys show.
constexpr SymbolEntry digitSquare(std::string_view name, char32_t digit) {
    return layered(name, GlyphLayer{GlyphFont::material, 0xE3C6 /* crop_square */, 1.25F},
                   GlyphLayer{GlyphFont::sansBold, digit, 0.72F});
}

constexpr GlyphFont kSans = GlyphFont::sans;
// The keyboard symbols are set bold to match the weight of the icon font.
constexpr GlyphFont kBold = GlyphFont::sansBold;

// Material code points are named after the Material Icons glyph in the comment.
// clang-format off
constexpr std::array kSymbols{
    // Modifier keys: the keyboard symbols printed on Apple keycaps.
    unicode("command", kBold, 0x2318, 1.05F),                     // ⌘
    unicode("option", kBold, 0x2325, 0.8F),                       // ⌥
    unicode("control", kBold, 0x2303, 1.6F),                      // ⌃
    unicode("shift", kBold, 0x21E7, 1.05F),                       // ⇧
    unicode("capslock", kBold, 0x21EA, 1.05F),                    // ⇪
    material("globe", 0xE894 /* language */),

    // Controls.
    material("return", 0xE31B /* keyboard_return */, 0x23CE),
    unicode("escape", GlyphFont::monoBold, 0x238B, 1.45F),        // ⎋
    unicode("delete.left", kBold, 0x232B, 0.62F),                 // ⌫
    unicode("delete.right", kBold, 0x2326, 0.62F),                // ⌦
    unicode("arrow.right.to.line", kBold, 0x21E5, 1.05F),         // ⇥
    // The keypad's enter key: a hooked arrow, apart from the main return key.
    material("projective", 0xE5D9 /* subdirectory_arrow_left */, 0x2324),

    // Arrows.
    unicode("arrowtriangle.up.fill", kSans, 0x25B2, 0.9F),        // ▲
    unicode("arrowtriangle.down.fill", kSans, 0x25BC, 0.9F),      // ▼
    unicode("arrowtriangle.left.fill", kSans, 0x25C0, 0.9F),      // ◀
    unicode("arrowtriangle.right.fill", kSans, 0x25B6, 0.9F),     // ▶
    material("arrow.up", 0xE5D8 /* arrow_upward */, 0x2191),
    material("arrow.down", 0xE5DB /* arrow_downward */, 0x2193),
    material("arrow.right", 0xE5C8 /* arrow_forward */, 0x2192),
    material("arrow.up.to.line", 0xE25A /* vertical_align_top */, 0x21DE),
    material("arrow.down.to.line", 0xE258 /* vertical_align_bottom */, 0x21DF),

    // Media and display.
    material("backward", 0xE020 /* fast_rewind */, 0x25C0),
    material("forward", 0xE01F /* fast_forward */, 0x25B6),
    layered("playpause", GlyphLayer{GlyphFont::material, 0xE037 /* play_arrow */, 0.85F, -0.2F, 0.0F},
            GlyphLayer{GlyphFont::material, 0xE034 /* pause */, 0.85F, 0.22F, 0.0F}),
    material("speaker.slash", 0xE04F /* volume_off */),
    material("speaker.wave.1", 0xE04D /* volume_down */),
    material("speaker.wave.3", 0xE050 /* volume_up */),
    material("lock", 0xE897 /* lock */),
    material("eject", 0xE8FB /* eject */, 0x23CF),
    material("sun.min.fill", 0xE518 /* light_mode */, 0x263C, 0.75F),
    material("sun.max.fill", 0xE518 /* light_mode */, 0x2600, 0.95F),
    material("light.min", 0xE90F /* lightbulb_outline */),
    material("light.max", 0xEA24 /* emoji_objects */),
    material("rectangle.3.group", 0xE660 /* auto_awesome_mosaic */),
    material("magnifyingglass", 0xE8B6 /* search */),
    material("microphone", 0xE02A /* mic_none */),
    material("square.grid.3x2", 0xE8F0 /* view_module */),

    // Keys of PC keyboards.
    material("printer", 0xE8AD /* print */),
    material("text.insert", 0xE890 /* input */),
    material("filemenu.and.selection", 0xE0EE /* list_alt */),
    material("questionmark.circle", 0xE8FD /* help_outline */),
    material("power", 0xE8AC /* power_settings_new */),

    // Targets that are not keys.
    unicode("square.dotted", kBold, 0x2B1A, 1.05F),               // ⬚
    digitSquare("1.square", U'1'),
    digitSquare("2.square", U'2'),
    digitSquare("3.square", U'3'),
    digitSquare("4.square", U'4'),
    digitSquare("5.square", U'5'),
    digitSquare("6.square", U'6'),
    digitSquare("7.square", U'7'),
    digitSquare("8.square", U'8'),
    material("cursorarrow.motionlines", 0xE89F /* open_with */),
    material("hand.point.up.left.and.text", 0xEB51 /* swipe_vertical */),
    material("tachometer", 0xE9E4 /* speed */),
    material("cursorarrow.click.2", 0xE762 /* ads_click */),
    material("dot.scope.display", 0xE55C /* my_location */),
    material("powersleep", 0xEF44 /* bedtime */),

    // Buttons of the editor.
    material("plus", 0xE145 /* add */, U'+'),
    material("minus", 0xE15B /* remove */, 0x2212),
    material("plus.circle.fill", 0xE147 /* add_circle */, 0x2295),
    material("xmark.circle", 0xE888 /* highlight_off */, 0x2297),
    material("xmark.circle.fill", 0xE5C9 /* cancel */, 0x2297),
    material("gear", 0xE8B8 /* settings */, 0x2699),
    material("trash", 0xE92E /* delete_outline */),
    material("questionmark", 0xEB8B /* question_mark */, U'?'),
    material("exclamationmark.triangle.fill", 0xE002 /* warning */, 0x26A0),
    material("square.and.arrow.up", 0xE6B8 /* ios_share */),
    material("square.and.arrow.down", 0xE171 /* save_alt */),
    material("sidebar.right", 0xF114 /* view_sidebar */),
    material("document.badge.gearshape", 0xE873 /* description */),
};
// clang-format on

// Glyph outlines are built once at this font size and scaled when drawn.
constexpr qreal kReferenceSize = 200.0;

const SymbolEntry* findEntry(const QString& name) {
    static const QHash<QString, const SymbolEntry*> index = [] {
        QHash<QString, const SymbolEntry*> map;
        for (const SymbolEntry& entry : kSymbols)
            map.insert(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())), &entry);
        return map;
    }();
    return index.value(name, nullptr);
}

QString familyOf(GlyphFont font) {
    switch (font) {
    case GlyphFont::material: return PlatformFonts::material();
    case GlyphFont::sans:
    case GlyphFont::sansBold: return PlatformFonts::sans();
    case GlyphFont::monoBold: return PlatformFonts::mono();
    }
    return {};
}

// The outline's ink centred on the layer's offset.
QPainterPath centredOnLayer(QPainterPath path, const GlyphLayer& layer) {
    const QRectF ink = path.boundingRect();
    path.translate(QPointF(layer.dx * kReferenceSize, layer.dy * kReferenceSize) - ink.center());
    return path;
}

// The Material Icons file, mapped once for the whole run and shared by every size: reading its
// 340 KB into memory cost more than the two glyphs the window's first frame draws from it. Read
// the usual way where it cannot be mapped; empty when it cannot be read at all.
QByteArray materialFileData() {
    static const QByteArray data = [] {
        // Never closed: the fonts made from the mapping may outlive any static here. Held by a
        // static all the same, so that a leak check sees it kept, not lost.
        static QFile* const file = new QFile(PlatformFonts::materialFile());
        if (!file->open(QIODevice::ReadOnly)) return QByteArray();
        if (uchar* mapped = file->map(0, file->size()))
            return QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file->size()));
        return file->readAll();
    }();
    return data;
}

// Material Icons read straight from the font's file, one font per pixel size: registering the
// file as an application font and making a font engine for it cost about a millisecond before the
// window's first frame (its toolbar shows two symbols). A thread keeps its own: a font engine
// belongs to the thread that made it.
class MaterialFonts {
public:
    // Null when the file is missing or unreadable.
    const QRawFont* at(int pixelSize) {
        auto font = fonts_.find(pixelSize);
        if (font == fonts_.end())
            font = fonts_.insert(pixelSize, QRawFont(materialFileData(), pixelSize, QFont::PreferNoHinting));
        return font->isValid() ? &*font : nullptr;
    }
    bool has(int pixelSize) const { return fonts_.contains(pixelSize); }
    void clear() { fonts_.clear(); }

    // The main thread's.
    static MaterialFonts& shown() {
        static MaterialFonts fonts;
        return fonts;
    }

private:
    QHash<int, QRawFont> fonts_;
};

// One glyph of a font read from its file, or nothing when the font lacks it.
std::optional<QPainterPath> rawLayerPath(const QRawFont& font, const GlyphLayer& layer) {
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&layer.codepoint, 1));
    if (glyphs.size() != 1 || glyphs.front() == 0) return std::nullopt;
    QPainterPath path = font.pathForGlyph(glyphs.front());
    if (path.isEmpty()) return std::nullopt;
    return centredOnLayer(std::move(path), layer);
}

int layerPixelSize(const GlyphLayer& layer) { return static_cast<int>(std::lround(kReferenceSize * layer.scale)); }

// The outline of one glyph with its ink centred on the layer's offset, or nothing when its font
// is missing or lacks the glyph (no other font may stand in: that would draw a box or a stranger).
std::optional<QPainterPath> layerPath(const GlyphLayer& layer, MaterialFonts& materialFonts) {
    if (layer.font == GlyphFont::material) {
        // Without the file, the font installed in the system.
        if (const QRawFont* font = materialFonts.at(layerPixelSize(layer))) return rawLayerPath(*font, layer);
    }
    const QString family = familyOf(layer.font);
    if (family.isEmpty()) return std::nullopt;
    QFont font(family);
    font.setPixelSize(static_cast<int>(std::lround(kReferenceSize * layer.scale)));
    font.setBold(layer.font == GlyphFont::sansBold || layer.font == GlyphFont::monoBold);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    if (QFontInfo(font).family() != family || !QFontMetricsF(font).inFontUcs4(layer.codepoint)) return std::nullopt;
    QPainterPath path;
    path.addText(QPointF(0, 0), font, QString::fromUcs4(&layer.codepoint, 1));
    if (path.isEmpty()) return std::nullopt;
    return centredOnLayer(std::move(path), layer);
}

// Every layer of a symbol drawn by `layer`, one over the other; nothing when a layer is missing.
template <typename LayerPath>
std::optional<QPainterPath> combinedPath(const SymbolEntry& entry, LayerPath layer) {
    QPainterPath combined;
    for (int i = 0; i < entry.layerCount; ++i) {
        const std::optional<QPainterPath> path = layer(entry.layers[static_cast<std::size_t>(i)]);
        if (!path) return std::nullopt;
        combined.addPath(*path);
    }
    if (combined.isEmpty()) return std::nullopt;
    return combined;
}

// A symbol's outline, its Material Icons glyphs read with `materialFonts` (the thread's own).
std::optional<QPainterPath> buildPath(const SymbolEntry& entry, MaterialFonts& materialFonts) {
    if (auto combined = combinedPath(entry, [&](const GlyphLayer& layer) { return layerPath(layer, materialFonts); }))
        return combined;
    if (entry.alternate != 0)
        return layerPath(GlyphLayer{GlyphFont::sans, entry.alternate, entry.alternateScale}, materialFonts);
    return std::nullopt;
}

// A symbol's outline made only of Material Icons glyphs, built with `fonts`; nothing when it has
// other layers or a glyph is missing (then its alternate may be drawn, by the main thread).
std::optional<QPainterPath> materialOnlyPath(const SymbolEntry& entry, MaterialFonts& fonts) {
    return combinedPath(entry, [&fonts](const GlyphLayer& layer) -> std::optional<QPainterPath> {
        const QRawFont* font = layer.font == GlyphFont::material ? fonts.at(layerPixelSize(layer)) : nullptr;
        return font ? rawLayerPath(*font, layer) : std::nullopt;
    });
}

bool madeOfMaterial(const SymbolEntry& entry) {
    for (int i = 0; i < entry.layerCount; ++i)
        if (entry.layers[static_cast<std::size_t>(i)].font != GlyphFont::material) return false;
    return true;
}

// Whether the main thread has the fonts of every layer already; then it builds the outline in a
// fraction of what a pool thread's first fonts would cost.
bool fontsShown(const SymbolEntry& entry) {
    for (int i = 0; i < entry.layerCount; ++i)
        if (!MaterialFonts::shown().has(layerPixelSize(entry.layers[static_cast<std::size_t>(i)]))) return false;
    return true;
}

// Outlines being built on Qt's thread pool, by name (main thread only).
QHash<QString, std::shared_future<std::optional<QPainterPath>>>& pathsAhead() {
    static QHash<QString, std::shared_future<std::optional<QPainterPath>>> pending;
    return pending;
}

QHash<QString, std::optional<QPainterPath>>& builtPaths() {
    static QHash<QString, std::optional<QPainterPath>> cache;
    return cache;
}

// Every outline of the table, being built in one piece of work on Qt's thread pool (main thread
// only); invalid when none is under way.
using AllPaths = QHash<QString, std::optional<QPainterPath>>;
std::shared_future<AllPaths>& allPathsAhead() {
    static std::shared_future<AllPaths> pending;
    return pending;
}

// Takes in the outlines built ahead once they are all built; `wait` waits for them. Those built
// here meanwhile stay.
void takeAllPathsAhead(bool wait) {
    std::shared_future<AllPaths>& pending = allPathsAhead();
    if (!pending.valid()) return;
    if (!wait && pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const AllPaths built = std::exchange(pending, {}).get();
    QHash<QString, std::optional<QPainterPath>>& cache = builtPaths();
    for (auto it = built.begin(); it != built.end(); ++it)
        if (!cache.contains(it.key()) && !pathsAhead().contains(it.key())) cache.insert(it.key(), it.value());
}

int outlinesBuiltHere = 0;

// The thread that builds the whole table ends with its work: the font engines it makes (a size of
// each font the symbols use, large ones) go with it rather than staying with a thread of Qt's
// pool, in the window's memory, while that thread waits for more.
QThreadPool& wholeTablePool() {
    static QThreadPool pool;
    static const bool set = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(0);
        // The piece reads fonts: an application that quits while it runs waits for it before the
        // fonts go, as it does for Qt's own pool.
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    (void)set;
    return pool;
}

// The outline for a name, centred on the origin at the reference size; null for the placeholder.
const QPainterPath* pathFor(const QString& name) {
    QHash<QString, std::optional<QPainterPath>>& cache = builtPaths();
    const SymbolEntry* entry = findEntry(name);
    if (entry == nullptr) return nullptr;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // Built ahead and done: taken. Still being built: this one is built here rather than
        // waited for, as the piece may have many before it.
        takeAllPathsAhead(false);
        it = cache.find(name);
    }
    if (it == cache.end()) {
        std::optional<QPainterPath> path;
        if (const auto ahead = pathsAhead().take(name); ahead.valid()) path = ahead.get();
        if (!path) {
            ++outlinesBuiltHere;
            path = buildPath(*entry, MaterialFonts::shown());
        }
        it = cache.insert(name, std::move(path));
    }
    return it->has_value() ? &it->value() : nullptr;
}

// Starts building a symbol's outline on Qt's thread pool, with fonts of that thread's own, so that
// its first drawing finds it built: at start, before the main thread has fonts of its own. Only for
// symbols made of Material Icons glyphs.
void buildPathAhead(const QString& name) {
    const SymbolEntry* entry = findEntry(name);
    if (!entry || !madeOfMaterial(*entry) || fontsShown(*entry) || builtPaths().contains(name) ||
        pathsAhead().contains(name))
        return;
    pathsAhead().insert(name, startOnThreadPool([entry] {
                                  MaterialFonts fonts; // gone with the task, in the thread that made its engines
                                  return materialOnlyPath(*entry, fonts);
                              }).share());
}

// A symbol drawn once in one colour and size, placed as its centre falls into a device pixel.
struct SymbolKey {
    QString name;
    double scale;     // device pixels per reference unit
    qreal pixelRatio; // the device's
    int fractionX, fractionY;
    QRgb color;
    friend bool operator==(const SymbolKey&, const SymbolKey&) = default;
};

size_t qHash(const SymbolKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.name, k.scale, k.pixelRatio, k.fractionX, k.fractionY, k.color);
}

struct CachedSymbol {
    QPixmap pixmap;
    QPoint offset; // from the centre's device pixel to the pixmap's top-left corner
};

CachedSymbol renderSymbol(const SymbolKey& key, const QPainterPath& path) {
    const QRectF ink = path.boundingRect();
    const int marginX = static_cast<int>(std::ceil(ink.width() * key.scale / 2)) + 2;
    const int marginY = static_cast<int>(std::ceil(ink.height() * key.scale / 2)) + 2;
    QImage image(2 * marginX + 1, 2 * marginY + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QTransform toPixels =
        QTransform::fromTranslate(marginX + key.fractionX / 256.0, marginY + key.fractionY / 256.0)
            .scale(key.scale, key.scale)
            .translate(-ink.center().x(), -ink.center().y());
    fillInBands(image, toPixels.map(path), QColor::fromRgba(key.color));
    image.setDevicePixelRatio(key.pixelRatio);
    return {QPixmap::fromImage(std::move(image)), QPoint(-marginX, -marginY)};
}

// Cost in kilobytes.
QCache<SymbolKey, CachedSymbol>& renderedSymbols() {
    static QCache<SymbolKey, CachedSymbol> cache(16 * 1024);
    return cache;
}

const CachedSymbol& cachedSymbol(const SymbolKey& key, const QPainterPath& path) {
    QCache<SymbolKey, CachedSymbol>& cache = renderedSymbols();
    if (const CachedSymbol* symbol = cache.object(key)) return *symbol;
    auto* symbol = new CachedSymbol(renderSymbol(key, path));
    const qsizetype kilobytes =
        std::max<qsizetype>(1, qsizetype(symbol->pixmap.width()) * symbol->pixmap.height() * 4 / 1024);
    if (!cache.insert(key, symbol, kilobytes)) {
        static CachedSymbol last;
        last = renderSymbol(key, path);
        return last;
    }
    return *symbol;
}

// Where a picture of `color` centred on `centre` can be blitted. A translucent painter (a dimmed
// legend) counts too: its opacity is folded into the colour, and blit() then draws opaquely.
std::optional<DevicePlacement> placement(QPainter& painter, QPointF centre, QColor& color) {
    const qreal opacity = painter.opacity();
    if (opacity >= 1.0) return devicePlacement(painter, centre);
    if (opacity <= 0.0) return std::nullopt;
    painter.setOpacity(1.0);
    const std::optional<DevicePlacement> placed = devicePlacement(painter, centre);
    painter.setOpacity(opacity);
    if (placed) color.setAlphaF(color.alphaF() * float(opacity));
    return placed;
}

void blit(QPainter& painter, QPoint pixel, const QPixmap& pixmap) {
    const qreal opacity = painter.opacity();
    painter.setOpacity(1.0);
    drawAtDevicePixel(painter, pixel, pixmap);
    painter.setOpacity(opacity);
}

// The neutral stand-in for a name without an image: a thin rounded square, drawn once per size,
// colour and sub-pixel offset of its centre, like the images.
struct PlaceholderKey {
    double side;
    double penWidth;
    qreal pixelRatio;
    int fractionX, fractionY;
    QRgb color;
    friend bool operator==(const PlaceholderKey&, const PlaceholderKey&) = default;
};

size_t qHash(const PlaceholderKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.side, k.penWidth, k.pixelRatio, k.fractionX, k.fractionY, k.color);
}

// The square centred on `centre` in the painter's coordinates.
void strokePlaceholder(QPainter& painter, QPointF centre, double side, double penWidth, const QColor& stroke) {
    QRectF box(0, 0, side - penWidth, side - penWidth);
    box.moveCenter(centre);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(stroke, penWidth));
    painter.setBrush(Qt::NoBrush);
    // In bands: a stroke of many spans would otherwise be handed to Qt's thread pool.
    paintInBands(painter, box.adjusted(-penWidth, -penWidth, penWidth, penWidth),
                 [&] { painter.drawRoundedRect(box, side * 0.2, side * 0.2); });
    painter.restore();
}

CachedSymbol renderPlaceholder(const PlaceholderKey& key) {
    const int margin = static_cast<int>(std::ceil((key.side / 2 + key.penWidth) * key.pixelRatio)) + 2;
    QImage image(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(margin + key.fractionX / 256.0, margin + key.fractionY / 256.0);
        painter.scale(key.pixelRatio, key.pixelRatio);
        strokePlaceholder(painter, QPointF(0, 0), key.side, key.penWidth, QColor::fromRgba(key.color));
    }
    image.setDevicePixelRatio(key.pixelRatio);
    return {QPixmap::fromImage(std::move(image)), QPoint(-margin, -margin)};
}

void paintPlaceholder(QPainter& painter, const QRectF& rect, const QColor& color, qreal pixelSize) {
    const qreal side = std::min(pixelSize * 0.6, std::min(rect.width(), rect.height()) * 0.9);
    if (side <= 0) return;
    QColor stroke = color;
    stroke.setAlphaF(color.alphaF() * 0.6F);
    const qreal width = std::max(1.0, side / 10.0);
    QColor folded = stroke;
    if (const auto placed = placement(painter, rect.center(), folded)) {
        static QCache<PlaceholderKey, CachedSymbol> cache(256);
        const PlaceholderKey key{side, width, placed->scale, placed->fractionX, placed->fractionY, folded.rgba()};
        CachedSymbol* symbol = cache.object(key);
        if (symbol == nullptr) {
            symbol = new CachedSymbol(renderPlaceholder(key));
            cache.insert(key, symbol);
        }
        blit(painter, placed->pixel + symbol->offset, symbol->pixmap);
        return;
    }
    strokePlaceholder(painter, rect.center(), side, width, stroke);
}

class SymbolIconEngine : public QIconEngine {
public:
    // An icon is made well before it is first drawn: its outline is built meanwhile.
    SymbolIconEngine(QString name, std::optional<QColor> color) : name_(std::move(name)), color_(color) {
        const QCoreApplication* application = QCoreApplication::instance();
        if (application && QThread::currentThread() == application->thread()) buildPathAhead(name_);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        SymbolImage::paint(*painter, rect, name_, colorFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const qreal dpr = scale > 0 ? scale : 1.0;
        QPixmap pixmap(size * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        SymbolImage::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), name_, colorFor(mode));
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("kq.symbol"); }
    QString iconName() override { return name_; }
    bool isNull() override { return false; }

private:
    QColor colorFor(QIcon::Mode mode) const {
        if (color_) {
            QColor color = *color_;
            if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * 0.4F);
            return color;
        }
        const QPalette palette = QApplication::palette();
        switch (mode) {
        case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::ButtonText);
        case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
        default: return palette.color(QPalette::Active, QPalette::ButtonText);
        }
    }

    QString name_;
    std::optional<QColor> color_;
};

} // namespace

bool SymbolImage::isKnown(const QString& name) { return findEntry(name) != nullptr; }

bool SymbolImage::isAvailable(const QString& name) { return pathFor(name) != nullptr; }

void SymbolImage::buildOutlinesAhead() {
    if (allPathsAhead().valid()) return;
    std::vector<const SymbolEntry*> wanted;
    for (const SymbolEntry& entry : kSymbols) {
        const QString name = QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        if (!builtPaths().contains(name) && !pathsAhead().contains(name)) wanted.push_back(&entry);
    }
    if (wanted.empty()) return;
    const auto buildAll = [wanted] {
        MaterialFonts fonts; // gone with the piece, in the thread that made its engines
        AllPaths built;
        for (const SymbolEntry* entry : wanted)
            built.insert(QString::fromUtf8(entry->name.data(), static_cast<qsizetype>(entry->name.size())),
                         buildPath(*entry, fonts));
        return built;
    };
    allPathsAhead() = startOnThreadPool(buildAll, &wholeTablePool()).share();
}

void SymbolImage::finishOutlinesAhead() { takeAllPathsAhead(true); }

int SymbolImage::outlinesBuiltOnThisThread() { return outlinesBuiltHere; }

void SymbolImage::forgetOutlines() {
    if (allPathsAhead().valid()) std::exchange(allPathsAhead(), {}).wait();
    for (const auto& pending : std::as_const(pathsAhead())) pending.wait();
    pathsAhead().clear();
    builtPaths().clear();
    renderedSymbols().clear();
    MaterialFonts::shown().clear();
}

QStringList SymbolImage::knownNames() {
    QStringList names;
    names.reserve(static_cast<qsizetype>(kSymbols.size()));
    for (const SymbolEntry& entry : kSymbols)
        names.append(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
    return names;
}

void SymbolImage::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                        qreal pixelSize) {
    if (pixelSize <= 0 || rect.isEmpty()) return;
    const QPainterPath* path = pathFor(name);
    if (path == nullptr) {
        paintPlaceholder(painter, rect, color, pixelSize);
        return;
    }
    const QRectF ink = path->boundingRect();
    qreal scale = pixelSize / kReferenceSize;
    if (ink.width() * scale > rect.width() || ink.height() * scale > rect.height())
        scale = std::min(rect.width() / ink.width(), rect.height() / ink.height());
    QColor folded = color;
    if (const auto placed = placement(painter, rect.center(), folded)) {
        const SymbolKey key{name,         scale * placed->scale, placed->scale, placed->fractionX, placed->fractionY,
                            folded.rgba()};
        const CachedSymbol& symbol = cachedSymbol(key, *path);
        blit(painter, placed->pixel + symbol.offset, symbol.pixmap);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-ink.center());
    painter.fillPath(*path, color);
    painter.restore();
}

void SymbolImage::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
    paint(painter, rect, name, color, std::min(rect.width(), rect.height()));
}

QPixmap SymbolImage::pixmap(const QString& name, int pixelSize, const QColor& color, qreal dpr) {
    if (pixelSize <= 0) return {};
    if (dpr <= 0) dpr = 1;
    const int device = static_cast<int>(std::ceil(pixelSize * dpr));
    QPixmap pixmap(device, device);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
    return pixmap;
}

QIcon SymbolImage::icon(const QString& name) { return QIcon(new SymbolIconEngine(name, std::nullopt)); }

QIcon SymbolImage::icon(const QString& name, const QColor& color) { return QIcon(new SymbolIconEngine(name, color)); }

} // namespace kq
