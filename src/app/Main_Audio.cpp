#include "app/Main_Audio.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Paths.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_Record.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "gamefile/Game_Load.h"
#include "gamefile/Game_Prepare.h"
#include "platform/Platform_SaveArea.h"
#include "world/Run_Main.h"

namespace {

void StopEveryVoice() {
    Audio_StopAll(true);
}

// Finishing the run quits the sound back end and closes any capture device a recorder still
// holds (input and the profiler dump join when they exist).
void Main_RunFinish() {
    Sound_Quit();
    Audio_FreeRecorders();
}

} // namespace

bool Main_SoundPrepare() {
    const GameData& game = Game_Data();
    Audio_SetNoAudio(Main_Settings().noAudio);
    Audio_SetNewAudio(game.options.Has(OPTION_NEW_AUDIO));
    if (SaveArea_GameFolder().empty() && !game.file_name.empty())
        SaveArea_SetFolders(SaveArea_Folder().c_str(), Main_GetGameDirectory(game.file_name).c_str());
    Sound_CreateBackend();
    return Sound_PreloadAll();
}

void Main_InstallAudioServices(RunnerServices& services) {
    g_SoundPrepare = Main_SoundPrepare;
    g_AudioGroupsPrepareDefault = Audio_PrepareAll;
    services.init[static_cast<int>(MainInitStep::SoundHook)] = Sound_InitHook;
    services.shutdown[static_cast<int>(MainShutdownStep::LegacySounds)] = Sound_FreeAll;
    services.Run_Finish = Main_RunFinish;

    RunServices run = Run_Services();
    run.soundTick = Sound_Tick;
    run.soundStopAll = StopEveryVoice;
    Run_SetServices(run);
}
