// MP3 music of the legacy sound path on the loopback device: files made by the LAME encoder tool
// are opened by the "mpegvideo" device, decoded by libmpg123 and streamed to an OpenAL source
// that the test mixes frame by frame, so what sounds, when it stops and how loud it is are exact.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_CD.h"
#include "audio/Audio_MediaPlayer.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Music.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace audio_test;

// An MP3 file of a tone (channel c at (c + 1) x hz), made once per process by the encoder tool.
std::string Mp3Music_Tone(int channels, long frames, double hz) {
    static std::map<std::string, std::string> made;
    char name[96];
    std::snprintf(name, sizeof name, "tone_%d_%ld_%g.mp3", channels, frames, hz);
    const auto found = made.find(name);
    if (found != made.end()) return found->second;
    const std::string path = TempFolder() + "/" + name;
    MakeTone(RUNNER_MP3_TONE, path, channels, kRate, frames, hz);
    made.emplace(name, path);
    return path;
}

// The alias of the file MP3_Play opened last ("MediaFile<n>").
std::string Mp3Music_Alias() {
    return "MediaFile" + std::to_string(MP3_AliasNumber());
}

// Zero crossings of channel `channel` of interleaved stereo frames.
int Mp3Music_Crossings(const std::vector<float>& frames, int channel) {
    int crossings = 0;
    for (size_t i = static_cast<size_t>(channel) + 2; i < frames.size(); i += 2)
        if ((frames[i - 2] < 0.0f) != (frames[i] < 0.0f)) ++crossings;
    return crossings;
}

class Mp3Music : public AudioLoopbackTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        game_.newAudio = false;
        Mci_SetCalls(nullptr);
    }
    void TearDown() override {
        MP3_Stop();
        MediaPlayer_CloseAll();
        AudioTest::TearDown();
    }
    // Mixes `frames` frames in blocks of a frame of the game each (the sound back end's tick
    // before each, which refills the music's buffers), giving them all.
    std::vector<float> Play(int frames) {
        std::vector<float> all;
        std::vector<float> block;
        constexpr int kBlock = kRate / 60;
        for (int done = 0; done < frames; done += kBlock) {
            Tick();
            Render(std::min(kBlock, frames - done), &block);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }
    // Frames `from` to `to` of a stereo block.
    static std::vector<float> Part(const std::vector<float>& frames, int from, int to) {
        return std::vector<float>(frames.begin() + 2 * from, frames.begin() + 2 * to);
    }
};

TEST_F(Mp3Music, AFilePlaysItsToneToTheEndAndThenIsStoppedButOpen) {
    const std::string file = Mp3Music_Tone(1, kRate / 2, 440.0);
    ASSERT_TRUE(Start());
    MP3_Play(file.c_str(), false);
    EXPECT_TRUE(MP3_IsPlaying()) << DebugText();
    const std::vector<float> sound = Play(kRate);
    // A tenth of a second well inside the file: the tone, at 440 Hz.
    const std::vector<float> middle = Part(sound, kRate / 5, kRate * 3 / 10);
    EXPECT_GT(Rms(middle, 0), 0.15);
    EXPECT_NEAR(Mp3Music_Crossings(middle, 0), 88, 3);
    // After the file: silence, the status "stopped", the file still open under its alias.
    EXPECT_LT(Rms(Part(sound, kRate * 3 / 4, kRate), 0), 1e-4);
    EXPECT_FALSE(MP3_IsPlaying());
    EXPECT_FALSE(MP3_GetStatus());
    EXPECT_EQ(MCI_Command(("status " + Mp3Music_Alias() + " mode").c_str()), "stopped");
    EXPECT_EQ(MediaPlayer_OpenCount(), 1);
    EXPECT_EQ(DebugText().find("error"), std::string::npos) << DebugText();
}

TEST_F(Mp3Music, ARepeatingFileStartsOverAndAStopClosesIt) {
    const std::string file = Mp3Music_Tone(2, kRate / 4, 440.0);
    ASSERT_TRUE(Start());
    MP3_Play(file.c_str(), true);
    const std::vector<float> sound = Play(kRate);
    // Four times the file's length later it still plays, in both channels (880 Hz on the right).
    const std::vector<float> late = Part(sound, kRate * 8 / 10, kRate * 9 / 10);
    EXPECT_GT(Rms(late, 0), 0.2);
    EXPECT_NEAR(Mp3Music_Crossings(late, 1), 176, 6);
    EXPECT_TRUE(MP3_IsPlaying());
    MP3_Stop();
    EXPECT_EQ(MP3_AliasNumber(), 0);
    EXPECT_EQ(MediaPlayer_OpenCount(), 0);
    EXPECT_LT(Rms(Play(kRate / 10), 0), 1e-4);
}

