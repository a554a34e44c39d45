/*
 * Runs the program's own start-up and frames inside a test process, with doubles for chosen
 * built-ins and with console output and runtime errors collected. Start prepares a temporary save
 * area, puts its own registration step into the load hooks and starts the game; Run feeds scripted
 * keys and advances frame by frame; Stop shuts the program down and puts the hooks back. The
 * callbacks are plain functions without an object, so they reach the harness through file-level
 * variables, and just one harness can run at a time. The queries read live game state and are
 * meant for use between Start and Stop.
 */
#include "Game_Harness.h"
#include "core/Core_Hooks.h"

#include "builtins/Builtin_Register.h"
#include "core/Function_Table.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Functions.h"
#include "app/Main_Paths.h"
#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "builtins/Builtin_Math.h"
#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Support_Random.h"
#include "core/Value_Convert.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Slots.h"
#include "gamefile/Game_Data.h"
#include "input/Input_Builtins.h"
#include "input/Input_State.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "load/Load_Hooks.h"
#include "particles/Particle_Builtins.h"
#include "platform/File_Builtins.h"
#include "platform/File_SaveArea.h"
#include "support/Console_Capture.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/World_Hash.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

// Set once Start has its folder and cleared as the last act of Stop. It is both the lock against a
// second harness and the way InstanceExistsDouble reaches the instances.
GameHarness* s_running = nullptr;
// Borrowed from the running harness's errors_; null when none runs, and CollectError then drops
// the message.
std::vector<std::string>* s_errors = nullptr;
// These go in before the fallback lists, so AddIfMissing finds their names taken and leaves them
// alone.
std::vector<BuiltinImpl> s_extraBuiltins;
// These go in last and so win over everything else, the seeded randomize included.
std::vector<BuiltinImpl> s_replacedBuiltins;
uint32_t s_randomizeSeed = 0;
bool s_followCalls = true;

// randomize and randomise with the harness's seed in place of the clock's.
BUILTIN_ROUTINE(RandomizeWithTheHarnessSeed) {
    // Seeds the generator and also returns the seed, so a game that stores the result sees the
    // same number in every run.
    Random_SetSeed(s_randomizeSeed);
    RValue_Free(result);
    result = make_real(s_randomizeSeed);
}
// The registration hook found at Start. RegisterWithDoubles calls it first, and Stop puts it back.
bool (*s_runnerRegistration)(GameData&) = nullptr;

void CollectError(const char* message) {
    if (s_errors != nullptr) s_errors->emplace_back(message != nullptr ? message : "");
}

// A name the families left out is added; a name they registered with the not-implemented stub
// takes the given function, so the game's code runs past built-ins whose family is not built yet.
void AddIfMissing(const char* name, TRoutine function) {
    if (name == nullptr) return;
    int32_t id = -1;
    if (!Function_Find(name, &id)) {
        Function_Add(name, function, FUNCTION_ANY_ARGS, 0);
        return;
    }
    TRoutine current = nullptr;
    // Only the stub gives way; a name with a real function keeps it, so calling this repeatedly
    // for one name lets the first real function stand.
    if (Function_GetInfo(id, nullptr, &current, nullptr, nullptr) && current == Builtin_NotImplemented) {
        Function_Replace(name, function);
    }
}

// Built-ins the game's tests follow through the call log although the runner implements them:
// each call is recorded, then run. surface_resize is only recorded: a headless run has no
// application surface yet, and the game resizes it at its start.
const char* const kObservedBuiltins[] = {"draw_set_font", "draw_set_halign", "draw_set_valign", "draw_text",
                                         "draw_text_colour"};
const char* const kRecordedInPlace[] = {"surface_resize"};
// The functions ObserveCall forwards to, by built-in name.
std::unordered_map<std::string, TRoutine> s_observed;

// One function serves every observed name and tells them apart by the built-in being called.
// Recording comes first, so the call stands in the log ahead of any the real function causes, and
// the real function then writes its result over the recorder's 0.
BUILTIN_ROUTINE(ObserveCall) {
    Harness_RecordCall(result, self, other, argc, args);
    const auto found = s_observed.find(g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "");
    if (found != s_observed.end()) found->second(result, self, other, argc, args);
}

