// Drawing room layers on the recording device: the layer walk from the greatest depth with its
// forced depth, shaders and scripts, the element drawers, tilemaps (cells visited, vertices
// reserved and given back, the eight turned corner sets, the part path of trimmed tile sets),
// single tiles, and views drawn through their cameras.
#include "world/Layer_TestGame.h"

#include "core/Code_Entry.h"
#include "core/Script_Table.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Shader.h"
#include "gfx/device/recording/Recording_Device.h"
#include "render/AppSurface_Main.h"
#include "render/Room_Draw.h"
#include "support/Shader_Sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using layer_test::LayerGame;
using layer_test::N;
using layer_test::Number;
using layer_test::S;

// One draw the device recorded: its vertex count and, for textured vertices, the vertices.
struct LayerDrawTest_Draw {
    // Bytes per vertex. It decides which of the two lists below is filled: 24 fills quads, 16
    // fills plain, and another stride leaves both empty.
    int32_t stride;
    int32_t kind;
    // Null when the draw went out with no shader set; the tests only compare it with null and
    // never dereference it.
    const void* shader;
    std::vector<GR_QuadVertex> quads;   // 24-byte vertices
    std::vector<GR_ColourVertex> plain; // 16-byte vertices
};

// The rectangle some vertices span.
struct LayerDrawTest_Box {
    // The limits start inside out, so the first vertex replaces all four. With no vertices the box
    // stays inside out, left greater than right.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};
LayerDrawTest_Box LayerDrawTest_Bounds(const std::vector<GR_QuadVertex>& vertices) {
    LayerDrawTest_Box box;
    for (const GR_QuadVertex& v : vertices) {
        box.left = std::min(box.left, v.x);
        box.top = std::min(box.top, v.y);
        box.right = std::max(box.right, v.x);
        box.bottom = std::max(box.bottom, v.y);
    }
    return box;
}

// Each test starts with a game loaded, a frame begun and an empty record. Most then call the layer
// or element drawers directly, so no view or camera stands between the arguments and the recorded
// vertices.
class LayerDrawTest : public ::testing::Test {
protected:
    void SetUp() override { Open({}); }
    // A failed ASSERT leaves only this method, not its caller. SetUp does nothing after the call,
    // and gtest skips a test's body after a fatal failure in SetUp.
    void Open(const layer_test::GameOptions& options) {
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, layer_test::kRoomWidth, layer_test::kRoomHeight, 0, true));
        // The cast gives null for a device of another class, so the next check stops the test
        // before the record is read through a wrong type.
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device, nullptr);
        GR_ViewPort_Init();
        AppSurface_ResetForGame(layer_test::kRoomWidth, layer_test::kRoomHeight);
        // The game is loaded after the device, the viewport and the application surface have been
        // set up, and TearDown releases it before the device is shut down.
        game = std::make_unique<LayerGame>(options);
        ASSERT_TRUE(game->Start()) << game->data.error;
        room = Room_Current();
        ASSERT_TRUE(GR_BeginFrame());
        // Whatever was recorded while the game loaded and the frame began is dropped, so that a
        // test counts just its own draws.
        device->ClearRecord();
        // Zeroed here because the tests compare the reserved and written counts with exact
        // numbers.
        Layer_TilemapDrawStats() = {};
    }
    void TearDown() override {
        // The frame is ended first and the device is shut down last, so that shaders, game and
        // surfaces are released while the device is still there.
        GR_EndFrame(false);
        Shader_FreeAll();
        game.reset();
        GR_Surface_FreeAll();
        GR_Shutdown();
    }
    // Empties the record as it reads it: a second call returns only what was drawn since the
    // first. Tests use this to check several steps one after another.
    std::vector<LayerDrawTest_Draw> TakeDraws() {
        // Vertices may still wait in the batch; without the flush the last draws would be missing
        // from the record.
        GR_Batch_Flush();
        std::vector<LayerDrawTest_Draw> out;
        for (const gfx::RecordedDraw& d : device->Draws()) {
            LayerDrawTest_Draw draw{d.stride, static_cast<int32_t>(d.kind), d.shader, {}, {}};
            if (d.stride == 24) {
                draw.quads.resize(d.vertices.size() / 24);
                // The bytes are copied as they are, so this holds only while GR_QuadVertex is
                // exactly 24 bytes with the layout the batch writes. The same goes for
                // GR_ColourVertex and 16 bytes below.
                std::memcpy(draw.quads.data(), d.vertices.data(), draw.quads.size() * 24);
            } else if (d.stride == 16) {
                draw.plain.resize(d.vertices.size() / 16);
                std::memcpy(draw.plain.data(), d.vertices.data(), draw.plain.size() * 16);
            }
            out.push_back(std::move(draw));
        }
        // Cleared only after the copying, since the loop above reads the vertices out of the
        // device's own record.
        device->ClearRecord();
        return out;
    }
    // The depth of each textured draw's vertices, consecutive equal depths counted once; a
    // colour fill counts as "fill".
    std::vector<std::string> Depths() {
        // Repeats are dropped across draws as well as within one, so a layer drawn in several
        // batches still gives one entry, while a depth that comes back after another one is listed
        // again.
        std::vector<std::string> out;
        for (const LayerDrawTest_Draw& d : TakeDraws()) {
            std::vector<std::string> depths;
            if (d.stride == 16) depths.push_back("fill");
            // The cut to int makes the text "500" rather than "500.000000"; a fractional depth
            // would lose its fraction.
            for (const GR_QuadVertex& v : d.quads) depths.push_back(std::to_string(int(v.z)));
            for (const std::string& depth : depths)
                if (out.empty() || out.back() != depth) out.push_back(depth);
        }
        return out;
    }
    // The whole room as left, top, right, bottom. The last two are edges, not a width and a
    // height, which matters once a view does not start at 0.
    const int32_t box[4] = {0, 0, layer_test::kRoomWidth, layer_test::kRoomHeight};

    // Borrowed from g_Display, not owned: it must not be used after GR_Shutdown.
    gfx::RecordingDevice* device = nullptr;
    std::unique_ptr<LayerGame> game;
    CRunningRoom* room = nullptr;
};

