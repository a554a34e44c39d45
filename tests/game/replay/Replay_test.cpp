// Replay files: the bytes replay_save writes, the controller's header and seed, and a long run
// recorded, saved, loaded and played back frame by frame.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "Game_Code.h"
#include "core/Compiled_Code.h"
#include "core/Support_Random.h"
#include "core/Variable_Slots.h"
#include "platform/File_SaveArea.h"
#include "replay/Replay_Arrays.h"
#include "replay/Replay_File.h"
#include "replay/Replay_Input.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Replay : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The room change of an abandoned playback is recorded, not carried out: the suite's
        // game stays in its room (a change under way would hold back every later Create event).
        HarnessOptions options;
        options.replaced = Harness_Recording({"room_goto"});
        game_ = new GameHarness(options);
        started_ = game_->Start();
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started_) << game_->Log();
        Variable_Global_Set(kGlobal_mode, Local("write").rv());
        Variable_Global_Set(kGlobal_replayCurrent, Local("test.rpy").rv());
        Variable_Global_Set(kGlobal_graze, make_real(0));
        Variable_Global_Set(kGlobal_scriptEnd, make_real(0));
        Variable_Global_Set(kGlobal_pause, make_real(0));
    }
    void TearDown() override { EXPECT_TRUE(game_->Errors().empty()) << game_->Log(); }

    static CInstance* Self() { return game_->Instances(kObject_obj_globalize).front(); }
    static Local Save(const Local& header, const Local& inputs) {
        Local a = header, b = inputs, result(0.0);
        RValue* args[] = {&a.rv(), &b.rv()};
        vtl_Script_replay_save(Self(), Self(), result.rv(), 2, args);
        return result;
    }
    static Local Array(const std::vector<double>& values) {
        Local array(0.0);
        for (size_t i = values.size(); i-- > 0;)
            game::SetElementOf(array.rv(), static_cast<int32_t>(i), Local(values[i]));
        return array;
    }
    static std::vector<uint8_t> File() {
        const std::string text = game_->ReadSaveFile("test.rpy");
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    static GameHarness* game_;
    static bool started_;
};
GameHarness* Replay::game_ = nullptr;
bool Replay::started_ = false;

TEST_F(Replay, SavedFilesHoldTheHeaderTheInputsAGapAndTheEndMarker) {
    struct Case {
        const char* name;
        Local inputs;
        double graze, score;
        std::vector<std::pair<size_t, uint8_t>> bytes; // offset, byte
        size_t size;
    };
    const std::vector<Case> cases = {
        {"no inputs (the number 0)", Local(0.0), 0, 0, {{61, 0}, {62, 255}}, 63},
        {"three inputs", Array({5, 0, 16}), 0, 0, {{61, 5}, {62, 0}, {63, 16}, {64, 0}, {65, 255}}, 66},
        {"graze 300", Array({}), 300, 0, {{44, 44}, {45, 1}, {46, 0}, {47, 0}}, 63},
        {"score 65536", Array({}), 0, 65536, {{49, 0}, {50, 0}, {51, 1}, {52, 0}, {53, 0}}, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variable_Global_Set(kGlobal_graze, make_real(c.graze));
        game::SetBuiltinVariable(Self(), "score", Local(c.score));
        EXPECT_EQ(Save(Array(std::vector<double>(61, 0)), c.inputs).real(), 1);
        const std::vector<uint8_t> file = File();
        ASSERT_EQ(file.size(), c.size);
        for (const auto& [offset, byte] : c.bytes) EXPECT_EQ(file[offset], byte) << offset;
    }
}

TEST_F(Replay, SavingLeavesTheArraysGivenAloneAndRefusesOtherModesAndBadPaths) {
    const Local header = Array(std::vector<double>(61, 7));
    ASSERT_EQ(Save(header, Array({1, 2})).real(), 1);
    const std::vector<uint8_t> first = File();
    EXPECT_EQ(as_real(*RefArray_ElementPtr(header.rv(), 44)), 7) << "the copy in head was written";
    Variable_Global_Set(kGlobal_mode, Local("read").rv());
    EXPECT_EQ(Save(header, Array({9})).real(), 0);
    EXPECT_EQ(File(), first) << "read mode leaves the file";
    Variable_Global_Set(kGlobal_mode, Local("write").rv());
    Variable_Global_Set(kGlobal_replayCurrent, Local("/no/such/place/x.rpy").rv());
    EXPECT_EQ(Save(header, Array({9})).real(), 0) << "a file that cannot be written is a failure";
    EXPECT_EQ(File(), first);
}

TEST_F(Replay, TheOwnerNameAndSeedFollowTheFileLayout) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"No Name", {78, 78, 111, 32, 78, 97, 109}},
        {"Z", {90}},
        {"", {}},
        {"ABCDEFGHIJ", {65, 65, 66, 67, 68, 69, 70, 71}},
    };
    for (const Case& c : cases) {
        Variable_Global_Set(kGlobal_repName, Local(c.name).rv());
        game_->Create(kObject_obj_control_replay, -32, 0);
        for (int32_t k = 0; k < 32; ++k) {
            const double expected = k < static_cast<int32_t>(c.bytes.size()) ? c.bytes[k] : 0;
            EXPECT_EQ(game_->GlobalElement(kGlobal_header, k), expected) << c.name << " byte " << k;
        }
        // The stored seed bytes and the generator's seed S.
        uint8_t seed[4];
        for (int k = 0; k < 4; ++k) seed[k] = static_cast<uint8_t>(game_->GlobalElement(kGlobal_header, 32 + k));
        EXPECT_EQ(Random_GetSeed(), static_cast<uint32_t>(game::ReplayFile_Seed(seed)));
    }
    const uint8_t example[4] = {120, 86, 52, 18}; // R = 305419896
    EXPECT_EQ(game::ReplayFile_Seed(example), 302077612);
    EXPECT_EQ(game::ReplayFile_Byte(-1), 255);
    EXPECT_EQ(game::ReplayFile_Byte(300), 44);
}