// The function registered under a name when it is a real one (not the not-implemented stub).
TRoutine Implemented(const char* name) {
    // An unregistered name and one that holds the stub both give null, so callers need not tell
    // them apart.
    int32_t id = -1;
    TRoutine current = nullptr;
    if (!Function_Find(name, &id) || !Function_GetInfo(id, nullptr, &current, nullptr, nullptr)) return nullptr;
    return current != Builtin_NotImplemented ? current : nullptr;
}

void ObserveBuiltins() {
    for (const char* name : kObservedBuiltins) {
        if (TRoutine real = Implemented(name)) {
            // The real function has to be saved before the replacement, which takes its place in
            // the table.
            s_observed[name] = real;
            Function_Replace(name, ObserveCall);
        }
    }
    for (const char* name : kRecordedInPlace)
        if (Implemented(name) != nullptr) Function_Replace(name, Harness_RecordCall);
}

// The runner's families first; then the test's own doubles in place of the built-ins of their
// names; for the names still left out, the runner's implementation lists that no family registers
// yet, then a recording double for every other built-in the game's code calls.
bool RegisterWithDoubles(GameData& data) {
    // A failed registration ends here and is passed on, before any double is put in.
    if (s_runnerRegistration != nullptr && !s_runnerRegistration(data)) return false;
    // Runs before the test's own doubles, so a double for an observed name replaces ObserveCall
    // too, and its calls are logged only if the double does so itself.
    if (s_followCalls) ObserveBuiltins();
    // The test's own doubles take the place of whatever the runner registered under their names.
    for (const BuiltinImpl& row : s_extraBuiltins) {
        if (row.name != nullptr && !Function_Replace(row.name, row.function))
            Function_Add(row.name, row.function, FUNCTION_ANY_ARGS, 0);
    }
    const BuiltinImplList lists[] = {Particle_Builtins(),    Ini_Builtins(),        FileSystem_Builtins(),
                                     String_Builtins(),      StringEdit_Builtins(), Random_Builtins(),
                                     MathNumbers_Builtins(), MathArrays_Builtins(), Input_Builtins()};
    // The order of the lists matters if two of them hold the same name: the earlier one fills it
    // and the later one finds it taken.
    for (const BuiltinImplList& list : lists) {
        for (size_t i = 0; i < list.count; ++i) AddIfMissing(list.rows[i].name, list.rows[i].function);
    }
    if (data.link != nullptr && data.link->functions != nullptr) {
        // The list ends with a null entry. What is still missing or a stub here gets the recorder,
        // which answers 0.
        for (int32_t i = 0; data.link->functions[i] != nullptr; ++i) {
            AddIfMissing(data.link->functions[i]->name, Harness_RecordCall);
        }
    }
    // Placed after the lists because they may be what registers these names; a replacement tried
    // earlier could find nothing to replace.
    for (const char* name : {"randomize", "randomise"}) Function_Replace(name, RandomizeWithTheHarnessSeed);
    for (const BuiltinImpl& row : s_replacedBuiltins) {
        if (!Function_Replace(row.name, row.function)) Function_Add(row.name, row.function, FUNCTION_ANY_ARGS, 0);
    }
    return true;
}

// The program's Run_Start without the headless end: frames run back to back.
void HarnessRunStart() {
    Run_SetHeadless(false);
    Run_SetManualVSync(true);
    Run_SetGameInfo(Main_RunGameInfo(Game_Data()));
    Run_Start();
}

// Stands in for the step that installs the headless hooks, so that step does nothing under the
// harness.
void Nothing() {}

RunnerServices& HarnessServices() {
    // Copied from the program's table once, on first use, and then shared by every harness in the
    // process. The two changed entries exist only in this copy.
    static RunnerServices services = [] {
        RunnerServices table = Main_Services();
        table.Run_Start = HarnessRunStart;
        table.Main_InstallHeadlessHooks = Nothing;
        return table;
    }();
    return services;
}

std::string TemporaryFolder() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
    // Failure comes back as an empty string, which makes Start give up.
    std::string pattern = (std::filesystem::temp_directory_path() / "barrage-harness-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

} // namespace

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)) {}

// Stop returns at once for a harness that is not the running one, so a test may call it earlier,
// and one that was refused at Start leaves the running harness alone.
GameHarness::~GameHarness() {
    Stop();
}