TEST_F(LayerDrawTest, LayersDrawFromTheGreatestDepthWithTheirInstancesDrawEventsInListOrder) {
    // Events logged before this point must not count in the exact comparison of the log below.
    layer_test::Log().clear();
    Room_DrawLayers(room, box);
    // The unnamed background layer without a sprite (1200) fills the target; then the tiled
    // background (1000), the tilemap (500) and the assets (200). The instances' Draw events draw
    // nothing themselves.
    EXPECT_EQ(Depths(), (std::vector<std::string>{"fill", "1000", "500", "200"}));
    EXPECT_EQ(layer_test::Log(),
              (std::vector<std::string>{"vtl_Object_obj_a_Draw_0 100001", "vtl_Object_obj_a_Draw_0 100002",
                                        "vtl_Object_obj_b_Draw_0 100003", "vtl_Object_obj_b_Draw_0 100004"}));
}

TEST_F(LayerDrawTest, ForcedDepthDrawsEveryLayerAtOneDepth) {
    // With the depth forced to 7, the background, tilemap and assets (1000, 500 and 200 otherwise)
    // all give "7", which Depths folds into one entry. The fill is listed by its stride, so it
    // keeps its own entry.
    Number("layer_force_draw_depth", {N(1), N(7)});
    Room_DrawLayers(room, box);
    EXPECT_EQ(Depths(), (std::vector<std::string>{"fill", "7"}));
}

TEST_F(LayerDrawTest, InvisibleLayersAreNotDrawnAndADeactivatedInstanceEndsItsLayersWalk) {
    // Layers 2 and 3 hold the tilemap and the assets, so the depths 500 and 200 must vanish from
    // the list below.
    Number("layer_set_visible", {N(2), N(0)});
    Number("layer_set_visible", {N(3), N(0)});
    CInstance::Find(100002)->SetDeactivated(true);
    // An element behind the deactivated instance is not reached.
    CLayerElement* sprite = ElementPool_New(LAYER_ELEMENT_SPRITE);
    // The cast is valid because the pool was asked for a sprite element just above.
    static_cast<CLayerSpriteElement*>(sprite)->sprite = layer_test::kSpriteRed;
    // Taking the id from the shared counter and moving it on keeps it different from those handed
    // out later.
    sprite->id = Layer_Globals().next_element_id++;
    Layer_LinkElement(room, Layer_FindById(room, 4), sprite, true);
    layer_test::Log().clear();
    Room_DrawLayers(room, box);
    // Had the walk gone on past the deactivated instance, the red sprite would add a textured draw
    // after the background. The log shows that the instances 100003 and 100004 are still drawn.
    EXPECT_EQ(Depths(), (std::vector<std::string>{"fill", "1000"}));
    EXPECT_EQ(layer_test::Log(),
              (std::vector<std::string>{"vtl_Object_obj_a_Draw_0 100001", "vtl_Object_obj_b_Draw_0 100003",
                                        "vtl_Object_obj_b_Draw_0 100004"}));
}

