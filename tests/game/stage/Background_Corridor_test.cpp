// The stage-0 corridor: its glide along the corridor and the wrap by 2048, the pause, and its
// drawing through the runner's real 3D built-ins on the recording device: the three textured quads
// drawn into the background's own surface in perspective from the camera, that surface then
// drawn over the room, a golden digest of what the device was given, a lost surface made again in
// the same frame, and the surface freed when the room ends.
#include "game/stage/Stage_World.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Surface.h"
#include "gfx/device/recording/Recording_Device.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace {

using gfx::RecordedDraw;
using gfx::RecordingDevice;

constexpr int32_t kVertex3D = 36; // position, normal, colour, texture coordinates

struct Vertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

std::vector<Vertex> VerticesOf(const RecordedDraw& draw) {
    std::vector<Vertex> vertices(static_cast<size_t>(draw.vertexCount));
    if (!vertices.empty()) std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

// A point through the view and projection (row vectors, as the device takes them): x, y in
// normalised device coordinates.
void Project(const RecordedDraw& draw, const float point[3], double* x, double* y) {
    double v[4] = {point[0], point[1], point[2], 1};
    for (int kind : {static_cast<int>(gfx::TransformKind::View), static_cast<int>(gfx::TransformKind::Projection)}) {
        const gfx::DeviceMatrix& m = draw.transforms[kind];
        double out[4] = {};
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) out[column] += v[row] * m.m[row][column];
        }
        std::memcpy(v, out, sizeof v);
    }
    *x = v[0] / v[3];
    *y = v[1] / v[3];
}

class BackgroundCorridor : public StageWorldSuite {
protected:
    void SetUp() override {
        StageWorldSuite::SetUp();
        device_ = dynamic_cast<RecordingDevice*>(g_Display.device);
        ASSERT_NE(device_, nullptr) << "the harness draws on the recording device";
    }
    // The 3D draws and the other draws of one frame.
    void Frame(std::vector<RecordedDraw>* corridor, std::vector<RecordedDraw>* flat) {
        device_->ClearRecord();
        Game().Run(1);
        for (const RecordedDraw& draw : device_->Draws()) (draw.stride == kVertex3D ? corridor : flat)->push_back(draw);
    }

    RecordingDevice* device_ = nullptr;
};

TEST_F(BackgroundCorridor, TheCameraGlidesTwoUnitsAStepAndJumpsBackByTwoThousandFortyEight) {
    CInstance* background = world_->Place(kObject_obj_stage0_background, 0, 0);
    EXPECT_FLOAT_EQ(background->direction, 270);
    EXPECT_EQ(InstanceNumber(background, kSelf_w), 640);
    EXPECT_EQ(InstanceNumber(background, kSelf_h), 480);
    EXPECT_DOUBLE_EQ(InstanceNumber(background, kSelf_ratio), 640.0 / 480.0);
    EXPECT_EQ(InstanceNumber(background, kSelf_surf_3d), -4);
    Game().Run(3);
    EXPECT_FLOAT_EQ(background->y, 6);
    background->SetPosition(0, 2046);
    Game().Run(1);
    EXPECT_FLOAT_EQ(background->y, 2048) << "2048 itself stays";
    Game().Run(1);
    EXPECT_FLOAT_EQ(background->y, 2);
    SetGlobalNumber(kGlobal_pause, 1);
    std::vector<RecordedDraw> corridor, flat;
    Frame(&corridor, &flat);
    EXPECT_FLOAT_EQ(background->y, 2) << "paused: standing still";
    EXPECT_FALSE(corridor.empty()) << "and drawn all the same";
}

