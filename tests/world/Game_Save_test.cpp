// Saved games on a writer-built world: a game saved in one room and loaded in a later one comes
// back exactly (compared as a description of the whole world state), the load happens in the
// step's first stage, damaged or foreign snapshots change nothing, and the queue's rules.
#include "builtins/Builtin_WorldGame.h"

#include "Game_Save_Bytes.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Variables.h"
#include "core/Value_Text.h"
#include "ds/Buffer_Table.h"
#include "platform/File_SaveArea.h"
#include "support/Hooks_Edit.h"
#include "world/Game_Save.h"
#include "world/Room_Table.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace world_test {
namespace {

std::string Hex(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

std::string ValueText(const RValue& v) {
    std::string out = std::to_string(v.kind) + ":";
    switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return out + Hex(v.real);
    case VALUE_STRING:
        return out + (RValue_GetText(v) != nullptr ? RValue_GetText(v) : "<null>");
    case VALUE_INT32:
        return out + std::to_string(v.i32);
    case VALUE_INT64:
        return out + std::to_string(v.i64);
    default:
        return out;
    }
}

std::string InstanceText(CInstance* i) {
    std::string out = "  instance " + std::to_string(i->id) + " object " + std::to_string(i->object_index);
    for (float f : {i->x,
                    i->y,
                    i->xstart,
                    i->ystart,
                    i->xprevious,
                    i->yprevious,
                    i->direction,
                    i->speed,
                    i->hspeed,
                    i->vspeed,
                    i->friction,
                    i->gravity,
                    i->gravity_direction,
                    i->image_index,
                    i->image_speed,
                    i->image_xscale,
                    i->image_yscale,
                    i->image_angle,
                    i->image_alpha,
                    i->depth,
                    i->path_position,
                    i->path_speed,
                    i->timeline_position,
                    i->timeline_speed}) {
        out += " " + Hex(f);
    }
    for (int32_t n :
         {i->sprite_index, i->mask_index, static_cast<int32_t>(i->image_blend), i->path_index, i->timeline_index,
          i->layer, static_cast<int32_t>(i->visible), static_cast<int32_t>(i->solid),
          static_cast<int32_t>(i->persistent), static_cast<int32_t>(i->deactivated), static_cast<int32_t>(i->marked)}) {
        out += " " + std::to_string(n);
    }
    for (int32_t a : i->alarm) out += " a" + std::to_string(a);
    for (int32_t s = 0; s < kSlots; ++s) out += " slot" + std::to_string(s) + "=" + ValueText(*i->GetSlotRef(s));
    return out + "\n";
}

std::string RoomText(CRunningRoom* room) {
    std::string out = "room '" + room->caption + "' " + std::to_string(room->width) + "x" +
                      std::to_string(room->height) + " speed " + std::to_string(room->speed) + " persistent " +
                      std::to_string(room->persistent) + " colour " + std::to_string(room->colour) + " show " +
                      std::to_string(room->show_colour) + " views " + std::to_string(room->views_enabled) + " code '" +
                      room->creation_code_text + "'\n";
    for (const RoomView& v : room->views) {
        out += "  view " + std::to_string(v.visible);
        for (float f : {v.x, v.y, v.width, v.height, v.angle}) out += " " + Hex(f);
        for (int32_t n : {v.port_x, v.port_y, v.port_width, v.port_height, v.border_x, v.border_y, v.speed_x, v.speed_y,
                          v.follow, v.surface, v.camera}) {
            out += " " + std::to_string(n);
        }
        out += "\n";
    }
    for (const RoomBackground& b : room->backgrounds) {
        out += "  background " + std::to_string(b.visible) + " " + std::to_string(b.index);
        for (float f : {b.x, b.y, b.speed_x, b.speed_y, b.scale_x, b.scale_y, b.alpha}) out += " " + Hex(f);
        out += "\n";
    }
    for (int32_t t = 0; t < room->TileCount(); ++t) {
        const CRoomTile& tile = room->Tile(t);
        out += "  tile " + std::to_string(tile.id) + " " + Hex(tile.x) + " " + Hex(tile.y) + " " +
               std::to_string(tile.background) + " " + Hex(tile.depth) + "\n";
    }
    for (CInstance* i = room->active.first; i != nullptr; i = i->next) out += InstanceText(i);
    out += "  deactivated:\n";
    for (CInstance* i = room->deactivated.first; i != nullptr; i = i->next) out += InstanceText(i);
    return out;
}

// The whole world state a saved game carries, as text (floats exactly, in hexadecimal).
std::string WorldState() {
    const GlobalVariableState& g = Variable_GlobalState();
    // An absent caption reads as the empty text, as the caption variables give it.
    auto caption = [](const RefString* s) { return std::string(s != nullptr && s->text != nullptr ? s->text : ""); };
    std::string out = "current " + std::to_string(Run_CurrentRoomIndex()) + " rooms " +
                      std::to_string(Run_RoomTableSize()) + " ids " + std::to_string(Room_LastInstanceID()) +
                      " tiles " + std::to_string(Room_LastTileID()) + " steps " + std::to_string(Step_Count()) +
                      " draw " + std::to_string(Step_AutomaticDraw()) + "\n";
    out += "score " + std::to_string(g.score) + " lives " + std::to_string(g.lives) + " health " + Hex(g.health) +
           " shows " + std::to_string(g.show_score) + std::to_string(g.show_lives) + std::to_string(g.show_health) +
           std::to_string(g.show_score_set) + " captions " + caption(g.caption_score) + "|" + caption(g.caption_lives) +
           "|" + caption(g.caption_health) + " cursor " + std::to_string(g.cursor_sprite) + "\n";
    for (int32_t s = 0; s < Variable_GlobalCount(); ++s)
        out += "global " + ValueText(*Variable_GlobalObject()->GetSlotRef(s)) + "\n";
    for (int32_t slot = 0; slot < Run_RoomTableSize(); ++slot) {
        CRunningRoom* room = Run_RoomSlot(slot);
        out += "slot " + std::to_string(slot) + (room == nullptr ? " empty\n" : ": " + RoomText(room));
    }
    out += "hash " + std::to_string(InstanceHash_Count()) + "\n";
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class GameSave : public WorldGame {
protected:
    void SetUp() override {
        WorldGame::SetUp();
        char pattern[] = "/tmp/game_save_XXXXXX";
        root = ::mkdtemp(pattern);
        std::filesystem::create_directories(root + "/save");
        std::filesystem::create_directories(root + "/game");
        LoadSave_SetFolders((root + "/save").c_str(), (root + "/game").c_str(), nullptr);
        // The step's first stage applies the queued load; the state is taken right after it.
        StepHooks hooks{};
        hooks.loadQueuedGame = [] {
            Loaded() = GameLoad_ProcessQueued();
            AfterLoad() = WorldState();
        };
        ReplaceWorldHooks(&WorldHooks::step, hooks);
        Run_SetFramePacing(false);
        lists.push_back(Room_Builtins());
    }
    void TearDown() override {
        GameLoad_Reset();
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        WorldGame::TearDown();
    }
    static bool& Loaded() {
        static bool loaded = false;
        return loaded;
    }
    static std::string& AfterLoad() {
        static std::string state;
        return state;
    }
    // Room 0 made distinctive: moving and deactivated instances, variables of every kind,
    // tiles, views, scores and captions, global variables.
    void Decorate() {
        self->SetSpeed(2.5f);
        self->SetDirection(33);
        self->alarm[3] = 17;
        self->image_angle = 12.25f;
        *self->GetSlotRef(0) = make_real(12.5);
        RValue_SetString(*self->GetSlotRef(1), "saved text");
        *self->GetSlotRef(2) = make_int64(1234567890123LL);
        CInstance* extra = Create(kWall, 321.5f, 17.25f);
        extra->SetDepth(-5);
        *extra->GetSlotRef(0) = make_real(-1);
        CInstance* resting = Create(kOther, 40, 40);
        Call("instance_deactivate_object", {N(resting->id)});
        UpdateActiveLists(); // the lists follow the depth and the deactivation
        CRunningRoom* room = Room_Current();
        room->views_enabled = true;
        room->views[0].visible = true;
        room->views[0].x = 12;
        room->views[0].y = 7;
        room->views[1].angle = 45.5f;
        room->views[1].follow = kChild;
        room->backgrounds[2].visible = true;
        room->backgrounds[2].x = 3.5f;
        room->caption = "Decorated";
        room->creation_code_text = "decorated_code = 2;";
        CRoomTile tile;
        tile.x = 64;
        tile.y = 32;
        tile.background = 3;
        room->AddTile(tile);
        GlobalVariableState& g = Variable_GlobalState();
        g.score = 1234;
        g.lives = 3;
        g.health = 55.125;
        g.show_score = 1;
        RefString_Unref(g.caption_score);
        g.caption_score = RefString::Init("Points: ");
        *Variable_GlobalObject()->GetSlotRef(0) = make_real(7);
        RValue_SetString(*Variable_GlobalObject()->GetSlotRef(1), "global text");
        Step_SetCount(99);
    }
    // Goes to room 2 and changes what the load must undo.
    void MoveOn() {
        Call("room_goto", {N(kRoom2)});
        Run_Frame();
        ASSERT_EQ(Run_CurrentRoomIndex(), kRoom2);
        Variable_GlobalState().score = 1;
        *Variable_GlobalObject()->GetSlotRef(0) = make_real(-7);
        Create(kParent, 1, 1);
    }
    // Saves the decorated room 0 to slot1.sav and moves on; the state saved.
    std::string SaveDecoratedThenMoveOn() {
        Decorate();
        std::string saved = WorldState();
        Call("game_save", {S("slot1.sav")});
        EXPECT_TRUE(std::filesystem::exists(root + "/save/slot1.sav"));
        MoveOn();
        EXPECT_NE(WorldState(), saved);
        return saved;
    }
    std::string root;
};

TEST_F(GameSave, SavedThenLoadedInALaterRoomComesBackExactly) {
    const std::string saved = SaveDecoratedThenMoveOn();
    Call("game_load", {S("slot1.sav")});
    EXPECT_TRUE(GameLoad_Queued());
    Run_Frame();
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(AfterLoad(), saved);
    EXPECT_FALSE(GameLoad_Queued());
    // The loaded instances are the room's: found by id, listed under their objects.
    CInstance* loaded = CInstance::Find(100001);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Room_Current()->width, 640);
    EXPECT_EQ(Number("instance_number", {N(kWall)}), 1);
    EXPECT_EQ(Number("instance_number", {N(kParent)}), 2);
    EXPECT_EQ(Number("instance_number", {N(kOther)}), 0);                   // deactivated
    EXPECT_EQ(Buffer_TableLength() > 0 ? Buffer_Get(0) : nullptr, nullptr); // the file's buffer is gone
}

// The frame's load request applies the load queued by game_load.
TEST_F(GameSave, TheFramesLoadRequestAppliesTheQueuedLoad) {
    const std::string saved = SaveDecoratedThenMoveOn();
    Call("game_load", {S("slot1.sav")});
    ASSERT_TRUE(GameLoad_Queued());
    Run_LoadGameRequest();
    EXPECT_FALSE(GameLoad_Queued());
    EXPECT_EQ(WorldState(), saved);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
}

// The bytes of the decorated game's save (a game without layers: header, global variables,
// rooms with instances whose slots hold numbers, texts and 64-bit integers) are pinned.
TEST_F(GameSave, TheBytesOfADecoratedSaveArePinned) {
    Decorate();
    Call("game_save", {S("pinned.sav")});
    const std::string bytes = ReadFile(root + "/save/pinned.sav");
    EXPECT_EQ(game_save_bytes::Differences(bytes, 2360, 0x2854CCE66FE1B5B9ull, "game_save_world.bin"), "");
}

// A room whose creation code room_set_code gave as text before it started keeps the text in its
// running copy, the saved game holds it (after the room's settings, before its backgrounds), and
// the load gives it back to the running room.
TEST_F(GameSave, TheCreationCodeTextOfARunningRoomIsSavedAndReadBack) {
    lists.push_back(ResourceMembers_Builtins());
    Call("room_set_code", {N(kRoom2), S("room_code = 7;")});
    Call("room_goto", {N(kRoom2)});
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), kRoom2);
    ASSERT_EQ(Room_Current()->creation_code_text, "room_code = 7;");
    Call("game_save", {S("coded.sav")});
    const std::string bytes = ReadFile(root + "/save/coded.sav");
    const std::string settings_then_text = std::string("\x01\0\0\0", 4) + "room_code = 7;" + std::string(1, '\0');
    EXPECT_NE(bytes.find(settings_then_text), std::string::npos) << "the show-colour flag, then the text";

    Room_Current()->creation_code_text = "changed";
    Call("game_load", {S("coded.sav")});
    Run_Frame();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(Run_RoomSlot(kRoom2)->creation_code_text, "room_code = 7;");
    EXPECT_EQ(Room_Current()->creation_code_text, "room_code = 7;");
}

