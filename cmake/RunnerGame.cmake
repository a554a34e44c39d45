# runner_add_game(<name> DESCRIPTION <sources>... MAIN <source> [CODE <sources>...] [OUTPUT_DIR <dir>]
#                 [SIDE_DIR <dir>])
#
# A game made by the game builder from its description:
#   <name>_builder  the builder linked with the DESCRIPTION sources (they define Game_Description);
#   generated/      <name>.win (the game file), Game_Assets.h (index and slot constants, the
#                   compiled functions' declarations) and Game_Link.cpp (the embedded game file,
#                   the compiled function table and the link record filler);
#   <name>_code     an object library of the game's compiled code (CODE) and Game_Link.cpp, so
#                   that tests can link the same code;
#   <name>          the executable: MAIN, <name>_code and the runner, in OUTPUT_DIR (by default the
#                   build folder's root).
# The side files (audio group files, music) go to SIDE_DIR, by default beside the executable.
function(runner_add_game name)
  cmake_parse_arguments(ARG "" "MAIN;OUTPUT_DIR;SIDE_DIR" "DESCRIPTION;CODE" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR})
  endif()
  if(NOT ARG_SIDE_DIR)
    set(ARG_SIDE_DIR ${ARG_OUTPUT_DIR})
  endif()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(game_file ${generated}/${name}.win)

  add_executable(${name}_builder ${CMAKE_SOURCE_DIR}/tools/gamebuild/Build_Main.cpp ${ARG_DESCRIPTION})
  target_link_libraries(${name}_builder PRIVATE runner_gamebuild)
  if(RUNNER_SANITIZE)
    # The description is data in code, one large unit that every game source waits for: plain and
    # unoptimised it compiles in a quarter of the time. The builder library it calls stays under
    # the sanitizers, and the game's tests check what it builds.
    target_compile_options(${name}_builder PRIVATE -O0 -fno-sanitize=all)
  endif()

  add_custom_command(
    OUTPUT ${game_file} ${generated}/Game_Assets.h ${generated}/Game_Link.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated} ${ARG_SIDE_DIR}
    COMMAND ${name}_builder ${game_file} ${ARG_SIDE_DIR} ${generated}/Game_Assets.h ${generated}/Game_Link.cpp
    DEPENDS ${name}_builder
    COMMENT "Building the game file of ${name}")
  add_custom_target(${name}_assets DEPENDS ${game_file} ${generated}/Game_Assets.h ${generated}/Game_Link.cpp)

  add_library(${name}_code OBJECT ${ARG_CODE} ${generated}/Game_Link.cpp)
  # The link source embeds the game file with .incbin: it is rebuilt whenever the file changes.
  # The link file declares every compiled function weak; in one unit after their definitions GCC
  # stops with an internal error, so it is compiled on its own.
  set_source_files_properties(${generated}/Game_Link.cpp PROPERTIES OBJECT_DEPENDS ${game_file}
                              SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${name}_code PUBLIC ${generated} ${CMAKE_SOURCE_DIR}/src)
  add_dependencies(${name}_code ${name}_assets)

  add_executable(${name} ${ARG_MAIN})
  target_link_libraries(${name} PRIVATE ${name}_code)
  runner_link_all(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
endfunction()