TEST_F(LayerDrawTest, ALayersShaderIsSetBeforeItsElementsAndResetAfterThem) {
    std::vector<uint8_t> shader_image;
    ASSERT_TRUE(shader_sources::LoadShaderChunk(
        {gamefile::ShaderDef::Hlsl("sh_layer", shader_sources::kPassVertex, shader_sources::kPassPixel)},
        &shader_image));
    // The layer is given by name here, where other tests give its id; 0 is the single shader
    // loaded above.
    Number("layer_shader", {S("Tiles"), N(0)});
    Room_DrawLayers(room, box);
    // The tilemap's draws (depth 500) go through the shader, and only those.
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    int32_t through_shader = 0;
    for (size_t i = 0; i < draws.size(); ++i) {
        // The stride is tested first because a colour fill has no quads, and quads[0] would then
        // read an empty list.
        const bool tilemap = draws[i].stride == 24 && draws[i].quads[0].z == 500.0f;
        EXPECT_EQ(draws[i].shader != nullptr, tilemap) << i;
        through_shader += draws[i].shader != nullptr ? 1 : 0;
    }
    // Without this the loop would also pass if the tilemap drew nothing at all, since no draw
    // would then expect a shader.
    EXPECT_GT(through_shader, 0);
    EXPECT_EQ(device->GetShader(), nullptr) << "reset after the layer";
}

// Scripts of the layer-script test: each records the event it sees.
std::vector<std::string>& LayerDrawTest_ScriptLog() {
    // A function-level static, because the script is a plain function that cannot reach a test's
    // own variables. It outlives a single test, so the test clears it before use.
    static std::vector<std::string> log;
    return log;
}
RValue& LayerDrawTest_Script(CInstance* self, CInstance*, RValue& result, int, RValue**) {
    const CurrentEvent event = Event_Current();
    // One entry reads, for example, "object 3 type 8 number 0 self"; the last word appears only if
    // the script runs on the instance that Layer_ScriptInstance returns.
    LayerDrawTest_ScriptLog().push_back("object " + std::to_string(event.object) + " type " +
                                        std::to_string(event.type) + " number " + std::to_string(event.number) +
                                        (self == Layer_ScriptInstance() ? " self" : ""));
    return result;
}

// Script 0 runs LayerDrawTest_Script, for as long as the object lives.
struct LayerDrawTest_Scripts {
    LayerDrawTest_Scripts() {
        // Static, so that the table is still there after the constructor returns; only a pointer
        // and a count are handed over.
        static const CompiledCodeEntry kCode[] = {{"vtl_Script_layer_begin", nullptr, LayerDrawTest_Script}};
        Code_SetCompiledTable(kCode, 1);
        ScriptRecord scripts[] = {{"layer_begin", 0}};
        // Script_Prepare runs only if the records were loaded. A constructor returns nothing, so
        // the result goes into ready, which the test must check.
        ready = Script_LoadRecords(scripts, 1) && Script_Prepare();
    }
    // Runs when the test's body ends, also after a failed ASSERT, and so before the fixture's
    // TearDown. The scripts go first, then the table that holds their code.
    ~LayerDrawTest_Scripts() {
        Script_Free();
        Code_SetCompiledTable(nullptr, 0);
    }
    bool ready = false;
};

TEST_F(LayerDrawTest, BeginAndEndScriptsSeeTheLayerAsEventObjectDuringDrawingAndDrawEvents) {
    LayerDrawTest_Scripts scripts;
    ASSERT_TRUE(scripts.ready);
    LayerDrawTest_ScriptLog().clear();
    // Layer 3 gets only a begin script and layer 1000 only an end script. Both run script 0, so
    // the event object in the log tells the two calls apart.
    Number("layer_script_begin", {N(3), N(0)});
    Number("layer_script_end", {N(1000), N(0)});
    const CurrentEvent before = Event_Current();
    Room_DrawLayers(room, box);
    const int32_t area[4] = {0, 0, 320, 240};
    // The last two arguments reach the scripts as the event's type and number: 8 and 73 here,
    // against the 8 and 0 that Room_DrawLayers sets by itself.
    Room_DrawEvents(room, area, 8, 73);
    EXPECT_EQ(LayerDrawTest_ScriptLog(),
              (std::vector<std::string>{"object 3 type 8 number 0 self", "object 1000 type 8 number 0 self",
                                        "object 3 type 8 number 73 self", "object 1000 type 8 number 73 self"}));
    EXPECT_EQ(Event_Current().object, before.object) << "the event is put back";
}

