#include "app/Main_Startup.h"

#include "app/Main_AtSignFiles.h"
#include "app/Main_Paths.h"
#include "audio/Sound_Hardware.h"
#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Support_RuntimeRandom.h"
#include "core/Support_Timer.h"
#include "core/vm/VM_Exec.h"
#include "input/Input_Script.h"
#include "net/Net_Table.h"
#include "platform/Dialog_Backend.h"
#include "platform/File_TempDirectory.h"
#include "world/Event_Names.h"
#include "world/Object_Table.h"
#include "world/Run_Main.h"
#include "world/Timeline_Table.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

MainProgramState s_program;

constexpr const char kStarLine[] = "**********************************.\n";
constexpr const char kHeadlessCrashText[] = "Exception detected during the unit tests!\n";
constexpr int kSplashFrames = 5;
constexpr int64_t kSplashFrameWait = 500000;
constexpr uint32_t kSplashClearColour = 0xFF000000;

void Record(const RunnerServices& services, const char* name) {
    if (services.recordCall != nullptr) services.recordCall(name);
}

// A hook left empty is a step with nothing to do.
void Call(const RunnerServices& services, MainHook hook, const char* name) {
    Record(services, name);
    if (hook != nullptr) hook();
}

bool Check(const RunnerServices& services, MainCheck hook, const char* name) {
    Record(services, name);
    return hook == nullptr || hook();
}

#define MAIN_CALL(hook) Call(services, services.hook, #hook)
#define MAIN_CHECK(hook) Check(services, services.hook, #hook)

void Log(const char* text) {
    g_StartupConsole->Output("%s", text);
}

bool RunInitStep(const RunnerServices& services, MainInitStep step) {
    return Check(services, services.init[static_cast<int>(step)], Main_InitStepName(step));
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsReadable(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// The run-time report of a headless run: the exception's text stands where a source file would.
[[noreturn]] void MainStartup_HeadlessTerminate() {
    const char* what = "std::terminate";
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        Main_HeadlessRuntimeError(1, exception.what(), 0, "std::terminate");
    } catch (...) {
        what = "an exception of an unknown type";
    }
    Main_HeadlessRuntimeError(1, what, 0, "std::terminate");
}

// Start-up fills tens of megabytes of fresh heap (texture pages, the graphics driver's copies of
// them, the application surface): page by page that is thousands of faults. The heap grows once
// by a large reserve here, and the reserve is marked for large pages, so the same memory comes in
// a few faults. Only the address space is reserved: memory is used as the program touches it.
void MainStartup_ReserveLargePageHeap() {
    constexpr size_t kReserve = size_t(128) << 20;
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    // More than the heap's free top holds, so the heap grows now, by the reserve with it.
    // (Written through, so that the compiler keeps the allocation.)
    auto* probe = static_cast<volatile char*>(std::malloc(size_t(1) << 20));
    if (probe != nullptr) probe[0] = 0;
    std::free(const_cast<char*>(probe));
    mallopt(M_TOP_PAD, 128 * 1024); // the C library's default again
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + kLargePage - 1) & ~(kLargePage - 1);
    if (before == uintptr_t(-1) || after <= start) return; // a heap not grown by sbrk (sanitizers)
    madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

void CrashHandler(int) {
    // Only async-signal-safe calls here.
    ssize_t written = write(STDOUT_FILENO, kHeadlessCrashText, sizeof kHeadlessCrashText - 1);
    (void)written;
    _exit(MAIN_EXIT_FAILURE);
}

// The game's part of the pass's final cleanup; the other subsystems clear theirs in the
// Run_FinalCleanup hook.
void FinalCleanup(const RunnerServices& services, MainSettings& settings) {
    MAIN_CALL(Run_FinalCleanup);
    settings.hasGameFile = false;
    settings.gameFile.clear();
}

} // namespace

MainProgramState& Main_ProgramState() {
    return s_program;
}

std::string Main_Banner() {
    char line[128];
    std::snprintf(line, sizeof line, "Ruvo Works Runner v%d.%d(%d)[r%d]\n", RUNNER_VERSION_MAJOR, RUNNER_VERSION_MINOR,
                  RUNNER_VERSION_BUILD, RUNNER_VERSION_REVISION);
    return std::string(kStarLine) + line + kStarLine;
}

