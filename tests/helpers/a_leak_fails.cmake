# cmake -DPROGRAM=... -P a_leak_fails.cmake
# Passes when PROGRAM (leak_on_purpose.cpp) is stopped by LeakSanitizer naming its leak, under the
# environment of the run: a widget test that leaks then fails as well. Qt's crash handler is off,
# as the debugger it starts would add seconds and nothing to read.
execute_process(COMMAND ${PROGRAM} -nocrashhandler RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE said)
if(status STREQUAL "0")
  message(FATAL_ERROR "A widget test that leaks passed: leak checking is off or a suppression hides the leak "
                      "(ASAN_OPTIONS=$ENV{ASAN_OPTIONS}, LSAN_OPTIONS=$ENV{LSAN_OPTIONS}).\n${out}${said}")
endif()
if(NOT said MATCHES "LeakSanitizer: detected memory leaks" OR NOT said MATCHES "LeakOnPurpose::leaks")
  message(FATAL_ERROR "A widget test that leaks failed (${status}) without the leak reported:\n${out}${said}")
endif()
message(STATUS "The leak failed its test (${status})")
