// Room layers on real pixels: a version-2 room drawn by the OpenGL device on Mesa's software
// renderer (SDL's offscreen driver) through two views with cameras of their own, compared with
// the golden image tests/render/golden/room_layers.png. The room: a background layer without
// a sprite filling the target, a tilemap whose top row shows one tile in its eight turned forms
// (the white mark shows the tile's top-left corner), a sprite element, a tile element and an
// instance drawing its sprite; view 0 shows the room's left half as it is, view 1 its top-left
// quarter at twice the size.
//
// The drawing runs in a child process that leaves with _exit, so that the driver's threads do not
// meet the leak checker at the end of the test process.
#include "world/Layer_TestGame.h"

#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "render/AppSurface_Main.h"
#include "render/Room_Draw.h"
#include "resources/Sprite_Class.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const std::string kLayersGolden = std::string(RUNNER_SOURCE_DIR) + "/tests/render/golden/room_layers.png";

layer_test::GameOptions LayerGolden_Options() {
    using namespace gamefile;
    layer_test::GameOptions options;
    LayerDef back{.name = "Back", .id = 1, .type = kLayerBackground, .depth = 1000};
    back.background = {.sprite = -1, .colour = 0xFF402010};
    LayerDef tiles{.name = "Tiles", .id = 2, .type = kLayerTilemap, .depth = 500, .x = 8, .y = 8};
    tiles.tileset = layer_test::kTileset;
    tiles.width = 8;
    tiles.height = 2;
    const uint32_t turns[8] = {0,
                               TILE_MIRROR,
                               TILE_FLIP,
                               TILE_MIRROR | TILE_FLIP,
                               TILE_ROTATE,
                               TILE_MIRROR | TILE_ROTATE,
                               TILE_FLIP | TILE_ROTATE,
                               TILE_MIRROR | TILE_FLIP | TILE_ROTATE};
    for (uint32_t turn : turns) tiles.cells.push_back(1 | turn);
    for (uint32_t i = 0; i < 8; ++i) tiles.cells.push_back(i % 4);
    LayerDef assets{.name = "Assets", .id = 3, .type = kLayerAssets, .depth = 200};
    assets.tiles = {
        {.x = 20, .y = 60, .sprite = layer_test::kSpriteRed, .left = 0, .top = 0, .width = 16, .height = 8}};
    assets.sprites = {{.name = "big", .sprite = layer_test::kSpriteBlue, .x = 40, .y = 90, .scale_x = 2, .scale_y = 2}};
    LayerDef instances{.name = "Instances", .id = 4, .type = kLayerInstances, .depth = 100};
    instances.instances = {100001};
    options.layers = {back, tiles, assets, instances};
    options.instances = {{.x = 100, .y = 70, .object = layer_test::kObjectA, .id = 100001}};
    options.views_enabled = true;
    options.views = {{.visible = 1, .x = 0, .y = 0, .width = 160, .height = 240, .port_width = 160, .port_height = 240},
                     {.visible = 1,
                      .x = 0,
                      .y = 0,
                      .width = 80,
                      .height = 120,
                      .port_x = 160,
                      .port_width = 160,
                      .port_height = 240}};
    return options;
}

int LayerGolden_RenderAndCompare() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const int32_t width = layer_test::kRoomWidth, height = layer_test::kRoomHeight;
    if (!gfx::test::OpenWindowOnGL(width, height).empty()) return test_support::kChildSkipped;
    GR_ViewPort_Init();
    AppSurface_ResetForGame(width, height);
    layer_test::LayerGame game(LayerGolden_Options());
    if (!game.Start()) {
        std::fprintf(stderr, "the game did not load: %s\n", game.data.error.c_str());
        return 3;
    }
    // The instance's Draw event draws its sprite.
    layer_test::Actions()[layer_test::kDrawA] = [](CInstance* self) {
        if (CSprite* sprite = Sprite_Data(self->sprite_index)) sprite->DrawSimple(0, self->x, self->y);
    };
    if (!GR_BeginFrame()) return 3;
    DrawRoom();
    const std::vector<uint8_t> bgra = gfx::test::ReadBackBufferBGRA(width, height);
    const std::string problem =
        gfx::test::CompareWithGolden(kLayersGolden, gfx::test::RGBAFromBGRA(bgra.data(), width, height), width, height);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}

TEST(RoomLayersGolden, TurnedTilesAndTwoViewsWithCamerasDrawAsTheGoldenImage) {
    test_support::RunInChildProcess(LayerGolden_RenderAndCompare, "no OpenGL 3.3 context can be made here",
                                    "the drawing process");
}

} // namespace
