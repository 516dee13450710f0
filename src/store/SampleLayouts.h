#pragma once

// The content of the sample layouts: each alternative layout as a table of key changes (the key
// printed on a US keyboard and the character it types instead), and the configuration built from
// it for a region. The committed sample files are sampleFileText() of every included sample and
// region, written by the sample writer under tools/; the tests check that they still match.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keycodes/FromKeycode.h"
#include "keycodes/KeycodeRegion.h"
#include "keycodes/ToKeycode.h"
#include "store/StoredConfiguration.h"

namespace kq {

class Configuration;

// One changed key: the unshifted legend of the key on a US keyboard and the character it types.
struct SampleKeyChange {
    char usKey;
    char output;
};

// The layout's key changes in keyboard order; none for the layer sample and for a layout whose
// arrangement is not known.
std::vector<SampleKeyChange> sampleKeyChanges(StoredConfiguration sample);

// Whether the application comes with the sample's files. onik is listed but not included: no
// description of its key arrangement could be found.
bool isSampleIncluded(StoredConfiguration sample);

// The key in the same physical place as the US key with legend `usKey`, on a keyboard of the
// region (on JIS the US "[" is the "@" key, for instance). Letters, digits and the punctuation of
// the main block; nothing for any other character.
std::optional<FromKeycode> physicalKey(char usKey, KeycodeRegion region);

// The target that types `character` unshifted; nothing for a character no target types alone.
std::optional<ToKeycode> typingKey(char character);

// The name of the sample's configuration ("Colemak (US)").
std::string sampleConfigurationName(StoredConfiguration sample, KeycodeRegion region);

// A new configuration holding the sample for the region: the basic template of the region
// (built-in size, function-key row) exporting for that region, with the layout's key changes as
// remaps on the base layer of the default condition. On JIS the changes are fitted to the JIS
// keys so that the layout takes no character away that it keeps on a US keyboard. Nothing for a
// sample that is not included.
std::shared_ptr<Configuration> makeSampleConfiguration(StoredConfiguration sample, KeycodeRegion region);

// The sample's configuration file, byte for byte as committed: the file coding of
// makeSampleConfiguration() with its identifiers replaced by ones derived from the resource name,
// so that writing the files again gives the same bytes. Empty for a sample that is not included.
std::string sampleFileText(StoredConfiguration sample, KeycodeRegion region);

} // namespace kq
