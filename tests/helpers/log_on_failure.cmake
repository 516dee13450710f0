# cmake -DTESTS=core_tests -P log_on_failure.cmake
# A passing test prints nothing to standard error, however much it logs (the export logs thousands
# of lines); a failing one shows its own log lines after its failure, an aborting one as it ends.
execute_process(COMMAND ${TESTS} --gtest_filter=TestLog.*:RuleDocument.*
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE printed)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tests failed (${status}): ${printed}")
endif()
if(NOT printed STREQUAL "")
  message(FATAL_ERROR "passing tests printed to standard error:\n${printed}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env KEYQUILT_FAIL_ON_PURPOSE=1 ${TESTS} --gtest_filter=TestLog.*
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE printed)
if(status EQUAL 0)
  message(FATAL_ERROR "a test made to fail passed")
endif()
if(NOT printed STREQUAL "The log of TestLog.ShownOnlyOnFailure:\nA line of the log\n")
  message(FATAL_ERROR "a failing test should show its log, but standard error held:\n${printed}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env KEYQUILT_FAIL_ON_PURPOSE=abort ${TESTS} --gtest_filter=TestLog.*
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE printed)
if(status EQUAL 0 OR NOT printed MATCHES "The log of TestLog.ShownOnlyOnFailure:\nA line of the log\n")
  message(FATAL_ERROR "a test that aborts should show its log, but standard error held:\n${printed}")
endif()
message(STATUS "passing tests print nothing to standard error; a failing or aborting one shows its log")