// Returns true only if start-up succeeded and the game is still running afterwards. Once s_running
// is set, a false result still leaves state behind, which Stop or the destructor clears.
bool GameHarness::Start() {
    // Checked before anything is touched, so the harness already running keeps its folder, hooks
    // and logs.
    if (s_running != nullptr) {
        errors_.emplace_back("another harness is running");
        return false;
    }
    root_ = TemporaryFolder();
    if (root_.empty()) return false;
    dataHome_.emplace("XDG_DATA_HOME", root_.c_str());
    std::error_code folderError;
    savedCurrentFolder_ = std::filesystem::current_path(folderError);
    std::filesystem::current_path(std::filesystem::path(Main_GetExecutablePath()).parent_path(), folderError);
    // Written before the program starts, because start-up itself reads from the save area, the
    // achievement cache for one. The folder must match the one SaveArea names.
    for (const auto& [name, contents] : options_.saveFiles) {
        const std::filesystem::path path = std::filesystem::path(root_) / "Barrage" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    s_running = this;
    s_errors = &errors_;
    // Capturing begins before the program's wiring and start-up, so their output is in the log as
    // well.
    consoles_ = std::make_unique<ConsoleCapture>();
    Error_ResetState();
    Error_SetReporter(CollectError);

    // Sound goes to OpenAL Soft's null device: the tests need no sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The table is copied, changed in one entry and written back, which keeps the other hooks as
    // they were.
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = GameCode_FillLink;
    Load_SetHooks(load);
    Main_InstallProcessWiring();
    // Read after the wiring, so that it is the registration the program would really use.
    s_runnerRegistration = Load_Hooks().initVTLFunctions;
    s_extraBuiltins = options_.builtins;
    s_replacedBuiltins = options_.replaced;
    s_randomizeSeed = options_.randomizeSeed;
    s_followCalls = options_.followCalls;
    Random_SetSeed(0); // as a new process starts, whatever an earlier run in this one left
    // Fetched again because the wiring may have changed the table; writing back the earlier copy
    // would undo that.
    load = Load_Hooks();
    load.initVTLFunctions = RegisterWithDoubles;
    Load_SetHooks(load);
    // The call log belongs to the process, not to the harness. Stop leaves it filled for a test to
    // read, so the next Start has to empty it.
    Harness_CallLog().clear();

    RunnerServices& services = HarnessServices();
    MainSettings& settings = Main_Settings();
    settings = MainSettings{};
    settings.headless = options_.headless; // normally the recording device and no window
    Main_ProgramState() = MainProgramState{};
    Main_ApplySettings(settings, services);
    Main_InitSubsystems(services);
    // Set before start-up runs, so a start that fails halfway still gets the full shutdown in
    // Stop.
    started_ = true;
    const MainStartResult result = Main_StartUp(services, settings);
    return result == MainStartResult::Started && Running();
}

bool GameHarness::Running() const {
    return started_ && Run_GetRunning() == 1;
}

void GameHarness::Stop() {
    if (s_running != this) return;
    RunnerServices& services = HarnessServices();
    if (started_) {
        // A game that has already ended by itself is not ended a second time.
        if (Run_GetRunning() == 1) services.Run_EndGame();
        // As when the main loop ends: the next start begins a new game.
        Run_SetRunning(0);
        if (services.Run_Finish != nullptr) services.Run_Finish();
        if (services.Main_SendQuit != nullptr) services.Main_SendQuit();
        Main_Shutdown(services);
        if (services.Run_FinalCleanup != nullptr) services.Run_FinalCleanup();
        Main_Settings() = MainSettings{};
        // The save area lay in this harness's folder, which goes below: a game loaded later in
        // this process finds its save area anew rather than making that folder again.
        Main_ProgramState().savePrefix.clear();
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
    }
    started_ = false;
    LoadHooks load = Load_Hooks();
    // Without this, a later Start could save RegisterWithDoubles as the runner's own registration,
    // and it would then call itself without end.
    load.initVTLFunctions = s_runnerRegistration;
    Load_SetHooks(load);
    s_extraBuiltins.clear();
    s_replacedBuiltins.clear();
    Error_SetReporter(nullptr);
    Error_ResetState();
    // Has to come before the captures are released on the next line, since Log reads its text from
    // them while they exist.
    log_ = Log();
    consoles_.reset();
    dataHome_.reset();
    std::error_code ignored;
    if (!savedCurrentFolder_.empty()) std::filesystem::current_path(savedCurrentFolder_, ignored);
    savedCurrentFolder_.clear();
    // Comes after the shutdown, which may still write to the save area. Tests must read save files
    // before Stop: from here on ReadSaveFile finds nothing.
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    s_errors = nullptr;
    s_running = nullptr;
}

// Steps count from 0 over all calls of Run. Press(key, 3, 5) reports the key down before step 3
// and up before step 5, so it is held during steps 3 and 4. An event for a step already run has no
// effect.
void GameHarness::Press(int key, int from, int to) {
    script_.push_back({from, key, true});
    script_.push_back({to, key, false});
}

// step_ is the number of the next step to run, so the key goes down at the start of the next Run,
// not at once.
void GameHarness::KeyDown(int key) {
    script_.push_back({step_, key, true});
}

void GameHarness::KeyUp(int key) {
    script_.push_back({step_, key, false});
}

// Events of the same step are applied in the order they were added, so a Press with equal steps
// gives a down and then an up before one frame.
void GameHarness::ApplyInput() {
    // The window's key reports, as the window procedure would make them before this step.
    for (const KeyEvent& event : script_) {
        if (event.step != step_) continue;
        if (event.down) {
            IO_Win32_KeyDown(event.key, 0, false);
        } else {
            IO_Win32_KeyUp(event.key, 0);
        }
    }
}

// Ends early when the game stops running, so fewer steps than asked for may pass; step_ counts
// only the frames that ran.
void GameHarness::Run(int steps) {
    RunnerServices& services = HarnessServices();
    MainProgramState& program = Main_ProgramState();
    for (int i = 0; i < steps && Running(); ++i) {
        ApplyInput();
        // Taken anew before each frame, so pointer events a test posts between two runs are in the
        // next frame's copy.
        std::memcpy(program.pointerEventsFrame, program.pointerEvents, sizeof program.pointerEvents);
        services.Run_Frame();
        ++step_;
    }
}

void GameHarness::RequestRestart() {
    Run_EndGameRequest(RUN_CODE_RESTART_GAME);
}

// Room numbers and codes such as RUN_CODE_RESTART_GAME go through the same request, so the
// argument should be a real room index.
void GameHarness::RequestRoom(int32_t room) {
    Run_EndGameRequest(room);
}

const RValue& GameHarness::Global(GlobalSlot slot) const {
    return Variable_Global_Get(slot);
}

// NaN stands for a value that is not a number. It equals nothing, itself included, so an equality
// check on a missing value fails instead of matching 0.
double GameHarness::GlobalNumber(GlobalSlot slot) const {
    const RValue& value = Global(slot);
    return is_number(value) ? value.real : std::nan("");
}

// A value that is not a string gives the same empty text as an empty string.
std::string GameHarness::GlobalText(GlobalSlot slot) const {
    const RValue& value = Global(slot);
    const char* text = is_string(value) ? RValue_GetText(value) : nullptr;
    return text != nullptr ? text : "";
}

double GameHarness::GlobalElement(GlobalSlot slot, int32_t index) const {
    const RValue* element = RefArray_ElementPtr(Global(slot), index);
    return element != nullptr && is_number(*element) ? element->real : std::nan("");
}

double GameHarness::BuiltinGlobal(const char* name) const {
    RValue value = make_undefined();
    const int32_t id = Variable_BuiltIn_Find(name);
    // An unknown name has a negative id, which leaves the value undefined and gives NaN. The
    // number is taken out before the value is freed.
    if (id >= 0) Variable_GetValue_Direct(nullptr, id, ARRAY_INDEX_NONE, value);
    const double number = is_undefined(value) ? std::nan("") : as_real(value);
    RValue_Free(value);
    return number;
}

int32_t GameHarness::Room() const {
    return Run_CurrentRoomIndex();
}

// Marked instances are still linked in the room's list but count as gone here. The pointers are
// borrowed from the room, so across a Run keep the ids and look the instances up again.
std::vector<CInstance*> GameHarness::AllInstances() const {
    std::vector<CInstance*> instances;
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return instances;
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        if (!instance->marked) instances.push_back(instance);
    }
    return instances;
}

