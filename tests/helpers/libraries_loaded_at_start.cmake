# cmake -DREADELF=... -DAPP=... -P libraries_loaded_at_start.cmake
# Fails when the executable names a library that its first frame does not need: those are loaded
# (and relocated) at every start. libzip, and the libcrypto, bz2, lzma and zstd it brings, are
# loaded when a ZIP archive is first read (src/store/ZipLibrary.h).
execute_process(COMMAND ${READELF} -d ${APP} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${APP}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
foreach(line ${needed})
  if(line MATCHES "libzip|libcrypto|libbz2|liblzma|libzstd")
    message(FATAL_ERROR "${APP} is linked to a library only a ZIP import needs: ${line}")
  endif()
endforeach()
list(LENGTH needed count)
message(STATUS "${count} libraries named, none only a ZIP import needs")
