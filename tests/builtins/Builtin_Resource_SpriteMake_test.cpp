// Sprite members that make frames: sprites added and replaced from PNG files written by the test
// into a scratch folder, grabs of the screen and of surfaces, merging, alpha from another
// sprite, and saving frames and strips as PNG files.
#include "Draw_TestSupport.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "resources/Resources_Hooks.h"
#include "support/Async_FakeMaps.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Words 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// Each test gets a scratch folder of its own, writes its PNG input there and reads saved files
// back from it. Frames are compared as 0xAARRGGBB words throughout.
class SpriteMake : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // The process id separates processes and the counter separates the tests within one, so no
        // test sees files left by another.
        static std::atomic<int> counter{0};
        m_folder =
            fs::temp_directory_path() / ("sprite_make_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        DrawBuiltinTest::TearDown();
    }

    // Writes a PNG whose pixel (x, y) is colour(x, y) (0xAARRGGBB); returns its path.
    std::string WritePng(const std::string& name, int32_t width, int32_t height,
                         const std::function<uint32_t(int32_t, int32_t)>& colour) {
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t c = colour(x, y);
                // PNG pixels are bytes in the order red, green, blue, alpha, so the word is taken
                // apart by shifts. For example 0x80102030 becomes 0x10, 0x20, 0x30, 0x80.
                rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
            }
        }
        std::string png;
        EXPECT_TRUE(GR_EncodePNG(rgba.data(), width, height, &png));
        const std::string path = (m_folder / name).string();
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << png;
        return path;
    }
    // Three 2 x 2 frames side by side: red, green, blue.
    std::string WriteStrip() {
        return WritePng("strip.png", 6, 2, [](int32_t x, int32_t) { return x < 2 ? kRed : x < 4 ? kGreen : kBlue; });
    }

    static SDecodedImage ReadPng(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SDecodedImage image;
        // A missing, empty or undecodable file gives an empty image. Callers therefore assert the
        // size before they look at pixels.
        if (bytes.empty() || !GR_DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image))
            return {};
        return image;
    }

    double Number(const char* name, std::vector<RValue> args) { return CallNumber(m_list, name, std::move(args)); }
    double Number(const char* name, std::vector<double> args) { return Number(name, draw_test::Numbers(args)); }
    // The text goes in at position `at` among the numbers. WithText(strip, {7, 3}, 1) gives 7, the
    // path, 3, which suits members that take the sprite before the file name.
    std::vector<RValue> WithText(const std::string& text, std::vector<double> numbers, size_t at = 0) {
        std::vector<RValue> args = draw_test::Numbers(numbers);
        args.insert(args.begin() + ptrdiff_t(at), Text(text.c_str()));
        return args;
    }
    // The sprite must exist and (x, y) must lie within the frame. A frame without a bitmap gives
    // 0x12345678, a word that none of the expected colours equals, so the comparison fails instead
    // of crashing.
    static uint32_t PixelOf(int32_t sprite, int32_t frame, int32_t x, int32_t y) {
        const Sprite_FrameBitmap* bitmap = Sprite_Data(sprite)->GetFrameBitmap(frame);
        return bitmap != nullptr ? bitmap->pixels[size_t(y) * size_t(bitmap->width) + size_t(x)] : 0x12345678u;
    }
    // A sprite made in memory from frames of one colour each.
    static int32_t MakeSprite(int32_t width, int32_t height, std::vector<uint32_t> colours) {
        const int32_t index = Sprite_AddEmpty();
        std::vector<Sprite_FrameBitmap> frames;
        for (uint32_t colour : colours)
            frames.push_back({width, height, std::vector<uint32_t>(size_t(width) * size_t(height), colour)});
        // Size and frame count are not set by hand here. They have to come from the bitmaps, so
        // the frames are stored first and the record is rebuilt from them afterwards.
        Sprite_Data(index)->SetBitmapFrames(std::move(frames));
        Sprite_Data(index)->RebuildFromBitmaps();
        return index;
    }

    const BuiltinImplList m_list = ResourceSpriteMake_Builtins();
    fs::path m_folder;
};