TEST_F(LayerDrawTest, ABackgroundWithoutASpriteFillsTheTargetAndLeavesTheMatricesAndStatesAsTheyWere) {
    // The fill needs matrices and states of its own, so the values in force before it are kept
    // here and compared after it.
    gfx::DeviceMatrix before[3];
    for (int i = 0; i < 3; ++i) GR_Matrix_Get(i, &before[i]);
    const int32_t cull = g_GPUState.GetRenderState(kGPUCullMode);
    CLayer* layer = Layer_FindById(room, 6);
    Layer_DrawElement(layer, layer->first, box);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, 5) << "a triangle strip";
    ASSERT_EQ(draws[0].plain.size(), 4u);
    // The corners run from -1 to 1, the full width and height of clip space, so the fill does not
    // depend on the view's size. In strip order the two triangles share the edge between the
    // second and third corner.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[0].plain[size_t(i)].x, corners[i][0]);
        EXPECT_EQ(draws[0].plain[size_t(i)].y, corners[i][1]);
        EXPECT_EQ(draws[0].plain[size_t(i)].z, 1.0f);
    }
    gfx::DeviceMatrix after[3];
    for (int i = 0; i < 3; ++i) {
        GR_Matrix_Get(i, &after[i]);
        // A comparison of the raw bytes: the matrices have to be exactly the old ones, not merely
        // close to them.
        EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << "matrix " << i;
    }
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUCullMode), cull);
}

TEST_F(LayerDrawTest, AStretchedBackgroundCoversTheRoomFromTheLayersOffset) {
    const double element = Layer_FindById(room, 1)->first->id;
    Number("layer_background_stretch", {N(element), N(1)});
    // Tiling is switched off in both directions, so that the stretched sprite is a single quad of
    // six vertices rather than a repeated one.
    Number("layer_background_htiled", {N(element), N(0)});
    Number("layer_background_vtiled", {N(element), N(0)});
    CLayer* layer = Layer_FindById(room, 1);
    Layer_DrawElement(layer, layer->first, box);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].quads.size(), 6u);
    // A 16 x 16 sprite over a 320 x 240 room: scale (20, 15).
    const LayerDrawTest_Box drawn = LayerDrawTest_Bounds(draws[0].quads);
    EXPECT_EQ(drawn.left, 0.0f);
    EXPECT_EQ(drawn.top, 0.0f);
    EXPECT_EQ(drawn.right, 320.0f);
    EXPECT_EQ(drawn.bottom, 240.0f);
}

TEST_F(LayerDrawTest, TilesAreCulledWhereTheLayerOffsetPutsThem) {
    CLayer* layer = Layer_FindById(room, 3);
    CLayerElement* tile = layer->first; // at x 10, 8 wide
    // The view covers x 100 to 200. The tile covers 10 to 18 at first and is culled; with the
    // layer moved by 95 it covers 105 to 113 and is drawn. Culling by the tile's own x alone would
    // drop it both times.
    const int32_t view[4] = {100, 0, 200, 100};
    Layer_DrawElement(layer, tile, view);
    EXPECT_TRUE(TakeDraws().empty());
    Number("layer_x", {N(3), N(95)});
    Layer_DrawElement(layer, tile, view);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].quads[0].x, 105.0f);
}