void Main_ApplyConsoleSettings(const MainSettings& settings) {
    // "-debugoutput" also makes the start-up console write where the debug console's class
    // writes (the console layer switches it).
    Console_SetOutputFile(settings.outputToFile ? settings.outputFile.c_str() : nullptr);
    Console_SetDebugOutputFile(settings.debugOutputToFile ? settings.debugOutputFile.c_str() : nullptr);
    Console_SetHeadless(settings.headless);
}

void Main_ApplySettings(const MainSettings& settings, const RunnerServices& services) {
    Main_ApplyConsoleSettings(settings);
    Timing_SetSleepMargin(settings.sleepMargin);
    Net_SetPacketLogging(settings.networkDebug);
    // "-oldexec": no code runs at all.
    Code_SetExecution(settings.newExecution);
    // "-noerrors": no error dialogs until the game's options are read (they show them again).
    g_ErrorState.showErrors = settings.showErrors;
    if (settings.physicsFailureHook) MAIN_CALL(Physics_InstallFailureHook);
    if (settings.headless) MAIN_CALL(Main_InstallHeadlessHooks);
}

bool Main_InitSubsystems(const RunnerServices& services) {
    for (int index = 0; index < MAIN_INIT_STEP_COUNT; ++index) {
        const MainInitStep step = static_cast<MainInitStep>(index);
        if (step == MainInitStep::PlatformServices) {
            std::memset(s_program.pointerEvents, 0, sizeof s_program.pointerEvents);
        }
        if (!RunInitStep(services, step)) {
            g_ErrorConsole->Output("Start-up step %s failed\n", Main_InitStepName(step));
            return false;
        }
    }
    return true;
}

MainStartResult PrepareGame(const RunnerServices& services) {
    // The run-time library's generator; the runner's own generator keeps its seed.
    Record(services, "RuntimeRandom_Seed");
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    if (!MAIN_CHECK(LoadGameData)) {
        g_DebugConsole->Output("Failed to load the game\n");
        return MainStartResult::GameDataFailed;
    }
    RunInitStep(services, MainInitStep::StepChangeLists);
    Log("PrepareGame()\n");
    if (!MAIN_CHECK(PrepareGame_Steps)) return MainStartResult::PrepareFailed;
    Log("Run_Start\n");
    MAIN_CALL(Run_Start);
    return MainStartResult::Started;
}

MainStartResult Main_StartUp(const RunnerServices& services, const MainSettings& settings) {
    Log(Main_Banner().c_str());
    MAIN_CALL(MemoryManager_InitThread);
    const bool hookBeforeLoad = settings.physicsFailureHook;
    if (!MAIN_CHECK(RunnerLoadGame)) return MainStartResult::LoadFailed;
    // options.ini beside the game file may ask for "-debug" ("Debug" in its DEFAULT section).
    if (settings.physicsFailureHook && !hookBeforeLoad) MAIN_CALL(Physics_InstallFailureHook);
    s_program.startTime = static_cast<int64_t>(std::time(nullptr));

    Log("Get Resolution\n");
    // A damaged game file or a failed built-in registration ends the start-up here.
    if (!MAIN_CHECK(Code_Load)) {
        g_DebugConsole->Output("Failed to load the game\n");
        return MainStartResult::LoadFailed;
    }
    Log("Create Window\n");
    if (!MAIN_CHECK(Window_Create)) {
        g_ErrorConsole->Output("Unable to create the main window\n");
        return MainStartResult::WindowFailed;
    }
    Log("Init Graphics\n");
    if (!MAIN_CHECK(Main_InitGraphics)) {
        g_ErrorConsole->Output("Unable to initialise graphics\n");
        return MainStartResult::GraphicsFailed;
    }
    Log("IO Init\n");
    MAIN_CALL(IO_Init);
    Log("Process Messages\n");
    MAIN_CALL(Main_PumpMessages);
    Log("Splash!\n");
    Record(services, "Main_ShowSplash");
    Main_ShowSplash(services, settings, Main_GetGameDirectory(settings.gameFile));
    Log("Start Frame\n");
    MAIN_CALL(GR_BeginFrame);
    Log("Part Create Textures\n");
    MAIN_CALL(Particle_CreateTextures);
    Log("Debug Init Remote Interface\n");
    MAIN_CALL(Debug_Init);
    Log("VM Init\n");
    MAIN_CALL(VM_Init);
    Log("Create Score Form\n");
    MAIN_CALL(CreateScoreForm);
    Log("Create Load Form\n");
    MAIN_CALL(CreateLoadForm);
    Log("Create Error Form\n");
    MAIN_CALL(CreateErrorForm);
    Log("Do The Work\n");
    return PrepareGame(services);
}

