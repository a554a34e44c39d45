// Cameras: the ordered table and its look-up, new cameras and what applying one sends to the
// device, following with borders, room clamp and speed, the built-ins' checks, and the camera
// block of a saved game read back with unique ids.
#include "Room_Draw_TestGame.h"

#include "core/Function_Table.h"
#include "ds/Buffer_Object.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Transform.h"
#include "render/Camera_Builtins.h"
#include "render/Camera_Class.h"
#include "render/View_Main.h"
#include "support/Builtin_ListCaller.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <gtest/gtest.h>

#include <cstring>

namespace room_draw_test {
namespace {

// Runs the camera table and the script built-ins on a small started game, with a device as large
// as the room. Tests reach cameras in two ways: by built-in name through Call and Number, or by
// pointer through the global Camera_Manager(), and both see the same table. Effects are read back
// from the camera's fields, from the device matrices and view values in g_GRTransform, and from
// the console's error text. Since the table and the display state are global, the fixture sets
// them up afresh for each test, and the expected ids count from 0.
class CameraTest : public ::testing::Test {
protected:
    // The table is reset last, after the game has started, so that a camera made during the start
    // cannot take one of the low ids that the tests expect.
    void SetUp() override {
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, kRoomWidth, kRoomHeight, 0, true));
        game = std::make_unique<DrawGame>();
        ASSERT_TRUE(game->Start()) << game->data.error;
        Camera_Manager().Reset();
    }
    // Undoes SetUp in reverse: the cameras go while the game and the device still exist, then the
    // game, then the device.
    void TearDown() override {
        Camera_Manager().Free();
        game.reset();
        GR_Shutdown();
    }
    RValue Call(const char* name, std::vector<RValue> args) {
        return CallFromList(Camera_Builtins(), name, std::move(args));
    }
    double Number(const char* name, std::vector<RValue> args) {
        return NumberFromList(Camera_Builtins(), name, std::move(args));
    }
    // Splits the console's error text into single reports. The text builds up over calls, so a
    // test that counts the reports of one call has to clear it first.
    std::vector<std::string> Errors() { return ConsoleErrorReports(game->console.error.text); }
    std::unique_ptr<DrawGame> game;
};

// Reads the matrix as 16 floats in a row and compares exactly, so the smallest rounding residue
// counts as not zero.
bool AllZero(const GR_Matrix& m) {
    for (int i = 0; i < 16; ++i)
        if (m.Data()[i] != 0.0f) return false;
    return true;
}