TEST_F(Replay, UnplayableFilesEndThePlaybackWithAMessageAndGoToTheMenu) {
    struct Case {
        const char* name;
        std::string contents; // "" writes no file
    };
    const Case cases[] = {
        {"missing.rpy", ""},
        {"short.rpy", std::string(20, '\0')},
        {"open.rpy", std::string(61, '\0') + std::string("\x05\x00\x10", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.contents.empty()) {
            ASSERT_TRUE(game::ReplayFile_Save(c.name, std::vector<uint8_t>(c.contents.begin(), c.contents.end())));
        }
        Variable_Global_Set(kGlobal_mode, Local("read").rv());
        Variable_Global_Set(kGlobal_replayCurrent, Local(c.name).rv());
        Harness_CallLog().clear();
        CInstance* controller = game_->Create(kObject_obj_control_replay, -32, 0);
        vtl_Object_obj_control_replay_Step_1(controller, controller);
        EXPECT_EQ(game_->GlobalNumber(kGlobal_scriptEnd), 1);
        EXPECT_NE(game_->Log().find(std::string("The replay ") + c.name + " cannot be played"), std::string::npos);
        EXPECT_EQ(Harness_CallLog(), std::vector<std::string>{"room_goto(1)"});
        Variable_Global_Set(kGlobal_scriptEnd, make_real(0));
    }
}

// A file longer than any run can give (a day of play) is refused before it is read: playing it
// would take sixteen bytes of memory per byte of the file. The save refuses such a recording.
TEST_F(Replay, AFileLongerThanAnyReplayIsRefusedUnread) {
    const std::string path = LoadSave_SavePath("endless.rpy");
    ASSERT_FALSE(path.empty());
    {
        std::ofstream file(path, std::ios::binary);
        file << std::string(61, '\0') << '\xFF';
    }
    // Made long without writing it: the bytes past the end read as zeros, never touched.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(game::kReplayMostBytes) + 1), 0);
    const game::ReplayFile_Read read = game::ReplayFile_Load("endless.rpy");
    EXPECT_EQ(read.problem, "the file is longer than any replay");
    EXPECT_TRUE(read.contents.inputs.empty());
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(game::kReplayMostBytes)), 0);
    EXPECT_EQ(game::ReplayFile_Load("endless.rpy").problem, "") << "the largest replay still plays";

    const std::vector<uint8_t> tooLong(static_cast<size_t>(game::kReplayMostBytes) + 1, 0);
    EXPECT_EQ(game::ReplayFile_Parse(tooLong.data(), tooLong.size()).problem, "the file is longer than any replay");
    EXPECT_FALSE(game::ReplayFile_Save("endless.rpy", tooLong));
}