TEST_F(LayerDrawTest, ATilemapVisitsOnlyTheCellsTheViewCanSee) {
    // This map is never linked to a layer, so the game does not own it and the test gives it back
    // to the pool itself.
    auto* map = static_cast<CLayerTilemapElement*>(ElementPool_New(LAYER_ELEMENT_TILEMAP));
    map->tileset = layer_test::kTileset;
    ASSERT_TRUE(Tilemap_AllocateCells(map, 100, 1));
    for (int64_t i = 0; i < 100; ++i) Tilemap_SetCell(map, i, 1);
    // With 16-pixel tiles the left edge gives cell 160 / 16 = 10. The right edge gives 320 / 16 =
    // 20, and that cell is still visited although it starts right at the edge.
    const int32_t view[4] = {160, 0, 320, 16};
    Layer_DrawTilemap(map, 0, 0, 0, TILE_DEFAULT_MASK, view);
    // Cells 10 to 20: the end bound rounds up by one tile.
    EXPECT_EQ(Layer_TilemapDrawStats().reserved, 11 * 6);
    // Six vertices for each of the 11 visited cells: 66. All cells show tile 1, so nothing is
    // given back and both counts agree.
    EXPECT_EQ(Layer_TilemapDrawStats().written, 11 * 6);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].quads.size(), 66u);
    EXPECT_EQ(draws[0].quads[0].x, 160.0f);
    // The last vertex lies on the right edge of cell 20: 20 * 16 + 16 = 336.
    EXPECT_EQ(draws[0].quads[65].x, 336.0f);
    ElementPool_Free(map);
}

TEST_F(LayerDrawTest, EmptyCellsAndCellsWithoutAFrameGiveTheirReservedVerticesBack) {
    auto* map = static_cast<CLayerTilemapElement*>(ElementPool_New(LAYER_ELEMENT_TILEMAP));
    map->tileset = layer_test::kTileset;
    ASSERT_TRUE(Tilemap_AllocateCells(map, 5, 1));
    // Drawn, empty, past the frame table, bit 31 only (masked away: empty), drawn with bit 31.
    const uint32_t cells[5] = {1, 0, 5, 0x80000000u, 0x80000002u};
    for (int64_t i = 0; i < 5; ++i) Tilemap_SetCell(map, i, cells[i]);
    Layer_DrawTilemap(map, 0, 0, 0, TILE_DEFAULT_MASK, box);
    EXPECT_EQ(Layer_TilemapDrawStats().reserved, 5 * 6);
    // Only cells 0 and 4 draw: 0x80000002 loses bit 31 to the mask and leaves tile 2. Of the 30
    // reserved vertices, 12 are written.
    EXPECT_EQ(Layer_TilemapDrawStats().written, 2 * 6);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].quads.size(), 12u);
    EXPECT_EQ(draws[0].quads[0].x, 0.0f);
    // The seventh vertex belongs to cell 4, at 4 * 16 = 64. The vertices of the skipped cells
    // leave no gap between the two quads.
    EXPECT_EQ(draws[0].quads[6].x, 64.0f);
    // At animation frame 1, tile 3's frame-table entry is 0: that cell draws nothing either.
    Layer_TilemapDrawStats() = {};
    Tilemap_SetCell(map, 0, 3);
    map->frame = 1.0f;
    Layer_DrawTilemap(map, 0, 0, 0, TILE_DEFAULT_MASK, box);
    EXPECT_EQ(Layer_TilemapDrawStats().written, 6) << "only the last cell (tile 2, cell 3)";
    // Takes away the tile drawn just above, so that the next check sees only the single-tile call.
    TakeDraws();
    Layer_DrawTile(layer_test::kTileset, 3, 1, 0, 0, 0);
    EXPECT_TRUE(TakeDraws().empty());
    // Back to frame 0, where the map has cells to draw, so that an empty result in the loop below
    // comes from the changed tile set alone.
    map->frame = 0.0f;
    // A tile set without columns or without a tile size draws nothing and divides by nothing.
    CBackground* tileset = Background_Data(layer_test::kTileset);
    // This changes the loaded tile set's own record in place, so each change has to be undone
    // before anything else draws with it.
    SBackgroundRecord& set = const_cast<SBackgroundRecord&>(tileset->TileSet());
    const SBackgroundRecord saved = set;
    // The plus sign turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list. The negative height shows that a test for
    // zero alone is not enough.
    for (auto change :
         {+[](SBackgroundRecord& s) { s.tileColumns = 0; }, +[](SBackgroundRecord& s) { s.tileWidth = 0; },
          +[](SBackgroundRecord& s) { s.tileHeight = -4; }}) {
        change(set);
        Layer_DrawTilemap(map, 0, 0, 0, TILE_DEFAULT_MASK, box);
        Layer_DrawTile(layer_test::kTileset, 1, 0, 0, 0, 0);
        EXPECT_TRUE(TakeDraws().empty());
        // Put back after each case, so that each one spoils a single field.
        set = saved;
    }
    ElementPool_Free(map);
}