// Without script objects an instance keeps a value whose slot lies beyond its slots in a
// variable list of its own, made on demand; an instance read back has no such list, so the save
// must not hold one: the game loads, with every slot and field as saved.
TEST_F(GameSave, AVariableListMadeOnDemandDoesNotStopTheLoad) {
    lists.push_back(Variable_Builtins());
    Decorate();
    // Names added at run time take the next slot numbers; the first beyond the slots is listed.
    for (const char* name : {"added_1", "added_2", "added_3", "added_4"})
        Call("variable_instance_set", {N(self->id), S(name), S(name)});
    ASSERT_NE(self->Variables(), nullptr) << "a value went to the instance's own list";
    const std::string saved = WorldState();
    Call("game_save", {S("listed.sav")});
    MoveOn();

    Call("game_load", {S("listed.sav")});
    Run_Frame();
    EXPECT_TRUE(Loaded()) << game.console.debug.text;
    EXPECT_EQ(AfterLoad(), saved);
}

TEST_F(GameSave, ViewAreasComeBackTruncated) {
    Room_Current()->views[2].x = 10.75f;
    Room_Current()->views[2].height = -3.5f;
    Call("game_save", {S("views.sav")});
    Call("game_load", {S("views.sav")});
    EXPECT_TRUE(GameLoad_ProcessQueued());
    EXPECT_EQ(Room_Current()->views[2].x, 10.0f);
    EXPECT_EQ(Room_Current()->views[2].height, -3.0f);
}

