// Audio groups: AGRP names them; a group loads from its own file on a loader thread, raises
// event 72 with its map once the tick notices the end, and unloads once none of its voices is
// in use, leaving no pointer into the file it frees.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Group.h"
#include "ds/Async_Requests.h"

#include <AL/al.h>

namespace {

using namespace audio_test;

struct RaisedEvent {
    int32_t sub;
    std::string type;
    double group;
};
std::vector<RaisedEvent> g_raised;

void GroupRecord(int32_t sub, int32_t map) {
    g_raised.push_back({sub, MapText(map, "type"), MapNumber(map, "group_id")});
}

class AudioGroups : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        g_raised.clear();
    }
    // Loads group 1 and waits for its loader, then lets the tick see the end.
    void LoadGroup() {
        ASSERT_TRUE(AudioGroups_Load(1));
        AudioGroups_WaitForLoader(1);
        Tick();
    }
};

TEST_F(AudioGroups, TheChunkNamesTheGroupsAndGroupZeroIsAlwaysLoaded) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(AudioGroups_Count(), 2);
    EXPECT_EQ(AudioGroups_GetName(0), "audiogroup_default");
    EXPECT_EQ(AudioGroups_GetName(1), "audiogroup_sfx");
    EXPECT_EQ(AudioGroups_GetName(2), "<undefined>");
    EXPECT_EQ(AudioGroups_Get(1)->soundCount, 2);
    EXPECT_EQ(AudioGroups_Get(0)->soundCount, 5);
    EXPECT_FALSE(AudioGroups_Load(0));
    EXPECT_TRUE(AudioGroups_IsLoaded(0));
    EXPECT_EQ(AudioGroups_GetProgress(0), 100);
    EXPECT_FALSE(AudioGroups_IsLoaded(1));
    EXPECT_EQ(AudioGroups_GetProgress(1), 0);
    EXPECT_FALSE(AudioGroups_Load(2));
    EXPECT_FALSE(AudioGroups_Unload(1));
}

TEST_F(AudioGroups, AGroupLoadsOnItsThreadAndRaisesEvent72WithItsMap) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(AudioGroups_Load(1));
    EXPECT_EQ(AudioGroups_Get(1)->state, AUDIO_GROUP_LOADING);
    EXPECT_FALSE(AudioGroups_Load(1)); // a second load while the first runs
    EXPECT_FALSE(AudioGroups_IsLoaded(1));
    AudioGroups_WaitForLoader(1);
    // The thread is done, but the group is Loaded only once the tick has seen it.
    EXPECT_EQ(AudioGroups_Get(1)->state, AUDIO_GROUP_LOADING);
    EXPECT_EQ(AudioGroups_GetProgress(1), 100);
    EXPECT_EQ(Async_PendingCount(), 0);
    Tick();
    EXPECT_TRUE(AudioGroups_IsLoaded(1));
    EXPECT_NE(DebugText().find("Audio group 1 -> Loading...\nAudio group 1 -> Loaded\n"), std::string::npos)
        << DebugText();
    Async_ProcessRequests(GroupRecord);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].sub, 72);
    EXPECT_EQ(g_raised[0].type, "audiogroup_load");
    EXPECT_EQ(g_raised[0].group, 1.0);
    // Its sounds now have their buffers and play.
    EXPECT_GT(Audio_State().assets.Data(kGroupSound)->alBuffer, 0);
    EXPECT_FLOAT_EQ(Audio_GetLength(kGroupSound), 1.0f);
    const int32_t id = Audio_PlaySimpleSound(kGroupSound, 1, 1);
    EXPECT_TRUE(Audio_IsPlaying(id));
}

TEST_F(AudioGroups, ProgressRisesInWholePercentsOfTheGroupsSounds) {
    ASSERT_TRUE(Start());
    CAudioGroup* group = AudioGroups_Get(1);
    ASSERT_TRUE(AudioGroups_Load(1));
    AudioGroups_WaitForLoader(1);
    // Counting again by hand shows the steps: 2 sounds, so 50 then 100.
    group->loadedCount = 0;
    group->CountLoaded();
    EXPECT_EQ(group->GetProgress(), 50);
    group->CountLoaded();
    EXPECT_EQ(group->GetProgress(), 100);
}

