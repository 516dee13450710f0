// Writes the sample layouts into a resource folder: one configuration file per sample and
// region, and with --pictures one PNG of each, drawn by the editor's keyboard view.
//
//   keyquilt_write_samples <folder>              configuration files only
//   keyquilt_write_samples <folder> --pictures   configuration files and pictures
//
// The files are exactly what the tests regenerate and compare; the pictures are not compared
// (fonts differ between machines). Run it offscreen: QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

#include "SamplePictures.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"
#include "store/SampleLayouts.h"

using namespace kq;

namespace {

constexpr int kPictureWidth = 1000;

bool writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && file.flush();
}

// The layer sample shows its base layer and the layer its held key gives; the others their base
// layer alone.
std::vector<PictureLayer> pictureLayers(StoredConfiguration sample) {
    if (sample != StoredConfiguration::layerSample) return {PictureLayer{}};
    return {{Layer::layer0, QStringLiteral("Base layer")},
            {Layer::layer2, QStringLiteral("Layer 2: hold Caps Lock (G: number layer on)")}};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    bool pictures = arguments.removeAll(QStringLiteral("--pictures")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: keyquilt_write_samples <folder> [--pictures]\n");
        return 2;
    }
    const QDir folder(arguments.front());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }

    int failures = 0;
    for (StoredConfiguration sample : allStoredConfigurations()) {
        if (!isSampleIncluded(sample)) continue;
        for (KeycodeRegion region : kAllKeycodeRegions) {
            const QString name = QString::fromStdString(resourceName(sample, region));
            const std::string text = sampleFileText(sample, region);
            // What is written must read back as a configuration.
            if (text.empty() || !decodeConfigurationFile(text)) {
                std::fprintf(stderr, "%s: the configuration could not be written\n", qPrintable(name));
                ++failures;
                continue;
            }
            if (!writeFile(folder.filePath(name + QStringLiteral(".json")), text)) {
                std::fprintf(stderr, "%s.json: cannot write\n", qPrintable(name));
                ++failures;
                continue;
            }
            if (!pictures) continue;
            // Drawn from the file just written, as the application would read it.
            const SamplePicture picture =
                drawSamplePicture(decodeConfigurationFile(text).configuration, kPictureWidth, pictureLayers(sample));
            if (picture.image.isNull()) {
                // Whatever stopped this picture stops the others too.
                std::fprintf(stderr, "%s.png: %s; no pictures drawn\n", qPrintable(name), qPrintable(picture.error));
                ++failures;
                pictures = false;
                continue;
            }
            if (!picture.image.save(folder.filePath(name + QStringLiteral(".png")))) {
                std::fprintf(stderr, "%s.png: cannot write\n", qPrintable(name));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
