// The runner with the end-to-end game's compiled functions (runner_e2e_game), run as a separate
// process on writer-built games: a persistent instance placed in the first of three rooms,
// carried through the others and back, gets every event in every room; and the game's identity
// comes from its header, into the built-in variables and into a saved game.
#include "Runner_Process.h"

#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using runner_process::FindFileBelow;
using runner_process::ReadWholeFile;
using runner_process::RunResult;
using runner_process::RunRunner;
using runner_process::XvfbServer;

// The program's compiled table in code-entry order (tests/app/programs/Runner_E2EGame.cpp).
// clang-format off
const char* const kCarryCodeNames[] = {
    "vtl_Object_obj_counter_Step_0",   "vtl_Object_obj_caller_Create_0",     "vtl_Object_obj_files_Other_2",
    "vtl_Object_obj_net_Create_0",     "vtl_Object_obj_net_Other_68",        "vtl_Object_obj_net_Other_62",
    "vtl_Object_obj_keeper_Create_0",  "vtl_Object_obj_keeper_Step_1",       "vtl_Object_obj_keeper_Alarm_0",
    "vtl_Object_obj_keeper_Step_0",    "vtl_Object_obj_keeper_Collision_obj_wall",
    "vtl_Object_obj_keeper_Step_2",    "vtl_Object_obj_keeper_Draw_0",       "vtl_Object_obj_keeper_Other_4",
    "vtl_Object_obj_keeper_Other_5",   "vtl_Object_obj_director_Other_4",    "vtl_Object_obj_director_Step_1",
    "vtl_Object_obj_director_Step_2",  "vtl_Object_obj_ident_Create_0",
};
// clang-format on
enum CarryCode : int32_t {
    kKeeperCreate = 6,
    kKeeperBeginStep,
    kKeeperAlarm0,
    kKeeperStep,
    kKeeperCollision,
    kKeeperEndStep,
    kKeeperDraw,
    kKeeperRoomStart,
    kKeeperRoomEnd,
    kDirectorRoomStart,
    kDirectorBeginStep,
    kDirectorEndStep,
    kIdentCreate
};

void CarryCode(gamefile::Writer& writer) {
    std::vector<gamefile::CodeDef> code;
    for (const char* name : kCarryCodeNames) code.push_back({.name = name, .bytecode = {0, 0, 0, 0}});
    writer.Code(code);
}

// Objects 0 obj_director, 1 obj_parent, 2 obj_keeper (persistent, a child of obj_parent) and
// 3 obj_wall, the last two with an 8 x 8 sprite; rooms 0 and 1, and room 2 persistent, each with a
// director and a wall where the keeper stands. Only room 0 places the keeper.
std::vector<uint8_t> CarryGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .last_instance_id = 100010, .game_name = "e2e_carry", .room_order = {0, 1, 2}});
    writer.Options({});
    CarryCode(writer);
    writer.TexturePages({{.png = gamefile::RawTexturePage(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFFu))}});
    writer.PageEntries({{.width = 8,
                         .height = 8,
                         .target_width = 8,
                         .target_height = 8,
                         .full_width = 8,
                         .full_height = 8,
                         .page = 0}});
    gamefile::SpriteDef dot{.name = "spr_dot", .width = 8, .height = 8, .precise = 0};
    dot.entries = {0};
    writer.Sprites({dot});
    constexpr int32_t kWallObject = 3;
    gamefile::ObjectDef director{.name = "obj_director"};
    director.events = {{.type = 7, .sub = 4, .code_ids = {kDirectorRoomStart}},
                       {.type = 3, .sub = 1, .code_ids = {kDirectorBeginStep}},
                       {.type = 3, .sub = 2, .code_ids = {kDirectorEndStep}}};
    gamefile::ObjectDef keeper{.name = "obj_keeper", .sprite = 0, .persistent = true, .parent = 1};
    keeper.events = {{.type = 0, .sub = 0, .code_ids = {kKeeperCreate}},
                     {.type = 3, .sub = 1, .code_ids = {kKeeperBeginStep}},
                     {.type = 2, .sub = 0, .code_ids = {kKeeperAlarm0}},
                     {.type = 3, .sub = 0, .code_ids = {kKeeperStep}},
                     {.type = 4, .sub = kWallObject, .code_ids = {kKeeperCollision}},
                     {.type = 3, .sub = 2, .code_ids = {kKeeperEndStep}},
                     {.type = 8, .sub = 0, .code_ids = {kKeeperDraw}},
                     {.type = 7, .sub = 4, .code_ids = {kKeeperRoomStart}},
                     {.type = 7, .sub = 5, .code_ids = {kKeeperRoomEnd}}};
    writer.Objects({director, {.name = "obj_parent"}, keeper, {.name = "obj_wall", .sprite = 0}});
    gamefile::RoomDef first{.name = "rm_first"};
    first.instances = {{.x = 100, .y = 100, .object = 0, .id = 100001},
                       {.x = 100, .y = 100, .object = 2, .id = 100002},
                       {.x = 100, .y = 100, .object = kWallObject, .id = 100003}};
    gamefile::RoomDef second{.name = "rm_second"};
    second.instances = {{.x = 100, .y = 100, .object = 0, .id = 100004},
                        {.x = 100, .y = 100, .object = kWallObject, .id = 100005}};
    gamefile::RoomDef third{.name = "rm_third", .persistent = 1};
    third.instances = {{.x = 100, .y = 100, .object = 0, .id = 100006},
                       {.x = 100, .y = 100, .object = kWallObject, .id = 100007}};
    writer.Rooms({first, second, third});
    return writer.Build();
}

