// Writer-built game files with texture pages, page entries and sprites, loaded end to end on
// the recording device and drawn, and the copies made of such sprites.
#include "core/Error_Runtime.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/recording/Recording_Device.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Fixture for tests that need a loaded game on a live graphics device. A test builds an image
// through MakeWriter and passes it to Load, then reads sprites, page entries and textures from the
// global tables and drawn quads from m_device. Those tables outlive a single test, so TearDown
// empties them one by one.
class SpriteGameFile : public testing::Test {
protected:
    void SetUp() override {
        // The display state is a global, so it goes back to defaults before GR_D3D_Init fills in
        // the device that the cast below reads.
        g_Display = SDisplayState{};
        GR_Batch_SetMethod(kBatchMethodShared);
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        // The cast gives null if the display was opened on some other kind of device; the
        // assertion then ends the set-up before a test reads draws through it.
        m_device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(m_device, nullptr);
        GR_Texture_DeleteAll();
        // The present hooks are fetched, one is changed and the whole set is put back, so the
        // other hooks keep their values.
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
    }
    void TearDown() override {
        // Batched quads still refer to textures, so they go out first, while textures and device
        // exist. Sprites and page entries go before the textures they name, and the device closes
        // last.
        GR_Batch_Flush();
        Sprite_Shutdown();
        GR_PageEntry_ClearTable();
        EmbeddedImage_Clear();
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
        GameData_Free(m_data);
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    // An 8 x 8 page: left half red, right half green. Two 4 x 8 frames cut from it, and a third
    // entry for an embedded image.
    gamefile::Writer MakeWriter() {
        std::vector<uint32_t> pixels(64);
        // i % 8 is the column: pixel 12 is column 4 of row 1 and therefore green. The halves
        // differ so that a frame cut from the wrong side has other contents.
        for (int i = 0; i < 64; ++i) pixels[size_t(i)] = (i % 8) < 4 ? 0xFFFF0000u : 0xFF00FF00u;
        gamefile::Writer writer;
        writer.Header({.major = 1});
        writer.TexturePages({{.png = gamefile::RawTexturePage(8, 8, pixels)}});
        // The two frame entries differ only in x (0 and 4), and the target and full sizes equal
        // the source size, so nothing is trimmed or scaled. The third covers the whole page and
        // leaves the target and full sizes at their defaults. Each names page 0.
        writer.PageEntries({{.x = 0,
                             .y = 0,
                             .width = 4,
                             .height = 8,
                             .target_width = 4,
                             .target_height = 8,
                             .full_width = 4,
                             .full_height = 8,
                             .page = 0},
                            {.x = 4,
                             .y = 0,
                             .width = 4,
                             .height = 8,
                             .target_width = 4,
                             .target_height = 8,
                             .full_width = 4,
                             .full_height = 8,
                             .page = 0},
                            {.x = 0, .y = 0, .width = 8, .height = 8, .page = 0}});
        gamefile::SpriteDef walk;
        walk.name = "spr_walk";
        walk.width = 4;
        walk.height = 8;
        // The box edge is the last column inside the sprite, so a width of 4 gives 3.
        walk.bbox_right = 3;
        walk.origin_x = 2;
        walk.origin_y = 4;
        // Indices into the PageEntries list above; the written record holds file offsets in their
        // place.
        walk.entries = {0, 1};
        // A second record without frames, so the sprite list holds more than the one being tested.
        gamefile::SpriteDef blank;
        blank.name = "spr_blank";
        // Kept so that a test can find this chunk's body in the built image with BodyOffset and
        // damage it there.
        m_sprites = writer.Sprites({walk, blank});
        // The 2 picks the third page entry, the one that covers the whole page.
        writer.EmbeddedImages({{"particle_disk", 2}});
        return writer;
    }
    // Runs the two load steps in order and stops at the first that fails. The reason is left in
    // m_data.error, which the tests print or search.
    bool Load(std::vector<uint8_t>& image) {
        if (!Code_Load(m_data, image.data(), image.size())) return false;
        return LoadGameData(m_data);
    }
    // Borrowed from g_Display.device and not owned; GR_Shutdown ends its use.
    gfx::RecordingDevice* m_device = nullptr;
    GameData m_data;
    // Stays -1 until MakeWriter has added the sprite chunk.
    int m_sprites = -1;
};

} // namespace

