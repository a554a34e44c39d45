// The mouse stage from the very first step, end to end through `runner` with a window (SDL's
// offscreen driver, on which the window shows only at the first frame's end): a played-back
// recording whose first record holds the left button over the instance raises that step's
// button, press, enter and global events, and each later record its own.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include "input/Input_Record.h"
#include "input/Input_State.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The mouse events the instance logs, with the text each shows.
struct RunnerMouseStage_Event {
    int32_t sub;
    const char* text;
};
constexpr RunnerMouseStage_Event kRunnerMouseStage_Events[] = {
    {0, "left button"},  {3, "no button"},           {4, "left press"},         {7, "left release"},
    {10, "mouse enter"}, {50, "global left button"}, {53, "global left press"}, {56, "global left release"},
};

std::string RunnerMouseStage_Show(const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
}

// A 320 x 240 room with one instance of a 16 x 16 sprite at (32, 32). Its Begin Step shows the
// step, each mouse event its text, and the third Step ends the game.
std::vector<uint8_t> RunnerMouseStage_Game() {
    runner_bytecode_game::Game game{
        .header = {.version = 16, .game_name = "e2e_mouse_stage", .width = 320, .height = 240, .room_order = {0}},
        .variables = {.globals = 1, .variables = {{.name = "steps", .scope = -5, .id = 0}}},
    };
    game.code.push_back(
        {.name = "gml_Object_obj_pointed_Create_0", .text = "push.d 0\nconv.d.v\npop.v.v global.steps\n"});
    game.code.push_back({.name = "gml_Object_obj_pointed_Step_1", .text = RunnerMouseStage_Show("step")});
    game.code.push_back({.name = "gml_Object_obj_pointed_Step_0", .text = R"(
        push.v global.steps
        push.d 1
        add.d.v
        pop.v.v global.steps
        push.v global.steps
        push.d 3
        set.d.v ge
        bf done
        call.i game_end 0
        popz.v
    done:
    )"});
    gamefile::ObjectDef object{.name = "obj_pointed", .sprite = 0, .events = {{0, 0, {0}}, {3, 1, {1}}, {3, 0, {2}}}};
    for (const RunnerMouseStage_Event& event : kRunnerMouseStage_Events) {
        object.events.push_back({6, event.sub, {static_cast<int32_t>(game.code.size())}});
        game.code.push_back({.name = "gml_Object_obj_pointed_Mouse_" + std::to_string(event.sub),
                             .text = RunnerMouseStage_Show(event.text)});
    }
    game.objects = {object};
    runner_bytecode_game::AddWhiteSquareSprite(game, "spr_target", 16);
    game.rooms = {{.name = "rm_pointed",
                   .width = 320,
                   .height = 240,
                   .instances = {{.x = 32, .y = 32, .object = 0, .id = 100001}}}};
    return runner_bytecode_game::Build(game);
}

// One record: the mouse at (40, 40), over the instance, with the left button as given.
std::vector<uint8_t> RunnerMouseStage_Record(bool down, bool pressed, bool released) {
    IOCurrentState state;
    std::memset(&state, 0, sizeof state);
    state.mouseDown[0][0] = down ? 1 : 0;
    state.mousePressed[0][0] = pressed ? 1 : 0;
    state.mouseReleased[0][0] = released ? 1 : 0;
    state.mouseButton[0] = down ? 1 : 0;
    state.mouseLastButton[0] = 1;
    state.overlayX = state.overlayY = 40;
    std::vector<uint8_t> record(IO_RECORD_SIZE);
    IO_RecordEncode(state, record.data());
    return record;
}

// The lines the game showed, in order, without the runner's own.
std::string RunnerMouseStage_GameLines(const std::string& logged) {
    std::string lines;
    size_t start = 0;
    while (start < logged.size()) {
        size_t end = logged.find('\n', start);
        if (end == std::string::npos) end = logged.size();
        const std::string line = logged.substr(start, end - start);
        bool shown = line == "step";
        for (const RunnerMouseStage_Event& event : kRunnerMouseStage_Events) shown = shown || line == event.text;
        if (shown) lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

class RunnerMouseStage : public runner_process::ProgramInFolderTest {
protected:
    RunnerMouseStage() : ProgramInFolderTest("runner", "runner_mouse_stage") {}
};

TEST_F(RunnerMouseStage, APlayedBackButtonRaisesItsEventsFromTheFirstStep) {
    Write("pointed.win", RunnerMouseStage_Game());
    std::vector<uint8_t> recording;
    for (const std::vector<uint8_t>& record :
         {RunnerMouseStage_Record(true, true, false), RunnerMouseStage_Record(true, false, false),
          RunnerMouseStage_Record(false, false, true)})
        recording.insert(recording.end(), record.begin(), record.end());
    Write("mouse.rec", recording);
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder,
        {"-output", "out.txt", "-debugoutput", "debug.txt", "-playback", "mouse.rec", "-game", "pointed.win"},
        runner_process::OffscreenRunEnvironment(folder));
    const std::string logged = Read("out.txt") + Read("debug.txt");
    ASSERT_EQ(result.exitCode, 0) << logged;
    ASSERT_NE(logged.find("D24S8, OpenGL 3.3 core"), std::string::npos) << logged;
    // In the stage's order, held buttons first (version-1 mode), then presses, releases and the
    // enter pass.
    EXPECT_EQ(RunnerMouseStage_GameLines(logged),
              "step\nleft button\nglobal left button\nleft press\nglobal left press\nmouse enter\n"
              "step\nleft button\nglobal left button\n"
              "step\nno button\nleft release\nglobal left release\n")
        << logged;
}

} // namespace
