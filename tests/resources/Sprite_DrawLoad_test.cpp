// Writer-built game files with texture pages, page entries and sprites, loaded end to end on
// the recording device and drawn.
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sets up a 64 x 64 display on the recording device with shared batching and an empty texture
// table; TearDown releases everything in about the reverse order.
class SpriteGameFile : public testing::Test {
protected:
    void SetUp() override {
        g_Display = SDisplayState{};
        GR_Batch_SetMethod(kBatchMethodShared);
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        // The cast checks that the display really runs on the recording device, whose draw record
        // the tests read.
        m_device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(m_device, nullptr);
        GR_Texture_DeleteAll();
        g_CreateTexturePage = nullptr;
    }
    void TearDown() override {
        // Pending batched quads are flushed before the sprites, entries and textures they refer to
        // are freed.
        GR_Batch_Flush();
        Sprite_Shutdown();
        GR_PageEntry_ClearTable();
        EmbeddedImage_Clear();
        g_CreateTexturePage = nullptr;
        GameData_Free(m_data);
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    // An 8 x 8 page: left half red, right half green. Two 4 x 8 frames cut from it, and a third
    // entry for an embedded image.
    gamefile::Writer MakeWriter() {
        std::vector<uint32_t> pixels(64);
        // Columns 0 to 3 of each row are red and columns 4 to 7 are green, so each half of the
        // page is one 4 x 8 frame.
        for (int i = 0; i < 64; ++i) pixels[size_t(i)] = (i % 8) < 4 ? 0xFFFF0000u : 0xFF00FF00u;
        gamefile::Writer writer;
        writer.Header({.major = 1});
        writer.TexturePages({{.png = gamefile::RawTexturePage(8, 8, pixels)}});
        // Entries 0 and 1 cut the left and right halves of page 0; entry 2 covers the whole page
        // without target or full sizes.
        writer.PageEntries({{.x = 0, .y = 0, .width = 4, .height = 8, .target_width = 4, .target_height = 8,
                             .full_width = 4, .full_height = 8, .page = 0},
                            {.x = 4, .y = 0, .width = 4, .height = 8, .target_width = 4, .target_height = 8,
                             .full_width = 4, .full_height = 8, .page = 0},
                            {.x = 0, .y = 0, .width = 8, .height = 8, .page = 0}});
        gamefile::SpriteDef walk;
        walk.name = "spr_walk";
        walk.width = 4;
        walk.height = 8;
        walk.bbox_right = 3;
        walk.origin_x = 2;
        walk.origin_y = 4;
        walk.entries = {0, 1};
        gamefile::SpriteDef blank;
        blank.name = "spr_blank";
        // Sprites returns the chunk index that BodyOffset later takes to find the sprite chunk in
        // the built image.
        m_sprites = writer.Sprites({walk, blank});
        writer.EmbeddedImages({{"particle_disk", 2}});
        return writer;
    }
    // Code_Load reads the image into m_data and LoadGameData builds the runtime tables from it;
    // either failure leaves its reason in m_data.error.
    bool Load(std::vector<uint8_t>& image) {
        if (!Code_Load(m_data, image.data(), image.size())) return false;
        return LoadGameData(m_data);
    }
    gfx::RecordingDevice* m_device = nullptr;
    GameData m_data;
    int m_sprites = -1;
};

} // namespace

TEST_F(SpriteGameFile, FramesResolveToPageEntriesOnPageTextures) {
    gamefile::Writer writer = MakeWriter();
    std::vector<uint8_t> image = writer.Build();
    ConsoleCapture console;
    ASSERT_TRUE(Load(image)) << m_data.error;

    ASSERT_EQ(GR_PageEntry_Count(), 3);
    int32_t sprite_index = Sprite_Find("spr_walk");
    ASSERT_GE(sprite_index, 0);
    CSprite* sprite = Sprite_Data(sprite_index);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->page_entries.size(), 2u);
    for (int frame = 0; frame < 2; ++frame) {
        TPageEntry* entry = sprite->page_entries[size_t(frame)];
        // Each frame pointer is the table entry at the offset the writer gave that entry, with ids
        // counting up from kPageEntryIdBase.
        EXPECT_EQ(entry, GR_PageEntry_AtOffset(writer.PageEntryOffset(frame)));
        EXPECT_EQ(GR_PageEntry_IdOf(entry), kPageEntryIdBase + frame);
        // The page index became the texture id of a texture made from the page.
        ASSERT_TRUE(GR_Texture_Exists(entry->texture));
        const STexture* page = GR_Texture_Get(entry->texture);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->width, 8);
        EXPECT_NE(page->texture, nullptr) << "created on the device";
    }
    EXPECT_EQ(sprite->page_entries[0]->texture, sprite->page_entries[1]->texture) << "one page";
    const SEmbeddedImage* disk = EmbeddedImage_Find("disk", true);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->entry, GR_PageEntry_AtOffset(writer.PageEntryOffset(2)));

    // Frame 1 drawn unscaled at (10, 10) with origin (2, 4): the right half of the page.
    g_GRTransform.viewBounds[0] = g_GRTransform.viewBounds[1] = 0;
    g_GRTransform.viewBounds[2] = g_GRTransform.viewBounds[3] = 64;
    g_GRTransform.viewChanged = false;
    sprite->DrawSimple(1, 10, 10);
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    const gfx::RecordedDraw& draw = m_device->Draws()[0];
    EXPECT_EQ(draw.texture, GR_Texture_Get(sprite->page_entries[1]->texture)->texture);
    GR_QuadVertex v[6];
    ASSERT_EQ(draw.vertices.size(), sizeof v);
    std::memcpy(v, draw.vertices.data(), sizeof v);
    // The top-left corner is (10, 10) minus the origin (2, 4), so (8, 6); u 0.5 is the page's
    // middle and v[2] is its bottom-right corner at (1, 1).
    EXPECT_FLOAT_EQ(v[0].x, 8);
    EXPECT_FLOAT_EQ(v[0].y, 6);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    // A good load and draw write nothing to the debug console.
    EXPECT_EQ(console.debug.text, "");
}

TEST_F(SpriteGameFile, FrameOffsetThatIsNoListedEntryFailsTheLoad) {
    gamefile::Writer writer = MakeWriter();
    std::vector<uint8_t> image = writer.Build();
    // The first record: name, thirteen words, frame count, then the frame offsets.
    uint32_t record;
    // The word at body offset 4 is the position of the first sprite record in the image.
    std::memcpy(&record, image.data() + writer.BodyOffset(m_sprites) + 4, 4);
    // Two bytes into entry 0 is inside an entry, not at the start of one.
    const uint32_t inside_an_entry = writer.PageEntryOffset(0) + 2;
    // Offset 60 is the name (4 bytes), thirteen words (52) and the frame count (4), so it is frame
    // 0's offset.
    std::memcpy(image.data() + record + 60, &inside_an_entry, 4);
    ConsoleCapture console;
    EXPECT_FALSE(Load(image));
    EXPECT_NE(m_data.error.find("SPRT chunk: "), std::string::npos) << m_data.error;
    EXPECT_NE(m_data.error.find("is not a texture page entry"), std::string::npos) << m_data.error;
    // The chunk prefix must appear only once, not doubled by an outer error wrapper.
    EXPECT_EQ(m_data.error.find("SPRT chunk: SPRT chunk"), std::string::npos) << m_data.error;
}
