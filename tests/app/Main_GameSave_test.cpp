// Saved games in the program: with the world wiring installed, a game saved in one room and
// loaded in a later one brings back its views, cameras and virtual buttons exactly (compared as a
// description of their whole state), cameras made after the load get fresh ids, and a save cut
// short anywhere leaves them as they were.
#include "builtins/Builtin_WorldGame.h"

#include "app/Main_World.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "input/VirtualButton_Table.h"
#include "render/Camera_Class.h"
#include "support/Hooks_Edit.h"
#include "world/Game_Save.h"

#include <cstdio>
#include <set>
#include <string>

namespace world_test {
namespace {

std::string Hex(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

std::string MatrixText(const GR_Matrix& m) {
    std::string out;
    for (const auto& row : m.m)
        for (float f : row) out += " " + Hex(f);
    return out;
}

// Every view of every room, every camera with its matrices, the id counter, and the virtual
// buttons in use.
std::string ViewState() {
    std::string out;
    for (int32_t slot = 0; slot < Run_RoomTableSize(); ++slot) {
        CRunningRoom* room = Run_RoomSlot(slot);
        if (room == nullptr) continue;
        out += "room " + std::to_string(slot) + " views " + std::to_string(room->views_enabled) + "\n";
        for (const RoomView& v : room->views) {
            out += " view " + std::to_string(v.visible);
            for (float f : {v.x, v.y, v.width, v.height, v.angle}) out += " " + Hex(f);
            for (int32_t n : {v.port_x, v.port_y, v.port_width, v.port_height, v.border_x, v.border_y, v.speed_x,
                              v.speed_y, v.follow, v.surface, v.camera}) {
                out += " " + std::to_string(n);
            }
            out += "\n";
        }
    }
    CCameraManager& cameras = Camera_Manager();
    out += "cameras " + std::to_string(cameras.Count()) + "\n";
    for (int32_t i = 0; i < cameras.Count(); ++i) {
        const CCamera* c = cameras.At(i);
        out += " camera " + std::to_string(c->id);
        for (float f : {c->x, c->y, c->width, c->height, c->speed_x, c->speed_y, c->border_x, c->border_y, c->angle})
            out += " " + Hex(f);
        for (int32_t n : {c->target, c->begin_script, c->end_script, c->update_script, int32_t(c->is_2d),
                          int32_t(c->area_changed)}) {
            out += " " + std::to_string(n);
        }
        for (const GR_Matrix* m : {&c->projection, &c->view, &c->view_projection, &c->inverse_projection,
                                   &c->inverse_view, &c->inverse_view_projection}) {
            out += MatrixText(*m);
        }
        out += "\n";
    }
    out += "buttons " + std::to_string(VirtualButton_Count()) + "\n";
    for (int32_t i = 0; i < VirtualButton_Count(); ++i) {
        const VirtualButton* b = VirtualButton_Get(i);
        if (b == nullptr || b->flags == 0) continue;
        out += " button " + std::to_string(i);
        for (int32_t n :
             {int32_t(b->flags), b->x, b->y, b->right, b->bottom, b->width, b->height, b->key, b->mouseButton})
            out += " " + std::to_string(n);
        out += "\n";
    }
    return out;
}

class ProgramGameSave : public WorldGame {
protected:
    void SetUp() override {
        WorldGame::SetUp();
        Camera_Manager().Reset();
        VirtualButton_FreeTable();
        // The program's wiring: the step's queued load and the saved game's sections.
        Main_InstallWorldHooks();
        Run_SetFramePacing(false);
    }
    void TearDown() override {
        GameLoad_Reset();
        ReplaceWorldHooks(&WorldHooks::save, {});
        Camera_Manager().Reset();
        VirtualButton_FreeTable();
        for (int32_t id : buffers) Buffer_Delete(id);
        WorldGame::TearDown();
    }

    // Room 0 with views of every field set, three cameras (one of them perspective, a gap in the
    // ids) and two virtual buttons.
    void Decorate() {
        CRunningRoom* room = Room_Current();
        room->views_enabled = true;
        RoomView& view = room->views[0];
        view.visible = true;
        view.x = 12;
        view.y = 7;
        view.width = 320;
        view.height = 240;
        view.port_x = 4;
        view.port_y = 5;
        view.port_width = 640;
        view.port_height = 480;
        view.angle = 22.5f;
        view.border_x = 32;
        view.border_y = 24;
        view.speed_x = 3;
        view.speed_y = -1;
        view.camera = 0;
        room->views[3].visible = true;
        room->views[3].angle = -90.25f;
        room->views[3].camera = 2;

        CCameraManager& cameras = Camera_Manager();
        CCamera* flat = cameras.Create();
        flat->x = 12.5f;
        flat->y = 7.25f;
        flat->width = 320;
        flat->height = 240;
        flat->angle = 10;
        flat->speed_x = 2;
        flat->border_y = 16;
        flat->target = 100002;
        flat->BuildOrtho(172.5f, 127.25f);
        cameras.Destroy(cameras.Create()->id); // id 1 is never used again
        CCamera* deep = cameras.Create();
        deep->width = 400;
        deep->height = 300;
        deep->update_script = 3;
        deep->BuildPerspective(200, 150);
        deep->is_2d = false;
        deep->area_changed = true;
        cameras.SetActive(deep->id);

        VirtualButton_CreateTable();
        for (int32_t slot : {0, 5}) {
            VirtualButton* b = VirtualButton_Get(slot);
            b->flags = VIRTUAL_BUTTON_IN_USE | (slot == 0 ? VIRTUAL_BUTTON_VISIBLE : 0);
            b->x = 10 + slot;
            b->y = 20;
            b->right = 60 + slot;
            b->bottom = 70;
            b->width = 50;
            b->height = 50;
            b->key = slot == 0 ? 32 : 0;
            b->mouseButton = slot == 0 ? 0 : 2;
        }
    }
    // Room 2, with other cameras, views and buttons.
    void MoveOn() {
        Call("room_goto", {N(kRoom2)});
        Run_Frame();
        ASSERT_EQ(Run_CurrentRoomIndex(), kRoom2);
        Room_Current()->views[0].camera = 7;
        CCameraManager& cameras = Camera_Manager();
        while (cameras.Count() > 0) cameras.Destroy(cameras.At(0)->id);
        cameras.Create()->x = 99;
        VirtualButton_ClearAll();
    }
    int32_t NewBuffer() {
        const int32_t id = Buffer_Create(256, eBuffer_Grow, 1);
        buffers.push_back(id);
        return id;
    }
    // A buffer holding the first `count` bytes of another.
    int32_t Prefix(int32_t source, int32_t count) {
        const int32_t id = NewBuffer();
        IBuffer* to = Buffer_Get(id);
        to->WriteBytes(Buffer_Get(source)->GetData(), 1, count);
        to->Seek(0, 0);
        return id;
    }
    std::vector<int32_t> buffers;
};

TEST_F(ProgramGameSave, ViewsCamerasAndButtonsComeBackExactlyInALaterRoom) {
    Decorate();
    const std::string saved = ViewState();
    const int32_t buffer = NewBuffer();
    Call("game_save_buffer", {N(buffer)});
    MoveOn();
    ASSERT_NE(ViewState(), saved);

    Buffer_Get(buffer)->Seek(0, 0);
    Call("game_load_buffer", {N(buffer)});
    Run_Frame();
    EXPECT_EQ(Run_CurrentRoomIndex(), kRoom0);
    EXPECT_EQ(ViewState(), saved);
    // The loaded table answers by id; no camera is active; a new camera takes an id above all
    // the ids either table gave out.
    ASSERT_NE(Camera_Manager().Get(2), nullptr);
    EXPECT_EQ(Camera_Manager().Get(1), nullptr);
    EXPECT_EQ(Camera_Manager().GetActive(), nullptr);
    EXPECT_EQ(Camera_Manager().Create()->id, 4);
}

TEST_F(ProgramGameSave, ASaveCutShortAnywhereChangesNothing) {
    Decorate();
    const int32_t buffer = NewBuffer();
    Call("game_save_buffer", {N(buffer)});
    const int32_t size = Buffer_Get(buffer)->GetPosition();
    ASSERT_GT(size, 1000);
    MoveOn();
    const std::string before = ViewState();
    // In the camera block, in the rooms, in the virtual buttons, one byte short.
    std::set<int32_t> cuts;
    for (int32_t cut : {200, 700, size / 2, size - 40, size - 1}) cuts.insert(cut);
    for (int32_t cut : cuts) {
        Call("game_load_buffer", {N(Prefix(buffer, cut))});
        Run_Frame();
        EXPECT_EQ(Run_CurrentRoomIndex(), kRoom2) << cut;
        EXPECT_EQ(ViewState(), before) << cut;
    }
    // The whole save still loads afterwards.
    Call("game_load_buffer", {N(Prefix(buffer, size))});
    Run_Frame();
    EXPECT_EQ(Run_CurrentRoomIndex(), kRoom0);
    EXPECT_NE(ViewState(), before);
}

} // namespace
} // namespace world_test