MainSplashQuad Main_SplashQuad(int backWidth, int backHeight, int imageWidth, int imageHeight) {
    const float width = static_cast<float>(backWidth);
    const float height = static_cast<float>(backHeight);
    MainSplashQuad quad{0.0f, 0.0f, width, height};
    if (backWidth <= 0 || backHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return quad;
    const double windowAspect = static_cast<double>(backWidth) / backHeight;
    const double imageAspect = static_cast<double>(imageWidth) / imageHeight;
    if (windowAspect > imageAspect) {
        const double margin = (1.0 - imageAspect / windowAspect) / 2.0;
        quad.left = static_cast<float>(margin * width);
        quad.right = static_cast<float>((1.0 - margin) * width);
    } else if (windowAspect < imageAspect) {
        const double margin = (1.0 - windowAspect / imageAspect) / 2.0;
        quad.top = static_cast<float>(margin * height);
        quad.bottom = static_cast<float>((1.0 - margin) * height);
    }
    return quad;
}

bool Main_ShowSplash(const RunnerServices& services, const MainSettings& settings, const std::string& gameDirectory) {
    if (settings.headless) return false;
    const std::string path = gameDirectory + "splash.png";
    if (!FileExists(path)) return false;
    int imageWidth = 0;
    int imageHeight = 0;
    if (services.Splash_Load == nullptr || !services.Splash_Load(path.c_str(), &imageWidth, &imageHeight)) return false;

    const bool interpolation = services.GR_GetInterpolation ? services.GR_GetInterpolation() : false;
    if (services.GR_SetInterpolation) services.GR_SetInterpolation(true);
    for (int frame = 0; frame < kSplashFrames; ++frame) {
        MAIN_CALL(GR_BeginFrame);
        if (services.GR_Clear) services.GR_Clear(kSplashClearColour);
        int backWidth = 0;
        int backHeight = 0;
        if (services.GR_GetBackBufferSize) services.GR_GetBackBufferSize(&backWidth, &backHeight);
        if (services.Splash_Draw) services.Splash_Draw(Main_SplashQuad(backWidth, backHeight, imageWidth, imageHeight));
        // The first splash frame of the process shows at once, the others half a second apart.
        if (s_program.splashShownBefore && services.Sleep) services.Sleep(kSplashFrameWait);
        s_program.splashShownBefore = true;
        if (services.GR_EndFrame) services.GR_EndFrame(true);
        MAIN_CALL(Main_PumpMessages);
    }
    if (services.GR_SetInterpolation) services.GR_SetInterpolation(interpolation);
    MAIN_CALL(Splash_Free);
    return true;
}

void Main_Shutdown(const RunnerServices& services) {
    for (int index = 0; index < MAIN_SHUTDOWN_STEP_COUNT; ++index) {
        const MainShutdownStep step = static_cast<MainShutdownStep>(index);
        Call(services, services.shutdown[index], Main_ShutdownStepName(step));
    }
}

bool Main_SwitchGame(MainProgramState& program, MainSettings& settings, const RunnerServices& services) {
    char line[MAIN_SWITCH_COMMAND_LINE_SIZE];
    if (program.switchPending) {
        const std::string game = program.pendingGame;
        const std::string saveFolder = program.pendingSaveFolder;
        program.switchPending = false;
        program.pendingGame.clear();
        program.pendingSaveFolder.clear();
        const bool withReturn = !program.firstGameFile.empty();
        const int length = withReturn ? std::snprintf(line, sizeof line, "-game \"%s\" -exit \"%s\"", game.c_str(),
                                                      program.firstGameFile.c_str())
                                      : std::snprintf(line, sizeof line, "-game \"%s\"", game.c_str());
        // A quote inside a name would end the quoted token early.
        if (length < 0 || static_cast<size_t>(length) >= sizeof line || game.find('"') != std::string::npos ||
            program.firstGameFile.find('"') != std::string::npos) {
            g_ErrorConsole->Output("Game switch refused: the game's name is too long or holds a quote\n");
            return false;
        }
        if (withReturn) {
            std::printf("%s\n", line);
            std::fflush(stdout);
            program.childRun = true;
        }
        program.commandLine = line;
        program.restart = true;
        program.savePrefix = saveFolder;
        return true;
    }
    if (settings.hasReturnGame) {
        const int length = std::snprintf(line, sizeof line, "-game \"%s\"", settings.returnGame.c_str());
        settings.hasReturnGame = false;
        if (length < 0 || static_cast<size_t>(length) >= sizeof line ||
            settings.returnGame.find('"') != std::string::npos) {
            g_ErrorConsole->Output("Game switch refused: the game's name is too long or holds a quote\n");
            settings.returnGame.clear();
            return false;
        }
        settings.returnGame.clear();
        program.childRun = false;
        MAIN_CALL(Error_ClearLatch);
        program.commandLine = line;
        program.restart = true;
        program.savePrefix.clear();
        return true;
    }
    return false;
}

int Main_Program(const char* commandLine, const RunnerServices& services) {
    MainProgramState& program = s_program;
    MainSettings& settings = Main_Settings();
    program.commandLine = commandLine != nullptr ? commandLine : "";
    do {
        program.restart = false;
        settings.hasGameFile = false;
        settings.gameFile.clear();
        settings.hasReturnGame = false;
        settings.returnGame.clear();

        const std::string executable = Main_GetExecutablePath();
        if (!executable.empty()) {
            const std::string dataFile = Main_GetGameDirectory(executable) + "data.win";
            if (IsReadable(dataFile)) {
                settings.gameFile = dataFile;
                settings.hasGameFile = true;
            }
        }
        Main_ParseOptions(program.commandLine.c_str(), settings, Main_Parameters());
        Main_ApplySettings(settings, services);
        if (settings.hasGameFile) settings.gameFile = Main_AbsolutePath(settings.gameFile);

        const MainStartResult result =
            Main_InitSubsystems(services) ? Main_StartUp(services, settings) : MainStartResult::InitFailed;
        MAIN_CALL(Window_Focus);

        // The main loop: only a started game sets the running flag.
        while (services.Run_GetRunning != nullptr && services.Run_GetRunning() == 1) {
            std::memcpy(program.pointerEventsFrame, program.pointerEvents, sizeof program.pointerEvents);
            MAIN_CALL(Run_Frame);
            MAIN_CALL(Main_PumpMessages);
        }
        // Ending a game that never started would finalise extensions that never ran.
        if (result == MainStartResult::Started &&
            (services.Run_GetRunning == nullptr || services.Run_GetRunning() == 0)) {
            MAIN_CALL(Run_EndGame);
        }
        MAIN_CALL(Run_Finish);
        MAIN_CALL(Main_SendQuit);
        Main_Shutdown(services);

        // A failure leaves the process with an error, unless this game was launched by another
        // one: then the failure ends this game and the launching game resumes.
        const bool failed = result != MainStartResult::Started;
        if (failed && !program.childRun) {
            FinalCleanup(services, settings);
            program.firstPass = false;
            return MAIN_EXIT_FAILURE;
        }
        Main_SwitchGame(program, settings, services);
        FinalCleanup(services, settings);
        program.firstPass = false;
    } while (program.restart);
    return MAIN_EXIT_SUCCESS;
}

void Main_SetUpHeap() {
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Setting the trim threshold alone freezes the mmap threshold at 128 KiB, so every discarded
    // vertex buffer would go through mmap and munmap; large blocks stay on the heap instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest value glibc accepts on 64-bit
    MainStartup_ReserveLargePageHeap();
}

bool Main_WindowCanShow(const std::string& commandLine) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions(commandLine.c_str(), settings, parameters);
    // The environment test the dialogs make too (the program's headless flag is not set yet).
    return settings.headless || Dialog_HasDisplay();
}

