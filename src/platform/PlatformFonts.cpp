#include "platform/PlatformFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace kq::PlatformFonts {
namespace {

// The family if the system already knows it; otherwise the first family of the first of `paths`
// that loads. Empty when neither works.
QString resolve(const QString& family, const QStringList& paths, bool preferFile) {
    auto fromFiles = [&]() -> QString {
        for (const QString& path : paths) {
            if (!QFile::exists(path)) continue;
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.contains(family)) return family;
            if (!families.isEmpty()) return families.first();
        }
        return {};
    };
    if (preferFile) {
        if (QString loaded = fromFiles(); !loaded.isEmpty()) return loaded;
        return QFontDatabase::hasFamily(family) ? family : QString();
    }
    if (QFontDatabase::hasFamily(family)) return family;
    return fromFiles();
}

} // namespace

QString materialFile() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QString material() {
    // The icon font is loaded from its file so that it is found even where fontconfig does not
    // index it.
    static const QString family = resolve(QStringLiteral("Material Icons"), {materialFile()}, true);
    return family;
}

QString sans() {
    static const QString family = resolve(QStringLiteral("DejaVu Sans"),
                                          {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}, false);
    return family;
}

QString mono() {
    static const QString family =
        resolve(QStringLiteral("DejaVu Sans Mono"),
                {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")}, false);
    return family;
}

QString cjk() {
    static const QString family =
        resolve(QStringLiteral("Noto Sans CJK JP"),
                {QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")}, false);
    return family;
}

QString textOrDefault() {
    const QString family = sans();
    return family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : family;
}

} // namespace kq::PlatformFonts