TEST_F(BackgroundCorridor, TheCorridorIsDrawnInPerspectiveIntoItsSurfaceAndTheSurfaceOverTheRoom) {
    CInstance* background = world_->Place(kObject_obj_stage0_background, 0, 0);
    SetGlobalNumber(kGlobal_pause, 1); // the camera stays at y 0
    std::vector<RecordedDraw> corridor, flat;
    Frame(&corridor, &flat);
    ASSERT_FALSE(corridor.empty());
    const int32_t surface = static_cast<int32_t>(InstanceNumber(background, kSelf_surf_3d));
    ASSERT_TRUE(GR_Surface_Exists(surface));
    EXPECT_EQ(GR_Surface_GetWidth(surface), 640);
    EXPECT_EQ(GR_Surface_GetHeight(surface), 480);

    // Two walls and a floor: their corners, and their texture repeats (40 x 1 on the walls, 1 x 20 on
    // the floor).
    std::set<std::tuple<float, float, float>> corners;
    float wallU = 0, wallV = 0, floorU = 0, floorV = 0;
    for (const RecordedDraw& draw : corridor) {
        EXPECT_EQ(draw.target, corridor.front().target) << "all into one surface";
        for (const Vertex& v : VerticesOf(draw)) {
            corners.insert({v.x, v.y, v.z});
            float& u = v.z == -25 ? floorU : wallU;
            float& w = v.z == -25 ? floorV : wallV;
            u = std::max(u, std::fabs(v.u));
            w = std::max(w, std::fabs(v.v));
        }
    }
    const std::set<std::tuple<float, float, float>> expected = {
        {-512, 0, 512}, {-512, 20480, 512}, {-512, 0, 0},    {-512, 20480, 0}, {512, 0, 512},       {512, 20480, 512},
        {512, 0, 0},    {512, 20480, 0},    {-1024, 0, -25}, {1024, 0, -25},   {-1024, 20480, -25}, {1024, 20480, -25}};
    EXPECT_EQ(corners, expected);
    EXPECT_FLOAT_EQ(wallU, 40);
    EXPECT_FLOAT_EQ(wallV, 1);
    EXPECT_FLOAT_EQ(floorU, 1);
    EXPECT_FLOAT_EQ(floorV, 20);

    // The camera at (0, 0, 512) looks at (0, 147.45, 408.76): that point is the picture's centre,
    // and the corridor's far end (the vanishing point) lies straight above it.
    EXPECT_NEAR(InstanceNumber(background, kSelf_yto), 147.45, 0.01);
    EXPECT_NEAR(InstanceNumber(background, kSelf_zto), 408.76, 0.01);
    const float target[3] = {0, 147.4473f, 408.7550f};
    double x = 1, y = 1;
    Project(corridor.front(), target, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    const float far[3] = {0, 1e6f, 0};
    Project(corridor.front(), far, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_GT(y, 0.3) << "the horizon is above the centre (the camera looks down 35 degrees)";
    const gfx::DeviceMatrix& projection = corridor.front().transforms[static_cast<int>(gfx::TransformKind::Projection)];
    EXPECT_NEAR(projection.m[1][1] / projection.m[0][0], 640.0 / 480.0, 1e-4) << "aspect 4:3";
    EXPECT_NEAR(projection.m[1][1], 1 / std::tan(30 * M_PI / 180), 1e-3) << "60 degrees of view";

    // The surface is then drawn over the room at (0, 0), somewhere other than into itself.
    bool drawn = false;
    for (const RecordedDraw& draw : flat) {
        if (draw.target == corridor.front().target || draw.vertexCount < 4 || draw.stride < 12) continue;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (int32_t i = 0; i < draw.vertexCount; ++i) {
            float position[2];
            std::memcpy(position, draw.vertices.data() + static_cast<size_t>(i * draw.stride), sizeof position);
            left = std::min(left, position[0]), right = std::max(right, position[0]);
            top = std::min(top, position[1]), bottom = std::max(bottom, position[1]);
        }
        drawn = drawn || (left == 0 && top == 0 && right == 640 && bottom == 480);
    }
    EXPECT_TRUE(drawn) << "a 640 x 480 picture at (0, 0)";

    // The golden digest of the corridor as the device was given it (vertices and transforms).
    uint64_t hash = 1469598103934665603ull;
    for (const RecordedDraw& draw : corridor) {
        for (uint8_t byte : draw.vertices) hash = (hash ^ byte) * 1099511628211ull;
        for (const gfx::DeviceMatrix& m : draw.transforms) {
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 4; ++column) {
                    hash = (hash ^ static_cast<uint64_t>(std::llround(m.m[row][column] * 1e4))) * 1099511628211ull;
                }
            }
        }
    }
    EXPECT_EQ(hash, 8152424838132577279ull) << "golden corridor";
}

TEST_F(BackgroundCorridor, ALostSurfaceIsMadeAgainInTheSameFrame) {
    CInstance* background = world_->Place(kObject_obj_stage0_background, 0, 0);
    std::vector<RecordedDraw> corridor, flat;
    Frame(&corridor, &flat);
    const int32_t first = static_cast<int32_t>(InstanceNumber(background, kSelf_surf_3d));
    ASSERT_TRUE(GR_Surface_Exists(first));
    Frame(&corridor, &flat);
    EXPECT_EQ(InstanceNumber(background, kSelf_surf_3d), first) << "reused from frame to frame";
    // The surface goes behind the instance's back, as a device reset takes it.
    GR_Surface_Free(first, true);
    corridor.clear();
    Frame(&corridor, &flat);
    const int32_t again = static_cast<int32_t>(InstanceNumber(background, kSelf_surf_3d));
    EXPECT_TRUE(GR_Surface_Exists(again));
    EXPECT_FALSE(corridor.empty()) << "no frame without the corridor";
}

TEST_F(BackgroundCorridor, TheSurfaceIsFreedWhenTheRoomEndsOrTheInstanceGoes) {
    CInstance* background = world_->Place(kObject_obj_stage0_background, 0, 0);
    Game().Run(1);
    const int32_t surface = static_cast<int32_t>(InstanceNumber(background, kSelf_surf_3d));
    ASSERT_TRUE(GR_Surface_Exists(surface));
    Game().RequestRoom(kRoom_rm_menu);
    Game().Run(1);
    EXPECT_FALSE(GR_Surface_Exists(surface)) << "a restart of the stage leaves no render target behind";

    CInstance* second = world_->Place(kObject_obj_stage0_background, 0, 0);
    Game().Run(1);
    const int32_t other = static_cast<int32_t>(InstanceNumber(second, kSelf_surf_3d));
    ASSERT_TRUE(GR_Surface_Exists(other));
    world_->Clear();
    EXPECT_FALSE(GR_Surface_Exists(other));
}

} // namespace
