// The bytes of a saved game are pinned: a version-2 game with every kind of room record filled
// (settings, backgrounds, views, legacy tiles, layers with each kind of saved element, active and
// deactivated instances with slot values, a persistent room kept beside the current one) is
// saved into a buffer whose size and hash must be the ones recorded here (the bytes run to some
// 20 KB, most of them the cameras' matrices). The saved game is then loaded over a changed world:
// what it holds is back in the rooms, and saving again writes the same bytes, so every value
// written is read back into its place.
#include "Game_Save_Bytes.h"
#include "Layer_TestGame.h"

#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_World.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using layer_test::Elements;
using layer_test::N;
using layer_test::Number;

// The saved bytes of the decorated game below: their number and hash. The kept room's instances
// record the layers that hold them there (4 for those listed on "Instances", the dynamic layer
// 1001 of depth 50 for 100004), though the room's end took them off.
constexpr size_t kSaveBytesSize = 20068;
constexpr uint64_t kSaveBytesHash = 0xECC52538FD2EA012ull;
constexpr int32_t kSaveBytesSlots = 2;

std::string SaveBytes_Of(IBuffer* buffer) {
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), static_cast<size_t>(buffer->GetPosition()));
}

class GameSaveBytes : public layer_test::RunningGameTest {
protected:
    void SetUp() override {
        // The instances of the game get slots, so that their records carry slot values.
        Instance_SetSlotCount(kSaveBytesSlots);
        RunningGameTest::SetUp();
    }
    void TearDown() override {
        for (int32_t id : buffers) Buffer_Delete(id);
        RunningGameTest::TearDown();
        Instance_SetSlotCount(0);
    }
    IBuffer* NewBuffer() {
        const int32_t id = Buffer_Create(256, eBuffer_Grow, 1);
        buffers.push_back(id);
        return Buffer_Get(id);
    }
    std::string Save() {
        IBuffer* buffer = NewBuffer();
        GameSave_Write(buffer);
        return SaveBytes_Of(buffer);
    }
    // A copy of saved bytes in a new buffer, at its start.
    IBuffer* BufferOf(const std::string& bytes) {
        IBuffer* buffer = NewBuffer();
        buffer->WriteBytes(bytes.data(), 1, static_cast<int>(bytes.size()));
        buffer->Seek(0, 0);
        return buffer;
    }

    // Room 0 decorated and made persistent, instance 100001 carried into room 1, which is then
    // decorated too: every value differs from its default.
    void Decorate() {
        CRunningRoom* first = Room_Current();
        first->persistent = true;
        first->caption = "Pinned room";
        first->colour = 0x00A1B2C3;
        first->show_colour = false;
        RoomBackground& b = first->backgrounds[1];
        b = {.visible = true,
             .foreground = true,
             .index = 2,
             .x = 3.5f,
             .y = -4.25f,
             .tile_x = false,
             .tile_y = true,
             .speed_x = 0.5f,
             .speed_y = -1.5f,
             .scale_x = 2,
             .scale_y = 0.75f,
             .blend = 0x00FF8040,
             .alpha = 0.5f};
        first->views_enabled = true;
        RoomView& v = first->views[0];
        v.visible = true;
        v.x = 10.75f;
        v.y = -2.5f;
        v.width = 160.5f;
        v.height = 120;
        v.port_x = 4;
        v.port_y = 5;
        v.port_width = 320;
        v.port_height = 240;
        v.angle = 12.5f;
        v.border_x = 7;
        v.border_y = 9;
        v.speed_x = 3;
        v.speed_y = 2;
        v.follow = layer_test::kObjectB;
        CRoomTile tile{.x = 64,
                       .y = 32,
                       .background = 1,
                       .left = 3,
                       .top = 6,
                       .width = 16,
                       .height = 8,
                       .depth = 250.5f,
                       .id = 0,
                       .xscale = 1.5f,
                       .yscale = -1,
                       .blend = 0x00123456,
                       .alpha = 0.25f,
                       .visible = false};
        first->AddTile(tile);
        tile.x = 96;
        tile.visible = true;
        first->AddTile(tile);

        // The layers: a changed tilemap, a moved layer, an unnamed layer with a tile element.
        auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(first, 2)->first);
        Number("tilemap_set_mask", {N(tilemap->id), N(0x1234)});
        Number("tilemap_set", {N(tilemap->id), N(3), N(2), N(1)});
        Number("layer_x", {N(3), N(-7.5)});
        Number("layer_vspeed", {N(3), N(0.25)});
        Number("layer_script_begin", {N(3), N(4)});
        const double unnamed = Number("layer_create", {N(7)});
        Number("layer_tile_create", {N(unnamed), N(1), N(2), N(0), N(0), N(0), N(4), N(4)});

        // The instances: one with changed fields and slot values, one carried.
        CInstance* a = CInstance::Find(100001);
        a->persistent = 1;
        CInstance* c = CInstance::Find(100003);
        c->SetSpeed(2.5f);
        c->SetDirection(33);
        c->alarm[3] = 17;
        c->image_angle = 12.25f;
        c->image_blend = 0x00ABCDEF;
        c->timeline_loop = 1;
        c->path_xstart = 4.25f;
        *c->GetSlotRef(0) = make_real(12.5);
        RValue_SetString(*c->GetSlotRef(1), "saved text");
        // The pending lists applied, as at the end of the step before a room change.
        UpdateActiveLists();
        // Room 1's creation code given as text before it starts: its running copy holds it.
        RValue coded = CallFromList(ResourceMembers_Builtins(), "room_set_code", {N(1), layer_test::S("pinned = 1;")});
        RValue_Free(coded);
        SwitchRoom(1);

