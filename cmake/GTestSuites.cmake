# Read by ctest when it starts (see tests/CMakeLists.txt): lists the unit tests
# that SW_GTEST_FILTER selects and adds one entry per GoogleTest suite, each
# running its suite in one process. Where every start of the test program costs
# a second (Wine) or runs emulated (qemu), this keeps the starts few and lets a
# suite's tests share what they memoise, such as derived keys.
#
# With SW_GTEST_EACH_TEST on, each test of the group is an entry of its own
# instead, for groups of a few long tests that are to run side by side.
#
# Set by the includer: SW_GTEST_GROUP, SW_GTEST_FILTER, SW_GTEST_LABELS,
# SW_GTEST_COMMAND (emulator and program), SW_GTEST_WORKING_DIRECTORY, SW_GTEST_COST,
# SW_GTEST_EACH_TEST.
execute_process(COMMAND ${SW_GTEST_COMMAND} --gtest_list_tests --gtest_filter=${SW_GTEST_FILTER}
                WORKING_DIRECTORY ${SW_GTEST_WORKING_DIRECTORY}
                OUTPUT_VARIABLE sw_listing RESULT_VARIABLE sw_status ERROR_QUIET TIMEOUT 300)
set(sw_entries "")
if(sw_status EQUAL 0)
  string(REPLACE "\n" ";" sw_lines "${sw_listing}")
  set(sw_suite "")
  foreach(sw_line IN LISTS sw_lines)
    # A suite's line, e.g. "SHAContext/SHA1.  # TypeParam = ..."; its tests are indented.
    if(sw_line MATCHES "^([A-Za-z0-9_/]+)\\.")
      set(sw_suite ${CMAKE_MATCH_1})
      if(NOT SW_GTEST_EACH_TEST)
        list(APPEND sw_entries "${sw_suite}|${sw_suite}.*")
      endif()
    elseif(SW_GTEST_EACH_TEST AND sw_suite AND sw_line MATCHES "^  ([A-Za-z0-9_/]+)")
      list(APPEND sw_entries "${sw_suite}.${CMAKE_MATCH_1}|${sw_suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
if(NOT sw_entries)
  # A program that cannot be listed, such as one that cannot start here, runs
  # the whole group as one entry, which then fails or is skipped (exit 77).
  set(sw_entries "${SW_GTEST_GROUP}|${SW_GTEST_FILTER}")
endif()
foreach(sw_entry IN LISTS sw_entries)
  string(REGEX REPLACE "\\|.*" "" sw_name "${sw_entry}")
  string(REGEX REPLACE "^[^|]*\\|" "" sw_filter "${sw_entry}")
  add_test(unit.${sw_name} ${SW_GTEST_COMMAND} --gtest_filter=${sw_filter})
  set_tests_properties(unit.${sw_name} PROPERTIES LABELS "${SW_GTEST_LABELS}" SKIP_RETURN_CODE 77
                       TIMEOUT 1800 COST ${SW_GTEST_COST}
                       WORKING_DIRECTORY ${SW_GTEST_WORKING_DIRECTORY})
endforeach()