TEST_F(GameSave, TilesKeepTheirIdsAndTheTileCounterItsSavedValue) {
    CRoomTile tile;
    Room_Current()->AddTile(tile);
    Room_Current()->AddTile(tile);
    const int32_t first = Room_Current()->Tile(0).id;
    const int32_t counter = Room_LastTileID();
    Call("game_save", {S("tiles.sav")});
    Room_SetLastTileID(counter + 50);
    Call("game_load", {S("tiles.sav")});
    ASSERT_TRUE(GameLoad_ProcessQueued());
    EXPECT_EQ(Room_Current()->Tile(0).id, first);
    EXPECT_EQ(Room_Current()->Tile(1).id, first + 1);
    EXPECT_EQ(Room_LastTileID(), counter);
}

TEST_F(GameSave, DamagedSavesChangeNothing) {
    Decorate();
    Call("game_save", {S("good.sav")});
    const std::string bytes = ReadFile(root + "/save/good.sav");
    ASSERT_GT(bytes.size(), 400u);
    MoveOn();
    std::string before;

    // Cut short anywhere: after the header, in the globals, in a room, in an instance, at the end.
    for (size_t cut : {size_t(3), size_t(40), size_t(120), bytes.size() / 2, bytes.size() - 300, bytes.size() - 1}) {
        WriteFile(root + "/save/cut.sav", bytes.substr(0, cut));
        before = WorldState();
        Call("game_load", {S("cut.sav")});
        Run_Frame();
        EXPECT_FALSE(Loaded()) << cut;
        EXPECT_EQ(AfterLoad(), before) << cut;
    }
    // An instance naming an object the game does not have: the parent's record is the first
    // instance; its object index follows its id and deactivated flag.
    const std::string marker = std::string("\xA1\x86\x01\x00", 4); // 100001 little-endian
    const size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    std::string foreign = bytes;
    foreign[at + 8] = 60;
    WriteFile(root + "/save/foreign.sav", foreign);
    before = WorldState();
    Call("game_load", {S("foreign.sav")});
    Run_Frame();
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(AfterLoad(), before);
    EXPECT_NE(game.console.debug.text.find("WARNING: Game load failed, the saved game is damaged"), std::string::npos);

    // A snapshot whose first value is not 851 is refused without a word.
    std::string untagged = bytes;
    untagged[0] = 0x52;
    WriteFile(root + "/save/untagged.sav", untagged);
    game.console.debug.text.clear();
    before = WorldState();
    Call("game_load", {S("untagged.sav")});
    Run_Frame();
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(AfterLoad(), before);
    EXPECT_EQ(game.console.debug.text, "");
    // The game goes on: the intact save still loads.
    Call("game_load", {S("good.sav")});
    Run_Frame();
    EXPECT_TRUE(Loaded());
}