// Also matches instances of objects descended from the given one, so asking for a parent object
// finds its children. Without an instance directory the result is empty.
std::vector<CInstance*> GameHarness::Instances(int32_t object) const {
    std::vector<CInstance*> instances;
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    for (CInstance* instance : AllInstances()) {
        if (directory != nullptr && directory->IsObjectOrDescendant(instance->object_index, object)) {
            instances.push_back(instance);
        }
    }
    return instances;
}

CInstance* GameHarness::Create(int32_t object, float x, float y) {
    return Command_InstanceCreate(object, x, y);
}

const RValue& GameHarness::Variable(CInstance* instance, InstanceSlot slot) {
    return Variable_Instance_Get(instance, slot);
}

uint64_t GameHarness::WorldHash() const {
    return World_Hash({.instanceIds = true, .globalSlots = kGlobal_menuPause + 1});
}

std::string GameHarness::Log() const {
    // The three captures are joined one after another, so the text is not in order of time across
    // them; collected runtime errors follow at the end.
    std::string text =
        consoles_ != nullptr ? consoles_->startup.text + consoles_->debug.text + consoles_->error.text : log_;
    for (const std::string& error : errors_) text += "runtime error: " + error + "\n";
    return text;
}

std::string GameHarness::SaveArea() const {
    return root_.empty() ? std::string() : root_ + "/Barrage/";
}

