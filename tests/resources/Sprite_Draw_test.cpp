// Sprite drawing on the recording device: frame choice, culling, and the quad each form makes.
#include "core/Console_Output.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Draw.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One page pixel in texture coordinates, as the page is 64 pixels wide and high. Expected u values
// are written as a page column times this.
constexpr float kTexel = 1.0f / 64.0f;

// Draws a hand-made sprite without loading a game file. Each frame holds 16 x 16 page pixels for a
// 32 x 32 image, so image and page distances differ by a factor of two, and frames start at page
// columns 0, 16 and 32. Tests draw, then call Drawn and compare vertices.
class SpriteDrawTest : public testing::Test {
protected:
    void SetUp() override {
        g_Display = SDisplayState{};
        GR_Batch_SetMethod(kBatchMethodShared);
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        m_device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(m_device, nullptr);
        GR_Texture_DeleteAll();
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        m_page =
            GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        ASSERT_TRUE(GR_Texture_Exists(m_page));
        // Three 32 x 32 frames stored side by side at y 0 of the page, untrimmed.
        for (int16_t i = 0; i < 3; ++i)
            m_entries[i] = TPageEntry{int16_t(i * 16), 0, 16, 16, 0, 0, 32, 32, 32, 32, int16_t(m_page)};
        m_sprite.name = "spr_test";
        m_sprite.width = 32;
        m_sprite.height = 32;
        m_sprite.origin_x = 16;
        m_sprite.origin_y = 16;
        m_sprite.frame_count = 3;
        // The sprite only points at the fixture's entries and does not own them.
        m_sprite.page_entries = {&m_entries[0], &m_entries[1], &m_entries[2]};
        // Worked out from the size and origin, so it has to follow them; the culling tests depend
        // on it.
        m_sprite.bounding_radius = m_sprite.ComputeBoundingRadius(); // 23: ceil(16 x sqrt 2)
        SetView(0, 0, 200, 200);
        g_GRTransform.mode3D = false;
        g_GRTransform.depth = 0.0f;
        // This flag, the draw alpha and the 3D mode are globals that some tests change, so each
        // set-up puts them back.
        Sprite_SetNoCulling(false);
        GR_Draw_SetAlpha(1.0f);
        // Anything batched during set-up is pushed out and dropped, so the first call to Drawn
        // sees only the test's own quads.
        GR_Batch_Flush();
        m_device->ClearRecord();
    }
    void TearDown() override {
        GR_Batch_Flush();
        // Takes the borrowed pointers off the sprite before the textures are freed and the
        // fixture's members go.
        m_sprite.page_entries.clear();
        g_GRTransform.mode3D = false;
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    // Sets the bounds that culling tests against. viewChanged is cleared with them so that they
    // stand as written.
    static void SetView(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        g_GRTransform.viewBounds[0] = left;
        g_GRTransform.viewBounds[1] = top;
        g_GRTransform.viewBounds[2] = right;
        g_GRTransform.viewBounds[3] = bottom;
        g_GRTransform.viewChanged = false;
    }
    // Returns the vertices of all draws since the last call, joined in order, and clears the
    // record. A quad adds six vertices, so a size of 0 means nothing was drawn, however the batch
    // was split.
    std::vector<GR_QuadVertex> Drawn() {
        GR_Batch_Flush();
        std::vector<GR_QuadVertex> vertices;
        for (const gfx::RecordedDraw& draw : m_device->Draws()) {
            size_t count = draw.vertices.size() / sizeof(GR_QuadVertex);
            // The old size is kept as an index, since resize may move the storage.
            size_t first = vertices.size();
            vertices.resize(first + count);
            std::memcpy(vertices.data() + first, draw.vertices.data(), count * sizeof(GR_QuadVertex));
        }
        m_device->ClearRecord();
        return vertices;
    }
    gfx::RecordingDevice* m_device = nullptr;
    int32_t m_page = -1;
    TPageEntry m_entries[3]{};
    CSprite m_sprite;
};

} // namespace