TEST_F(SpriteMake, AFileIsCutIntoFramesThatKeepItsPixelsAndDraw) {
    const std::string file = WriteStrip();
    // The 6 x 2 strip is cut into 3 frames, each 2 pixels wide. The last two numbers are the
    // origin (1, 1).
    const double id = Number("sprite_add", WithText(file, {3, 0, 0, 1, 1}));
    ASSERT_GE(id, 0);
    const CSprite* sprite = Sprite_Data(int32_t(id));
    EXPECT_EQ(sprite->frame_count, 3);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->origin_x, 1);
    EXPECT_FALSE(sprite->precise) << "the six-argument form loads without precise masks";
    // The three samples sit at different positions inside their frames, so a cut that is off by a
    // column would mix in a neighbour's colour.
    EXPECT_EQ(PixelOf(int32_t(id), 0, 1, 1), kRed);
    EXPECT_EQ(PixelOf(int32_t(id), 1, 0, 0), kGreen);
    EXPECT_EQ(PixelOf(int32_t(id), 2, 1, 0), kBlue);
    for (int32_t frame = 0; frame < 3; ++frame) EXPECT_GE(sprite->GetTexture(frame).texture_id, 0) << frame;

    // The new sprite draws through the sprite drawing members: one quad, placed by its origin.
    Take();
    RValue none = Call(SpriteDraw_Builtins(), "draw_sprite", draw_test::Numbers({id, 1, 10, 20}));
    RValue_Free(none);
    const std::vector<GR_QuadVertex> quads = TakeQuads();
    // One quad is drawn as two triangles, which makes six vertices.
    ASSERT_EQ(quads.size(), 6u);
    // The sprite is drawn at (10, 20) with origin (1, 1), so its top left corner lands at (9, 19).
    EXPECT_FLOAT_EQ(quads[0].x, 9.0f);
    EXPECT_FLOAT_EQ(quads[0].y, 19.0f);
}

TEST_F(SpriteMake, AddFormsReadTheirFlagsAndFailuresGiveTheSlotBack) {
    const std::string strip = WriteStrip();
    // The bottom-left pixel is white: removing the background keys it out.
    const std::string keyed = WritePng("keyed.png", 4, 4, [](int32_t x, int32_t y) {
        // Column 1 is half transparent and the remaining pixels, apart from the white corner, are
        // opaque red. One image thus shows both whether the background was keyed out and whether
        // the file's own alpha was kept.
        return x == 0 && y == 3 ? kWhite : (x == 1 ? 0x80102030u : kRed);
    });
    const std::string junk = (m_folder / "junk.png").string();
    // This file exists but cannot be decoded, which is a different failure from the file that is
    // missing altogether.
    std::ofstream(junk) << "not an image";
    const int32_t before = Sprite_Count();
    // The marker must not be an alpha that a row expects; the rows use only 0 and 0xFF.
    constexpr uint32_t kUnchecked = 1;
    const struct {
        const char* name;
        std::vector<RValue> args;
        int32_t frames;       // -1: the add fails
        uint32_t keyedAlpha;  // alpha of pixel (0, 3) of frame 0
        // With removal on, the white corner gets alpha 0 and the half transparent pixel turns
        // opaque, 0xFF102030. Without removal, and with sprite_add_alpha, the file's alpha stays,
        // 0x80102030.
        uint32_t translucent; // pixel (1, 0) of frame 0
    } cases[] = {
        {"sprite_add", WithText(strip, {0, 0, 0, 0, 0}), 1, kUnchecked, 0},
        {"sprite_add", WithText(keyed, {1, 1, 0, 0, 0}), 1, 0, 0xFF102030u},
        {"sprite_add", WithText(keyed, {1, 0, 0, 0, 0}), 1, 0xFF, 0x80102030u},
        {"sprite_add", WithText(keyed, {1, 1, 1, 0, 1, 0, 0}), 1, 0, 0xFF102030u},
        {"sprite_add_alpha", WithText(keyed, {1, 1, 1, 0, 0}), 1, 0xFF, 0x80102030u},
        {"sprite_add", WithText((m_folder / "missing.png").string(), {1, 0, 0, 0, 0}), -1, 0, 0},
        {"sprite_add", WithText(junk, {1, 0, 0, 0, 0}), -1, 0, 0},
        {"sprite_add_alpha", WithText(junk, {1, 1, 1, 0, 0}), -1, 0, 0},
    };
    for (const auto& c : cases) {
        // The count is taken anew for each row, since successful rows add a sprite and failed ones
        // must leave the table as it was.
        const int32_t count = Sprite_Count();
        const double id = Number(c.name, c.args);
        if (c.frames < 0) {
            EXPECT_EQ(id, -1) << c.name;
            EXPECT_EQ(Sprite_Count(), count) << c.name << ": the slot is given back";
            continue;
        }
        // A new sprite goes at the end of the table, so its index equals the count before the
        // call. This also shows that the slot of a failed add does not stay behind as a gap.
        ASSERT_EQ(id, count) << c.name;
        EXPECT_EQ(Sprite_Data(int32_t(id))->frame_count, c.frames) << c.name;
        if (c.keyedAlpha != kUnchecked) {
            EXPECT_EQ(PixelOf(int32_t(id), 0, 0, 3) >> 24, c.keyedAlpha) << c.name;
            EXPECT_EQ(PixelOf(int32_t(id), 0, 1, 0), c.translucent) << c.name;
        }
    }
    // Five of the eight rows succeed, and only those may have added a sprite.
    EXPECT_EQ(Sprite_Count(), before + 5);
    EXPECT_EQ(Sprite_Data(before)->width, 6) << "frames below 1 give one frame of the whole image";
    EXPECT_EQ(std::string(Sprite_GetName(before)), "__newsprite" + std::to_string(before));
}

