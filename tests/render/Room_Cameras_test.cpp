// The cameras of a version-2 game through the program's hooks: the default camera made when the
// game file loads, one camera per view made from its view record when a room loads, copies made
// for the running room and for room_duplicate, and cameras destroyed with their rooms.
#include "world/Layer_TestGame.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using layer_test::LayerGame;

// Starts a small game with two filled view records and follows its cameras through loading,
// copying and room changes. View 0 has borders, a speed and an object to follow, while view 1 has
// only an area and a port. Starting the game already makes the default camera, those of the rooms
// and the copies for the running room, so a test finds them all in place. The tests then compare
// the ids held by the rooms' views with the global camera table: different ids show separate
// cameras, and an id that finds nothing shows a destroyed one.
layer_test::GameOptions RoomCamerasTest_Options() {
    layer_test::GameOptions options;
    options.views_enabled = true;
    options.views = {{.visible = 1,
                      .x = 16,
                      .y = 8,
                      .width = 160,
                      .height = 120,
                      .port_width = 320,
                      .port_height = 240,
                      .border_x = 40,
                      .border_y = 30,
                      .speed_x = 5,
                      .speed_y = -1,
                      .follow = 1},
                     {.visible = 1,
                      .x = 100,
                      .y = 50,
                      .width = 80,
                      .height = 60,
                      .port_x = 320,
                      .port_width = 160,
                      .port_height = 120}};
    return options;
}

class RoomCamerasTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<LayerGame>(RoomCamerasTest_Options());
        ASSERT_TRUE(game->Start()) << game->data.error;
    }
    void TearDown() override { game.reset(); }
    // Equal ids collapse in a set, so a size of 8 shows that no two views of the room share a
    // camera.
    static std::set<int32_t> CamerasOf(const CRoom* room) {
        std::set<int32_t> ids;
        for (const RoomView& view : room->views) ids.insert(view.camera);
        return ids;
    }
    std::unique_ptr<LayerGame> game;
};

TEST_F(RoomCamerasTest, TheDefaultCameraIsMadeFirstAndEveryViewOfEveryRoomGetsOneFromItsRecord) {
    ASSERT_NE(Camera_DefaultId(), -1);
    EXPECT_NE(Camera_Manager().Get(Camera_DefaultId()), nullptr);
    EXPECT_EQ(Camera_DefaultId(), 0);
    const CRoom* resource = Room_Data(0);
    for (const RoomView& view : resource->views) EXPECT_NE(Camera_Manager().Get(view.camera), nullptr);
    EXPECT_EQ(CamerasOf(resource).size(), 8u) << "one camera of its own per view";
    const CCamera* first = Camera_Manager().Get(resource->views[0].camera);
    EXPECT_EQ(first->x, 16.0f);
    EXPECT_EQ(first->y, 8.0f);
    EXPECT_EQ(first->width, 160.0f);
    EXPECT_EQ(first->height, 120.0f);
    EXPECT_EQ(first->border_x, 40.0f);
    EXPECT_EQ(first->speed_x, 5.0f);
    EXPECT_EQ(first->speed_y, -1.0f);
    // The target is the view record's follow value, taken over as it stands.
    EXPECT_EQ(first->target, 1);
    EXPECT_TRUE(first->is_2d);
    // Looking at the centre of the area: the inverse view's translation is the centre.
    EXPECT_FLOAT_EQ(first->inverse_view.m[3][0], 96.0f);
    EXPECT_FLOAT_EQ(first->inverse_view.m[3][1], 68.0f);
    // 1 default + 8 views of each of the two rooms + 8 copies for the running room.
    EXPECT_EQ(Camera_Manager().Count(), 1 + 8 + 8 + 8);
}

TEST_F(RoomCamerasTest, TheRunningRoomAndRoomDuplicateCloneTheirSourcesCameras) {
    const CRoom* resource = Room_Data(0);
    const CRunningRoom* running = Room_Current();
    for (int i = 0; i < ROOM_VIEW_COUNT; ++i) {
        SCOPED_TRACE(i);
        // The ids must differ even though the contents are equal. With a shared id, a change made
        // while the room runs would reach the stored room as well.
        EXPECT_NE(running->views[i].camera, resource->views[i].camera);
        const CCamera* copy = Camera_Manager().Get(running->views[i].camera);
        const CCamera* source = Camera_Manager().Get(resource->views[i].camera);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->x, source->x);
        EXPECT_EQ(copy->border_x, source->border_x);
        EXPECT_EQ(copy->target, source->target);
        EXPECT_EQ(std::memcmp(&copy->view, &source->view, sizeof copy->view), 0);
    }
    const int32_t duplicate = Room_Duplicate(0);
    const std::set<int32_t> copies = CamerasOf(Room_Data(duplicate));
    EXPECT_EQ(copies.size(), 8u);
    // The copies may not reuse any camera of the source room, or destroying one room would take
    // cameras from the other.
    for (int32_t id : copies) EXPECT_EQ(CamerasOf(resource).count(id), 0u);
}

TEST_F(RoomCamerasTest, CamerasGoWithTheirRoom) {
    // The ids are noted before the switch, because afterwards the current room holds other
    // cameras.
    const std::set<int32_t> running = CamerasOf(Room_Current());
    SwitchRoom(1);
    for (int32_t id : running) EXPECT_EQ(Camera_Manager().Get(id), nullptr) << id;
    const int32_t duplicate = Room_Duplicate(1);
    const std::set<int32_t> copies = CamerasOf(Room_Data(duplicate));
    // Assigning room 0 over the duplicate replaces its views, so the cameras it held until now
    // have to be destroyed or they would stay in the table without an owner.
    ASSERT_TRUE(Room_Assign(duplicate, 0));
    for (int32_t id : copies) EXPECT_EQ(Camera_Manager().Get(id), nullptr) << id;
    // This frees the stored rooms only. The running room has its own copies, so its 8 cameras stay
    // beside the default one.
    Room_FreeAll();
    EXPECT_EQ(Camera_Manager().Count(), 1 + 8) << "the default camera and the running room's";
}

} // namespace