// With three frames, 3 wraps to 0 and 4 to 1, while -1 wraps to 2, which starts at page column 32.
// The left u of the quad tells which frame was picked.
TEST_F(SpriteDrawTest, FrameIsWrappedMinusOneBeingTheLast) {
    const struct {
        int32_t frame;
        float u;
    } cases[] = {{-1, 32 * kTexel}, {0, 0.0f}, {3, 0.0f}, {4, 16 * kTexel}};
    for (const auto& c : cases) {
        m_sprite.Draw(c.frame, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
        std::vector<GR_QuadVertex> v = Drawn();
        ASSERT_EQ(v.size(), 6u) << c.frame;
        EXPECT_FLOAT_EQ(v[0].u, c.u) << c.frame;
    }
}

// Checks the order of the steps: scale about the origin, turn, then move to the position. The
// scales differ in x and y, so turning before scaling would give other corners.
TEST_F(SpriteDrawTest, DrawScalesAndTurnsAboutTheOriginWithColourAndAlpha) {
    m_sprite.Draw(0, 100, 100, 2.0f, 0.5f, 90.0f, 0x00FF00, 0.25f);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    const float a = 90.0f * 3.1415927f / 180.0f, c = std::cos(a), s = std::sin(a);
    // Corners before turning: left -32, top -8, right 32, bottom 8.
    const float px[4] = {-32, 32, 32, -32}, py[4] = {-8, -8, 8, 8};
    // Corners run clockwise from the top left, and the two triangles share corners 0 and 2.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        int k = order[i];
        // With y pointing down, a positive angle turns counter-clockwise on screen. At 90 degrees
        // the top-left corner (-32, -8) lands at (100 - 8, 100 + 32) = (92, 132).
        EXPECT_NEAR(v[size_t(i)].x, 100 + px[k] * c + py[k] * s, 1e-3f) << i;
        EXPECT_NEAR(v[size_t(i)].y, 100 - px[k] * s + py[k] * c, 1e-3f) << i;
        EXPECT_EQ(v[size_t(i)].colour, 0x3F00FF00u) << "0.25 x 255 truncated";
    }
}

// Goes through both sides of the culling limit, and through the 3D mode and the flag that turn it
// off.
TEST_F(SpriteDrawTest, CullingTestsTheRadiusCircleAgainstTheView) {
    // The circle of radius 23 about x = -24 misses the view 0..200 by one pixel.
    struct Case {
        const char* what;
        float x, xscale;
        bool mode3d;
        bool simple;
        bool drawn;
    };
    // At -24 the circle reaches -24 + 23 = -1 and misses; at -23 it reaches 0, which counts as
    // touching. A scale of 3 widens the radius to 69, reaching 45, so the larger scale has to
    // enter the radius.
    const Case cases[] = {
        {"just outside", -24, 1, false, false, false},
        {"three times the radius", -24, 3, false, false, true},
        {"touching", -23, 1, false, false, true},
        {"3D mode is never culled", -300, 1, true, false, true},
        {"simple draw still culled in 3D", -300, 1, true, true, false},
        {"simple draw inside", 50, 1, false, true, true},
    };
    for (const Case& c : cases) {
        // Set for each case, because the one before may have left it on.
        g_GRTransform.mode3D = c.mode3d;
        if (c.simple) {
            m_sprite.DrawSimple(0, c.x, 100);
        } else {
            m_sprite.Draw(0, c.x, 100, c.xscale, 1, 0, 0xFFFFFF, 1);
        }
        EXPECT_EQ(Drawn().size(), c.drawn ? 6u : 0u) << c.what;
    }
    // Back to 2D, so that only the flag can explain a sprite drawn at -300.
    g_GRTransform.mode3D = false;
    Sprite_SetNoCulling(true);
    m_sprite.DrawSimple(0, -300, 100);
    EXPECT_EQ(Drawn().size(), 6u) << "no-culling flag";
}

// The top left is (50 - 16, 60 - 16) = (34, 44), and the 32 pixel image ends at (66, 76). This
// form takes no alpha argument and uses the global one: 0.5 x 255 = 127.5, cut to 127 or 0x7F.
TEST_F(SpriteDrawTest, SimpleDrawPlacesTheFrameUnscaledWithTheDrawAlpha) {
    GR_Draw_SetAlpha(0.5f);
    m_sprite.DrawSimple(1, 50, 60);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 34);
    EXPECT_FLOAT_EQ(v[0].y, 44);
    EXPECT_FLOAT_EQ(v[2].x, 66);
    EXPECT_FLOAT_EQ(v[2].y, 76);
    EXPECT_EQ(v[0].colour, 0x7FFFFFFFu);
}