int Main_Entry(int argc, const char* const* argv) {
    Main_SetUpHeap();
    const std::string commandLine = Main_JoinArguments(argc, argv);
    if (!Main_WindowCanShow(commandLine)) {
        std::fputs(MAIN_NO_DISPLAY_LINE, stderr);
        return MAIN_EXIT_FAILURE;
    }
    Main_InstallProcessWiring();
    // A test or a screenshot tool drives the program through an input script (inert unless named).
    if (!InputScript_Install()) return MAIN_EXIT_FAILURE;
    Main_MoveAtSignFiles(".");
    return Main_Program(commandLine.c_str(), Main_Services());
}

void Main_InstallRunErrorHooks() {
    CoreHooks core = Core_Hooks();
    core.errors.run.endGame = Run_EndGameRequest;

    // Reports name the event, object and timeline that were running.
    ErrorNameHooks& names = core.errors.names;
    names.eventName = [](int32_t type, int32_t sub) {
        static EventName s_name;
        s_name = Event_GetName(type, sub);
        return s_name.c_str();
    };
    names.objectName = Object_Name;
    names.timelineName = TimeLine_GetName;
    names.interpretedPosition = VM_InterpretedPosition;
    Core_SetHooks(core);
}

void Main_RequestGameSwitch(const char* game, const char* saveFolder) {
    s_program.switchPending = true;
    s_program.pendingGame = game != nullptr ? game : "";
    s_program.pendingSaveFolder = saveFolder != nullptr ? saveFolder : "";
}

