/*
 * Finds a sample layout's files by sample and region and turns them into a picture or a decoded
 * configuration. Both files share one base name and differ only in their ending. A missing picture
 * comes back as a null pixmap, while a configuration that can't be had comes back as a result with
 * an error text naming the sample and region.
 */
#include "app/library/SampleResources.h"

#include <QFile>
#include <QFileInfo>

#include "app/support/AppResources.h"
#include "store/SampleLayouts.h"

namespace kq {
namespace {

QString baseName(StoredConfiguration sample, KeycodeRegion region) {
    return QString::fromStdString(resourceName(sample, region));
}

} // namespace

QString sampleResourceFolder() {
    // Runs before the path is handed out; a call that passes its own folder skips this, since a
    // default argument is evaluated only when it is used.
    ensureAppResources();
    return QStringLiteral(":/keyquilt/samples");
}

std::optional<QString> sampleResourcePath(StoredConfiguration sample, KeycodeRegion region, const QString& folder) {
    const QString path = folder + QLatin1Char('/') + baseName(sample, region) + QStringLiteral(".json");
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QPixmap samplePicture(StoredConfiguration sample, KeycodeRegion region, const QString& folder) {
    const QString path = folder + QLatin1Char('/') + baseName(sample, region) + QStringLiteral(".png");
    if (!QFileInfo(path).isFile()) return {};
    return QPixmap(path);
}

ConfigurationFileResult loadSampleConfiguration(StoredConfiguration sample, KeycodeRegion region,
                                                const QString& folder) {
    const auto path = sampleResourcePath(sample, region, folder);
    const std::string described = "The sample layout \"" + std::string(displayName(sample)) + "\" (" +
                                  std::string(sampleRegionSuffix(region)) + ")";
    // Tested before the path, so a sample that is not included is reported as that and not as
    // missing.
    if (!isSampleIncluded(sample))
        return {nullptr, described + " is not included in Keyquilt: no description of its key arrangement could be "
                                     "found."};
    if (!path) return {nullptr, described + " is missing from this copy of Keyquilt."};
    QFile file(*path);
    // The size is tested before anything is read into memory; a file of exactly the limit still
    // passes.
    if (file.size() > qint64(maxConfigurationFileSize)) return {nullptr, described + " is too large."};
    if (!file.open(QIODevice::ReadOnly)) return {nullptr, described + " could not be read."};
    const QByteArray bytes = file.readAll();
    ConfigurationFileResult result =
        readConfigurationFileBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!result) result.error = described + " could not be read: " + result.error;
    return result;
}

} // namespace kq