// Compares without a tolerance, so it suits matrices that were set to the identity, not ones that
// reached it by calculation.
bool IsIdentity(const GR_Matrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

TEST_F(CameraTest, LookUpStopsAtTheFirstLargerId) {
    CCameraManager& cameras = Camera_Manager();
    for (int i = 0; i < 10; ++i) cameras.Create();
    // Ids 2, 7 and 9 are left at indices 0, 1 and 2. Id 5 then falls between two live ids, and its
    // look-up has to give -1 and not the index of 7.
    for (int id : {0, 1, 3, 4, 5, 6, 8}) EXPECT_GE(cameras.Destroy(id), 0);
    ASSERT_EQ(cameras.Count(), 3);
    EXPECT_EQ(cameras.FindIndex(5), -1);
    EXPECT_EQ(cameras.FindIndex(7), 1);
    EXPECT_EQ(cameras.FindIndex(9), 2);
    EXPECT_EQ(cameras.FindIndex(2), 0);
    EXPECT_EQ(cameras.Destroy(5), -1);
    // Ids keep growing after destruction.
    EXPECT_EQ(cameras.Create()->id, 10);
}

TEST_F(CameraTest, ANewCameraIsPlanarWithIdentityMatricesAndAppliesWithYFlipped) {
    const int32_t id = static_cast<int32_t>(Number("camera_create", {}));
    CCamera* camera = Camera_Manager().Get(id);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(IsIdentity(camera->view));
    EXPECT_TRUE(IsIdentity(camera->projection));
    EXPECT_TRUE(camera->is_2d);
    // The combined matrices stay zero after creation, although view and projection are already the
    // identity, so they cannot be relied on until something has calculated them.
    EXPECT_TRUE(AllZero(camera->view_projection));
    EXPECT_TRUE(AllZero(camera->inverse_view_projection));
    // The -1 is this built-in's ordinary result and not a sign of failure: the device matrices
    // checked below did arrive.
    EXPECT_EQ(Number("camera_apply", {make_real(id)}), -1);
    const gfx::DeviceMatrix& view = g_GRTransform.matrices[kMatrixView];
    const gfx::DeviceMatrix& projection = g_GRTransform.matrices[kMatrixProjection];
    EXPECT_EQ(view.m[0][0], 1.0f);
    EXPECT_EQ(view.m[3][0], 0.0f);
    EXPECT_EQ(projection.m[0][0], 1.0f);
    // The camera's own projection holds 1 in this place, so the change of sign happens on the way
    // to the device and is not stored as part of a new camera.
    EXPECT_EQ(projection.m[1][1], -1.0f);
    EXPECT_EQ(projection.m[2][2], 1.0f);
    EXPECT_EQ(projection.m[3][3], 1.0f);
}

TEST_F(CameraTest, DestroyingTheActiveCameraLeavesNoneActive) {
    const int32_t id = static_cast<int32_t>(Number("camera_create", {}));
    Camera_Manager().SetActive(id);
    EXPECT_EQ(Number("camera_get_active", {}), id);
    Number("camera_destroy", {make_real(id)});
    EXPECT_EQ(Number("camera_get_active", {}), -1);
    // Asking for a property of a destroyed camera also gives -1, so a script cannot tell it from a
    // view that really lies at x = -1.
    EXPECT_EQ(Number("camera_get_view_x", {make_real(id)}), -1);
}

TEST_F(CameraTest, AnOrthographicCameraShowsItsAreaWhenApplied) {
    const int32_t id = static_cast<int32_t>(
        Number("camera_create_view", {make_real(40), make_real(30), make_real(160), make_real(120)}));
    CCamera* camera = Camera_Manager().Get(id);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->is_2d);
    // A speed of -1 means no limit: in the following test below, such a camera jumps the whole
    // distance in one update.
    EXPECT_EQ(camera->speed_x, -1.0f);
    camera->Apply();
    // The position, size and angle are worked back from the applied matrices, so they are compared
    // with a small tolerance.
    EXPECT_NEAR(g_GRTransform.viewX, 40.0f, 1e-3);
    EXPECT_NEAR(g_GRTransform.viewY, 30.0f, 1e-3);
    EXPECT_NEAR(g_GRTransform.viewWidth, 160.0f, 1e-3);
    EXPECT_NEAR(g_GRTransform.viewHeight, 120.0f, 1e-3);
    EXPECT_NEAR(g_GRTransform.viewAngle, 0.0f, 1e-3);
    // Its corners, from the top left round, are the area's.
    float x[4], y[4];
    camera->Corners(x, y);
    // The right edge is 40 + 160 = 200 and the bottom edge 30 + 120 = 150. The order is top left,
    // top right, bottom right, bottom left.
    const float ex[4] = {40, 200, 200, 40}, ey[4] = {30, 30, 150, 150};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(x[i], ex[i], 1e-2) << i;
        EXPECT_NEAR(y[i], ey[i], 1e-2) << i;
    }
}

