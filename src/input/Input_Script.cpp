#include "input/Input_Script.h"

#include "core/Variable_BuiltIn.h"
#include "core/Variable_Names.h"
#include "core/Variable_Slots.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_ScreenSave.h"
#include "gfx/Gfx_Hooks.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/World_Hash.h"

#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct ScriptState {
    std::vector<InputScriptAction> actions;
    size_t next = 0;                // first action not yet done
    int64_t frame = -1;             // the frame whose input was read last
    std::vector<std::string> shots; // screenshots due at the end of this frame
    bool paced = true;
    FILE* hashes = nullptr;
    std::vector<std::string> globals; // named globals written beside each hash
    void (*input)() = nullptr;
    RunFrameEnd frameEnd = nullptr;
};
ScriptState s_script;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

void PushKey(int32_t key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// The frame's key and quit actions go into the queue before the input stage reads it.
void ScriptedInput() {
    ++s_script.frame;
    // Frames follow each other at once: the script, not the clock, says when keys change.
    Run_SetFramePacing(s_script.paced);
    for (; s_script.next < s_script.actions.size(); ++s_script.next) {
        const InputScriptAction& action = s_script.actions[s_script.next];
        if (action.frame > s_script.frame) break;
        switch (action.kind) {
        case InputScriptAction::Kind::KeyDown:
        case InputScriptAction::Kind::KeyUp:
            PushKey(action.key, action.kind == InputScriptAction::Kind::KeyDown);
            break;
        case InputScriptAction::Kind::Paced:
            // From the next frame's start on: this frame's wait is already over.
            s_script.paced = true;
            Run_SetFramePacing(true);
            break;
        case InputScriptAction::Kind::Quit:
            PushQuit();
            break;
        case InputScriptAction::Kind::Screenshot:
            s_script.shots.push_back(action.file);
            break;
        }
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) && World_Hooks().run.pumpMessages != nullptr) World_Hooks().run.pumpMessages();
    if (s_script.input != nullptr) s_script.input();
}

// Each as screen_save writes it: the window's picture, opaque (the back buffer's alpha is not
// part of what the window shows).
void TakeScreenshots() {
    for (const std::string& file : s_script.shots) ScreenSave_AsShown(file.c_str());
    s_script.shots.clear();
}

// After the frame's step and drawing: the frame's end, during which the screenshots are taken
// once the scene has ended (the debug overlay on it too), before the frame is shown; then the
// frame's hash. The end only shows what was drawn, so the hash is the one after the step; written
// once the frame is on the screen, its line also tells a watcher when the frame was shown.
void ScriptedFrameEnd(bool present) {
    if (s_script.frameEnd != nullptr) s_script.frameEnd(present);
    // Without a device the scene never ended: the screenshots of what was drawn are taken now.
    TakeScreenshots();
    if (s_script.hashes != nullptr) {
        const uint64_t hash = World_Hash({.instanceIds = false, .globalSlots = 0});
        std::fprintf(s_script.hashes, "%" PRId64 " %d %016" PRIx64 "%s\n", s_script.frame,
                     static_cast<int>(Run_CurrentRoomIndex()), hash,
                     InputScript_GlobalValues(s_script.globals).c_str());
        std::fflush(s_script.hashes);
    }
}

} // namespace

std::vector<std::string> InputScript_GlobalNames(const std::string& list) {
    std::vector<std::string> names;
    std::istringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        entry = Trim(entry);
        if (!entry.empty()) names.push_back(entry);
    }
    return names;
}

namespace {

// Reads a global built-in variable (lives, score, room) through its getter into `out`, which a
// name that is none leaves as it is (the instance built-ins have no value without an instance).
void ReadGlobalBuiltIn(const char* name, RValue& out) {
    const int32_t id = Variable_BuiltIn_Find(name);
    const RVariableRoutine* routine = id >= BuiltinVars_GlobalBoundary() ? Variable_BuiltIn_Get(id) : nullptr;
    if (routine != nullptr && routine->getter != nullptr) routine->getter(nullptr, ARRAY_INDEX_NONE, out);
}

} // namespace