TEST_F(GameSave, QueueRules) {
    Call("game_save", {S("a.sav")});
    Call("game_load", {S("a.sav")});
    Call("game_load", {S("a.sav")});
    EXPECT_NE(game.console.debug.text.find("WARNING: Load game being ignored due to load game already queued\n"),
              std::string::npos);
    EXPECT_TRUE(GameLoad_ProcessQueued());
    EXPECT_FALSE(GameLoad_ProcessQueued());

    Call("game_load", {S("missing.sav")});
    EXPECT_NE(game.console.debug.text.find("WARNING: Game load failed,  not found\n"), std::string::npos);
    Call("game_load", {RValue(make_real(3))});
    EXPECT_FALSE(GameLoad_Queued());

    // Buffers: the last one queued is applied; a deleted one only fails its load.
    const int first = Buffer_Create(64, eBuffer_Grow, 1);
    const int second = Buffer_Create(64, eBuffer_Grow, 1);
    Variable_GlobalState().score = 5;
    Call("game_save_buffer", {N(first)});
    Variable_GlobalState().score = 6;
    Call("game_save_buffer", {N(second)});
    Buffer_Get(first)->Seek(0, 0);
    Buffer_Get(second)->Seek(0, 0);
    Call("game_load_buffer", {N(first)});
    Call("game_load_buffer", {N(second)});
    Variable_GlobalState().score = 0;
    EXPECT_TRUE(GameLoad_ProcessQueued());
    EXPECT_EQ(Variable_GlobalState().score, 6);
    EXPECT_NE(Buffer_Get(second), nullptr); // the game's own buffer stays
    Buffer_Get(first)->Seek(0, 0);
    Call("game_load_buffer", {N(first)});
    Buffer_Delete(first);
    EXPECT_FALSE(GameLoad_ProcessQueued());
    Call("game_load_buffer", {N(first)});
    EXPECT_NE(game.console.debug.text.find("WARNING: No buffer available for " + std::to_string(first)),
              std::string::npos);
    Buffer_Delete(second);
}

