/*
 * Checks the way from parsed settings to a started game: the initialisation steps, the start-up
 * sequence with its log lines and failures, and the settings handed to timing, consoles and hooks.
 * Most tests replace hooks in the fixture's table, run one start-up function and then read the
 * event list, where calls and log lines stand in the order they happened. Tests of functions that
 * use the process-wide service table save and restore it themselves. The last two tests need no
 * fixture: one watches a child process exit, the other looks up the graphics driver's path.
 */
#include "Main_TestSupport.h"

#include "app/Main_DriverWarmUp.h"
#include "support/Scoped_Env.h"

#include "core/Console_Output.h"
#include "core/Support_Random.h"
#include "core/Support_RuntimeRandom.h"

#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace main_test;

class MainStartup : public MainProgramTest {};

// Sixteen steps run in this order, and the message pump follows once all of them have succeeded.
TEST_F(MainStartup, InitSubsystemsRunsEveryStepInOrder) {
    EXPECT_TRUE(Main_InitSubsystems(services));
    const std::vector<std::string> expected = {
        "GR_InitBuiltInImages", "Timing_Init",           "CRC32_InitTable",       "Platform_InitServices",
        "IO_InitTempDirectory", "GR_SetCirclePrecision", "Code_Constant_Init",    "GR_ViewPort_Init",
        "Particle_Init",        "Run_InitCaptions",      "Sound_InitHook",        "Variable_BuiltIn_Init",
        "Path_Reset",           "HighScore_Init",        "Step_ClearChangeLists", "Camera_InitFunctions",
        "Main_PumpMessages",
    };
    EXPECT_EQ(Calls(), expected);
}

// The same pointer word as seen by two steps: [0] by the built-in images step, [1] by the platform
// services step.
uint32_t g_pointerWordSeen[2];

TEST_F(MainStartup, ThePointerEventTableIsClearedWithThePlatformServices) {
    // A mark that has to survive the first step and be gone when the platform services hook runs.
    // Clearing the table earlier or later than that would fail one of the two checks.
    Main_ProgramState().pointerEvents[3] = 7;
    services.init[static_cast<int>(MainInitStep::BuiltInImages)] = [] {
        g_pointerWordSeen[0] = Main_ProgramState().pointerEvents[3];
        return true;
    };
    services.init[static_cast<int>(MainInitStep::PlatformServices)] = [] {
        g_pointerWordSeen[1] = Main_ProgramState().pointerEvents[3];
        return true;
    };
    Main_InitSubsystems(services);
    EXPECT_EQ(g_pointerWordSeen[0], 7u);
    EXPECT_EQ(g_pointerWordSeen[1], 0u);
}

TEST_F(MainStartup, AFailingInitialisationStepEndsTheInitialisationNamingIt) {
    // This is the last step, so the message pump is the one call left that the failure has to
    // prevent.
    services.init[static_cast<int>(MainInitStep::CameraFunctions)] = Fail;
    EXPECT_FALSE(Main_InitSubsystems(services));
    EXPECT_EQ(Calls().back(), "Camera_InitFunctions");
    EXPECT_FALSE(Called("Main_PumpMessages"));
    // The message carries the hook's name, not the name of the enum value used to select the step.
    EXPECT_NE(error.text.find("Start-up step Camera_InitFunctions failed\n"), std::string::npos) << error.text;
}

TEST_F(MainStartup, BannerText) {
    EXPECT_EQ(Main_Banner(), "**********************************.\n"
                             "Ruvo Works Runner v1.0(0)[r1]\n"
                             "**********************************.\n");
}

TEST_F(MainStartup, EveryStepIsLoggedByNameBeforeItRuns) {
    // A known seed for the runner's own generator, so that the check further down can tell whether
    // start-up touched it.
    Random_SetSeed(5);
    EXPECT_EQ(Main_StartUp(services, Main_Settings()), MainStartResult::Started);
    // A log line comes before the hook it announces, so the last line written tells how far a
    // start-up got. Steps without a line, such as Code_Load, appear by their call alone.
    const std::vector<std::string> expected = {
        "log:" + Main_Banner(),
        "MemoryManager_InitThread",
        "RunnerLoadGame",
        "log:Get Resolution\n",
        "Code_Load",
        "log:Create Window\n",
        "Window_Create",
        "log:Init Graphics\n",
        "Main_InitGraphics",
        "log:IO Init\n",
        "IO_Init",
        "log:Process Messages\n",
        "Main_PumpMessages",
        "log:Splash!\n",
        "Main_ShowSplash",
        "log:Start Frame\n",
        "GR_BeginFrame",
        "log:Part Create Textures\n",
        "Particle_CreateTextures",
        "log:Debug Init Remote Interface\n",
        "Debug_Init",
        "log:VM Init\n",
        "VM_Init",
        "log:Create Score Form\n",
        "CreateScoreForm",
        "log:Create Load Form\n",
        "CreateLoadForm",
        "log:Create Error Form\n",
        "CreateErrorForm",
        "log:Do The Work\n",
        "RuntimeRandom_Seed",
        "LoadGameData",
        "Step_ClearChangeLists",
        "log:PrepareGame()\n",
        "PrepareGame_Steps",
        "log:Run_Start\n",
        "Run_Start",
    };
    EXPECT_EQ(g_events, expected);
    // Preparing the game seeds the run-time library's generator; the runner's own generator keeps
    // the seed it had (the random built-ins alone change it).
    EXPECT_EQ(Random_GetSeed(), 5u);
    // Two reference numbers are drawn first: one after seed 1 and one after the game seed. The
    // generator has moved on by the time of the second start-up, so drawing the same number as
    // first means that start-up seeded it again and drew nothing afterwards.
    RuntimeRandom_Seed(1);
    const int32_t unseeded = RuntimeRandom_Next();
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    const int32_t first = RuntimeRandom_Next();
    Main_StartUp(services, Main_Settings());
    EXPECT_EQ(RuntimeRandom_Next(), first);
    // Guards the comparison above: if both seeds gave the same number, it would prove nothing.
    EXPECT_NE(first, unseeded);
}