bool Main_IsSwitchPending() {
    return s_program.switchPending;
}

void Main_RememberFirstGame(const char* gameFile) {
    if (s_program.firstGameFile.empty() && gameFile != nullptr) s_program.firstGameFile = gameFile;
}

bool Main_IsRestarted() {
    return !s_program.firstPass;
}

void Main_SetReleaseMode(bool checked) {
    s_program.checked = checked;
    const RunnerServices& services = Main_Services();
    if (services.Main_ApplyReleaseMode != nullptr) services.Main_ApplyReleaseMode(checked);
}

void Main_InstallHeadlessHooks() {
#if !defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds keep their own crash reports.
    struct sigaction action {};
    action.sa_handler = CrashHandler;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
#else
    (void)CrashHandler;
#endif
    // A runtime error is logged without a dialog; a fatal one still ends the process with its
    // own exit code (Main_ExitAfterFatalError).
    g_ErrorState.headless = true;
    CoreHooks core = Core_Hooks();
    core.errors.run.showDialog = nullptr;
    Core_SetHooks(core);
    // The C++ run-time's own report: an exception nobody caught, or a call of std::terminate.
    std::set_terminate(MainStartup_HeadlessTerminate);
}

namespace {

// The process ends in the middle of the game, without the shutdown: what the game wrote is put
// out (every open file of the game's, the consoles, the memory log) and the process leaves at
// once. Not through the static objects' destructors: they would take down the game's tables
// (data structures, buffers, vertex buffers, ...) without the things in them, which only the
// shutdown frees, and stop worker threads the shutdown would have stopped first.
[[noreturn]] void LeaveNow(int code) {
    MemoryManager::FlushLog();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

void Main_ExitAfterFatalError(int32_t code) {
    // The sound device is closed first, as a pass's end closes it; the run's temporary folder
    // goes as the shutdown would remove it.
    Sound_Quit();
    TempDirectory_Delete();
    LeaveNow(code);
}

void Main_HeadlessRuntimeError(int type, const char* file, int line, const char* function) {
    std::printf("Error type %d at %s line %d in %s\n", type, file != nullptr ? file : "", line,
                function != nullptr ? function : "");
    TempDirectory_Delete();
    LeaveNow(MAIN_EXIT_FAILURE);
}

#undef MAIN_CALL
#undef MAIN_CHECK
