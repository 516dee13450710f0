#pragma once

// libzip, loaded the first time a ZIP archive is read. Linked to the executable it was loaded at
// every start, and with it libcrypto, bz2, lzma and zstd, though only an import of a ZIP archive
// uses it. Only the functions the ZIP reader calls are looked up; their types come from libzip's
// own header, so a mismatch does not compile.

#include <zip.h>

#include <string>

namespace kq {

struct ZipLibrary {
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_code_zip) error_code_zip;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_error) get_error;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_get_error) file_get_error;
};

// The library as the process loads it, once (safe from any thread): null when it cannot be
// loaded, with `why` (when given) saying what is missing.
const ZipLibrary* zipLibrary(std::string* why = nullptr);

// Loads the library file `name` and looks up its functions: null, with `why`, when the file or
// one of the functions is missing. What zipLibrary() does with libzip's own name.
const ZipLibrary* loadZipLibrary(const char* name, std::string* why);

} // namespace kq