// The rows work on one sprite and build on each other, so their order matters: a failed row
// expects the frame count that the row before it left.
TEST_F(SpriteMake, ReplaceLoadsIntoTheSlotAndRefusesMissingSprites) {
    const std::string strip = WriteStrip();
    const int32_t sprite = MakeSprite(5, 5, {kWhite});
    const struct {
        const char* name;
        std::vector<RValue> args;
        // sprite_replace answers 1 on success, 0 for an unreadable file and -1 for a missing
        // sprite. sprite_replace_alpha answers -1 even when it succeeds, so only the frame count,
        // going from 2 to 1, shows that it worked.
        double result;
        int32_t frames;
    } cases[] = {
        {"sprite_replace", WithText(strip, {double(sprite), 3, 0, 0, 0, 0}, 1), 1, 3},
        {"sprite_replace", WithText(strip, {double(sprite), 2, 1, 1, 0, 1, 0, 0}, 1), 1, 2},
        {"sprite_replace", WithText((m_folder / "none.png").string(), {double(sprite), 1, 0, 0, 0, 0}, 1), 0, 2},
        {"sprite_replace", WithText(strip, {double(sprite) + 7, 3, 0, 0, 0, 0}, 1), -1, 2},
        {"sprite_replace_alpha", WithText(strip, {double(sprite), 1, 0, 0, 0, 0}, 1), -1, 1},
        {"sprite_replace_alpha", WithText(strip, {double(sprite) + 7, 3, 0, 0, 0, 0}, 1), -1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(Sprite_Data(sprite)->frame_count, c.frames) << c.name;
        // The record must keep its own slot number after a load, or the sprite would answer for
        // another index.
        EXPECT_EQ(Sprite_Data(sprite)->index, sprite) << c.name;
    }
    EXPECT_EQ(Sprite_Data(sprite)->width, 6) << "one frame of the whole strip";
    // The sprite can still be found by its name, so replacing the image has not broken the lookup
    // from name to index.
    EXPECT_EQ(Sprite_Find(Sprite_GetName(sprite)), sprite);
}

TEST_F(SpriteMake, GrabsMakeSpritesAndAppendFramesAtTheSpriteSize) {
    // Clearing, switching targets and grabbing all happen inside one open frame, which is closed
    // at the end of the test.
    ASSERT_TRUE(GR_BeginFrame());
    GR_SetViewProjection(0, 0, 64, 64, 0);
    g_Display.clientWidth = g_Display.clientHeight = 64;
    // The clear colour has red in its lowest byte, so 0xFF0000FF is red. The bitmaps hold
    // 0xAARRGGBB, which is why the same colour is compared with kRed further down.
    GR_Draw_Clear(0xFF0000FFu);
    const int32_t surface = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Draw_Clear(0xFF00FF00u);
    // The target goes back to the screen before the grabs; otherwise the screen grabs below would
    // find the surface's green.
    ASSERT_TRUE(GR_Surface_ResetTarget());

    // The numbers after the surface are the corner (0, 0), the size 4 x 2, two flags and the
    // origin (1, 1).
    const double fromSurface = Number("sprite_create_from_surface", {double(surface), 0, 0, 4, 2, 0, 0, 1, 1});
    ASSERT_GE(fromSurface, 0);
    const CSprite* made = Sprite_Data(int32_t(fromSurface));
    EXPECT_EQ(made->frame_count, 1);
    EXPECT_EQ(made->width, 4);
    EXPECT_EQ(made->height, 2);
    EXPECT_EQ(made->origin_y, 1);
    EXPECT_FALSE(made->preload) << "the short surface form does not preload";
    EXPECT_EQ(PixelOf(int32_t(fromSurface), 0, 3, 1), kGreen);

    // The 3 x 3 area at (2, 2) lies wholly in the cleared red. Background removal takes that one
    // colour as the key, so the entire frame becomes transparent.
    const double fromScreen = Number("sprite_create_from_screen", {2, 2, 3, 3, 0, 1, 0, 1, 0, 0});
    ASSERT_GE(fromScreen, 0);
    EXPECT_EQ(Sprite_Data(int32_t(fromScreen))->width, 3);
    EXPECT_TRUE(Sprite_Data(int32_t(fromScreen))->transparent);
    EXPECT_EQ(PixelOf(int32_t(fromScreen), 0, 0, 0) >> 24, 0u) << "the screen's one colour is keyed out";

    // Nothing to grab still gives a new, empty sprite.
    const double empty = Number("sprite_create_from_surface", {double(surface) + 50, 0, 0, 4, 4, 0, 0, 0, 0});
    ASSERT_GE(empty, 0);
    // The caller gets a valid index but no frames, so code that draws or measures the result has
    // to expect a count of 0.
    EXPECT_EQ(Sprite_Data(int32_t(empty))->frame_count, 0);

    // A larger grab is stored at the sprite's size; the lower-level count (6) reads its flags as 0.
    Number("sprite_add_from_surface", {fromSurface, double(surface), 0, 0, 8, 8});
    // The area is 16 x 16 but the sprite is 4 x 2, so the frame is shrunk to fit; the frames of
    // one sprite share a size.
    Number("sprite_add_from_screen", {fromSurface, 0, 0, 16, 16, 0, 0});
    EXPECT_EQ(made->frame_count, 3);
    EXPECT_EQ(made->GetFrameBitmap(1)->width, 4);
    EXPECT_EQ(made->GetFrameBitmap(2)->height, 2);
    EXPECT_EQ(PixelOf(int32_t(fromSurface), 2, 0, 0), kRed) << "the screen was cleared to red";
    EXPECT_GE(made->GetTexture(2).texture_id, 0);
    EXPECT_TRUE(Reports().empty());

    // Refusals: another kind of sprite, and frames that live on shared texture pages.
    const int32_t vector = Sprite_AddEmpty();
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    Number("sprite_add_from_surface", {double(vector), double(surface), 0, 0, 4, 4, 0, 0});
    EXPECT_TRUE(Reported("sprite_add_from_surface: not supported with vector sprites"));
    Number("sprite_add_from_screen", {double(vector), 0, 0, 4, 4, 0, 0});
    EXPECT_TRUE(Reported("sprite_add_from_screen: not supported with vector sprites"));
    TPageEntry entry{};
    const int32_t paged = Sprite_AddEmpty();
    Sprite_Data(paged)->frame_count = 1;
    // The entry is a local of this test, so the list is cleared before the test ends and the
    // sprite keeps no pointer to it.
    Sprite_Data(paged)->page_entries = {&entry};
    Number("sprite_add_from_screen", {double(paged), 0, 0, 4, 4, 0, 0});
    EXPECT_TRUE(Reported("sprite_add_from_screen() requires the sprite to have been duplicated"));
    // The refusal comes before anything is appended: the count stays at 1.
    EXPECT_EQ(Sprite_Data(paged)->frame_count, 1);
    Sprite_Data(paged)->page_entries.clear();

    GR_Surface_Free(surface, false);
    GR_EndFrame(false);
}

TEST_F(SpriteMake, MergeAppendsResizedFramesAndRefusesWhatItCannotCopy) {
    // The destination has one 2 x 2 frame and the source two 4 x 4 frames. Merging gives 1 + 2 = 3
    // frames, the new ones shrunk to the destination's size and kept in their order.
    const int32_t destination = MakeSprite(2, 2, {kRed});
    const int32_t source = MakeSprite(4, 4, {kGreen, kBlue});
    Number("sprite_merge", {double(destination), double(source)});
    ASSERT_EQ(Sprite_Data(destination)->frame_count, 3);
    EXPECT_EQ(Sprite_Data(destination)->GetFrameBitmap(2)->width, 2);
    EXPECT_EQ(PixelOf(destination, 1, 1, 1), kGreen);
    EXPECT_EQ(PixelOf(destination, 2, 0, 0), kBlue);
    EXPECT_GE(Sprite_Data(destination)->GetTexture(2).texture_id, 0);
    // Source and destination are the same record, so the number of frames to copy must be fixed
    // before the first is appended. With 3 frames the result is 6; a loop that kept reading the
    // growing count would not end.
    Number("sprite_merge", {double(destination), double(destination)});
    EXPECT_EQ(Sprite_Data(destination)->frame_count, 6) << "a sprite merged with itself doubles";

    const int32_t vector = Sprite_AddEmpty();
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    const int32_t skeleton = Sprite_AddEmpty();
    Sprite_Data(skeleton)->kind = SPRITE_KIND_SKELETON;
    TPageEntry entry{};
    const int32_t paged = Sprite_AddEmpty();
    Sprite_Data(paged)->frame_count = 1;
    Sprite_Data(paged)->page_entries = {&entry};
    // The skeleton destination with a vector source expects the report about the vector, so the
    // vector checks on both sprites run before the skeleton checks.
    const struct {
        double destination, source;
        const char* report;
    } cases[] = {
        {double(destination), 99, "Cannot merge to or from non-existing sprite"},
        {double(vector), double(source),
         "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {double(skeleton), double(vector),
         "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {double(skeleton), double(source),
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {double(source), double(skeleton),
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {double(paged), double(source), "sprite_merge() requires the destination sprite to have been duplicated"},
        {double(source), double(paged), "sprite_merge() requires the source sprite to have been duplicated"},
    };
    for (const auto& c : cases) {
        m_consoles.error.text.clear();
        Number("sprite_merge", {c.destination, c.source});
        EXPECT_TRUE(Reported(c.report)) << c.report;
    }
    // The green and blue sprite served as the destination in two refused merges and still has its
    // own two frames.
    EXPECT_EQ(Sprite_Data(source)->frame_count, 2);
    Sprite_Data(paged)->page_entries.clear();
}

TEST_F(SpriteMake, AlphaComesFromTheSourceFramesInTurn) {
    // Source brightness: frame 0 white (255), frame 1 a grey of brightness 0x40.
    const int32_t source = MakeSprite(2, 2, {kWhite, 0xFF404040u});
    // Frame f takes its alpha from source frame f modulo 2, and the brightness multiplies the
    // alpha already there. Frame 1 becomes 0xFF * 0x40 / 0xFF = 0x40. Frame 4 meets the white
    // frame again and keeps its 0x80, which shows that the old alpha is scaled rather than
    // replaced.
    const int32_t sprite = MakeSprite(2, 2, {kRed, kRed, kRed, kRed, 0x80FF0000u});
    Number("sprite_set_alpha_from_sprite", {double(sprite), double(source)});
    const uint32_t expected[] = {kRed, 0x40FF0000u, kRed, 0x40FF0000u, 0x80FF0000u};
    for (int32_t frame = 0; frame < 5; ++frame) EXPECT_EQ(PixelOf(sprite, frame, 1, 1), expected[frame]) << frame;

    const int32_t vector = Sprite_AddEmpty();
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    Number("sprite_set_alpha_from_sprite", {double(vector), double(source)});
    EXPECT_TRUE(Reported("sprite to change is a vector sprite"));
    Number("sprite_set_alpha_from_sprite", {double(sprite), double(vector)});
    EXPECT_TRUE(Reported("sprite to derive transparency from is a vector sprite"));
    m_consoles.error.text.clear();
    // A missing source is passed over without a report, unlike a sprite of the wrong kind.
    Number("sprite_set_alpha_from_sprite", {double(sprite), 99});
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SpriteMake, FramesAndStripsAreSavedAsPngFiles) {
    // The third colour is blue at half alpha, 0x800000FF, to show that transparency survives
    // saving and decoding.
    const int32_t sprite = MakeSprite(16, 8, {kRed, kGreen, 0x80000000u | (kBlue & 0xFFFFFF)});
    const std::string strip = (m_folder / "strip_out.png").string();
    const std::string frame = (m_folder / "frame_out.png").string();
    Number("sprite_save_strip", WithText(strip, {double(sprite)}, 1));
    const SDecodedImage saved = ReadPng(strip);
    // Three frames of 16 pixels stand side by side, giving a width of 48 and the height of a
    // single frame.
    ASSERT_EQ(saved.width, 48);
    ASSERT_EQ(saved.height, 8);
    // The word 0xAARRGGBB of pixel (x, y) of a decoded image (bytes blue, green, red, alpha).
    auto rgba = [&](const SDecodedImage& p, int32_t x, int32_t y) {
        const uint8_t* at = &p.bgra[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        return uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
    };
    // The samples lie on the seams: column 15 is the last of frame 0, 16 the first of frame 1 and
    // 47 the last of frame 2. A shift by one column would change at least one of them.
    EXPECT_EQ(rgba(saved, 15, 7), kRed);
    EXPECT_EQ(rgba(saved, 16, 0), kGreen);
    EXPECT_EQ(rgba(saved, 47, 7), 0x800000FFu);

    Number("sprite_save", WithText(frame, {double(sprite), 1}, 2));
    const SDecodedImage one = ReadPng(frame);
    ASSERT_EQ(one.width, 16);
    EXPECT_EQ(rgba(one, 3, 3), kGreen);

    // A frame index outside the frames, and frames without bitmaps, save nothing.
    const std::string nothing = (m_folder / "nothing.png").string();
    // The sprite has frames 0 to 2, so 3 is the first index outside the range.
    Number("sprite_save", WithText(nothing, {double(sprite), 3}, 2));
    EXPECT_NE(m_consoles.debug.text.find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
    TPageEntry entry{};
    const int32_t paged = Sprite_AddEmpty();
    Sprite_Data(paged)->frame_count = 1;
    Sprite_Data(paged)->page_entries = {&entry};
    Number("sprite_save_strip", WithText(nothing, {double(paged)}, 1));
    EXPECT_NE(m_consoles.debug.text.find("sprite_save_strip() failed - Missing bitmap data\n"), std::string::npos);
    // Both failed saves were given this path, so neither may leave even an empty file behind.
    EXPECT_FALSE(fs::exists(nothing));
    Sprite_Data(paged)->page_entries.clear();

    const int32_t vector = Sprite_AddEmpty();
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    // The count is 1 and frame 0 is requested, so the call is refused for the sprite's kind and
    // not for a frame out of range.
    Sprite_Data(vector)->frame_count = 1;
    Number("sprite_save", WithText(nothing, {double(vector), 0}, 2));
    EXPECT_TRUE(Reported("sprite_save: not supported for vector sprites"));
    Number("sprite_save_strip", WithText(nothing, {double(vector)}, 1));
    EXPECT_TRUE(Reported("sprite_save_strip: not supported for vector sprites"));
}

// A strip is one image in memory: one with more pixels than any image may hold is refused with a
// line, before anything is allocated.
TEST_F(SpriteMake, AStripLargerThanAnyImageIsRefusedWithALine) {
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* record = Sprite_Data(sprite);
    // The record only claims these sizes and has no bitmaps, so the test itself needs no memory
    // for them. The strip would be 4096 * 8192 = 33554432 pixels wide and 2^38 pixels in all, more
    // than a 32-bit count can hold.
    record->kind = SPRITE_KIND_BITMAP;
    record->width = 8192;
    record->height = 8192;
    record->frame_count = 4096;
    const std::string strip = (m_folder / "huge_strip.png").string();
    Number("sprite_save_strip", WithText(strip, {double(sprite)}, 1));
    EXPECT_NE(m_consoles.debug.text.find("sprite_save_strip() failed - the strip of 33554432 x 8192 pixels is too "
                                         "large\n"),
              std::string::npos)
        << m_consoles.debug.text;
    EXPECT_FALSE(fs::exists(strip));
    // The claimed frames do not exist, so the count is put back to 0 before the sprite is left to
    // the fixture.
    record->frame_count = 0;
}

// The HTTP client as the sprite table sees it: the last request it was asked to make.
struct QueuedGet {
    std::string url;
    int32_t (*done)(HTTP_REQ_CONTEXT*, void*, int32_t*) = nullptr;
    void (*cleanup)(HTTP_REQ_CONTEXT*) = nullptr;
    void* userData = nullptr;
};
// The hook is a plain function pointer and cannot carry state of its own, so the request is left
// in a global for the test to pick up.
QueuedGet g_queued;

bool QueueGet(const char* url, int32_t (*done)(HTTP_REQ_CONTEXT*, void*, int32_t*), void (*cleanup)(HTTP_REQ_CONTEXT*),
              void* userData) {
    // Nothing is sent. The URL is copied into a string, so it stays valid after the caller's
    // pointer is gone, and the result true tells the caller that the request was accepted.
    g_queued = {url, done, cleanup, userData};
    return true;
}

TEST_F(SpriteMake, AUrlGivesAnEmptySpriteThatItsAnswerFills) {
    async_test::FakeMaps maps;
    Async_ResetRequests();
    // The current hooks are copied and only httpGet is exchanged, so the other hooks keep working.
    ResourcesHooks resources = Resources_Hooks();
    resources.httpGet = QueueGet;
    Resources_SetHooks(resources);
    const std::string file = WriteStrip();
    std::ifstream in(file, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const struct {
        int32_t status;
        std::string body;
        int32_t frames;
        // The "status" entry does not say whether the sprite was filled. Only the empty body gives
        // "-1"; a 404 answer and an undecodable body both give "0" and still leave the sprite with
        // no frames.
        const char* statusEntry;
    } cases[] = {{200, png, 3, "0"}, {404, png, 0, "0"}, {200, "", 0, "-1"}, {200, "garbage", 0, "0"}};
    for (const auto& c : cases) {
        // The index is returned at once, before any answer has come, so a script can store it and
        // wait for the event.
        const double id = Number("sprite_add", WithText("https://host/strip.png", {3, 0, 0, 0, 0}));
        ASSERT_GE(id, 0);
        EXPECT_EQ(Sprite_Data(int32_t(id))->frame_count, 0) << "empty until the answer arrives";
        ASSERT_NE(g_queued.done, nullptr);
        EXPECT_EQ(g_queued.url, "https://host/strip.png");
        // The test plays the HTTP client and builds the finished request itself. The buffer is at
        // least one byte long, because one of the bodies is empty.
        auto* request = new HTTP_REQ_CONTEXT(g_queued.url.c_str(), int32_t(std::max<size_t>(c.body.size(), 1)),
                                             g_queued.done, g_queued.cleanup, g_queued.userData, false);
        std::memcpy(request->buffer, c.body.data(), c.body.size());
        request->received = int32_t(c.body.size());
        request->httpStatus = c.status;
        int32_t map = -1;
        // The callback fills the sprite and creates the map that describes the outcome; the map's
        // index comes back through the last argument.
        EXPECT_EQ(g_queued.done(request, g_queued.userData, &map), 60);
        ASSERT_TRUE(maps.Alive(map));
        EXPECT_EQ(maps.maps[size_t(map)]["id"], std::to_string(int32_t(id)));
        EXPECT_EQ(maps.maps[size_t(map)]["status"], c.statusEntry);
        EXPECT_EQ(maps.maps[size_t(map)]["http_status"], std::to_string(c.status));
        EXPECT_EQ(Sprite_Data(int32_t(id))->frame_count, c.frames) << c.status << " " << c.body.size();
        // The order matters: the cleanup callback and the unlinking both use the request, so it is
        // deleted last.
        g_queued.cleanup(request);
        Async_Unlink(request);
        delete request;
        // Emptying the record lets the null check at the top of the loop notice a round in which
        // no request was made.
        g_queued = {};
    }
    EXPECT_NE(m_consoles.debug.text.find("Failed to decode data in Sprite_Add https://host/strip.png\n"),
              std::string::npos);
    resources = Resources_Hooks();
    // The hook is taken out again, so sprites added by later tests do not end up in this file's
    // QueueGet.
    resources.httpGet = nullptr;
    Resources_SetHooks(resources);
    Async_ResetRequests();
}

} // namespace
