// Sprite frames made at run time, on the recording device: strips cut from decoded images,
// frames appended from grabs, and the refusals of sprites whose frames live on texture pages.
#include "core/Error_Runtime.h"
#include "gfx/GR_Screen.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SpriteRuntime : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        Error_ResetState();
        Sprite_Init();
    }
    void TearDown() override {
        Sprite_FreeAll();
        RecordingGraphics::TearDown();
    }
    // A PNG whose column x has the grey level x (opaque).
    static std::string ColumnsPng(int32_t width, int32_t height) {
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(x), uint8_t(x), 0xFF});
        std::string png;
        EXPECT_TRUE(GR_EncodePNG(rgba.data(), width, height, &png));
        return png;
    }
    static bool Load(CSprite& sprite, const std::string& png, int32_t frames) {
        return sprite.LoadData(reinterpret_cast<const uint8_t*>(png.data()), png.size(), frames, true, false, false, 0,
                               0, false);
    }
    ConsoleCapture m_consoles;
};

TEST_F(SpriteRuntime, AStripIsCutIntoEqualFramesFromTheLeft) {
    const struct {
        int32_t imageWidth, frames;
        int32_t frameCount, frameWidth;
    } cases[] = {
        {100, 3, 3, 33},               // the last column is not used
        {12, 0, 1, 12},                // below 1 counts as 1
        {12, -4, 1, 12}, {3, 5, 3, 1}, // never more frames than columns
        {8, 4, 4, 2},
    };
    for (const auto& c : cases) {
        CSprite sprite;
        ASSERT_TRUE(Load(sprite, ColumnsPng(c.imageWidth, 2), c.frames));
        EXPECT_EQ(sprite.frame_count, c.frameCount) << c.imageWidth << "/" << c.frames;
        EXPECT_EQ(sprite.width, c.frameWidth) << c.imageWidth << "/" << c.frames;
        EXPECT_EQ(sprite.height, 2);
        const Sprite_FrameBitmap* last = sprite.GetFrameBitmap(c.frameCount - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->pixels[0] & 0xFF, uint32_t((c.frameCount - 1) * c.frameWidth))
            << "first column of the last frame";
        EXPECT_EQ(sprite.GetFrameBitmap(c.frameCount), nullptr);
        EXPECT_EQ(sprite.bbox, (Sprite_Rect{0, 0, c.frameWidth - 1, 1})) << "an opaque image fills its box";
    }
    CSprite sprite;
    const std::string junk = "not an image";
    EXPECT_FALSE(sprite.LoadData(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), 1, true, false, false, 0,
                                 0, false));
}

TEST_F(SpriteRuntime, GrabbedFramesTakeTheSpriteSizeAndPagedSpritesAreLeftAlone) {
    std::vector<uint8_t> pixels(6 * 4 * 4, 0xFF);
    std::unique_ptr<TBitmap> grab(Bitmap_FromPixels(pixels.data(), 6, 4));
    ASSERT_NE(grab, nullptr);
    CSprite sprite;
    ASSERT_TRUE(sprite.AddBitmap(grab.get(), false, false, true));
    EXPECT_EQ(sprite.width, 6) << "a sprite without frames takes the bitmap's size";
    std::unique_ptr<TBitmap> small(Bitmap_FromPixels(pixels.data(), 2, 2));
    ASSERT_TRUE(sprite.AddBitmap(small.get(), false, false, true));
    EXPECT_EQ(sprite.frame_count, 2);
    EXPECT_EQ(sprite.GetFrameBitmap(1)->width, 6);
    EXPECT_EQ(sprite.GetFrameBitmap(1)->height, 4);
    EXPECT_EQ(sprite.owned_entries.size(), 2u);
    EXPECT_EQ(sprite.owned_entries[1].texture, sprite.textures[1]);

    // Frames on shared texture pages have no bitmaps to add to, merge or change.
    TPageEntry entry{};
    CSprite paged;
    paged.frame_count = 1;
    paged.page_entries = {&entry};
    EXPECT_FALSE(paged.AddBitmap(grab.get(), false, false, true));
    EXPECT_EQ(paged.frame_count, 1);
    paged.SetAlphaFrom(sprite);
    EXPECT_NE(m_consoles.error.text.find("requires the destination sprite to have been duplicated"), std::string::npos);
    sprite.SetAlphaFrom(paged);
    EXPECT_NE(m_consoles.error.text.find("requires the source sprite to have been duplicated"), std::string::npos);
    paged.page_entries.clear();
}

} // namespace
