// Sound assets: the SOND and AUDO chunks as the game file gives them, the kinds, the names, the
// checks of audio data and WAV images, and the queries on sounds.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Group.h"
#include "audio/Audio_Main.h"

#include <AL/al.h>

namespace {

using namespace audio_test;

// Checks how sounds get from the game file into the asset table and what the queries answer about
// them. A test edits game_ first, because Start builds the image from it and loads it, and then
// reads the records through Audio_State().assets or the Audio_ functions. Tests that need a
// damaged image, or switches set between loading and initialising, build and load the image
// themselves. Problems with the audio of a single sound show up as lines in DebugText, while a
// broken SOND record fails the whole load.
class SoundAssets : public AudioTest {};

TEST_F(SoundAssets, SondAndAudoFillTheTableAndEverySoundOfTheDefaultGroupIsPrepared) {
    ASSERT_TRUE(Start()) << loaded_->data.error;
    AudioSystem& audio = Audio_State();
    ASSERT_EQ(audio.assets.Count(), kSoundCount);
    struct Case {
        int32_t id;
        bool streamed, compressed, decompressOnLoad;
        int32_t type;
    };
    // A streamed sound also counts as compressed, and only streamed sounds have type 1. The sound
    // decoded on load is not marked compressed, because what it keeps is plain samples.
    const Case cases[] = {
        {kLoop, false, false, false, 0},      {kShort, false, false, false, 0},  {kStream, true, true, false, 1},
        {kCompressed, false, true, false, 0}, {kDecoded, false, false, true, 0}, {kGroupSound, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Names the sound id in any failure inside the loop.
        SCOPED_TRACE(c.id);
        const CAudioSound* sound = audio.assets.Data(c.id);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->streamed, c.streamed);
        EXPECT_EQ(sound->compressed, c.compressed);
        EXPECT_EQ(sound->decompressOnLoad, c.decompressOnLoad);
        EXPECT_EQ(sound->pitch, 1.0f);
        EXPECT_EQ(Audio_GetType(c.id), c.type);
    }
    EXPECT_FLOAT_EQ(audio.assets.Data(kLoop)->gain, 0.8f);
    // WAV sounds have buffers, the compressed one its data, the decoded one a buffer of PCM.
    EXPECT_GT(audio.assets.Data(kLoop)->alBuffer, 0);
    EXPECT_TRUE(alIsBuffer(static_cast<ALuint>(audio.assets.Data(kShort)->alBuffer)));
    EXPECT_NE(audio.assets.Data(kCompressed)->oggData, nullptr);
    // Compressed data is kept as it is, so this sound has no buffer although its data is loaded.
    EXPECT_EQ(audio.assets.Data(kCompressed)->alBuffer, 0);
    EXPECT_GT(audio.assets.Data(kDecoded)->alBuffer, 0);
    // The sound of group 1 waits for its group: no data, the buffer value of a fresh record.
    EXPECT_EQ(audio.assets.Data(kGroupSound)->audioData, nullptr);
    EXPECT_EQ(audio.assets.Data(kGroupSound)->alBuffer, 0);
    // An empty record in the chunk keeps its place in the table but has no sound, so the ids after
    // it do not shift.
    EXPECT_EQ(audio.assets.Data(kEmpty), nullptr);
    EXPECT_EQ(DebugText().find("cannot be decoded"), std::string::npos) << DebugText();
}

// Records naming one audio entry share one OpenAL buffer (a WAV image's samples, or an Ogg decoded
// whole), made once; it stays while any of them holds it and goes with the last.
TEST_F(SoundAssets, SoundsOverOneAudioEntryShareOneBufferThatGoesWithItsLastUser) {
    // The id the first added record will get. It must be taken before the push, and the second
    // record gets the id after it.
    const auto again = static_cast<size_t>(game_.sounds.size());
    // Entry 0 is the one sfx_loop uses. The second record below names entry 2, as sfx_decoded
    // does.
    game_.sounds.push_back({.name = "sfx_loop_again", .kind = 101, .file_name = "sfx_loop.wav", .audo_index = 0});
    game_.sounds.push_back({.name = "sfx_decoded_again",
                            .kind = 103,
                            .file_type = ".ogg",
                            .file_name = "sfx_decoded.ogg",
                            .audo_index = 2});
    ASSERT_TRUE(Start()) << loaded_->data.error;
    AudioSystem& audio = Audio_State();
    // Records over different entries keep their own buffers.
    EXPECT_NE(audio.assets.Data(kShort)->alBuffer, audio.assets.Data(kLoop)->alBuffer);
    struct Pair {
        size_t first, second;
    };
    for (const Pair& pair : {Pair{kLoop, again}, Pair{kDecoded, again + 1}}) {
        SCOPED_TRACE(pair.first);
        CAudioSound& first = *audio.assets.Data(pair.first);
        CAudioSound& second = *audio.assets.Data(pair.second);
        // Without this, two sounds that both lack a buffer would pass the comparison below as 0
        // equal to 0.
        ASSERT_GT(first.alBuffer, 0);
        EXPECT_EQ(second.alBuffer, first.alBuffer);
        // The buffer's name is saved now because the checks go on after the records that hold it
        // are freed.
        const auto buffer = static_cast<ALuint>(first.alBuffer);
        EXPECT_FLOAT_EQ(Audio_GetLength(static_cast<int32_t>(pair.second)), 1.0f);
        first.Free();
        // One user is left, so the buffer must still exist. Deleting it here would leave the
        // second sound with a dead name.
        EXPECT_TRUE(alIsBuffer(buffer)) << "the buffer went while another sound held it";
        EXPECT_EQ(second.alBuffer, static_cast<int32_t>(buffer));
        second.Free();
        EXPECT_FALSE(alIsBuffer(buffer)) << "the last user's buffer was kept";
    }
    // Freeing the shared buffers must not touch the buffer of an unrelated sound.
    EXPECT_TRUE(alIsBuffer(static_cast<ALuint>(audio.assets.Data(kShort)->alBuffer)));
}

TEST_F(SoundAssets, NamesAreFoundExactlyAndTheLaterOfTwoEqualNamesWins) {
    // Now two records carry this name, and kShort is the later one.
    game_.sounds[kShort].name = "sfx_loop";
    ASSERT_TRUE(Start());
    EXPECT_EQ(Audio_FindByName("sfx_loop"), kShort);
    EXPECT_EQ(Audio_FindByName("SFX_LOOP"), -1);
    EXPECT_EQ(Audio_FindByName("mus_stream"), kStream);
    EXPECT_EQ(Audio_GetName(kDecoded), "sfx_decoded");
    // An empty place inside the table has an empty name, while an id outside the table gives the
    // undefined one.
    EXPECT_EQ(Audio_GetName(kEmpty), "");
    EXPECT_EQ(Audio_GetName(kSoundCount), "<undefined>");
    EXPECT_EQ(Audio_GetName(-1), "<undefined>");
    EXPECT_EQ(Audio_GetNameAt(kEmpty), nullptr);
    // The count covers the empty place too, so it can bound a loop over ids, but Audio_GetNameAt
    // may return null inside that range.
    EXPECT_EQ(Audio_GetNameCount(), kSoundCount);
}

TEST_F(SoundAssets, IdsNameAssetsOnlyInsideTheTable) {
    ASSERT_TRUE(Start());
    EXPECT_NE(Audio_GetSound(kLoop), nullptr);
    EXPECT_EQ(Audio_GetSound(kEmpty), nullptr);
    EXPECT_EQ(Audio_GetSound(kSoundCount), nullptr);
    EXPECT_EQ(Audio_GetSound(99999), nullptr);
    EXPECT_EQ(Audio_GetSound(100000), nullptr);
    EXPECT_EQ(Audio_GetSound(-5), nullptr);
    // Being inside the table is not enough: kEmpty is a valid index without a sound and does not
    // exist.
    EXPECT_TRUE(Audio_Exists(kLoop));
    EXPECT_FALSE(Audio_Exists(kEmpty));
    EXPECT_FALSE(Audio_Exists(kSoundCount));
    // Each range is checked at its edge: 299999 is still a queue id and 300000 is not, 399999 is
    // still a stream id and 400000 is not.
    EXPECT_TRUE(Audio_IsQueueId(200000));
    EXPECT_TRUE(Audio_IsQueueId(299999));
    EXPECT_FALSE(Audio_IsQueueId(300000));
    EXPECT_TRUE(Audio_IsStreamId(399999));
    EXPECT_FALSE(Audio_IsStreamId(400000));
}

TEST_F(SoundAssets, LengthsComeFromTheBufferOrTheOggHeaderAndAreRefusedForAnUnloadedGroup) {
    ASSERT_TRUE(Start());
    EXPECT_FLOAT_EQ(Audio_GetLength(kLoop), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetLength(kShort), 0.01f);
    EXPECT_FLOAT_EQ(Audio_GetLength(kCompressed), 1.0f);
    // For the compressed sound the length is frames divided by rate: kRate frames at kRate per
    // second make the one second expected above.
    EXPECT_EQ(Audio_State().assets.Data(kCompressed)->sampleRate, kRate);
    EXPECT_EQ(Audio_State().assets.Data(kCompressed)->sampleFrames, kRate);
    EXPECT_FLOAT_EQ(Audio_GetLength(kStream), 2.0f);
    EXPECT_EQ(Audio_State().assets.Data(kStream)->channels, 2);
    EXPECT_FLOAT_EQ(Audio_GetLength(kDecoded), 1.0f);
    // The group is not loaded, so the length is unknown. The record keeps -1 as well, not a length
    // of zero.
    EXPECT_EQ(Audio_GetLength(kGroupSound), -1.0f);
    EXPECT_EQ(Audio_State().assets.Data(kGroupSound)->length, -1.0f);
    EXPECT_EQ(Audio_GetLength(kEmpty), -1.0f);
}

// Audio data is outside data: entries that do not fit fail their sound, with a line each.
TEST_F(SoundAssets, AudoEntriesOutsideTheListOrTheFileLeaveTheirSoundWithoutData) {
    // The file has three entries, so 0 to 2 are valid. One index is above the list and the other
    // is negative, which covers both ends of the range check.
    game_.sounds[kShort].audo_index = 7;
    game_.sounds[kCompressed].audo_index = -2;
    // Loading still succeeds: a bad entry costs only its own sound.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Audio_State().assets.Data(kShort)->audioData, nullptr);
    EXPECT_EQ(Audio_State().assets.Data(kCompressed)->audioData, nullptr);
    EXPECT_NE(DebugText().find("Sound sfx_short has no audio data: its entry 7 lies outside the 3 entries\n"),
              std::string::npos)
        << DebugText();
    EXPECT_NE(DebugText().find("Sound mus_mem has no audio data: its entry -2 lies outside the 3 entries\n"),
              std::string::npos);
    // Such a sound starts a voice that never sounds.
    const int32_t id = Audio_PlaySimpleSound(kShort, 1, 0);
    EXPECT_GE(id, AUDIO_FIRST_INSTANCE_ID);
    EXPECT_FALSE(Audio_IsPlaying(id));
}

// A streamed sound plays from its own file and names no audio entry: its entry, whatever it is,
// says nothing, while a sound that needs its entry still says when the entry is outside the list.
TEST_F(SoundAssets, OnlySoundsThatNeedTheirEntryReportOneOutsideTheList) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t entry;
        bool reported;
    };
    // Kinds 100 and 1 are streamed and stay silent whatever their entry is. The other kinds need
    // their audio entry. Entry 3 is the first one past a list of three, and so the tightest case
    // of the upper bound.
    const Case cases[] = {
        {"mus_streamed", 100, -1, false}, {"mus_streamed_far", 100, 9, false}, {"mus_old_stream", 1, -1, false},
        {"sfx_missing", 101, -1, true},   {"sfx_far", 101, 9, true},           {"mus_in_memory", 102, -1, true},
        {"sfx_whole", 103, 3, true},      {"sfx_old_kind", 0, -1, true},
    };
    game_.sounds.clear();
    for (const Case& c : cases)
        game_.sounds.push_back({.name = c.name, .kind = c.kind, .file_name = c.name, .audo_index = c.entry});
    // Without groups every sound belongs to the default group and is prepared at start-up, so each
    // one has the chance to report.
    game_.groups.clear();
    game_.groupFile.clear();
    ASSERT_TRUE(Start()) << loaded_->data.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = std::string("Sound ") + c.name + " has no audio data: its entry " +
                                 std::to_string(c.entry) + " lies outside the 3 entries\n";
        // Compares both ways: a missing line fails the cases that must report, and an extra line
        // fails those that must not.
        EXPECT_EQ(DebugText().find(line) != std::string::npos, c.reported) << DebugText();
    }
    // Looks for the bare name, so a complaint in other words is caught too. The text is also the
    // beginning of mus_streamed_far and so covers both sounds.
    EXPECT_EQ(DebugText().find("Sound mus_streamed"), std::string::npos) << DebugText();
    EXPECT_EQ(DebugText().find("Sound mus_old_stream"), std::string::npos) << DebugText();
}

