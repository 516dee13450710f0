#include "platform/FontConfigurationAhead.h"

#ifdef KEYQUILT_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kq {

FontConfigurationAhead::FontConfigurationAhead() {
#ifdef KEYQUILT_HAS_FONTCONFIG
    // The default configuration, the one Qt's font database asks for; one that fails to load
    // is left for Qt to try again and report.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontConfigurationAhead::~FontConfigurationAhead() { wait(); }

void FontConfigurationAhead::wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace kq