// A file that cannot be opened and an empty one both give an empty string.
std::string GameHarness::ReadSaveFile(const std::string& name) const {
    std::ifstream in(SaveArea() + name, std::ios::binary);
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- recording doubles ---------------------------------------------------------------------

std::vector<std::string>& Harness_CallLog() {
    static std::vector<std::string> log;
    return log;
}

// Strings are put in quotes so that "5" and 5 look different in the log. Numbers keep up to ten
// significant digits without trailing zeros: 2.50 becomes 2.5.
std::string Harness_ValueText(const RValue& value) {
    if (is_string(value)) return std::string("\"") + (RValue_GetText(value) ? RValue_GetText(value) : "") + "\"";
    if (is_undefined(value)) return "undefined";
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", as_real(value));
    return text;
}

// Appends one line per call, such as draw_text(10, 20, "hi"), and answers 0. The name comes from
// the built-in being called, which lets one function stand in for any number of them.
BUILTIN_ROUTINE(Harness_RecordCall) {
    std::string call = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "?";
    call += "(";
    for (int i = 0; i < argc; ++i) call += (i > 0 ? ", " : "") + Harness_ValueText(args[i]);
    call += ")";
    Harness_CallLog().push_back(call);
    // Whatever the result held is released before it is overwritten.
    RValue_Free(result);
    result = make_real(0);
}

std::vector<BuiltinImpl> Harness_Recording(std::initializer_list<const char*> names) {
    std::vector<BuiltinImpl> rows;
    for (const char* name : names) rows.push_back({name, Harness_RecordCall});
    return rows;
}

namespace {

// The game passes x, y, object, while the command takes the object first. Fewer than three
// arguments, or a creation that yields nothing, gives -1.
BUILTIN_ROUTINE(InstanceCreateDouble) {
    CInstance* made = argc >= 3 ? Command_InstanceCreate(as_int32(args[2]), static_cast<float>(as_real(args[0])),
                                                         static_cast<float>(as_real(args[1])))
                                : nullptr;
    result = make_real(made != nullptr ? made->id : -1);
}

BUILTIN_ROUTINE(InstanceExistsDouble) {
    bool found = false;
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    if (argc >= 1 && s_running != nullptr && directory != nullptr) {
        const int32_t target = as_int32(args[0]);
        for (CInstance* instance : s_running->AllInstances()) {
            // The argument may be an instance id or an object index, so each unmarked instance is
            // tested both ways, with child objects counting for their parent.
            found |= instance->id == target || directory->IsObjectOrDescendant(instance->object_index, target);
        }
    }
    result = make_real(found ? 1 : 0);
}

// Destroys the calling instance only; arguments are ignored, and without a caller nothing happens.
BUILTIN_ROUTINE(InstanceDestroyDouble) {
    if (self != nullptr) Command_InstanceDestroy(self);
    result = make_real(0);
}

} // namespace

std::vector<BuiltinImpl> Harness_InstanceDoubles() {
    return {{"instance_create", InstanceCreateDouble},
            {"instance_exists", InstanceExistsDouble},
            {"instance_destroy", InstanceDestroyDouble}};
}