// Follows one frame from the file to the screen: the offset in the sprite record becomes a pointer
// into the entry table, the entry's page number becomes a texture id, and the draw uses that
// texture with the entry's rectangle.
TEST_F(SpriteGameFile, FramesResolveToPageEntriesOnPageTextures) {
    gamefile::Writer writer = MakeWriter();
    std::vector<uint8_t> image = writer.Build();
    // Created before the load, so the empty-text check at the end covers messages from loading as
    // well as drawing.
    ConsoleCapture console;
    ASSERT_TRUE(Load(image)) << m_data.error;

    // Two frames and the embedded image's entry.
    ASSERT_EQ(GR_PageEntry_Count(), 3);
    int32_t sprite_index = Sprite_Find("spr_walk");
    ASSERT_GE(sprite_index, 0);
    CSprite* sprite = Sprite_Data(sprite_index);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->page_entries.size(), 2u);
    for (int frame = 0; frame < 2; ++frame) {
        TPageEntry* entry = sprite->page_entries[size_t(frame)];
        // Comparing addresses shows that the sprite refers to the table's own entry and not to a
        // copy with equal contents.
        EXPECT_EQ(entry, GR_PageEntry_AtOffset(writer.PageEntryOffset(frame)));
        EXPECT_EQ(GR_PageEntry_IdOf(entry), kPageEntryIdBase + frame);
        // The page index became the texture id of a texture made from the page.
        ASSERT_TRUE(GR_Texture_Exists(entry->texture));
        const STexture* page = GR_Texture_Get(entry->texture);
        ASSERT_NE(page, nullptr);
        // The texture has the size of the page, 8, and not of the 4 pixel frame cut from it.
        EXPECT_EQ(page->width, 8);
        EXPECT_NE(page->texture, nullptr) << "created on the device";
    }
    EXPECT_EQ(sprite->page_entries[0]->texture, sprite->page_entries[1]->texture) << "one page";
    // The image was written as "particle_disk", so this lookup has to succeed without being given
    // the full name.
    const SEmbeddedImage* disk = EmbeddedImage_Find("disk", true);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->entry, GR_PageEntry_AtOffset(writer.PageEntryOffset(2)));

    // Frame 1 drawn unscaled at (10, 10) with origin (2, 4): the right half of the page.
    g_GRTransform.viewBounds[0] = g_GRTransform.viewBounds[1] = 0;
    g_GRTransform.viewBounds[2] = g_GRTransform.viewBounds[3] = 64;
    g_GRTransform.viewChanged = false;
    sprite->DrawSimple(1, 10, 10);
    // Draws are gathered in a batch and reach the recording device only when it is flushed.
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    const gfx::RecordedDraw& draw = m_device->Draws()[0];
    EXPECT_EQ(draw.texture, GR_Texture_Get(sprite->page_entries[1]->texture)->texture);
    // A quad is two triangles of three vertices each. The recorded data is raw bytes, so its size
    // is compared in bytes before the copy into typed vertices.
    GR_QuadVertex v[6];
    ASSERT_EQ(draw.vertices.size(), sizeof v);
    std::memcpy(v, draw.vertices.data(), sizeof v);
    // The position less the origin: 10 - 2 = 8 across and 10 - 4 = 6 down.
    EXPECT_FLOAT_EQ(v[0].x, 8);
    EXPECT_FLOAT_EQ(v[0].y, 6);
    // The frame starts at column 4 of an 8 pixel page, 4 / 8 = 0.5, and ends at 8 / 8 = 1. Vertex
    // 2 is the corner opposite vertex 0.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    EXPECT_EQ(console.debug.text, "");
}