TEST_F(CameraTest, AViewsRegionIsWhatItsCameraShowsAndNoneWithoutACamera) {
    CRunningRoom* room = Room_Current();
    ASSERT_NE(room, nullptr);
    const int32_t id = static_cast<int32_t>(
        Number("camera_create_view", {make_real(40), make_real(30), make_real(160), make_real(120)}));
    // This camera is made and then destroyed to get an id that was once valid. View 2 keeps it,
    // which is a different case from view 0, whose -1 stands for no camera.
    const int32_t gone = static_cast<int32_t>(Number("camera_create", {}));
    Call("camera_destroy", {make_real(gone)});
    ASSERT_NE(Camera_Manager().Get(id), nullptr);
    ASSERT_EQ(Camera_Manager().Get(gone), nullptr);
    room->views[0].camera = -1;
    room->views[1].camera = id;
    room->views[2].camera = gone;
    struct Case {
        int32_t view;
        bool found;
    };
    // Besides the view with a live camera and the two without one, the list holds the indices just
    // outside the valid range, -1 and ROOM_VIEW_COUNT. Both have to be refused before the view
    // array is read.
    for (const Case c :
         {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}, Case{ROOM_VIEW_COUNT, false}}) {
        SCOPED_TRACE(c.view);
        // The corners start at -7, a value the area does not contain, so the checks also show that
        // a failed call leaves the caller's struct untouched.
        StepViewCorners corners{{-7, -7, -7, -7}, {-7, -7, -7, -7}};
        EXPECT_EQ(View_CameraRegion(c.view, &corners), c.found);
        const float ex[4] = {40, 200, 200, 40}, ey[4] = {30, 30, 150, 150};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners.x[i], c.found ? ex[i] : -7.0f, 1e-2) << i;
            EXPECT_NEAR(corners.y[i], c.found ? ey[i] : -7.0f, 1e-2) << i;
        }
    }
}

