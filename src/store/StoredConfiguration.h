#pragma once

// The sample layouts that come with the application: thirteen alternative keyboard layouts and a
// layer demonstration, each as a configuration file (and a picture) per keyboard region. The
// files are resources named "<base>_<JIS|US|UK>".

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keycodes/KeycodeRegion.h"

namespace kq {

enum class StoredConfiguration : std::uint8_t {
    onishi,
    onik,
    wakasagi,
    astarte,
    eucalyn,
    m_shiki,
    dvorakJP,
    mtgap,
    colemak,
    workman,
    dvorak,
    poqtea,
    uciea_vanilla,
    layerSample,
};

inline constexpr std::size_t kStoredConfigurationCount = 14;

// In declaration order.
const std::array<StoredConfiguration, kStoredConfigurationCount>& allStoredConfigurations();

// The case name ("m_shiki").
std::string_view caseName(StoredConfiguration sample);

// The name shown in the list ("M shiki").
std::string_view displayName(StoredConfiguration sample);
// The base of the resource names ("M_Shiki").
std::string_view resourceBase(StoredConfiguration sample);
// The suffix of a region in resource names and the sample pane's picker: "JIS", "US", "UK".
std::string_view sampleRegionSuffix(KeycodeRegion region);
// The resource base, "_" and the region's suffix ("M_Shiki_US"); the name of the sample's
// configuration file (with ".json") and of its picture.
std::string resourceName(StoredConfiguration sample, KeycodeRegion region);
// The address of a web page about the layout.
std::string_view descriptionURL(StoredConfiguration sample);

} // namespace kq