TEST_F(AudioGroups, UnloadingWaitsForTheGroupsVoicesAndClearsEveryPointerIntoTheFile) {
    ASSERT_TRUE(Start());
    LoadGroup();
    const int32_t id = Audio_PlaySimpleSound(kGroupSound, 1, 1);
    const int32_t other = Audio_PlaySimpleSound(kLoop, 1, 1);
    const ALuint buffer = static_cast<ALuint>(Audio_State().assets.Data(kGroupSound)->alBuffer);
    ASSERT_TRUE(AudioGroups_Unload(1));
    EXPECT_FALSE(AudioGroups_IsLoaded(1));
    EXPECT_EQ(Audio_PlaySimpleSound(kGroupSound, 1, 1), -1);
    EXPECT_FALSE(Audio_IsPlaying(id));   // soft-stopped at once
    EXPECT_TRUE(Audio_IsPlaying(other)); // other groups play on
    Tick();
    EXPECT_EQ(AudioGroups_Get(1)->state, AUDIO_GROUP_UNLOADING);
    EXPECT_TRUE(alIsBuffer(buffer));
    Tick(); // the soft stop completes here ...
    Tick(); // ... and the next tick finds the group silent
    EXPECT_EQ(AudioGroups_Get(1)->state, AUDIO_GROUP_UNLOADED);
    EXPECT_FALSE(alIsBuffer(buffer));
    const CAudioSound* sound = Audio_State().assets.Data(kGroupSound);
    EXPECT_EQ(sound->alBuffer, AUDIO_NO_BUFFER);
    EXPECT_EQ(sound->audioData, nullptr);
    EXPECT_EQ(AudioGroups_Get(1)->fileImage, nullptr);
    // And it loads again.
    LoadGroup();
    EXPECT_TRUE(AudioGroups_IsLoaded(1));
    EXPECT_GT(Audio_State().assets.Data(kGroupSound)->alBuffer, 0);
}

TEST_F(AudioGroups, AGroupFileThatIsMissingOrNotAnAudioChunkIsRefused) {
    ASSERT_TRUE(Start());
    std::remove((TempFolder() + "/audiogroup1.dat").c_str());
    EXPECT_FALSE(AudioGroups_Load(1));
    EXPECT_NE(DebugText().find("Failed to load audiogroup1.dat\n"), std::string::npos);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> wrongTag = gamefile::AudioGroupFile(game_.groupFile);
    std::memcpy(wrongTag.data() + 8, "SOND", 4);
    std::vector<uint8_t> empty = gamefile::AudioGroupFile(game_.groupFile);
    SetImageU32(empty, 12, 0);
    std::vector<uint8_t> tooLong = gamefile::AudioGroupFile(game_.groupFile);
    SetImageU32(tooLong, 12, static_cast<uint32_t>(tooLong.size()));
    std::vector<uint8_t> listPastChunk = gamefile::AudioGroupFile(game_.groupFile);
    SetImageU32(listPastChunk, 16, 1000000);
    const Case cases[] = {{"wrong tag", wrongTag},
                          {"empty chunk", empty},
                          {"chunk past the file", tooLong},
                          {"list past the chunk", listPastChunk},
                          {"too short", {'F', 'O', 'R', 'M'}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console_.debug.text.clear();
        WriteFile(TempFolder() + "/audiogroup1.dat", c.file);
        EXPECT_FALSE(AudioGroups_Load(1));
        EXPECT_EQ(DebugText(), "Format error loading audiogroup1.dat\n");
        EXPECT_EQ(AudioGroups_Get(1)->state, AUDIO_GROUP_UNLOADED);
    }
}

TEST_F(AudioGroups, ABadEntryFailsItsSoundAndTheGroupStillLoads) {
    std::vector<uint8_t> cut = game_.groupFile[0].bytes;
    cut.resize(30);
    game_.groupFile[0].bytes = cut;
    ASSERT_TRUE(Start());
    LoadGroup();
    EXPECT_TRUE(AudioGroups_IsLoaded(1));
    EXPECT_EQ(Audio_State().assets.Data(kGroupSound)->alBuffer, 0);
    EXPECT_GT(Audio_State().assets.Data(kGroupOther)->alBuffer, 0);
    EXPECT_NE(DebugText().find("Sound sfx_group.wav cannot be decoded"), std::string::npos);
}

TEST_F(AudioGroups, GroupGainAndStopReachEverySoundOfTheGroup) {
    ASSERT_TRUE(Start());
    LoadGroup();
    const int32_t a = Audio_PlaySimpleSound(kGroupSound, 1, 1);
    const int32_t b = Audio_PlaySimpleSound(kGroupOther, 1, 1);
    const int32_t c = Audio_PlaySimpleSound(kLoop, 1, 1);
    Audio_GroupSetGain(1, 0.25f, 0);
    EXPECT_EQ(Audio_GetGain(kGroupSound), 0.25f);
    EXPECT_EQ(Audio_GetGain(kGroupOther), 0.25f);
    EXPECT_EQ(Audio_GetGain(kLoop), 0.8f);
    Audio_GroupStopAll(1);
    EXPECT_FALSE(Audio_IsPlaying(a));
    EXPECT_FALSE(Audio_IsPlaying(b));
    EXPECT_TRUE(Audio_IsPlaying(c));
}

// Shutdown in the middle of a load waits for the loader before it frees what the loader uses
// (under the sanitizers a loader left running would touch freed sounds).
TEST_F(AudioGroups, ShutdownWaitsForALoaderThatStillRuns) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(AudioGroups_Load(1));
    Audio_Shutdown();
    EXPECT_EQ(AudioGroups_Count(), 0);
    EXPECT_EQ(Audio_State().assets.Count(), 0);
}

} // namespace
