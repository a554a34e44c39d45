# Every CTest entry of the build ends after a TIMEOUT of its own, so that a test that hangs fails
# the suite instead of holding it to CI's limit. runner_test_shards gives one to every entry it
# makes; this finds an entry made any other way without one.
#
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P Test_Timeouts.cmake
#   cmake -DLISTING=<file> -DEXPECT=<names> -P Test_Timeouts.cmake
#
# The entries come from ctest's listing of the build folder (ctest --show-only=json-v1), or from
# a listing saved in a file. The check fails naming each entry without a TIMEOUT; given EXPECT
# (names apart by commas), it fails unless exactly the entries EXPECT names lack one.
if(DEFINED LISTING)
  file(READ ${LISTING} listing)
else()
  execute_process(COMMAND ${CTEST} --test-dir ${BUILD} --show-only=json-v1 OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest could not list the entries of ${BUILD}: ${status}")
  endif()
endif()

string(JSON count LENGTH "${listing}" tests)
set(lacking "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} name)
    set(timeout "")
    string(JSON properties ERROR_VARIABLE none LENGTH "${listing}" tests ${index} properties)
    if(NOT none AND properties GREATER 0)
      math(EXPR lastProperty "${properties} - 1")
      foreach(property RANGE ${lastProperty})
        string(JSON key GET "${listing}" tests ${index} properties ${property} name)
        if(key STREQUAL "TIMEOUT")
          string(JSON timeout GET "${listing}" tests ${index} properties ${property} value)
        endif()
      endforeach()
    endif()
    if(NOT timeout GREATER 0)
      list(APPEND lacking ${name})
    endif()
  endforeach()
endif()

if(DEFINED EXPECT)
  string(REPLACE "," ";" EXPECT "${EXPECT}")
  if(NOT "${lacking}" STREQUAL "${EXPECT}")
    message(FATAL_ERROR "the entries without a TIMEOUT are \"${lacking}\", not \"${EXPECT}\"")
  endif()
  message(STATUS "the entries without a TIMEOUT are found: ${lacking}")
elseif(lacking)
  list(JOIN lacking "\n  " names)
  message(FATAL_ERROR "these CTest entries have no TIMEOUT (runner_test_shards gives one):\n  ${names}")
else()
  message(STATUS "all ${count} CTest entries have a TIMEOUT")
endif()
