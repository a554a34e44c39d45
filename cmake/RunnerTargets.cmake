# Helpers shared by the subsystem folders.

# runner_read_layers(): RUNNER_LAYERS, the folders of src/ bottom up, read from src/layers.txt
# (tools/layer-check.sh reads the same file).
macro(runner_read_layers)
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/layers.txt RUNNER_LAYERS REGEX "^[a-z]")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/src/layers.txt)
endmacro()

# runner_library(<name> [DEPS <libs>...] [EXCLUDE <files>...])
# Builds every .cpp below the calling folder, except the EXCLUDE files (relative to the folder),
# into the static library runner_<name>, linked with the DEPS and with the library of the folder
# below it in src/layers.txt (and so with every folder below it, and none above). The folders are
# made bottom up, so the library below already exists.
function(runner_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  list(FIND RUNNER_LAYERS ${name} position)
  if(position LESS 0)
    message(FATAL_ERROR "src/${name} is not listed in src/layers.txt")
  endif()
  set(below "")
  if(position GREATER 0)
    math(EXPR position "${position} - 1")
    list(GET RUNNER_LAYERS ${position} below)
    set(below runner_${below})
  endif()
  add_library(runner_${name} STATIC ${sources})
  target_include_directories(runner_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(runner_${name} PUBLIC ${below} ${ARG_DEPS} Threads::Threads)
endfunction()

# runner_layer_link_checks(): for each folder of src/layers.txt an executable that links the
# folder's library whole with the libraries below it and nothing else: a library that calls into
# a folder above it leaves that symbol undefined, and the build stops there, whichever linker.
function(runner_layer_link_checks)
  set(main ${CMAKE_BINARY_DIR}/layer_link_check_main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  foreach(layer ${RUNNER_LAYERS})
    add_executable(layer_link_${layer} ${main})
    target_link_libraries(layer_link_${layer} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,runner_${layer}>")
    # Only the link matters: the program is never run, so it is written without its symbols.
    target_link_options(layer_link_${layer} PRIVATE LINKER:--strip-all)
    set_target_properties(layer_link_${layer} PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_link)
  endforeach()
endfunction()

# runner_link_all(<target>): links the top folder's library, and through it every other one, in
# the order of src/layers.txt: each library before the ones below it. lld reports (and so stops at)
# a reference that must fetch from a library earlier in that line, as a linker that reads each
# library once would fail it; the layer link checks above also catch a call up the order that the
# linker resolves from code it has already taken.
function(runner_link_all target)
  list(GET RUNNER_LAYERS -1 top)
  target_link_libraries(${target} PRIVATE runner_${top})
endfunction()

# runner_test_code(<target>): compiles a target of test code (the test executables, their shared
# support) as such. In a build that has the sanitizers on, test code is compiled without
# optimisation: it is mostly assertions, and its compilation is most of the build. For the same
# reason it leaves out the checks whose code is most of a test unit's at -O0 and that find little
# in it: the undefined-behaviour checks that guard every member access (null, alignment and
# dynamic type) and every pointer step, and AddressSanitizer's guards around the test functions'
# own locals. A null access still crashes the test, the heap and the globals keep their guards,
# and the code under test keeps every check. Its sources are batched RUNNER_TEST_UNITY_BATCH at a
# time: at -O0 a batch costs mostly the headers and the inline functions every batch compiles
# again, so fewer, larger batches cost less.
function(runner_test_code target)
  if(RUNNER_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=alignment,null,vptr,pointer-overflow)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE --param=asan-stack=0)
    endif()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${RUNNER_TEST_UNITY_BATCH})
endfunction()

# runner_test_suite(<name> TIMEOUT <seconds> [FOLDERS <folder>...] [SHARDS <n>] [SOLO <test>...]
#                   [SOLO_TIMEOUT <seconds>] [COST <n>] [LIBS <libs>...] [ENVIRONMENT <VAR=value>...])
# Builds every .cpp below tests/<name>/, and below each of the FOLDERS of tests/ (a small folder's
# tests join a neighbour's executable, which saves a link), into one GoogleTest executable
# <name>_tests, linked with every subsystem library and the shared test support (tests/support/),
# and registers it with runner_test_shards (SHARDS defaults to 1); its code is compiled as
# runner_test_code says.
function(runner_test_suite name)
  cmake_parse_arguments(ARG "" "SHARDS;COST;TIMEOUT;SOLO_TIMEOUT" "FOLDERS;SOLO;LIBS;ENVIRONMENT" ${ARGN})
  set(sources "")
  foreach(folder ${name} ${ARG_FOLDERS})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  # A programs/ folder holds stand-alone executables the tests run, each built on its own.
  list(FILTER sources EXCLUDE REGEX "/programs/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  runner_link_all(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest)
  if(TARGET runner_test_support)
    target_link_libraries(${name}_tests PRIVATE runner_test_support)
  endif()
  runner_test_code(${name}_tests)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1000)
  endif()
  if(NOT ARG_SOLO_TIMEOUT)
    set(ARG_SOLO_TIMEOUT ${ARG_TIMEOUT})
  endif()
  runner_test_shards(${name}_tests SHARDS ${ARG_SHARDS} SOLO ${ARG_SOLO} COST ${ARG_COST} TIMEOUT ${ARG_TIMEOUT}
                     SOLO_TIMEOUT ${ARG_SOLO_TIMEOUT} ENVIRONMENT ${ARG_ENVIRONMENT})
endfunction()

# runner_test_shards(<target> TIMEOUT <seconds> [SHARDS <n>] [SOLO <test>...] [SOLO_TIMEOUT <seconds>]
#                    [COST <n>] [ENVIRONMENT <VAR=value>...])
# Registers a GoogleTest executable with CTest as <n> shards, "<target>/<i>of<n>": each shard is one
# process that runs every n-th test (GoogleTest's own sharding), so the suite does not pay a
# process start per test. A failing test names itself in its shard's output ("[  FAILED  ]"), and a
# crash shows the test it happened in (the last "[ RUN      ]" line). Each SOLO test (a full
# name, Suite.Test) runs apart as a test of its own with COST (the long runs: CTest starts the
# costliest first). Every process writes its results to test-results/<entry>.xml in the build
# folder (tools/suite-cost.sh counts the tests that ran from them).
# Every entry ends after its TIMEOUT (a shard's; SOLO_TIMEOUT for a solo test, by default the
# same): about twice the longest time it took on two cores, so that one that hangs fails the
# suite instead of holding it to CI's limit. tests/cmake/Test_Timeouts.cmake checks that no entry
# of the build lacks one.
function(runner_test_shards target)
  cmake_parse_arguments(ARG "" "SHARDS;COST;TIMEOUT;SOLO_TIMEOUT" "SOLO;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    message(FATAL_ERROR "runner_test_shards(${target}): no TIMEOUT given")
  endif()
  if(NOT ARG_SOLO_TIMEOUT)
    set(ARG_SOLO_TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(NOT DEFINED ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1000)
  endif()
  set(results ${CMAKE_BINARY_DIR}/test-results)
  set(command $<TARGET_FILE:${target}>)
  set(exclude "")
  foreach(solo ${ARG_SOLO})
    string(REPLACE "." "_" entry ${solo})
    add_test(NAME ${solo} COMMAND ${command} --gtest_filter=${solo} --gtest_output=xml:${results}/${entry}.xml
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${solo} PROPERTIES COST ${ARG_COST} TIMEOUT ${ARG_SOLO_TIMEOUT}
                                            ENVIRONMENT "${ARG_ENVIRONMENT}")
    string(APPEND exclude ":${solo}")
  endforeach()
  set(filter "")
  if(exclude)
    string(SUBSTRING "${exclude}" 1 -1 exclude)
    set(filter --gtest_filter=-${exclude})
  endif()
  if(ARG_SHARDS EQUAL 0)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(entry ${target}/${index}of${ARG_SHARDS})
    add_test(NAME ${entry} COMMAND ${command} ${filter} --gtest_output=xml:${results}/${target}-${index}.xml
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};${ARG_ENVIRONMENT}")
  endforeach()
endfunction()