TEST_F(CameraTest, AFollowingCameraKeepsBordersStaysInTheRoomAndMovesAtItsSpeed) {
    CInstance* green = CInstance::Find(100002);
    ASSERT_NE(green, nullptr);
    struct Case {
        const char* name;
        float width, border, speed, start, target, x;
    };
    // The room is 320 wide.
    const Case cases[] = {
        {"border 100 of width 150 centres", 150, 100, -1, 0, 100, 25},
        {"wider than the room ends at room width - width", 400, 32, -1, 0, 100, -80},
        {"speed 4 moves 4", 100, 10, 4, 0, 150, 4},
        {"inside the borders stays", 100, 10, -1, 50, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera* camera = Camera_Manager().Create();
        camera->width = c.width;
        camera->height = 100;
        camera->border_x = c.border;
        camera->speed_x = c.speed;
        camera->speed_y = -1;
        camera->x = c.start;
        // The target here is an object index, not an instance id, so moving the object's instance
        // through green->x below is what the camera reacts to.
        camera->target = 1; // obj_green
        green->x = c.target;
        camera->Update();
        EXPECT_EQ(camera->x, c.x);
        // The matrices follow the area: the view looks at its centre.
        EXPECT_NEAR(camera->inverse_view.m[3][0], c.x + c.width / 2.0f, 1e-3);
    }
}

TEST_F(CameraTest, ACameraWithoutALiveTargetKeepsItsAreaAndMatrices) {
    const int32_t id = static_cast<int32_t>(Number("camera_create", {}));
    CCamera* camera = Camera_Manager().Get(id);
    camera->target = 2; // obj_blue
    // A deactivated instance does not count as a target, so the camera has an object to follow but
    // nothing live to find.
    CInstance::Find(100003)->deactivated = 1;
    Number("camera_set_view_pos", {make_real(id), make_real(10), make_real(20)});
    // Setting the position only stores the numbers and marks the area as changed. The matrices
    // wait for an update, and the one below leaves them alone because the target is not live.
    EXPECT_TRUE(camera->area_changed);
    camera->Update();
    EXPECT_TRUE(IsIdentity(camera->view));
    EXPECT_EQ(camera->x, 10);
    CInstance::Find(100003)->deactivated = 0;
}

TEST_F(CameraTest, AViewMatrixSetAfterAPositionLastsUntilTheNextUpdate) {
    const int32_t id = static_cast<int32_t>(Number("camera_create", {}));
    Number("camera_set_view_size", {make_real(id), make_real(100), make_real(80)});
    Number("camera_set_view_pos", {make_real(id), make_real(10), make_real(20)});
    RValue matrix = make_array();
    // The array names this local variable as its owner while it is filled. The owner is cleared
    // again before the array is handed on, so that no pointer to the local stays behind in it.
    matrix.arr->owner = &matrix;
    // Filling from index 15 down gives the array its full length at the first write. Indices 0, 5,
    // 10 and 15 are the diagonal, so the result is the identity.
    for (int i = 15; i >= 0; --i) RefArray_SetValue(matrix, make_real(i % 5 == 0 ? 1 : 0), i);
    matrix.arr->owner = nullptr;
    EXPECT_EQ(Number("camera_set_view_mat", {make_real(id), matrix}), -1);
    CCamera* camera = Camera_Manager().Get(id);
    EXPECT_TRUE(IsIdentity(camera->view));
    // The area change from the two calls above is still pending, and setting the matrix did not
    // cancel it. This test gives the camera no target, so the update rebuilds the view from the
    // area and replaces the matrix that was set.
    camera->Update();
    EXPECT_NEAR(camera->inverse_view.m[3][0], 60.0f, 1e-3); // 10 + 100 / 2
    EXPECT_NEAR(camera->inverse_view.m[3][1], 60.0f, 1e-3); // 20 + 80 / 2
    RValue read = Call("camera_get_view_mat", {make_real(id)});
    ASSERT_TRUE(is_array(read));
    EXPECT_EQ(RValue_ArrayRowLength(read, 0), 16);
    // The built-in returns an array that the caller has to release.
    RValue_Free(read);
}

TEST_F(CameraTest, WrongCountsAndBadMatricesAreReportedAndChangeNothing) {
    const int32_t id = static_cast<int32_t>(Number("camera_create", {}));
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    RValue shortArray = make_array();
    shortArray.arr->owner = &shortArray;
    // Writing index 14 makes an array of 15 entries, one short of the 16 a matrix needs.
    RefArray_SetValue(shortArray, make_real(0), 14);
    shortArray.arr->owner = nullptr;
    std::vector<Case> cases;
    cases.push_back({"camera_create", {make_real(1)}, "camera_create() - doesn't take any arguments"});
    cases.push_back({"camera_create_view",
                     {make_real(1), make_real(2), make_real(3)},
                     "camera_create_view() - must have at least 4 arguments"});
    cases.push_back(
        {"camera_set_view_pos", {make_real(id), make_real(5)}, "camera_set_view_pos() - wrong number of arguments"});
    cases.push_back({"camera_set_view_mat",
                     {make_real(id), make_real(3)},
                     "camera_set_view_mat() - array invalid (has it been created properly?)"});
    cases.push_back(
        {"camera_set_proj_mat", {make_real(id), shortArray}, "camera_set_proj_mat() - must be 16 entries in array"});
    // Counted after the one good camera was made, so a refused camera_create or camera_create_view
    // that still added one would show.
    const int32_t before = Camera_Manager().Count();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing the text, the reports of earlier cases would be counted again and the
        // check for exactly one would fail from the second case on.
        game->console.error.text.clear();
        RValue result = Call(c.name, std::move(c.args));
        EXPECT_EQ(result.real, -1);
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << game->console.error.text;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    EXPECT_EQ(Camera_Manager().Count(), before);
    CCamera* camera = Camera_Manager().Get(id);
    // The refused camera_set_view_pos call carried an x of 5 but no y. That x must not be stored
    // on its own.
    EXPECT_EQ(camera->x, 0);
    EXPECT_TRUE(IsIdentity(camera->projection));
}

TEST_F(CameraTest, TheSavedBlockRestoresEveryCameraAndNewIdsDoNotRepeatLoadedOnes) {
    CCameraManager& cameras = Camera_Manager();
    for (int i = 0; i < 4; ++i) {
        CCamera* camera = cameras.Create();
        camera->x = 10.5f * static_cast<float>(i);
        camera->width = 100;
        camera->height = 50;
        camera->border_y = 7;
        camera->target = 100000 + i;
        camera->end_script = i;
        camera->area_changed = (i % 2) != 0;
        // Calculates the matrices from the area, so that the comparison after loading works on
        // real values that differ between cameras.
        camera->RebuildFromArea();
    }
    cameras.Destroy(1);
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    cameras.Write(&buffer);
    // The cameras are copied by value, because the reset below removes the ones that At points to.
    std::vector<CCamera> saved;
    for (int i = 0; i < cameras.Count(); ++i) saved.push_back(*cameras.At(i));

    cameras.Reset(); // a new run: the id counter starts again at 0
    // This camera takes id 0, which the saved block also contains. Reading has to replace the
    // table and not add to it, or the count would be 4 and id 0 would occur twice.
    cameras.Create();
    buffer.Seek(0, 0);
    ASSERT_TRUE(cameras.Read(&buffer));
    ASSERT_EQ(cameras.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const CCamera& a = saved[size_t(i)];
        const CCamera& b = *cameras.At(i);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.border_y, a.border_y);
        EXPECT_EQ(b.target, a.target);
        EXPECT_EQ(b.end_script, a.end_script);
        EXPECT_EQ(b.area_changed, a.area_changed);
        EXPECT_EQ(b.is_2d, a.is_2d);
        // The matrices have to come back bit for bit, so no tolerance is used.
        EXPECT_EQ(std::memcmp(&b.view, &a.view, sizeof a.view), 0);
        EXPECT_EQ(std::memcmp(&b.inverse_view_projection, &a.inverse_view_projection, sizeof a.view), 0);
    }
    // The counter moved past the loaded ids 0, 2 and 3.
    EXPECT_EQ(cameras.Create()->id, 4);

    // A block cut short fails.
    Buffer_Standard cut(4, eBuffer_Fixed, 1);
    // The fixed buffer holds 4 bytes and cannot grow, so most of the block is lost in writing.
    cameras.Write(&cut);
    cut.Seek(0, 0);
    EXPECT_FALSE(cameras.Read(&cut));
}