        // The current room: the carried instance, and a deactivated one made here.
        CRunningRoom* second = Room_Current();
        const RValue made =
            CallFromList(Instance_Builtins(), "instance_create_depth", {N(12), N(14), N(-20), N(layer_test::kObjectB)});
        CInstance* resting = CInstance::Find(static_cast<int32_t>(made.real));
        ASSERT_NE(resting, nullptr);
        resting->image_alpha = 0.5f;
        RValue done = CallFromList(Instance_Builtins(), "instance_deactivate_object", {N(resting->id)});
        RValue_Free(done);
        UpdateActiveLists();
        ASSERT_EQ(second->deactivated.first, resting);
        CRoomTile other{.x = 5, .y = 6, .background = 2, .width = 4, .height = 4, .depth = -3};
        second->AddTile(other);
        second->views[2].visible = true;
        second->views[2].angle = 90;
        GlobalVariableState& g = Variable_GlobalState();
        g.score = 1234;
        g.lives = 3;
        g.health = 55.125;
        g.show_score = 1;
        RefString_Unref(g.caption_lives);
        g.caption_lives = RefString::Init("Lives: ");
    }

    std::vector<int32_t> buffers;
};

TEST_F(GameSaveBytes, ASaveOfEveryKindOfRecordWritesTheFixtureBytesAndReadsBackIntoPlace) {
    Decorate();
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    ASSERT_NE(Run_RoomSlot(0), nullptr) << "the persistent room is kept";
    const std::string bytes = Save();

    EXPECT_EQ(game_save_bytes::Differences(bytes, kSaveBytesSize, kSaveBytesHash, "game_save_rooms.bin"), "");

    // A changed world, then the load.
    Number("layer_destroy", {N(20)});
    Room_Current()->caption = "changed";
    Variable_GlobalState().score = 1;
    SwitchRoom(0);
    CInstance::Find(100003)->alarm[3] = 1;
    ASSERT_TRUE(GameLoad_Apply(BufferOf(bytes))) << game->console.debug.text;

    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    CRunningRoom* first = Run_RoomSlot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->persistent);
    EXPECT_EQ(first->caption, "Pinned room");
    EXPECT_EQ(first->backgrounds[1].y, -4.25f);
    EXPECT_EQ(first->backgrounds[1].blend, 0x00FF8040u);
    EXPECT_EQ(first->views[0].x, 10.0f) << "the view area comes back truncated";
    ASSERT_EQ(first->TileCount(), 2);
    EXPECT_EQ(first->Tile(1).x, 96.0f);
    EXPECT_EQ(first->Tile(0).depth, 250.5f);
    EXPECT_FALSE(first->Tile(0).visible);
    const auto* tilemap = static_cast<const CLayerTilemapElement*>(Layer_FindById(first, 2)->first);
    EXPECT_EQ(tilemap->mask, 0x1234u);
    EXPECT_EQ(Tilemap_Cell(tilemap, 2 + 1 * 10), 3u);
    EXPECT_EQ(Layer_FindById(first, 3)->x, -7.5f);
    EXPECT_EQ(Elements(Layer_FindById(first, 3)), (std::vector<std::string>{"s", "s", "t10", "t30"}));
    CInstance* c = nullptr;
    for (CInstance* i = first->active.first; i != nullptr; i = i->next)
        if (i->id == 100003) c = i;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->alarm[3], 17);
    EXPECT_EQ(c->layer, 4) << "a kept room's instance records the layer that holds it";
    EXPECT_EQ(c->image_blend, 0x00ABCDEFu);
    EXPECT_EQ(c->GetSlotRef(0)->real, 12.5);
    EXPECT_STREQ(RValue_GetText(*c->GetSlotRef(1)), "saved text");
    CRunningRoom* second = Room_Current();
    EXPECT_EQ(second, Run_RoomSlot(1));
    EXPECT_NE(CInstance::Find(100001), nullptr) << "the carried instance is in the current room";
    ASSERT_NE(second->deactivated.first, nullptr);
    EXPECT_EQ(second->deactivated.first->image_alpha, 0.5f);
    EXPECT_EQ(second->deactivated.first->depth, -20.0f);
    EXPECT_EQ(second->views[2].angle, 90.0f);
    EXPECT_EQ(second->creation_code_text, "pinned = 1;");
    EXPECT_EQ(first->creation_code_text, "");
    EXPECT_NE(Layer_FindById(second, 20), nullptr);
    EXPECT_EQ(Variable_GlobalState().score, 1234);

    // Everything read went back into its place: saving again writes the same bytes.
    const std::string again = Save();
    EXPECT_EQ(again.size(), bytes.size());
    EXPECT_EQ(game_save_bytes::FirstDifference(again, bytes), bytes.size());
}

} // namespace