// The body offset of a chunk of a built image.
size_t ChunkBody(const std::vector<uint8_t>& image, const char* tag) {
    // Chunks start after the eight bytes of the outer header. Each has a four-byte tag and a
    // four-byte length before its body, so a step is 8 plus the length. The search has no end
    // check, so the tag must be in the image.
    size_t at = 8;
    while (std::memcmp(image.data() + at, tag, 4) != 0) at += 8 + ImageU32(image, at + 4);
    return at + 8;
}

TEST_F(SoundAssets, AnEntryWhoseLengthRunsPastTheFileIsRefused) {
    // Start must not have run, since this test loads an image that it patches itself.
    ASSERT_TRUE(loaded_ == nullptr);
    // The AUDO body is a count followed by one file offset per entry, which puts the offset of
    // entry 2 at 4 + 2 * 4 = 12 bytes into the body.
    std::vector<uint8_t> image = game_.Build();
    // Entry 2 (the Ogg data) claims more bytes than the file has after it.
    const uint32_t entry = ImageU32(image, ChunkBody(image, "AUDO") + 4 + 2 * 4);
    // The length stands in the entry's first four bytes and does not count itself, so this claims
    // four bytes too many. With an entry at 1000 in a file of 5000 bytes it says 4000, while only
    // 3996 follow.
    SetImageU32(image, entry, static_cast<uint32_t>(image.size() - entry));
    loaded_ = std::make_unique<LoadedGame>(image);
    ASSERT_TRUE(loaded_->Load()) << loaded_->data.error;
    // Two sounds use entry 2, the one kept compressed and the one decoded on load, so both lose
    // their data.
    EXPECT_EQ(Audio_State().assets.Data(kCompressed)->audioData, nullptr);
    EXPECT_EQ(Audio_State().assets.Data(kDecoded)->audioData, nullptr);
    EXPECT_NE(DebugText().find("Sound mus_mem has no audio data: its entry runs past the chunk\n"), std::string::npos);
}