std::string InputScript_GlobalValues(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // Looked up every time: the game file that names the globals loads after the script.
        const int32_t slot = g_GlobalObject != nullptr ? Variable_Global_Find(name.c_str()) : -1;
        RValue value = make_undefined();
        if (slot >= 0 && slot < Variable_GlobalCount())
            value = RValue_Copy(Variable_Global_Get(slot));
        else
            ReadGlobalBuiltIn(name.c_str(), value);
        char number[40] = "?";
        const uint32_t kind = RValue_Kind(value);
        const bool numeric = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
        if (numeric) std::snprintf(number, sizeof number, "%.17g", as_real(value));
        RValue_Free(value);
        text += " " + name + "=" + number;
    }
    return text;
}

InputScriptParse InputScript_Parse(const std::string& text) {
    InputScriptParse result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        result.actions.clear();
        result.problem = "line " + std::to_string(number) + ": " + why;
        return result;
    };
    while (std::getline(lines, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        int64_t frame = -1;
        std::string verb;
        if (!(words >> frame) || frame < 0) return fail("a frame number 0 or above comes first");
        if (!(words >> verb)) return fail("an action follows the frame number");
        int64_t count = 1;
        if (verb == "hold" && (!(words >> count) || count < 1)) return fail("hold needs a frame count of 1 or more");
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        InputScriptAction action;
        action.frame = frame;
        if (verb == "quit" || verb == "paced") {
            if (!rest.empty()) return fail(verb + " takes nothing more");
            action.kind = verb == "quit" ? InputScriptAction::Kind::Quit : InputScriptAction::Kind::Paced;
            result.actions.push_back(action);
            continue;
        }
        if (verb == "screenshot") {
            if (rest.empty()) return fail("screenshot needs a file name");
            action.kind = InputScriptAction::Kind::Screenshot;
            action.file = rest;
            result.actions.push_back(action);
            continue;
        }
        if (verb != "down" && verb != "up" && verb != "tap" && verb != "hold")
            return fail("unknown action \"" + verb + "\"");
        const SDL_Keycode key = SDL_GetKeyFromName(rest.c_str());
        if (rest.empty() || key == SDLK_UNKNOWN) return fail("unknown key \"" + rest + "\"");
        action.key = key;
        action.kind = verb == "up" ? InputScriptAction::Kind::KeyUp : InputScriptAction::Kind::KeyDown;
        result.actions.push_back(action);
        if (verb == "tap" || verb == "hold") {
            action.kind = InputScriptAction::Kind::KeyUp;
            action.frame = frame + count;
            result.actions.push_back(action);
        }
    }
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const InputScriptAction& a, const InputScriptAction& b) { return a.frame < b.frame; });
    return result;
}

bool InputScript_Install() {
    const char* scriptFile = std::getenv("RUNNER_INPUT_SCRIPT");
    const char* hashFile = std::getenv("RUNNER_FRAME_HASHES");
    const bool scripted = scriptFile != nullptr && *scriptFile != '\0';
    const bool hashed = hashFile != nullptr && *hashFile != '\0';
    if (!scripted && !hashed) return true;
    if (scripted) {
        std::ifstream file(scriptFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "Input script %s cannot be read\n", scriptFile);
            return false;
        }
        std::stringstream text;
        text << file.rdbuf();
        InputScriptParse parsed = InputScript_Parse(text.str());
        if (!parsed.problem.empty()) {
            std::fprintf(stderr, "Input script %s: %s\n", scriptFile, parsed.problem.c_str());
            return false;
        }
        s_script.actions = std::move(parsed.actions);
        s_script.paced = false;
    }
    if (hashed) {
        if (const char* globals = std::getenv("RUNNER_FRAME_GLOBALS"))
            s_script.globals = InputScript_GlobalNames(globals);
        s_script.hashes = std::fopen(hashFile, "w");
        if (s_script.hashes == nullptr) {
            std::fprintf(stderr, "Frame hash file %s cannot be written\n", hashFile);
            return false;
        }
    }
    WorldHooks world = World_Hooks();
    s_script.input = world.step.input;
    world.step.input = ScriptedInput;
    s_script.frameEnd = World_Hooks().frame.end;
    world.frame = {World_Hooks().frame.begin, ScriptedFrameEnd};
    World_SetHooks(world);
    GfxHooks gfx = Gfx_Hooks();
    gfx.display.sceneEnded = TakeScreenshots;
    Gfx_SetHooks(gfx);
    return true;
}
