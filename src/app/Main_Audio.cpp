#include "app/Main_Audio.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Paths.h"
#include "audio/Audio_Device.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_Record.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "load/Game_Load.h"
#include "load/Game_Prepare.h"
#include "load/Load_Hooks.h"
#include "platform/File_SaveArea.h"
#include "world/Run_Main.h"

namespace {

void StopEveryVoice() {
    Audio_StopAll(true);
}

} // namespace

bool Main_SoundPrepare() {
    const GameData& game = Game_Data();
    Audio_SetNoAudio(Main_Settings().noAudio);
    Audio_SetNewAudio(game.options.Has(OPTION_NEW_AUDIO));
    if (LoadSave_GameFolder().empty() && !game.file_name.empty())
        LoadSave_SetFolders(LoadSave_SavePrefix().c_str(), Main_GetGameDirectory(game.file_name).c_str(),
                            LoadSave_WorkingDirectory().c_str());
    Sound_CreateBackend();
    return Sound_PreloadAll();
}

// Finishing the run quits the sound back end and closes any capture device a recorder still
// holds, and a device opened ahead for a game that did not get as far as its sound.
void Main_AudioFinishRun() {
    Sound_Quit();
    AudioDevice_CancelAhead();
    Audio_FreeRecorders();
}

void Main_InstallAudioHooks() {
    LoadHooks load = Load_Hooks();
    load.soundPrepare = Main_SoundPrepare;
    load.audioGroupsPrepareDefault = Audio_PrepareAll;
    Load_SetHooks(load);
    WorldHooks world = World_Hooks();
    world.run.soundTick = Sound_Tick;
    world.run.soundStopAll = StopEveryVoice;
    World_SetHooks(world);
}