// Damages one frame offset in a built image and expects the load to refuse it with a message that
// names the chunk.
TEST_F(SpriteGameFile, FrameOffsetThatIsNoListedEntryFailsTheLoad) {
    gamefile::Writer writer = MakeWriter();
    std::vector<uint8_t> image = writer.Build();
    // The first record: name, thirteen words, frame count, then the frame offsets.
    uint32_t record;
    // The chunk body opens with the record count, so the word at +4 is the file offset of the
    // first record, spr_walk.
    std::memcpy(&record, image.data() + writer.BodyOffset(m_sprites) + 4, 4);
    // Two bytes into entry 0 is still within the entry data, so a plain range check would let it
    // through; only a match with the start of a listed entry refuses it.
    const uint32_t inside_an_entry = writer.PageEntryOffset(0) + 2;
    // 4 bytes of name, 13 x 4 = 52 of words and 4 of frame count put the first frame offset at 60.
    std::memcpy(image.data() + record + 60, &inside_an_entry, 4);
    ConsoleCapture console;
    EXPECT_FALSE(Load(image));
    EXPECT_NE(m_data.error.find("SPRT chunk: "), std::string::npos) << m_data.error;
    EXPECT_NE(m_data.error.find("is not a texture page entry"), std::string::npos) << m_data.error;
    // The chunk name must be put in front of the message once, not by both the sprite reader and
    // its caller.
    EXPECT_EQ(m_data.error.find("SPRT chunk: SPRT chunk"), std::string::npos) << m_data.error;
}

// ---- copies of game-file sprites --------------------------------------------------------------