// The instance of an id in the current room's active or deactivated list, or null.
CInstance* GameSave_InRoom(int32_t id) {
    for (const InstanceList* list : {&Room_Current()->active, &Room_Current()->deactivated})
        for (CInstance* i = list->first; i != nullptr; i = i->next)
            if (i->id == id) return i;
    return nullptr;
}

// An instance's box is saved as it is where the instance stands when the game is saved, however
// long ago the box was last made; the loaded instance holds the saved box.
TEST_F(GameSave, InstancesAreSavedWithTheBoxOfWhereTheyStand) {
    struct Case {
        const char* what;
        int32_t object;
        float x, y;
        bool deactivate;
        Sprite_Rect box;
    };
    const Case cases[] = {
        {"no sprite: the box is the truncated position", kBare, 37.75f, 12.25f, false, {37, 12, 37, 12}},
        {"a 16 x 16 sprite", kWall, 50.0f, 60.0f, false, {50, 60, 65, 75}},
        {"deactivated, no sprite", kBare, 301.5f, 199.5f, true, {301, 199, 301, 199}},
        {"deactivated, a 16 x 16 sprite", kOther, 400.25f, 20.0f, true, {400, 20, 415, 35}},
    };
    std::vector<int32_t> ids;
    for (const Case& c : cases) {
        CInstance* made = Create(c.object, 1, 2);
        ASSERT_NE(made, nullptr) << c.what;
        made->SetPosition(c.x, c.y);
        if (c.deactivate) Call("instance_deactivate_object", {N(made->id)});
        ids.push_back(made->id);
    }
    UpdateActiveLists();
    Call("game_save", {S("boxes.sav")});
    Call("game_load", {S("boxes.sav")});
    ASSERT_TRUE(GameLoad_ProcessQueued());
    for (size_t n = 0; n < std::size(cases); ++n) {
        const CInstance* loaded = GameSave_InRoom(ids[n]);
        ASSERT_NE(loaded, nullptr) << cases[n].what;
        EXPECT_EQ(loaded->deactivated, cases[n].deactivate ? 1 : 0) << cases[n].what;
        EXPECT_EQ((Sprite_Rect{loaded->bbox_left, loaded->bbox_top, loaded->bbox_right, loaded->bbox_bottom}),
                  cases[n].box)
            << cases[n].what;
    }
}

TEST_F(GameSave, RoomsWithPhysicsAreSavedWithAFatalReport) {
    Room_Current()->physics = true;
    Call("game_save", {S("physics.sav")});
    EXPECT_TRUE(Reported("ERROR: game_save unavailable for rooms using physics"));
    EXPECT_TRUE(std::filesystem::exists(root + "/save/physics.sav"));
}

} // namespace
} // namespace world_test