// The stage script ends during a frame's Step (the last explosion sets `scriptEnd`): that frame
// keeps the input byte of what was held in it, and the end marker goes into the entry after it,
// so that a playback runs the frame as recorded. The counter stands still from then on; End
// Steps after a Continue leave both entries alone.
TEST_F(Replay, TheFrameInWhichTheStageEndsKeepsItsInputAndTheEndMarkerFollowsIt) {
    CInstance* recorder = game_->Create(kObject_obj_control_replay, -32, 0);
    const uint8_t held[] = {17, 0, 3};
    for (int t = 0; t < 3; ++t) {
        vtl_Object_obj_control_replay_Step_1(recorder, recorder);
        for (int k = 0; k < 8; ++k) {
            if (held[t] & (1 << k)) game::Replay_MarkHeld(k);
        }
        if (t == 2) Variable_Global_Set(kGlobal_scriptEnd, make_real(1));
        vtl_Object_obj_control_replay_Step_2(recorder, recorder);
    }
    const std::vector<double> expected = {17, 0, 3, 255};
    EXPECT_EQ(game::ReplayArrays_All(Variable_Global_Get(kGlobal_repSave)), expected);
    // A Continue: play goes on unpaused with other controls held; the counter stays at frame 2.
    for (int t = 0; t < 3; ++t) {
        vtl_Object_obj_control_replay_Step_1(recorder, recorder);
        game::Replay_MarkHeld(5);
        vtl_Object_obj_control_replay_Step_2(recorder, recorder);
    }
    EXPECT_EQ(game_->GlobalNumber(kGlobal_replayTimer), 2);
    EXPECT_EQ(game::ReplayArrays_All(Variable_Global_Get(kGlobal_repSave)), expected);

    // The playback: frame 2 gives what was held in it; the script ends in that frame as it did in
    // the recording, and the next Begin Step stays on frame 2 without reading the marker.
    ASSERT_EQ(Save(Local::Copy(Variable_Global_Get(kGlobal_header)), Local::Copy(Variable_Global_Get(kGlobal_repSave)))
                  .real(),
              1);
    Variable_Global_Set(kGlobal_scriptEnd, make_real(0));
    Variable_Global_Set(kGlobal_mode, Local("read").rv());
    CInstance* player = game_->Create(kObject_obj_control_replay, -32, 0);
    for (int t = 0; t < 4; ++t) {
        vtl_Object_obj_control_replay_Step_1(player, player);
        uint8_t unpacked = 0;
        for (int k = 0; k < 8; ++k) unpacked |= static_cast<uint8_t>(game_->GlobalElement(kGlobal_repCurrent, k)) << k;
        EXPECT_EQ(unpacked, held[std::min(t, 2)]) << "frame " << t;
        if (t == 2) Variable_Global_Set(kGlobal_scriptEnd, make_real(1));
    }
    EXPECT_EQ(game_->GlobalNumber(kGlobal_replayTimer), 2);
}

// The controls held in frame t of the long run: a pattern that changes every few frames.
uint8_t HeldIn(int t) {
    const uint32_t mixed = static_cast<uint32_t>(t) * 2654435761u;
    return static_cast<uint8_t>((mixed >> 24) & 0x7F); // never 255
}

TEST_F(Replay, ALongRunPlaysBackWithTheSameInputsAndGeneratorAtEveryFrame) {
    constexpr int kFrames = 40000;
    Variable_Global_Set(kGlobal_repName, Local("Velka").rv());
    CInstance* recorder = game_->Create(kObject_obj_control_replay, -32, 0);
    std::vector<RandomStateView> states;
    states.reserve(kFrames);
    for (int t = 0; t < kFrames; ++t) {
        vtl_Object_obj_control_replay_Step_1(recorder, recorder);
        for (int k = 0; k < 8; ++k) {
            if (HeldIn(t) & (1 << k)) game::Replay_MarkHeld(k);
        }
        Random_Next(); // the frame's own draws
        vtl_Object_obj_control_replay_Step_2(recorder, recorder);
        states.push_back(Random_GetState());
    }
    ASSERT_EQ(Save(Local::Copy(Variable_Global_Get(kGlobal_header)), Local::Copy(Variable_Global_Get(kGlobal_repSave)))
                  .real(),
              1);
    const std::vector<uint8_t> file = File();
    ASSERT_EQ(file.size(), 61u + kFrames + 2) << "every frame is saved";

    Variable_Global_Set(kGlobal_mode, Local("read").rv());
    CInstance* player = game_->Create(kObject_obj_control_replay, -32, 0);
    for (int t = 0; t < kFrames; ++t) {
        vtl_Object_obj_control_replay_Step_1(player, player);
        uint8_t held = 0;
        for (int k = 0; k < 8; ++k) held |= static_cast<uint8_t>(game_->GlobalElement(kGlobal_repCurrent, k)) << k;
        Random_Next();
        const RandomStateView state = Random_GetState();
        if (held != HeldIn(t) || std::memcmp(&state, &states[t], sizeof state) != 0) {
            FAIL() << "frame " << t << " held " << int(held) << " recorded " << int(HeldIn(t));
        }
    }
    // Then one frame with no control held, then the end marker.
    vtl_Object_obj_control_replay_Step_1(player, player);
    EXPECT_EQ(game_->GlobalElement(kGlobal_repCurrent, 0), 0);
    vtl_Object_obj_control_replay_Step_1(player, player);
    EXPECT_EQ(game_->GlobalNumber(kGlobal_scriptEnd), 1);
    EXPECT_EQ(game_->GlobalElement(kGlobal_repCurrent, 7), 1);
}

} // namespace