namespace {

// Every pixel of the 16 x 8 copy page is different: red x, green y, blue 0x40, opaque.
uint32_t CopyPagePixel(int32_t x, int32_t y) {
    // For example (5, 2) gives 0xFF050240. Since alpha is full, no page pixel equals 0, the value
    // expected for a transparent border.
    return 0xFF000040u | uint32_t(x) << 16 | uint32_t(y) << 8;
}

// How each frame of spr_cut lies on the page: the source rectangle, where it sits in the 4 x 4
// image, and how much smaller than the image the page holds it.
struct CutFrame {
    // The target position counts page pixels, not image pixels; Build multiplies it by scale when
    // it writes the entry.
    int16_t x, y, width, height, target_x, target_y, scale;
};
const CutFrame kCutFrames[] = {
    {0, 0, 4, 4, 0, 0, 1}, // whole
    {4, 0, 2, 3, 1, 1, 1}, // trimmed: a transparent border around a 2 x 3 cut-out
    {8, 0, 2, 2, 0, 0, 2}, // the whole image at half its size
};

// Loads a game whose sprites cover the three ways a frame can lie on a page, and gives the tests a
// way to draw one frame and look at its quad. Tests copy m_cut and compare the copy with its
// source.
class SpriteGameFileCopy : public SpriteGameFile {
protected:
    // spr_cut (4 x 4, the frames of kCutFrames, origin 1, 2) and spr_solo (one whole frame).
    std::vector<uint8_t> Build() {
        std::vector<uint32_t> pixels;
        // Rows go outermost because a page is stored row by row, so the pixel at (x, y) has index
        // y * 16 + x.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) pixels.push_back(CopyPagePixel(x, y));
        gamefile::Writer writer;
        writer.Header({.major = 1});
        writer.TexturePages({{.png = gamefile::RawTexturePage(16, 8, pixels)}});
        std::vector<gamefile::PageEntryDef> entries;
        // Sizes on the page are multiplied by scale to give sizes in the image: the half-size
        // frame has 2 page pixels and a target of 4. The products are int, and the braces would
        // reject narrowing them without the casts.
        for (const CutFrame& f : kCutFrames)
            entries.push_back({.x = f.x,
                               .y = f.y,
                               .width = f.width,
                               .height = f.height,
                               .target_x = int16_t(f.target_x * f.scale),
                               .target_y = int16_t(f.target_y * f.scale),
                               .target_width = int16_t(f.width * f.scale),
                               .target_height = int16_t(f.height * f.scale),
                               .full_width = 4,
                               .full_height = 4,
                               .page = 0});
        writer.PageEntries(entries);
        gamefile::SpriteDef cut;
        cut.name = "spr_cut";
        cut.width = cut.height = 4;
        cut.bbox_right = cut.bbox_bottom = 3;
        cut.origin_x = 1;
        cut.origin_y = 2;
        cut.entries = {0, 1, 2};
        // One solid 4 x 4 mask for all three frames. It gives the source a mask, so that a copy
        // without one is a real difference.
        cut.masks = {std::vector<uint8_t>(16, 1)};
        // Copied from cut, so size, origin and mask agree; its one frame is the same page entry as
        // frame 0 of spr_cut.
        gamefile::SpriteDef solo = cut;
        solo.name = "spr_solo";
        solo.entries = {0};
        writer.Sprites({cut, solo});
        return writer.Build();
    }
    void SetUp() override {
        SpriteGameFile::SetUp();
        // A failed assertion in the base set-up only returns from that function, so it has to be
        // checked here before anything uses the device.
        if (HasFatalFailure()) return;
        Error_ResetState();
        // Held in a member because the load is given a pointer to these bytes and the sprites are
        // used until the test ends.
        m_image = Build();
        ASSERT_TRUE(Load(m_image)) << m_data.error;
        m_cut = Sprite_Find("spr_cut");
        ASSERT_GE(m_cut, 0);
        g_GRTransform.viewBounds[0] = g_GRTransform.viewBounds[1] = 0;
        g_GRTransform.viewBounds[2] = g_GRTransform.viewBounds[3] = 64;
        g_GRTransform.viewChanged = false;
    }
    // The quad a frame is drawn with at (20, 20), and the device texture it is drawn from.
    struct Quad {
        float left = 0, top = 0, right = 0, bottom = 0;
        gfx::DeviceTexture* texture = nullptr;
        // Stays false unless exactly one draw of six vertices was recorded, so a refused or culled
        // frame can be told from a quad at zero.
        bool drawn = false;
    };
    // Records one draw on its own. Scale 1 and angle 0 keep the quad upright, so vertex 0 (top
    // left) and vertex 2 (bottom right) describe all of it.
    Quad DrawnQuad(int32_t sprite, int32_t frame) {
        // Earlier draws are dropped first, since the result depends on there being a single
        // recorded draw.
        m_device->ClearRecord();
        Sprite_Data(sprite)->Draw(frame, 20, 20, 1, 1, 0, 0xFFFFFF, 1);
        GR_Batch_Flush();
        Quad quad;
        if (m_device->Draws().size() != 1) return quad;
        const gfx::RecordedDraw& draw = m_device->Draws()[0];
        GR_QuadVertex v[6];
        if (draw.vertices.size() != sizeof v) return quad;
        std::memcpy(v, draw.vertices.data(), sizeof v);
        return {v[0].x, v[0].y, v[2].x, v[2].y, draw.texture, true};
    }
    std::vector<uint8_t> m_image;
    int32_t m_cut = -1;
    ConsoleCapture m_console;
};

// Duplicating must turn shared page cut-outs into bitmaps, textures and entries of the copy's own.
// The test checks the pixels first, then the entries, then the quads drawn from source and copy.
TEST_F(SpriteGameFileCopy, ADuplicateReadsEachFrameBackFromItsPageAtThePagesScale) {
    const int32_t copy = Sprite_Duplicate(m_cut);
    ASSERT_GE(copy, 0);
    const CSprite* sprite = Sprite_Data(copy);
    ASSERT_EQ(sprite->frame_count, 3);
    EXPECT_TRUE(sprite->page_entries_owned) << "the copy no longer points at the game file's entries";
    ASSERT_EQ(sprite->owned_entries.size(), 3u);
    ASSERT_EQ(sprite->textures.size(), 3u);
    EXPECT_FALSE(sprite->masks_ready) << "a copy of a game-file sprite has no masks";
    for (size_t i = 0; i < std::size(kCutFrames); ++i) {
        const CutFrame& f = kCutFrames[i];
        const Sprite_FrameBitmap* bitmap = sprite->GetFrameBitmap(int32_t(i));
        ASSERT_NE(bitmap, nullptr) << "frame " << i;
        // The bitmap keeps the page's resolution: 4 x 4 for the first two frames, 4 / 2 = 2 for
        // the half-size one.
        ASSERT_EQ(bitmap->width, 4 / f.scale) << "frame " << i;
        ASSERT_EQ(bitmap->height, 4 / f.scale) << "frame " << i;
        for (int32_t y = 0; y < bitmap->height; ++y)
            for (int32_t x = 0; x < bitmap->width; ++x) {
                // In the trimmed frame this holds for x 1 to 2 and y 1 to 3; the remaining pixels
                // are border.
                const bool inside =
                    x >= f.target_x && x < f.target_x + f.width && y >= f.target_y && y < f.target_y + f.height;
                // Moves a bitmap position back to the page. In the trimmed frame, (2, 3) comes
                // from (4 + 2 - 1, 0 + 3 - 1) = (5, 2).
                const uint32_t expected = inside ? CopyPagePixel(f.x + x - f.target_x, f.y + y - f.target_y) : 0u;
                EXPECT_EQ(bitmap->pixels[size_t(y * bitmap->width + x)], expected)
                    << "frame " << i << " pixel " << x << ", " << y;
            }
        // One texture and one entry of the copy's own per frame, covering the bitmap and drawing it
        // at the source frame's size.
        const TPageEntry& entry = sprite->owned_entries[i];
        EXPECT_TRUE(GR_Texture_Exists(sprite->textures[i])) << "frame " << i;
        EXPECT_EQ(entry.texture, sprite->textures[i]) << "frame " << i;
        EXPECT_EQ(entry.width, bitmap->width) << "frame " << i;
        // For the half-size frame the entry is 2 pixels wide with a target of 4, so drawing
        // doubles it back to the image size.
        EXPECT_EQ(entry.target_width, 4) << "frame " << i;
        EXPECT_EQ(entry.target_height, 4) << "frame " << i;
        EXPECT_EQ(entry.untrimmed_width, 4) << "frame " << i;

        const Quad original = DrawnQuad(m_cut, int32_t(i)), copied = DrawnQuad(copy, int32_t(i));
        ASSERT_TRUE(copied.drawn) << "frame " << i << ": " << m_console.debug.text;
        EXPECT_EQ(copied.texture, GR_Texture_Get(sprite->textures[i])->texture) << "frame " << i;
        // The copy covers the whole image, trimmed border included, where the source covers its cut-out.
        EXPECT_FLOAT_EQ(copied.left, 19) << "frame " << i;
        // At (20, 20) with origin (1, 2) the image starts at (19, 18), and its 4 x 4 size ends it
        // at (23, 22).
        EXPECT_FLOAT_EQ(copied.top, 18) << "frame " << i;
        EXPECT_FLOAT_EQ(copied.right, 23) << "frame " << i;
        EXPECT_FLOAT_EQ(copied.bottom, 22) << "frame " << i;
        // Only the trimmed frame moves: its source quad starts at 19 + 1 = 20, while the copy's
        // starts at 19.
        EXPECT_FLOAT_EQ(original.left, 19 + f.target_x * f.scale) << "frame " << i;
    }
    EXPECT_EQ(m_console.debug.text.find("Error attempting to draw sprite"), std::string::npos) << m_console.debug.text;
}

// Makes copies in three ways and then deletes sprites in steps, checking after each step that just
// the deleted sprite's textures are gone and the rest still draw.
TEST_F(SpriteGameFileCopy, CopiesAndTheirSourcesOutliveEachOther) {
    // Fetched before any deletion. The entry belongs to the game file's table, so the pointer must
    // still be good after m_cut is deleted.
    const TPageEntry* page = Sprite_Data(m_cut)->page_entries[0];
    // A copy of the game-file sprite, a copy of that copy (a run-time sprite), and an assigned one.
    const int32_t copy = Sprite_Duplicate(m_cut);
    const int32_t second = Sprite_Duplicate(copy);
    const int32_t assigned = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Assign(assigned, copy));
    for (int32_t made : {second, assigned}) {
        const CSprite* sprite = Sprite_Data(made);
        ASSERT_EQ(sprite->textures.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(GR_Texture_Exists(sprite->textures[i])) << made << " frame " << i;
            EXPECT_NE(sprite->textures[i], Sprite_Data(copy)->textures[i]) << "a texture of its own";
            // The pointers must lead into this sprite's own entry list. Copied as they stood, they
            // would still point into the source's list and dangle once the source is deleted.
            EXPECT_EQ(sprite->page_entries[i], &sprite->owned_entries[i]) << made << " frame " << i;
            EXPECT_EQ(sprite->GetFrameBitmap(int32_t(i))->pixels,
                      Sprite_Data(copy)->GetFrameBitmap(int32_t(i))->pixels);
        }
    }
    const std::vector<int32_t> copyTextures = Sprite_Data(copy)->textures;

