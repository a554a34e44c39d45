// The window colour of the game file's options, end to end through `runner` on the OpenGL device
// (SDL's offscreen driver): from the start the window colour is the options' colour, as
// window_get_colour reads it and as the room's clear with the window colour leaves it where no
// view is drawn.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kRunnerWindowColour_Room = 0x50A050;

// The room is 320 x 240 with two views whose ports leave its top right quarter uncovered; the
// room clears the views' background with the window colour. The one instance's Draw GUI event
// shows the window colour, the application surface's pixel in the uncovered quarter and one
// inside view 0, then ends the game.
std::vector<uint8_t> RunnerWindowColour_Game(uint32_t windowColour) {
    const std::string gui = R"(
        call.i window_get_colour 0
        call.i show_debug_message 1
        popz.v
        push.d 60
        conv.d.v
        push.d 240
        conv.d.v
        push.v builtin.application_surface
        call.i surface_getpixel 3
        call.i show_debug_message 1
        popz.v
        push.d 60
        conv.d.v
        push.d 80
        conv.d.v
        push.v builtin.application_surface
        call.i surface_getpixel 3
        call.i show_debug_message 1
        popz.v
        call.i game_end 0
        popz.v
    )";
    gamefile::RoomDef room{
        .name = "rm_coloured", .width = 320, .height = 240, .colour = kRunnerWindowColour_Room, .flags = 0x3};
    room.views[0] = {.visible = 1, .width = 160, .height = 240, .port_width = 160, .port_height = 240};
    room.views[1] = {
        .visible = 1, .width = 160, .height = 120, .port_x = 160, .port_y = 120, .port_width = 160, .port_height = 120};
    room.instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}};
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_window_colour", .width = 320, .height = 240, .room_order = {0}},
         .options = {.window_colour = windowColour},
         .code = {{.name = "gml_Object_obj_reporter_Draw_64", .text = gui}},
         .variables = {.variables = {{.name = "application_surface", .scope = -6, .id = -6}}},
         .objects = {{.name = "obj_reporter", .events = {{8, 64, {0}}}}},
         .rooms = {room}});
}

class RunnerWindowColour : public runner_process::ProgramInFolderTest {
protected:
    RunnerWindowColour() : ProgramInFolderTest("runner", "runner_window_colour") {}

    // What the game showed on the debug console, after the start-up log.
    std::string Run(uint32_t windowColour) {
        Write("coloured.win", RunnerWindowColour_Game(windowColour));
        const runner_process::RunResult result = runner_process::RunRunner(
            program, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "coloured.win"},
            runner_process::OffscreenRunEnvironment(folder));
        exitCode = result.exitCode;
        return Read("out.txt") + Read("debug.txt");
    }
    int exitCode = -1;
};

TEST_F(RunnerWindowColour, TheOptionsColourIsTheWindowColourFromTheStart) {
    // Script colours, blue-green-red, as the built-ins give them.
    for (const uint32_t colour : {0x3060C0u, 0xFFFFFFu, 0x000000u}) {
        SCOPED_TRACE(colour);
        const std::string logged = Run(colour);
        ASSERT_EQ(exitCode, 0) << logged;
        ASSERT_NE(logged.find("D24S8, OpenGL 3.3 core"), std::string::npos) << logged;
        const std::string shown = "\n" + std::to_string(colour) + "\n" + std::to_string(colour) + "\n" +
                                  std::to_string(kRunnerWindowColour_Room) + "\n";
        EXPECT_NE(logged.find(shown), std::string::npos)
            << "the window colour, the uncovered pixel, the pixel of view 0:\n"
            << logged;
    }
}

} // namespace