// One way for the start-up to fail, with the result it must return and the calls on either side of
// the point where it stops.
struct FailureCase {
    const char* name;
    void (*inject)(RunnerServices&);
    MainStartResult result;
    const char* lastCall;     // the failing hook: nothing after it runs
    const char* notCalled;    // the step that would have come next
    const char* debugMessage; // expected on the debug console ("" for none)
};

// options.ini beside the game file is read while the game loads; its "Debug" key acts as
// "-debug", so the physics failure hook is installed after the load when it was not before.
TEST_F(MainStartup, DebugFromTheOptionsFileInstallsTheFailureHookAfterTheLoad) {
    MainSettings settings;
    static MainSettings* s_settings = nullptr;
    // Set by assignment because a static's initialiser runs only once, while settings is a new
    // local on each run. The lambda cannot capture it, hence the static.
    s_settings = &settings;
    services.RunnerLoadGame = [] {
        // Acts as the options file would: the flag is off when the load begins and on when it
        // ends.
        s_settings->physicsFailureHook = true;
        return true;
    };
    Main_StartUp(services, settings);
    EXPECT_TRUE(Called("Physics_InstallFailureHook"));

    g_events.clear();
    settings = MainSettings{};
    settings.physicsFailureHook = true; // given on the command line: installed with the settings
    services.RunnerLoadGame = [] { return true; };
    Main_StartUp(services, settings);
    // The flag was already set before the load, so the start-up leaves the hook alone; in that
    // case Main_ApplySettings installs it.
    EXPECT_FALSE(Called("Physics_InstallFailureHook"));
}

TEST_F(MainStartup, AFailingStepStopsTheSequence) {
    const FailureCase cases[] = {
        {"load", [](RunnerServices& s) { s.RunnerLoadGame = Fail; }, MainStartResult::LoadFailed, "RunnerLoadGame",
         "Code_Load", ""},
        {"first pass", [](RunnerServices& s) { s.Code_Load = Fail; }, MainStartResult::LoadFailed, "Code_Load",
         "Window_Create", "Failed to load the game\n"},
        {"window", [](RunnerServices& s) { s.Window_Create = Fail; }, MainStartResult::WindowFailed, "Window_Create",
         "Main_InitGraphics", ""},
        {"graphics", [](RunnerServices& s) { s.Main_InitGraphics = Fail; }, MainStartResult::GraphicsFailed,
         "Main_InitGraphics", "IO_Init", ""},
        {"game data", [](RunnerServices& s) { s.LoadGameData = Fail; }, MainStartResult::GameDataFailed, "LoadGameData",
         "PrepareGame_Steps", "Failed to load the game\n"},
        {"prepare", [](RunnerServices& s) { s.PrepareGame_Steps = Fail; }, MainStartResult::PrepareFailed,
         "PrepareGame_Steps", "Run_Start", ""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The events and the debug text pile up across cases, so both are emptied before each one.
        g_events.clear();
        debug.text.clear();
        // Copying the table keeps the fixture's services intact for the next case.
        RunnerServices failing = services;
        c.inject(failing);
        EXPECT_EQ(Main_StartUp(failing, Main_Settings()), c.result);
        // Calling back() on an empty list is undefined, so the test stops here if nothing was
        // recorded.
        ASSERT_FALSE(Calls().empty());
        // A hook that fails is still recorded, so the failing step itself is the last call.
        EXPECT_EQ(Calls().back(), c.lastCall);
        EXPECT_FALSE(Called(c.notCalled));
        EXPECT_EQ(debug.text, c.debugMessage);
    }
}

TEST_F(MainStartup, SettingsReachTheSubsystemsThatReadThem) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions("p -sleepmargin 3 -debug -headless", settings, parameters);
    Main_ApplySettings(settings, services);
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
    EXPECT_TRUE(Called("Physics_InstallFailureHook"));
    EXPECT_TRUE(Called("Main_InstallHeadlessHooks"));
    EXPECT_EQ(g_StartupConsole, &startup);

    g_events.clear();
    // The same settings object is parsed into again. The "-debug" of the first line must not
    // linger, or the hook would be installed a second time.
    Main_ParseOptions("p -sleepmargin 5", settings, parameters);
    Main_ApplySettings(settings, services);
    EXPECT_FALSE(Called("Physics_InstallFailureHook"));
    EXPECT_EQ(Timing_GetSleepMargin(), 5);
}

