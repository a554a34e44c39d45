// Scripted input for the real program: a text file of actions at frame numbers, pushed into the
// window's event queue (SDL_PushEvent) just before that frame's input is read, so a run driven by
// a script is the same at every try whatever the machine's speed. Frame 0 is the first step of
// the run; every step that reads input counts one frame.
//
// The file has one action per line; blank lines and lines starting with '#' are skipped:
//   <frame> down <key>          the key goes down
//   <frame> up <key>            the key goes up
//   <frame> tap <key>           down at the frame, up at the next one
//   <frame> hold <count> <key>  down at the frame, up <count> frames later
//   <frame> screenshot <file>   the frame's drawing is saved as PNG (screen_save's file rules)
//   <frame> paced               from this frame on, frames follow the room speed as in play
//   <frame> quit                the window is asked to close: the run ends
// Keys are named as the window system names them: "Z", "X", "Left Shift", "Left Ctrl", "Up",
// "Return", "Escape".
//
// RUNNER_INPUT_SCRIPT names the script. RUNNER_FRAME_HASHES names a file that gets one line per
// frame, "<frame> <room> <hash>" (hash in hex), the world's hash after the frame's step without
// instance ids or globals, written once the frame has been shown, so that a replay reached
// through other menus than its recording compares alike. RUNNER_FRAME_GLOBALS, a comma-separated
// list of names of the game's globals or of the runner's global built-in variables (lives,
// score), adds their values to each line: "<frame> <room> <hash> graze=12 lives=10" ("name=?"
// while a name is neither or holds no number). A script run is not paced to the room speed
// until a "paced" line says so: frames follow each other at once. With neither
// RUNNER_INPUT_SCRIPT nor RUNNER_FRAME_HASHES set nothing is installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct InputScriptAction {
    enum class Kind { KeyDown, KeyUp, Screenshot, Paced, Quit };
    int64_t frame = 0;
    Kind kind = Kind::KeyDown;
    int32_t key = 0;  // the window system's key code
    std::string file; // screenshot only
};

// The actions of a script in frame order (stable for one frame); `problem` names the first bad
// line ("line 3: unknown key \"Foo\"") and then the actions are empty.
struct InputScriptParse {
    std::vector<InputScriptAction> actions;
    std::string problem;
};
InputScriptParse InputScript_Parse(const std::string& text);

// The names of a RUNNER_FRAME_GLOBALS list (empty entries and spaces dropped), and the text those
// globals add to a hash line now (" name=value" each, in the list's order).
std::vector<std::string> InputScript_GlobalNames(const std::string& list);
std::string InputScript_GlobalValues(const std::vector<std::string>& names);

// Reads the variables and wraps the step's input stage and the frame's end. False, with the
// reason on standard error, when a script is named but cannot be read or parsed, or the
// hash file cannot be opened.
bool InputScript_Install();
