// The settings record of the command line and options.ini: the program's start-up parses the
// command line into it, and the layers below the program read it from here.
#pragma once

#include <string>

constexpr int MAIN_DEFAULT_SLEEP_MARGIN = 10;

// How the vertex batch uses vertex buffers (the values options.ini uses too).
enum class VertexBufferMethod : int {
    SharedBuffer = 0,
    MultipleBuffers = 1,
    NoBuffers = 2,
};

// Every option the command line can set, with its default. Values not reset by a parse keep
// what an earlier pass of the restart loop gave them.
struct MainSettings {
    // Reset at the start of every parse.
    int debugDisplay = 0; // 2 with "-debug", bit 0x10 with "-audiodebug"
    bool extensionLogging = false;
    bool record = false;
    bool playback = false;
    bool newExecution = true;
    bool noAudio = false;
    bool inAWindow = false;
    bool physicsFailureHook = false; // "-debug" asks for the physics failure hook

    bool trace = false;
    bool showErrors = true;

    bool hasGameFile = false; // a game file name is known (it may be empty)
    std::string gameFile;
    bool hasReturnGame = false; // "-exit" given
    std::string returnGame;
    std::string directory; // "-dir": kept, read by nothing
    std::string inputFile; // "-record" or "-playback"

    bool steam = false;
    bool softwareVertexProcessing = false;
    bool deviceDriverWorkaround = false; // "-intel" on, "-vanillaGFX" off
    bool batchDriverWorkaround = false;
    bool networkDebug = false;

    bool outputToFile = false;
    std::string outputFile;
    bool debugOutputToFile = false;
    std::string debugOutputFile;
    bool headless = false;

    // "-debugger <port>": the debugger link listens on 127.0.0.1 at the port (0: the game
    // header's debugger port, else one the system picks); -1 without the option.
    // "-debuggerwait": the game starts held until the debugger releases it.
    int debuggerPort = -1;
    bool debuggerWait = false;

    std::string profileDumpFile;
    int profileDumpSeconds = 0; // "-profiledump <file> <seconds>": seconds between reports

    std::string launchArguments; // from a "vtplayer:" token

    int sleepMargin = MAIN_DEFAULT_SLEEP_MARGIN;
    bool sleepMarginFromCommandLine = false;
    VertexBufferMethod vertexBufferMethod = VertexBufferMethod::SharedBuffer;
    bool vertexBufferMethodFromCommandLine = false;
    bool compressTextures = false;
    bool manualVsync = false;
    bool noDirectInput = false;
};

// The process-wide settings.
MainSettings& Main_Settings();