// The given position is the top-left corner itself, although the origin is (16, 16), and the size
// is the final one: 10 + 64 = 74 and 20 + 16 = 36.
TEST_F(SpriteDrawTest, StretchedIgnoresTheOriginAndSkipsEmptySizes) {
    m_sprite.DrawStretched(0, 10, 20, 64, 16, 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 74);
    EXPECT_FLOAT_EQ(v[2].y, 36);
    // A zero width and a negative height each draw nothing; the one check after both calls covers
    // them together.
    m_sprite.DrawStretched(0, 10, 20, 0, 16, 0xFFFFFF, 1);
    m_sprite.DrawStretched(0, 10, 20, 16, -1, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());
}

// The 16 x 8 part at scale 2 covers 32 x 16, from (70, 80) to (102, 96), with the sprite's origin
// left out.
TEST_F(SpriteDrawTest, PartPlacesThePartsTopLeftAtThePosition) {
    m_sprite.DrawPart(0, 8, 4, 16, 8, 70, 80, 2, 2, 0x0000FF, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 70);
    EXPECT_FLOAT_EQ(v[0].y, 80);
    EXPECT_FLOAT_EQ(v[2].x, 102);
    EXPECT_FLOAT_EQ(v[2].y, 96);
    // The page holds the frame at half size: 8 image pixels are 4 page pixels.
    EXPECT_FLOAT_EQ(v[0].u, 4 * kTexel);
    // The part's right edge is image pixel 8 + 16 = 24, which is page pixel 12.
    EXPECT_FLOAT_EQ(v[2].u, 12 * kTexel);
    // The argument keeps red in its low byte while the vertex keeps it in the third byte, so
    // 0x0000FF arrives as 0xFF0000 under full alpha.
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);

    // The page entries stay in place, so it is the kind alone that stops the two draws.
    m_sprite.kind = SPRITE_KIND_VECTOR;
    m_sprite.DrawPart(0, 8, 4, 16, 8, 70, 80, 2, 2, 0x0000FF, 1);
    m_sprite.DrawGeneral(0, 0, 0, 16, 16, 70, 80, 1, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(Drawn().empty()) << "vector sprites have no part forms";
}