// The lines of `text` that begin with `prefix`.
std::string CarryLines(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) out += line + "\n";
    return out;
}

class RunnerCarry : public runner_process::ProgramInFolderTest {
protected:
    RunnerCarry() : ProgramInFolderTest("runner_e2e_game", "runner_carry") {}
};

// The run goes from room 0 to rooms 1, 0, 2 (persistent), 0 and 2 again, two frames a room. In
// every room the keeper is counted under its object and its parent, and every frame gives it
// Begin Step, Alarm 0, Step and its collision with the wall; the first frame of a room also End
// Step and Draw (the second ends in the director's End Step, which changes the room, before the
// keeper's End Step). Its Create runs once, in the first room.
TEST_F(RunnerCarry, APersistentInstanceGetsEveryEventInEveryRoomItIsCarriedTo) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    Write("carry.win", CarryGame());
    const RunResult result = RunRunner(program, folder, {"-manualvsync", "-output", "out.txt", "-game", "carry.win"},
                                       {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy",
                                        "CARRY_ROOMS=1,0,2,0,2", "XDG_DATA_HOME=" + folder + "/data",
                                        // The desktop libraries under the window keep blocks until exit.
                                        "ASAN_OPTIONS=detect_leaks=0"});
    const std::string logged = result.output + Read("out.txt");
    ASSERT_EQ(result.exitCode, 0) << logged;

    std::string want = "carry: r0 keeper create\n";
    int frame = 0;
    for (int room : {0, 1, 0, 2, 0, 2}) {
        const std::string r = "carry: r" + std::to_string(room) + " ";
        want += r + "counts keeper 1 parent 1 all 3\n" + r + "keeper room start\n";
        for (int inRoom = 1; inRoom <= 2; ++inRoom) {
            want += "carry: frame " + std::to_string(++frame) + "\n";
            for (const char* event : {"begin step", "alarm 0", "step", "collision wall"})
                want += r + "keeper " + event + "\n";
            if (inRoom == 1) want += r + "keeper end step\n" + r + "keeper draw\n";
        }
        want += r + "keeper room end\n";
    }
    EXPECT_EQ(CarryLines(result.output, "carry: "), want);
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// ---- the game's identity -----------------------------------------------------------------------