// Texture coordinates of the four corners of one drawn tile, top-left, top-right, bottom-left,
// bottom-right, as the letters of the tile's left (L) or right (R) u and top (T) or bottom (B) v.
std::string LayerDrawTest_Corners(const std::vector<GR_QuadVertex>& quad, float x, float y, float u0, float u1,
                                  float v0, float v1) {
    std::string out;
    const float corners[4][2] = {{x, y}, {x + 16, y}, {x, y + 16}, {x + 16, y + 16}};
    for (const auto& corner : corners) {
        // Corners on the diagonal occur twice among the six vertices; the break takes the first
        // match, so each corner adds one pair of letters. A corner that no vertex lies on adds
        // nothing and makes the text too short.
        for (const GR_QuadVertex& v : quad) {
            if (v.x != corner[0] || v.y != corner[1]) continue;
            // Exact comparison works because the callers' coordinates, such as 0.25 and 0.75, have
            // exact float values. The size of 16 in the corners above is fixed too, so this suits
            // 16 x 16 tiles only.
            out += v.u == u0 ? "L" : v.u == u1 ? "R" : "?";
            out += v.v == v0 ? "T" : v.v == v1 ? "B" : "?";
            out += " ";
            break;
        }
    }
    return out;
}

// Mirror and flip are applied before the quarter turn, and the order matters: mirroring first
// gives "RB RT LB LT ", while turning first and then mirroring would give "LT LB RT RB ", the set
// of flip with rotate.
TEST_F(LayerDrawTest, TheEightTurnedCornerSetsOfATile) {
    // Tile 1 shows cell 1 of the set: u 0.25 to 0.5, v 0 to 0.5 on the 64 x 32 page.
    const struct {
        uint32_t flags;
        // Each pair names the part of the tile shown at that corner of the square. For rotate
        // alone, "LB" comes first: the tile's bottom left appears at the top left, a quarter turn
        // clockwise.
        const char* corners;
    } cases[] = {
        {0, "LT RT LB RB "},
        {TILE_MIRROR, "RT LT RB LB "},
        {TILE_FLIP, "LB RB LT RT "},
        {TILE_MIRROR | TILE_FLIP, "RB LB RT LT "},
        {TILE_ROTATE, "LB LT RB RT "},
        {TILE_MIRROR | TILE_ROTATE, "RB RT LB LT "},
        {TILE_FLIP | TILE_ROTATE, "LT LB RT RB "},
        {TILE_MIRROR | TILE_FLIP | TILE_ROTATE, "RT RB LT LB "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The tile index sits in the low bits and the turn flags above it, so they are joined with
        // a bitwise or.
        Layer_DrawTile(layer_test::kTileset, 1 | c.flags, 0, 100, 50, 0);
        const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].quads.size(), 6u);
        EXPECT_EQ(LayerDrawTest_Corners(draws[0].quads, 100, 50, 0.25f, 0.5f, 0.0f, 0.5f), c.corners);
    }
}

TEST_F(LayerDrawTest, DrawTileTakesItsFrameModuloTheFramesPerTile) {
    // Tile 1 at frame 5 of 2: frame 1, cell 2 (u 0.5 to 0.75).
    EXPECT_EQ(Number("draw_tile", {N(layer_test::kTileset), N(1), N(5), N(10), N(20)}), -1);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Cell 2 covers pixels 32 to 48 of the 64-pixel page, so u runs from 32 / 64 = 0.5 to 48 / 64
    // = 0.75.
    EXPECT_EQ(LayerDrawTest_Corners(draws[0].quads, 10, 20, 0.5f, 0.75f, 0.0f, 0.5f), "LT RT LB RB ");
}

TEST_F(LayerDrawTest, ATrimmedTileSetDrawsEachCellThroughItsPartOverTheSameSquare) {
    for (uint32_t flags : {0u, TILE_MIRROR, TILE_FLIP | TILE_ROTATE}) {
        SCOPED_TRACE(flags);
        Layer_DrawTile(layer_test::kTrimmedTileset, 2 | flags, 0, 100, 50, 0);
        const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].quads.size(), 6u);
        // Only the outline is compared, so this shows that the tile fills the square from (100,
        // 50) to (116, 66) however it is turned, not which corner shows which part. The tolerance
        // allows for rounding in the corner positions.
        const LayerDrawTest_Box drawn = LayerDrawTest_Bounds(draws[0].quads);
        EXPECT_NEAR(drawn.left, 100.0f, 0.01f);
        EXPECT_NEAR(drawn.top, 50.0f, 0.01f);
        EXPECT_NEAR(drawn.right, 116.0f, 0.01f);
        EXPECT_NEAR(drawn.bottom, 66.0f, 0.01f);
    }
}

