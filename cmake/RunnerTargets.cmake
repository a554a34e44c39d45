# Helpers shared by the subsystem folders.

# runner_library(<name> [DEPS <libs>...] [EXCLUDE <files>...])
# Builds every .cpp below the calling folder, except the EXCLUDE files (relative to the folder),
# into the static library runner_<name>.
function(runner_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(runner_${name} STATIC ${sources})
  target_include_directories(runner_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(runner_${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY RUNNER_LIBRARIES runner_${name})
endfunction()


# runner_link_all(<target>): links every subsystem library, in one group so that their
# mutual references resolve whatever the order.
function(runner_link_all target)
  get_property(libs GLOBAL PROPERTY RUNNER_LIBRARIES)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${libs}>")
endfunction()

# runner_test_suite(<name> [LIBS <libs>...] [ENVIRONMENT <VAR=value>...])
# Builds every .cpp below tests/<name>/ into one GoogleTest executable <name>_tests,
# linked with every subsystem library and the shared test support (tests/support/).
function(runner_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  # A programs/ folder holds stand-alone executables the tests run, each built on its own.
  list(FILTER sources EXCLUDE REGEX "/programs/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  runner_link_all(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  if(TARGET runner_test_support)
    target_link_libraries(${name}_tests PRIVATE runner_test_support)
  endif()
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
