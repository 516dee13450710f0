#pragma once

// Where the sample layouts live: a configuration file and a picture per sample and region, named
// by resourceName() ("Onishi_US.json", "Onishi_US.png"), in the application's resources.

#include <QPixmap>
#include <QString>

#include <optional>

#include "keycodes/KeycodeRegion.h"
#include "store/ConfigurationFileCoding.h"
#include "store/StoredConfiguration.h"

namespace kq {

// The resource folder of the samples.
QString sampleResourceFolder();

// The sample's configuration file in `folder`; nothing when there is none.
std::optional<QString> sampleResourcePath(StoredConfiguration sample, KeycodeRegion region,
                                          const QString& folder = sampleResourceFolder());

// The sample's picture; a null pixmap when there is none.
QPixmap samplePicture(StoredConfiguration sample, KeycodeRegion region, const QString& folder = sampleResourceFolder());

// Reads and decodes the sample's configuration file; says so when the sample is missing.
ConfigurationFileResult loadSampleConfiguration(StoredConfiguration sample, KeycodeRegion region,
                                                const QString& folder = sampleResourceFolder());

} // namespace kq