    // Deleting the copies in between frees their own textures only.
    const std::vector<int32_t> secondTextures = Sprite_Data(second)->textures;
    ASSERT_TRUE(Sprite_Delete(second));
    for (int32_t id : secondTextures) EXPECT_FALSE(GR_Texture_Exists(id));
    for (int32_t id : copyTextures) EXPECT_TRUE(GR_Texture_Exists(id));
    EXPECT_TRUE(DrawnQuad(copy, 1).drawn);
    EXPECT_TRUE(DrawnQuad(assigned, 1).drawn);

    // Deleting the sources leaves the copies drawable, and the game file's entries untouched.
    ASSERT_TRUE(Sprite_Delete(copy));
    ASSERT_TRUE(Sprite_Delete(m_cut));
    for (int32_t frame = 0; frame < 3; ++frame) {
        const Quad quad = DrawnQuad(assigned, frame);
        ASSERT_TRUE(quad.drawn) << frame;
        // Drawing from its own texture shows that the assigned sprite does not lean on the deleted
        // source.
        EXPECT_EQ(quad.texture, GR_Texture_Get(Sprite_Data(assigned)->textures[size_t(frame)])->texture);
    }
    EXPECT_EQ(page->width, 4);
    EXPECT_TRUE(GR_Texture_Exists(page->texture));
    // Both sprites use page entry 0, so freeing the page along with m_cut would show up here.
    EXPECT_TRUE(DrawnQuad(Sprite_Find("spr_solo"), 0).drawn) << "the other sprite on the page";
    EXPECT_EQ(m_console.debug.text.find("Error attempting to draw sprite"), std::string::npos) << m_console.debug.text;
}

