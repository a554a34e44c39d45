// A headless run of the real game: the embedded game file with the game's compiled code, started
// in this process through the program's own start-up (recording graphics device, no window), then
// stepped frame by frame with scripted keyboard input through the input layer, while a test reads
// globals, instances and their variables, and a hash of the world's state.
//
//     GameHarness game;                       // a fresh save area in a temporary folder
//     ASSERT_TRUE(game.Start()) << game.Log();
//     game.Press(90, 10, 20);                 // Z held from step 10 to step 19
//     game.Run(60);
//     EXPECT_EQ(game.GlobalNumber(kGlobal_pwr), 128);
//     const uint64_t hash = game.WorldHash();
//
// One harness runs at a time (the runner keeps process-wide state). Runtime errors are collected
// instead of ending the game (Errors()); a test normally expects none. Frames run back to back
// (no pacing), so a step costs what the game's code and the runner cost.
#pragma once

#include "Game_Assets.h"

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "support/Scoped_Env.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CInstance;
class ConsoleCapture;

struct HarnessOptions {
    // Test doubles: each takes the place of the runner's built-in of its name (or is added when
    // the runner has none), so that the game runs where a family is still missing and tests see
    // the calls they watch. Every other name of the game's call table that nothing registers gets
    // a recording double (Harness_RecordCall).
    std::vector<BuiltinImpl> builtins;
    // Built-ins put in place of the registered ones, whether implemented or not (for instance
    // recording doubles, so that a test sees the calls the game makes to a family that is there).
    std::vector<BuiltinImpl> replaced;
    // The seed randomize() gives (it reads the clock in the real program), so that runs repeat.
    uint32_t randomizeSeed = 12345;
    // Files put into the save area before the game starts: {name, contents}.
    std::vector<std::pair<std::string, std::string>> saveFiles;
    // Without a window the recording graphics device draws; with one (a display is needed, such as
    // Xvfb's) the program's own window and device do, as in a real run (the frame benchmarks).
    bool headless = true;
    // The text draws the game's tests follow are logged before they run, and surface_resize is
    // only logged (Harness_CallLog). Off, they are the runner's own built-ins as in the program
    // (the frame benchmarks: the log's formatting is not the game's work).
    bool followCalls = true;
};

class GameHarness {
public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Runs the start-up up to the first room (its Create, Game Start and Room Start events).
    // False when the game did not start (the reason is in Log()).
    bool Start();
    bool Running() const;

    // Runs `steps` frames (fewer when the game ends). Steps are counted from 0 after Start().
    void Run(int steps);
    int StepCount() const { return step_; }

    // Scripted input by Windows virtual-key code: held during steps [from, to).
    void Press(int key, int from, int to);
    // Changes at the next step.
    void KeyDown(int key);
    void KeyUp(int key);

    // Asks for a game restart (as game_restart does); it happens at the end of the next step.
    void RequestRestart();
    // Asks for a change to the room (as room_goto does), at the end of the next step.
    void RequestRoom(int32_t room);

    // ---- what a test reads ------------------------------------------------------------
    const RValue& Global(GlobalSlot slot) const;
    double GlobalNumber(GlobalSlot slot) const;
    std::string GlobalText(GlobalSlot slot) const;
    // Element `index` of an array global (row * 32000 + column); NaN when there is none.
    double GlobalElement(GlobalSlot slot, int32_t index) const;
    // A built-in global variable (score, lives, room, ...) as a number.
    double BuiltinGlobal(const char* name) const;

    int32_t Room() const;
    // The current room's active instances of the object or its children, in list order.
    std::vector<CInstance*> Instances(int32_t object) const;
    std::vector<CInstance*> AllInstances() const;
    static const RValue& Variable(CInstance* instance, InstanceSlot slot);
    // Creates an instance in the current room (its Create event runs).
    CInstance* Create(int32_t object, float x, float y);

    // A hash of the world's state: every active instance in list order (id, object, position,
    // speeds, direction, sprite, image, alarms), every global's value (texts by their bytes,
    // arrays element by element) and the random generator's whole state.
    uint64_t WorldHash() const;

    // Runtime errors reported since Start().
    const std::vector<std::string>& Errors() const { return errors_; }
    // The start-up and debug output of the run.
    std::string Log() const;
    // The game's save area (with its trailing separator) and one of its files ("" when missing).
    std::string SaveArea() const;
    std::string ReadSaveFile(const std::string& name) const;

private:
    void ApplyInput();
    void Stop();

    HarnessOptions options_;
    std::string root_;                  // the temporary folder that stands for the user's data folder
    std::optional<ScopedEnv> dataHome_; // XDG_DATA_HOME naming root_, while the game runs
    // The current folder before the run: the game runs from its own folder, as when a player starts
    // it, so that paths built on working_directory map into the save area the same way wherever the
    // tests were started.
    std::filesystem::path savedCurrentFolder_;
    bool started_ = false;
    int step_ = 0;
    struct KeyEvent {
        int step;
        int key;
        bool down;
    };
    std::vector<KeyEvent> script_;
    std::vector<std::string> errors_;
    std::unique_ptr<ConsoleCapture> consoles_; // the run's consoles while it runs
    std::string log_;                          // what they held when it stopped
};

// A test double for a built-in that is not there yet: records "name(arg, ...)" into the call
// log and gives 0.
BUILTIN_ROUTINE(Harness_RecordCall);
std::vector<BuiltinImpl> Harness_Recording(std::initializer_list<const char*> names);
std::vector<std::string>& Harness_CallLog();
// Stand-ins for instance_create, instance_exists and instance_destroy over the world's own
// instance commands, for tests that need instances before those built-ins are registered.
std::vector<BuiltinImpl> Harness_InstanceDoubles();
// The call log's text form of a value: numbers with up to 10 significant digits, texts in quotes.
std::string Harness_ValueText(const RValue& value);
