/*
 * Fills a table of libzip's functions by looking them up by name in the library file at run time.
 * loadZipLibrary makes one attempt and gives a complete table or null, while zipLibrary makes that
 * attempt once per process and keeps its outcome, the failure text included.
 */
#include "store/ZipLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace kq {

namespace {

// Function is deduced from the table's member, so the address takes that member's type; nothing
// checks that the name belongs to it.
template <class Function>
bool lookUp(void* handle, const char* name, Function& function, std::string* why) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function) return true;
    if (why) *why = std::string("it has no function ") + name;
    return false;
}

struct Loaded {
    const ZipLibrary* library = nullptr;
    std::string why;
};

} // namespace

const ZipLibrary* loadZipLibrary(const char* name, std::string* why) {
    // Kept loaded for the rest of the process: its functions are used from then on.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (why) {
            // dlerror() clears the message as it returns it, so it is called once and kept.
            const char* error = dlerror();
            *why = error ? error : std::string(name) + " could not be loaded";
        }
        return nullptr;
    }
    auto library = std::make_unique<ZipLibrary>();
    ZipLibrary& z = *library;
    // The chain stops at the first missing function, so the reason names that one.
    const bool complete =
        lookUp(handle, "zip_error_init", z.error_init, why) && lookUp(handle, "zip_error_fini", z.error_fini, why) &&
        lookUp(handle, "zip_error_strerror", z.error_strerror, why) &&
        lookUp(handle, "zip_error_code_zip", z.error_code_zip, why) &&
        lookUp(handle, "zip_source_buffer_create", z.source_buffer_create, why) &&
        lookUp(handle, "zip_source_free", z.source_free, why) &&
        lookUp(handle, "zip_open_from_source", z.open_from_source, why) &&
        lookUp(handle, "zip_discard", z.discard, why) && lookUp(handle, "zip_get_error", z.get_error, why) &&
        lookUp(handle, "zip_get_num_entries", z.get_num_entries, why) &&
        lookUp(handle, "zip_stat_init", z.stat_init, why) && lookUp(handle, "zip_stat_index", z.stat_index, why) &&
        lookUp(handle, "zip_file_get_external_attributes", z.file_get_external_attributes, why) &&
        lookUp(handle, "zip_fopen_index", z.fopen_index, why) && lookUp(handle, "zip_fread", z.fread, why) &&
        lookUp(handle, "zip_fclose", z.fclose, why) && lookUp(handle, "zip_file_get_error", z.file_get_error, why);
    if (!complete) {
        // The incomplete table is freed on return, so no address into the library is left in use.
        dlclose(handle);
        return nullptr;
    }
    return library.release();
}

const ZipLibrary* zipLibrary(std::string* why) {
    // Initialised by the first caller while other threads wait; a failure is kept too, and not
    // tried again.
    static const Loaded loaded = [] {
        Loaded result;
        result.library = loadZipLibrary(KEYQUILT_LIBZIP_NAME, &result.why);
        return result;
    }();
    if (!loaded.library && why) *why = loaded.why;
    return loaded.library;
}

} // namespace kq