// "-output" takes the error console's lines, "-debugoutput" the debug console's, and the
// start-up console writes where the debug console's class writes with its flag clear: the
// "-output" file.
TEST_F(MainStartup, LogFileOptionsReachTheConsoles) {
    char pattern[] = "/tmp/runner_console_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string output = folder + "/out.txt", debugOutput = folder + "/debug.txt";
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions(("p -headless -output " + output + " -debugoutput " + debugOutput).c_str(), settings, parameters);
    // Console settings are shared by the process, so leftovers are dropped before the options are
    // applied.
    Console_ResetSettings();
    Main_ApplySettings(settings, services);
    g_StartupConsole->Output("start-up line\n");
    g_DebugConsole->Output("debug line\n");
    // The text goes through printf formatting: "%d%%" with 7 becomes "7%", as the file check below
    // expects.
    g_ErrorConsole->Output("error line %d%%\n", 7);
    // Puts the shared settings back before the files are read and deleted.
    Console_ResetSettings();

    // Opened as binary so that the bytes are compared exactly as written.
    auto read = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    // Two consoles share this file, and their lines stand in the order in which they were written.
    EXPECT_EQ(read(output), "start-up line\nerror line 7%\n");
    EXPECT_EQ(read(debugOutput), "debug line\n");
    std::remove(output.c_str());
    std::remove(debugOutput.c_str());
    // rmdir removes only an empty folder, so both files have to go first.
    rmdir(folder.c_str());
}

TEST_F(MainStartup, ReleaseModeIsStoredAndHandedOn) {
    RunnerServices& global = Main_Services();
    // Main_SetReleaseMode takes no service table and uses the process-wide one, so that table is
    // copied here and restored at the end.
    const RunnerServices saved = global;
    // Starts as true so that the first call, with false, has to change it; the second call then
    // has to change it back.
    static bool s_applied = true;
    global.Main_ApplyReleaseMode = [](bool checked) { s_applied = checked; };
    Main_SetReleaseMode(false);
    EXPECT_FALSE(Main_ProgramState().checked);
    EXPECT_FALSE(s_applied);
    Main_SetReleaseMode(true);
    EXPECT_TRUE(Main_ProgramState().checked);
    EXPECT_TRUE(s_applied);
    global = saved;
}

} // namespace

namespace {

TEST(MainHeadless, ARuntimeErrorPrintsItsPlaceAndExitsWithOne) {
    // EXPECT_EXIT runs the block in a child process and matches only its standard error. The dup2
    // sends standard output there too, so the printed message can be matched. The pattern is a
    // regular expression, which is why the dot is escaped.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Main_HeadlessRuntimeError(3, "stage.cpp", 12, "vtl_Script_fire");
        },
        ::testing::ExitedWithCode(MAIN_EXIT_FAILURE), "Error type 3 at stage\\.cpp line 12 in vtl_Script_fire");
}

} // namespace

namespace {

// The file a path names (device and inode), to compare paths that differ in their spelling.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    // False when either path cannot be read. An inode number is unique only within one device, so
    // both are compared.
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The driver loaded ahead is the one Mesa's vendor library loads: dri/ beside that library,
// found without loading it; or the first folder of LIBGL_DRIVERS_PATH.
TEST(MainGraphicsDriver, TheDriverLoadedAheadIsTheOneBesideTheVendorLibraryOrTheNamedFolders) {
    {
        // The inner block ends this setting before the second half begins. Of the folders
        // separated by colons, the first one is taken.
        const ScopedEnv named("LIBGL_DRIVERS_PATH", "/opt/gl/dri:/usr/other/dri");
        EXPECT_EQ(Main_GraphicsDriverPath(), "/opt/gl/dri/swrast_dri.so");
    }
    const ScopedEnv unnamed("LIBGL_DRIVERS_PATH", nullptr);

    // The test loads the vendor library itself to learn where it is installed: dladdr on one of
    // its symbols gives the file it came from.
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    void* entry = vendor != nullptr ? dlsym(vendor, "__glx_Main") : nullptr;
    Dl_info info{};
    const std::string path = Main_GraphicsDriverPath();
    if (entry != nullptr && dladdr(entry, &info) != 0 && info.dli_fname != nullptr) {
        const std::string library = info.dli_fname;
        // With the library at /usr/lib/libGLX_mesa.so.0, the driver is expected at
        // /usr/lib/dri/swrast_dri.so.
        const std::string expected = library.substr(0, library.rfind('/')) + "/dri/swrast_dri.so";
        // Links in the folders can give one file several spellings, so the files are compared and
        // not the strings.
        EXPECT_TRUE(SameFile(path, expected)) << path << " against " << expected;
    }
    if (vendor != nullptr) dlclose(vendor);
    // GTEST_SKIP returns from the test, so it comes after the library has been closed.
    if (entry == nullptr) GTEST_SKIP() << "Mesa's GLX vendor library is not installed";
}

} // namespace