// Contrasts the two ways to copy a game-file sprite: assigning keeps the shared entries and
// refuses new frames, duplicating gives the copy its own frames and accepts them.
TEST_F(SpriteGameFileCopy, OnlyADuplicatedGameFileSpriteTakesMoreFrames) {
    // An assigned copy shares the game file's entries, as the source does: it draws from the page
    // and has no frames of its own to add to.
    const int32_t assigned = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Assign(assigned, m_cut));
    // This pointer is used again after Sprite_Duplicate has added more sprites, so the test relies
    // on a sprite keeping its address as the table grows.
    CSprite* shared = Sprite_Data(assigned);
    // These are lists of pointers, so equality means the very same entries.
    EXPECT_EQ(shared->page_entries, Sprite_Data(m_cut)->page_entries);
    EXPECT_TRUE(shared->textures.empty());
    EXPECT_EQ(DrawnQuad(assigned, 2).texture, GR_Texture_Get(Sprite_Data(m_cut)->page_entries[2]->texture)->texture);
    const int32_t solo = Sprite_Duplicate(Sprite_Find("spr_solo"));
    shared->Merge(*Sprite_Data(solo));
    EXPECT_NE(m_console.error.text.find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos)
        << m_console.error.text;
    // The refused merge must leave the sprite as it was, with its three frames.
    EXPECT_EQ(shared->frame_count, 3);

    const int32_t copy = Sprite_Duplicate(m_cut);
    CSprite* sprite = Sprite_Data(copy);
    sprite->Merge(*Sprite_Data(solo));
    // The three copied frames and the one of spr_solo, added at the end as index 3.
    ASSERT_EQ(sprite->frame_count, 4);
    EXPECT_EQ(sprite->GetFrameBitmap(3)->pixels, Sprite_Data(solo)->GetFrameBitmap(0)->pixels);
    // Four bytes for each of 16 pixels. With the same value in each byte, the channel order does
    // not matter.
    const std::vector<uint8_t> grey(4 * 4 * 4, 0x80);
    std::unique_ptr<TBitmap> grab(Bitmap_FromPixels(grey.data(), 4, 4));
    // The sprite gets a plain pointer and the bitmap stays with grab, which frees it at the end of
    // the test.
    ASSERT_TRUE(sprite->AddBitmap(grab.get(), false, false, true));
    ASSERT_EQ(sprite->frame_count, 5);
    for (int32_t frame = 0; frame < 5; ++frame) EXPECT_TRUE(DrawnQuad(copy, frame).drawn) << frame;
    // The inner search finds the word in the first refusal, and starting one character later keeps
    // that message from matching again. A hit would therefore mean a second refusal, from the
    // duplicated sprite.
    EXPECT_EQ(m_console.error.text.find("requires the destination sprite to have been duplicated",
                                        m_console.error.text.find("duplicated") + 1),
              std::string::npos)
        << "only the assigned copy was refused:\n"
        << m_console.error.text;
}

} // namespace