// The sprite's circle ends at -300 + 23 = -277, well outside the view. It is drawn only when
// version 2 mode and a 3D camera come together; either one alone leaves culling on.
TEST_F(SpriteDrawTest, ASpriteOutsideTheViewIsDrawnUnderAnActiveCameraThatIsNot2DInVersion2Mode) {
    struct Case {
        bool version2, camera3D, drawn;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        // Declared inside the loop, so each case's camera ends before the next begins.
        gfx::test::ScopedActiveCamera camera(c.version2, c.camera3D);
        m_sprite.Draw(0, -300, 100, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(Drawn().size(), c.drawn ? 6u : 0u) << "version 2: " << c.version2 << ", 3D camera: " << c.camera3D;
    }
}

// Culling must use the centre of the part as it will appear: a negative scale puts the part on the
// other side of the position.
TEST_F(SpriteDrawTest, GeneralCullsAtThePartsMirroredCentre) {
    // A 32 x 32 part: extent 32 x sqrt 2 / 2 = 22.6 with either sign of the scales; with scales
    // -1 the centre lies at (x - 16, y - 16), left of and above the position.
    SetView(0, 0, 100, 100);
    // Centre and extent decide: 114 - 22.6 = 91.4 lies inside 100, but 146 - 22.6 = 123.4 does
    // not; -4 + 22.6 = 18.6 reaches past 0, but -36 + 22.6 = -13.4 does not.
    const struct {
        float x, y, scale;
        bool drawn;
    } cases[] = {
        {130, 130, -1, true},  // centre (114, 114): 14 past the view
        {130, 130, 1, false},  // centre (146, 146): 46 past
        {-20, -20, 1, true},   // centre (-4, -4)
        {-20, -20, -1, false}, // centre (-36, -36)
    };
    for (const auto& c : cases) {
        m_sprite.DrawGeneral(0, 0, 0, 32, 32, c.x, c.y, c.scale, c.scale, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        EXPECT_EQ(Drawn().size(), c.drawn ? 6u : 0u) << c.x << " scale " << c.scale;
    }
}

// Tiling fills viewBox, a separate set of values from the viewBounds that culling uses, so the
// test sets it itself.
TEST_F(SpriteDrawTest, TiledCoversTheViewArea) {
    g_GRTransform.viewBox[0] = 0;
    g_GRTransform.viewBox[1] = 0;
    g_GRTransform.viewBox[2] = 64;
    g_GRTransform.viewBox[3] = 64;
    m_sprite.DrawTiled(0, 0, 0, 1, 1, true, false, 0, 0, 0, 0, 0xFFFFFF, 1);
    // Across: int((64 + 31) / 32 + 2) = 4 columns, one row.
    std::vector<GR_QuadVertex> v = Drawn();
    // Four tiles of six vertices. The first starts one tile to the left of the view, at -32.
    // Vertex 1, not vertex 0, is the top-left corner in this form.
    ASSERT_EQ(v.size(), 24u);
    EXPECT_FLOAT_EQ(v[1].x, -32); // top-left of the first tile
    EXPECT_FLOAT_EQ(v[1].y, 0);
    m_sprite.kind = SPRITE_KIND_SKELETON;
    m_sprite.DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());
}

// The points are taken in the order given, with no origin or scale. Vertex 4 is the fourth corner,
// (3, 31), and carries the left edge of frame 2, page column 32.
TEST_F(SpriteDrawTest, DrawPosUsesTheFourCornersAsGiven) {
    m_sprite.DrawPos(2, 1, 2, 30, 4, 28, 33, 3, 31, 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[4].x, 3);
    EXPECT_FLOAT_EQ(v[4].y, 31);
    EXPECT_FLOAT_EQ(v[4].u, 32 * kTexel);
}

// The entries still name the page's texture id after the texture is freed. Each of the three draw
// forms must then report the sprite once and add no quad.
TEST_F(SpriteDrawTest, RefusedFrameWritesTheSpriteName) {
    GR_Texture_Free(m_page);
    ConsoleCapture console;
    m_sprite.Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    m_sprite.DrawSimple(0, 100, 100);
    m_sprite.DrawPart(0, 0, 0, 8, 8, 100, 100, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(console.debug.text, "Error attempting to draw sprite spr_test\n"
                                  "Error attempting to draw sprite spr_test\n"
                                  "Error attempting to draw sprite spr_test\n");
    EXPECT_TRUE(Drawn().empty());
}

// Takes a sprite built from bitmaps at run time through its life: textures, then entries, then a
// draw, then clearing.
TEST_F(SpriteDrawTest, RunTimeFramesGetTexturesAndOwnedEntries) {
    CSprite sprite;
    sprite.name = "spr_made";
    Sprite_FrameBitmap frame;
    frame.width = 4;
    frame.height = 2;
    // Eight pixels, 4 x 2. Both frames get these same pixels, yet each must have a texture of its
    // own.
    frame.pixels.assign(8, 0xFF102030u);
    sprite.SetBitmapFrames({frame, frame});
    sprite.CreateTextures();
    ASSERT_EQ(sprite.textures.size(), 2u);
    EXPECT_TRUE(GR_Texture_Exists(sprite.textures[0]));
    EXPECT_NE(sprite.textures[0], sprite.textures[1]);
    // Has to follow CreateTextures, because each entry records the id of its frame's texture.
    sprite.MakePageEntries();
    ASSERT_EQ(sprite.page_entries.size(), 2u);
    EXPECT_TRUE(sprite.page_entries_owned);
    EXPECT_EQ(sprite.page_entries[1]->texture, sprite.textures[1]);
    EXPECT_EQ(sprite.page_entries[1]->target_width, 4);
    sprite.DrawStretched(1, 0, 0, 8, 8, 0xFFFFFF, 1);
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].texture, GR_Texture_Get(sprite.textures[1])->texture);
    m_device->ClearRecord();
    // The id is saved first because Clear is about to drop the sprite's textures.
    const int32_t first = sprite.textures[0];
    sprite.Clear();
    EXPECT_FALSE(GR_Texture_Exists(first)) << "the sprite frees its own textures";
}