TEST_F(SoundAssets, ASondRecordOutsideTheFileFailsTheLoadWithItsChunk) {
    std::vector<uint8_t> image = game_.Build();
    // The first record is pointed 8 bytes before the end of the file.
    SetImageU32(image, ChunkBody(image, "SOND") + 4, static_cast<uint32_t>(image.size() - 8));
    // The record would start inside the file, but eight bytes do not hold a whole one. Checking
    // only its start would let the reader run past the end.
    LoadedGame game(image);
    EXPECT_FALSE(game.Load());
    EXPECT_EQ(game.data.error,
              "SOND chunk: record 0 at " + std::to_string(image.size() - 8) + " lies outside the chunk");
}

struct BadWav {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
};

TEST_F(SoundAssets, ABadWavImageFailsItsSoundWithALineAndTheOthersPlay) {
    // A hundred mono samples of two bytes make a data chunk of 200 bytes. Cutting ten off leaves
    // 190 while the header still says 200, which is the number in the expected line.
    std::vector<uint8_t> cut = WavImage(1, kRate, Tone(100, 441, 0.5));
    cut.resize(cut.size() - 10);
    game_.audo[1].bytes = cut;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Audio_State().assets.Data(kShort)->alBuffer, 0);
    EXPECT_NE(
        DebugText().find("Sound sfx_short.wav cannot be decoded: its data chunk of 200 bytes runs past the end\n"),
        std::string::npos)
        << DebugText();
    // The failure stays with the one sound, and its neighbours are still prepared.
    EXPECT_GT(Audio_State().assets.Data(kLoop)->alBuffer, 0);
    EXPECT_EQ(Audio_GetLength(kShort), -1.0f);
}