// A saved game reads the block into a table of its own and adopts it only when the whole
// game was read: the running table takes the cameras, no camera stays active, and the id
// counter stays above the ids of both tables.
TEST_F(CameraTest, AdoptingAStagedTableTakesItsCamerasAndKeepsIdsUnique) {
    CCameraManager& cameras = Camera_Manager();
    for (int i = 0; i < 3; ++i) cameras.Create()->x = 5.0f * static_cast<float>(i);
    // Ids 0 and 2 are left, with x values 0 and 10. Neither case below may find an id 1 after the
    // adoption, even though the first one had such a camera running.
    cameras.Destroy(1);
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    cameras.Write(&buffer);

    struct Case {
        int32_t runningCreated; // cameras the running table made before the load
        int32_t nextId;         // the first id after the adoption
    };
    // Six running cameras leave the counter at 6, above the loaded ids. With one, it stands at 1,
    // and the loaded id 2 has to raise the next id to 3.
    for (const Case c : {Case{6, 6}, Case{1, 3}}) {
        cameras.Reset();
        for (int i = 0; i < c.runningCreated; ++i) cameras.Create();
        // Id 0 exists in both tables, so an active id that survived the adoption would quietly
        // point to a loaded camera.
        cameras.SetActive(0);
        CCameraManager staged;
        buffer.Seek(0, 0);
        ASSERT_TRUE(staged.Read(&buffer));
        cameras.Adopt(staged);
        // The cameras change owner: the staged table has to let go of them, so that freeing it at
        // the end does not destroy cameras the running table now holds.
        EXPECT_EQ(staged.Count(), 0);
        ASSERT_EQ(cameras.Count(), 2);
        EXPECT_EQ(cameras.Get(1), nullptr);
        ASSERT_NE(cameras.Get(2), nullptr);
        EXPECT_EQ(cameras.Get(2)->x, 10.0f);
        EXPECT_EQ(cameras.GetActive(), nullptr);
        EXPECT_EQ(cameras.Create()->id, c.nextId) << c.runningCreated;
        staged.Free();
    }
}

} // namespace
} // namespace room_draw_test
