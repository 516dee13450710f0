#include "platform/FontConfigurationAhead.h"

#include <system_error>

#ifdef KEYQUILT_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kq {

FontConfigurationAhead::FontConfigurationAhead() {
#ifdef KEYQUILT_HAS_FONTCONFIG
    // The default configuration, the one Qt's font database asks for; one that fails to load
    // is left for Qt to try again and report, as is the loading when no thread can be had.
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
#endif
}

FontConfigurationAhead::~FontConfigurationAhead() { wait(); }

void FontConfigurationAhead::wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace kq