TEST_F(SoundAssets, WithoutAudioGroupsEverySoundIsInTheDefaultGroupAndPreparedAtStartUp) {
    game_.groups.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(AudioGroups_Count(), 0);
    // The sound names group 1 in its record, but with no groups in the game it is put into group
    // 0.
    EXPECT_EQ(Audio_State().assets.Data(kGroupSound)->group, 0);
    EXPECT_GT(Audio_State().assets.Data(kGroupSound)->alBuffer, 0);
    EXPECT_FALSE(AudioGroups_Load(1));
    // The default group counts as loaded even when the group count is 0, so code that asks before
    // playing needs no special case.
    EXPECT_TRUE(AudioGroups_IsLoaded(0));
}

TEST_F(SoundAssets, WithoutTheNewAudioOptionTheLegacyTableTakesTheSounds) {
    // The records go to the legacy table instead, so the queries on the new system below give
    // their defaults and do not fail.
    game_.newAudio = false;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Audio_State().assets.Count(), 0);
    EXPECT_FALSE(Audio_IsAvailable());
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1, 0), -1);
    EXPECT_EQ(Audio_GetName(0), "<undefined>");
    EXPECT_EQ(Audio_GetLength(0), -1.0f);
}

TEST_F(SoundAssets, NoAudioClearsTheNewAudioSwitchAtStartAndLeavesEverythingAtItsDefault) {
    ASSERT_TRUE(loaded_ == nullptr);
    // The steps of starting up are taken one by one here, because the switches have to be set
    // after the load and before Audio_Init.
    loaded_ = std::make_unique<LoadedGame>(game_.Build());
    ASSERT_TRUE(loaded_->Load());
    Audio_SetNoAudio(true);
    // Turned on explicitly, so that the unavailable system below shows Audio_Init clearing the
    // switch and not merely finding it off.
    Audio_SetNewAudio(true);
    Audio_Init();
    Audio_PrepareAll();
    EXPECT_FALSE(Audio_IsAvailable());
    EXPECT_TRUE(Audio_State().sources.empty());
    // The table was filled by the load, so the record is there, but Audio_PrepareAll made no
    // buffer for it.
    EXPECT_EQ(Audio_State().assets.Data(kLoop)->alBuffer, 0);
    // The queries give their defaults even though the sound has a record: no type, not existing,
    // and no voice when played.
    EXPECT_EQ(Audio_GetType(kLoop), -1);
    EXPECT_FALSE(Audio_Exists(kLoop));
    EXPECT_EQ(Audio_PlaySimpleSound(kLoop, 1, 1), -1);
}

} // namespace