TEST_F(Mp3Music, PauseResumeAndTheVolumeAct) {
    const std::string file = Mp3Music_Tone(1, kRate, 440.0);
    ASSERT_TRUE(Start());
    MP3_Play(file.c_str(), false);
    // The mono tone, panned to the middle of the stereo output.
    const double full = Rms(Part(Play(kRate / 5), kRate / 10, kRate / 5), 0);
    EXPECT_GT(full, 0.15);
    EXPECT_EQ(MCI_Command(("pause " + Mp3Music_Alias()).c_str()), "");
    EXPECT_TRUE(MP3_GetStatus());
    EXPECT_FALSE(MP3_IsPlaying());
    EXPECT_LT(Rms(Play(kRate / 10), 0), 1e-4);
    EXPECT_EQ(MCI_Command(("resume " + Mp3Music_Alias()).c_str()), "");
    EXPECT_TRUE(MP3_IsPlaying());
    MP3_SetVolume(0.25f);
    const std::vector<float> quiet = Play(kRate / 5);
    EXPECT_NEAR(Rms(Part(quiet, kRate / 10, kRate / 5), 0), full * 0.25, full * 0.03);
}

TEST_F(Mp3Music, FilesThatCannotBePlayedAreLoggedWithTheirText) {
    ASSERT_TRUE(Start());
    const std::string junk = TempFolder() + "/junk.mp3";
    std::ofstream(junk) << "this is no MP3 file, only text that a decoder cannot read as frames";
    MP3_Play(junk.c_str(), false);
    EXPECT_NE(DebugText().find("error opening mp3 file " + junk +
                               " - The file cannot be played on the specified "
                               "MCI device.\n"),
              std::string::npos)
        << DebugText();
    EXPECT_FALSE(MP3_IsPlaying());
    MP3_Play((TempFolder() + "/missing.mp3").c_str(), false);
    EXPECT_NE(DebugText().find("missing.mp3 - Cannot find the specified file.\n"), std::string::npos) << DebugText();
    EXPECT_EQ(MediaPlayer_OpenCount(), 0);
}

// The device's command strings: a name it does not hold, a second alias of the same name, and
// commands it does not know.
TEST_F(Mp3Music, TheDeviceAnswersItsCommandStrings) {
    const std::string file = Mp3Music_Tone(1, kRate / 4, 440.0);
    ASSERT_TRUE(Start());
    char reply[32] = "kept";
    const std::string open = "open \"" + file + "\" type mpegvideo alias Theme";
    EXPECT_EQ(Mci_Send(open.c_str(), reply, sizeof reply), 0u);
    EXPECT_EQ(Mci_Send(open.c_str(), reply, sizeof reply), MCI_DUPLICATE_ALIAS);
    EXPECT_EQ(Mci_Send("status theme mode", reply, sizeof reply), 0u);
    EXPECT_STREQ(reply, "stopped");
    EXPECT_EQ(Mci_Send("PLAY THEME", reply, sizeof reply), 0u);
    EXPECT_EQ(MCI_Command("status Theme mode"), "playing");
    EXPECT_EQ(Mci_Send("spin Theme", reply, sizeof reply), MCI_UNRECOGNISED_COMMAND);
    EXPECT_EQ(Mci_Send("status Other mode", reply, sizeof reply), MCI_NO_DEVICE);
    EXPECT_EQ(Mci_Send("open cdaudio", reply, sizeof reply), MCI_NO_DEVICE);
    EXPECT_EQ(Mci_Send("close Theme", reply, sizeof reply), 0u);
    EXPECT_EQ(Mci_Send("close Theme", reply, sizeof reply), MCI_NO_DEVICE);
    EXPECT_EQ(Mci_ErrorText(MCI_DUPLICATE_ALIAS), "The specified alias is already being used in this application.");
}

} // namespace