TEST_F(LayerDrawTest, ATilemapElementDrawsAtItsPositionPlusTheLayerOffsetWithBothMasks) {
    // The loaded tilemap: 10 x 8 cells at the layer's x offset 20; every cell shows tile 1, 2 or 3.
    CLayer* layer = Layer_FindById(room, 2);
    // 0x7FFFC has bits 0 and 1 clear, so the indices 1, 2 and 3 all become 0, the empty cell.
    Number("tilemap_set_global_mask", {N(0x7FFFC)});
    Layer_DrawElement(layer, layer->first, box);
    // Tiles 1, 2 and 3 lose their index bits 0 and 1 to the global mask: nothing is drawn.
    EXPECT_TRUE(TakeDraws().empty());
    Number("tilemap_set_global_mask", {N(double(TILE_DEFAULT_MASK))});
    Layer_DrawElement(layer, layer->first, box);
    const std::vector<LayerDrawTest_Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // All 80 cells lie inside the room's box and are drawn in one batch of 480 vertices.
    EXPECT_EQ(draws[0].quads.size(), 80u * 6);
    EXPECT_EQ(draws[0].quads[0].x, 20.0f);
}

// Not a fixture test, because the fixture would already have opened a game with default options.
// It therefore repeats the fixture's setup and has to release everything itself at the end.
TEST(LayerDrawViews, EachVisibleViewDrawsThroughItsOwnCameraAndNoCameraIsActiveAfterwards) {
    g_Display = SDisplayState{};
    ASSERT_TRUE(GR_D3D_Init(nullptr, layer_test::kRoomWidth, layer_test::kRoomHeight, 0, true));
    GR_ViewPort_Init();
    AppSurface_ResetForGame(layer_test::kRoomWidth, layer_test::kRoomHeight);
    layer_test::GameOptions options;
    options.views_enabled = true;
    // View 0 shows the room's top-left 160 x 120 in the top-left port, view 1 the same size from
    // (80, 60) in the bottom-right port. The differing left edges, 0 and 80, tell them apart
    // below.
    options.views = {{.visible = 1, .x = 0, .y = 0, .width = 160, .height = 120, .port_width = 160, .port_height = 120},
                     {.visible = 1,
                      .x = 80,
                      .y = 60,
                      .width = 160,
                      .height = 120,
                      .port_x = 160,
                      .port_y = 120,
                      .port_width = 160,
                      .port_height = 120}};
    {
        // The inner block ends the game's life before the surfaces and the device are released, as
        // TearDown does in the fixture.
        LayerGame game(options);
        ASSERT_TRUE(game.Start()) << game.data.error;
        ASSERT_TRUE(GR_BeginFrame());
        std::vector<std::string> seen;
        std::vector<int32_t> lefts;
        layer_test::Actions()[layer_test::kDrawA] = [&seen, &lefts](CInstance* self) {
            const CCamera* active = Camera_Manager().GetActive();
            // Other instances run this action too, such as 100002 of the same object. Counting one
            // instance gives exactly one entry for each view drawn.
            if (self->id != 100001) return;
            // A missing camera is noted as "none", so the test fails on the comparison instead of
            // crashing on a null pointer.
            seen.push_back(active != nullptr ? "camera " + std::to_string(active->id) : "none");
            lefts.push_back(g_GRTransform.viewBox[0]);
        };
        // The whole pass is needed here, since the test is about the loop over the views;
        // Room_DrawLayers alone is handed a single box.
        DrawRoom();
        const CRunningRoom* room = Room_Current();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], "camera " + std::to_string(room->views[0].camera));
        EXPECT_EQ(seen[1], "camera " + std::to_string(room->views[1].camera));
        // Each view's box is what its camera shows.
        ASSERT_EQ(lefts.size(), 2u);
        // The box holds whole numbers, so one unit of rounding either way is accepted.
        EXPECT_LE(std::abs(lefts[0] - 0), 1);
        EXPECT_LE(std::abs(lefts[1] - 80), 1);
        EXPECT_EQ(Camera_Manager().GetActive(), nullptr);
        GR_EndFrame(false);
    }
    GR_Surface_FreeAll();
    GR_Shutdown();
}

} // namespace
