// The sound service in the program: the "Sound_Prepare()" step starts the back end and the
// audio system from the game's options and the command line, the frame ticks it, the game end
// stops every voice and finishing the run closes the device.
#include "load/Load_Hooks.h"
#include "support/GameFile_Fixture.h"

#include "app/Main_Audio.h"
#include "app/Main_CommandLine.h"
#include "app/Main_Services.h"
#include "audio/Audio_Device.h"
#include "audio/Audio_Main.h"
#include "load/Game_Load.h"
#include "load/Game_Prepare.h"
#include "platform/File_SaveArea.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs during static initialisation, before any test can open a device, and makes OpenAL Soft use
// its null output. The final 0 keeps a value already set in the environment.
const bool kNullDriver = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

class MainAudio : public ::testing::Test {
protected:
    // Builds a small game image in memory whose option flag 0x4 selects the new audio system, then
    // loads it as the current game.
    void Load(bool newAudio) {
        gamefile::Writer writer;
        writer.Header({.version = 16});
        writer.Options({.flags = newAudio ? 0x4u : 0u});
        // Kept in the fixture so that the bytes outlive this call and are still there when
        // TearDown frees the game data.
        image_ = writer.Build();
        GameData& data = Game_Data();
        GameData_Free(data);
        data.file_name = "/tmp/runner_main_audio/game.win";
        ASSERT_TRUE(Code_Load(data, image_.data(), image_.size()) && Code_LoadChunks(data)) << data.error;
    }
    void SetUp() override {
        saved_ = Main_Settings();
        LoadSave_SetFolders("", "", nullptr);
        Run_Reset();
        services_ = Main_StandInServices();
        Main_InstallAudioHooks();
        // Puts the audio clean-up in place of the default finish step, so the tests end a run
        // through the same service entry.
        services_.Run_Finish = Main_AudioFinishRun;
    }
    void TearDown() override {
        // Also runs after a test that has already finished the run itself, so finishing twice has
        // to work.
        services_.Run_Finish();
        Main_Settings() = saved_;
        GameData_Free(Game_Data());
        Audio_SetNoAudio(false);
        Audio_SetNewAudio(false);
        LoadHooks load = Load_Hooks();
        load.soundPrepare = nullptr;
        load.audioGroupsPrepareDefault = nullptr;
        Load_SetHooks(load);
        Run_Reset();
    }
    std::vector<uint8_t> image_;
    RunnerServices services_{};
    MainSettings saved_;
};

TEST_F(MainAudio, TheSoundStepStartsTheAudioSystemOfANewAudioGame) {
    Load(true);
    Main_Settings().noAudio = false;
    ASSERT_NE(Load_Hooks().soundPrepare, nullptr);
    EXPECT_TRUE(Load_Hooks().soundPrepare());
    EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::Default);
    EXPECT_TRUE(Audio_IsAvailable());
    EXPECT_EQ(Audio_SourceCount(), 128);
    // The folder comes from the file name given in Load, cut after its last slash.
    EXPECT_EQ(LoadSave_GameFolder(), "/tmp/runner_main_audio/");
    const RunServices& run = World_Hooks().run;
    ASSERT_NE(run.soundTick, nullptr);
    run.soundTick();
    services_.Run_Finish();
    EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::None);
    EXPECT_EQ(Audio_SourceCount(), 0);
}

TEST_F(MainAudio, NoAudioOpensNoDeviceAndLeavesTheOldSystemAnswering) {
    Load(true);
    Main_Settings().noAudio = true;
    EXPECT_TRUE(Load_Hooks().soundPrepare());
    EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::None);
    EXPECT_FALSE(Audio_IsAvailable());
    // The option from the command line wins over the game's own flag, which asks for the new
    // system here.
    EXPECT_TRUE(Audio_NoAudio());
}

TEST_F(MainAudio, AGameWithoutTheNewAudioOptionOpensTheDeviceForTheLegacyPathOnly) {
    Load(false);
    Main_Settings().noAudio = false;
    EXPECT_TRUE(Load_Hooks().soundPrepare());
    EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::Default);
    // The device is open, yet the new system stays unavailable and has no sources, so an open
    // device alone doesn't mean that it runs.
    EXPECT_FALSE(Audio_IsAvailable());
    EXPECT_EQ(Audio_SourceCount(), 0);
}

} // namespace