// A saved game's values, read in order as the buffer wrote them (little-endian).
class CarrySaveReader {
public:
    explicit CarrySaveReader(std::string bytes) : bytes_(std::move(bytes)) {}
    int32_t S32() {
        int32_t v = 0;
        Take(&v, 4);
        return v;
    }
    double F64() {
        double v = 0;
        Take(&v, 8);
        return v;
    }
    std::string Text() {
        const size_t end = bytes_.find('\0', at_);
        if (end == std::string::npos) {
            ok = false;
            return {};
        }
        std::string text = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return text;
    }
    bool ok = true;

private:
    void Take(void* out, size_t size) {
        if (at_ + size > bytes_.size()) {
            ok = false;
            return;
        }
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
    }
    std::string bytes_;
    size_t at_ = 0;
};

std::vector<uint8_t> IdentGame(uint8_t debug, int32_t gameId, const std::string& name, const std::string& shown) {
    gamefile::Writer writer;
    writer.Header({.debug = debug,
                   .version = 16,
                   .game_id = gameId,
                   .game_name = name,
                   .display_name = shown,
                   .room_order = {0}});
    writer.Options({});
    CarryCode(writer);
    gamefile::ObjectDef ident{.name = "obj_ident"};
    ident.events = {{.type = 0, .sub = 0, .code_ids = {kIdentCreate}}};
    writer.Objects({ident});
    gamefile::RoomDef room{.name = "rm_ident"};
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    writer.Rooms({room});
    return writer.Build();
}

// The header's game id, names and debug bit reach game_id, game_display_name,
// game_project_name and debug_mode (1 when bit 0 of the debug byte is clear), and the game id is
// the second value of a saved game.
TEST_F(RunnerCarry, TheHeadersIdentityIsReadByTheVariablesAndWrittenIntoASavedGame) {
    struct Case {
        uint8_t debug;
        int32_t gameId;
        const char* name;
        const char* shown;
        int debugMode;
    };
    const Case cases[] = {
        {0, 31337, "carry_ident", "Carry Shown", 1},
        {1, -42, "carry_ident_two", "Second Name", 0},
        {6, 7, "carry_ident_three", "Third", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("ident.win", IdentGame(c.debug, c.gameId, c.name, c.shown));
        const std::string data = folder + "/data_" + c.name;
        const RunResult result =
            RunRunner(program, folder, {"-headless", "-game", "ident.win"}, {"XDG_DATA_HOME=" + data});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(CarryLines(result.output, "ident: "), "ident: game_id " + std::to_string(c.gameId) + " display " +
                                                            c.shown + " project " + c.name + " debug_mode " +
                                                            std::to_string(c.debugMode) + "\n");

        const std::string saved = FindFileBelow(data, "ident.sav");
        ASSERT_FALSE(saved.empty()) << "no saved game below " << data;
        EXPECT_NE(saved.find(std::string("/") + c.name + "/"), std::string::npos) << saved;
        CarrySaveReader r(ReadWholeFile(saved));
        struct Number {
            const char* what;
            double value;
            double want;
        };
        // The saved game's header, value by value: the game's start-up state in room 0.
        const Number numbers[] = {
            {"format tag", double(r.S32()), 851},    {"game id", double(r.S32()), double(c.gameId)},
            {"current room", double(r.S32()), 0},    {"new-room code", double(r.S32()), -1},
            {"transition kind", double(r.S32()), 0}, {"score", double(r.S32()), 0},
            {"show_score", double(r.S32()), 1},      {"show_score set", double(r.S32()), 0},
        };
        for (const Number& n : numbers) EXPECT_EQ(n.value, n.want) << n.what;
        EXPECT_EQ(r.Text(), "Score: ");
        EXPECT_EQ(r.S32(), -1) << "lives";
        EXPECT_EQ(r.S32(), 0) << "show_lives";
        EXPECT_EQ(r.Text(), "Lives: ");
        EXPECT_EQ(r.F64(), 100.0) << "health";
        EXPECT_EQ(r.S32(), 0) << "show_health";
        EXPECT_EQ(r.Text(), "Health: ");
        EXPECT_EQ(r.S32(), -1) << "cursor_sprite";
        EXPECT_EQ(r.S32(), 0) << "step counter";
        EXPECT_EQ(r.S32(), 1) << "automatic drawing";
        EXPECT_TRUE(r.ok) << "the saved game ends inside its header";
    }
}

} // namespace
