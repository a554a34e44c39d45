// Texture and UV built-ins: texture values of sprites, backgrounds, fonts and surfaces are ids
// checked on every use; UVs come from the page entry and the device texture's size.
#include "Draw_TestSupport.h"

#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Texture.h"
#include "world/Instance_Class.h"

#include <memory>

namespace {

// The fixture builds one texture page and a sprite with two frames on it, so expected UVs can be
// worked out by hand: horizontal positions are divided by 256, vertical ones by 128. Texture
// values travel as pointers whose payload is an id, either of a device texture or, counted from
// kPageEntryIdBase, of a page entry.
class TextureBuiltins : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        std::vector<uint32_t> pixels(256 * 128, 0xFFFFFFFFu);
        // The length is given in bytes, four per pixel.
        m_page =
            GR_Texture_CreateFromPixels(256, 128, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        ASSERT_GE(m_page, 0);
        // Two entries in a game-file-like image at offsets 2 and 24: frame 0 untrimmed at 64, 32,
        // 32 x 16; frame 1 trimmed (a 10 x 6 cut at 4, 2 inside a 20 x 12 image) at 128, 64.
        m_image.assign(64, 0);
        const TPageEntry frames[2] = {{64, 32, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(m_page)},
                                      {128, 64, 10, 6, 4, 2, 10, 6, 20, 12, int16_t(m_page)}};
        // The first entry has to fit into the 22 bytes between offsets 2 and 24. The bytes are
        // copied in, so the offsets need no particular alignment.
        std::memcpy(&m_image[2], &frames[0], sizeof(TPageEntry));
        std::memcpy(&m_image[24], &frames[1], sizeof(TPageEntry));
        const uint32_t offsets[] = {2, 24};
        // The table must be set before the entries are fetched below: kPageEntryIdBase + n refers
        // to the entry at the n-th offset.
        GR_PageEntry_SetTable(m_image.data(), m_image.size(), offsets);
        m_sprite = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(m_sprite);
        sprite->frame_count = 2;
        sprite->width = 32;
        sprite->height = 16;
        sprite->page_entries = {GR_PageEntry_Get(kPageEntryIdBase), GR_PageEntry_Get(kPageEntryIdBase + 1)};
    }
    void TearDown() override {
        // Repeat, interpolation and scale are global and are changed by the tests at the end of
        // the file.
        GR_Texture_SetRepeatAll(false);
        GR_Texture_SetInterpolationAll(false);
        g_TextureOptions.scale = 1;
        DrawBuiltinTest::TearDown();
    }
    std::vector<double> Array(RValue value) {
        std::vector<double> out;
        for (int32_t i = 0; i < RValue_ArrayRowLength(value, 0); ++i) {
            const RValue* element = RefArray_ElementPtr(value, i);
            // An element that is missing or not a real becomes -999, which none of the expected
            // arrays contains, so it shows up as a mismatch.
            out.push_back(element != nullptr && element->kind == VALUE_REAL ? element->real : -999);
        }
        RValue_Free(value);
        return out;
    }
    // The payload of a pointer result (-999 for anything else).
    int64_t TextureValue(RValue value) {
        // The payload is read before the value is freed. Callers hand the value over and must not
        // free it again.
        const int64_t payload = value.kind == VALUE_PTR ? int64_t(intptr_t(value.ptr)) : -999;
        RValue_Free(value);
        return payload;
    }
    static RValue Ptr(int64_t value) { return make_ptr(reinterpret_cast<void*>(intptr_t(value))); }

    const BuiltinImplList m_list = Texture_Builtins();
    std::vector<uint8_t> m_image;
    int32_t m_page = -1;
    int32_t m_sprite = -1;
};

TEST_F(TextureBuiltins, SpriteUVsComeFromTheEntryAndTheDeviceSize) {
    // Frame 0 runs from 64 to 96 across and from 32 to 48 down: 64 / 256 = 0.25, 32 / 128 = 0.25,
    // 96 / 256 = 0.375 and 48 / 128 = 0.375. Being untrimmed, it has offsets of 0 and covers its
    // full size, hence 1 and 1.
    EXPECT_EQ(Array(Call(m_list, "sprite_get_uvs", draw_test::Numbers({double(m_sprite), 0}))),
              (std::vector<double>{0.25, 0.25, 0.375, 0.375, 0, 0, 1, 1}));
    // Frame 1 is trimmed: offsets 4, 2 and half of the untrimmed size on each axis. The sub-image
    // wraps (3 is frame 1).
    EXPECT_EQ(Array(Call(m_list, "sprite_get_uvs", draw_test::Numbers({double(m_sprite), 3}))),
              (std::vector<double>{0.5, 0.5, 138.0 / 256, 70.0 / 128, 4, 2, 0.5, 0.5}));
}

TEST_F(TextureBuiltins, SpriteTextureIsThePageEntryIdAndLeadsBackToTheSameUVs) {
    // The id returned for the frame is passed back as a pointer and must give the eight numbers
    // sprite_get_uvs gives for frame 1: the edges end at 128 + 10 and 64 + 6, and the kept part is
    // 10 / 20 and 6 / 12 of the image.
    const int64_t value = TextureValue(Call(m_list, "sprite_get_texture", draw_test::Numbers({double(m_sprite), 1})));
    EXPECT_EQ(value, kPageEntryIdBase + 1);
    std::vector<RValue> args;
    args.push_back(Ptr(value));
    EXPECT_EQ(Array(Call(m_list, "texture_get_uvs", std::move(args))),
              (std::vector<double>{0.5, 0.5, 138.0 / 256, 70.0 / 128, 4, 2, 0.5, 0.5}));
}

TEST_F(TextureBuiltins, NegativeSubImageIsTheInstanceFrameFloored) {
    auto self = std::make_unique<CInstance>(0.0f, 0.0f, 100001, -1, false);
    // Sub-image -1 makes the built-in take the frame from the calling instance: 1.5 floors to 1.
    self->image_index = 1.5f;
    EXPECT_EQ(TextureValue(Call(m_list, "sprite_get_texture", draw_test::Numbers({double(m_sprite), -1}), self.get())),
              kPageEntryIdBase + 1);
    self->image_index = -0.5f; // floors to -1: the last frame
    EXPECT_EQ(TextureValue(Call(m_list, "sprite_get_texture", draw_test::Numbers({double(m_sprite), -1}), self.get())),
              kPageEntryIdBase + 1);
    // Floors to 0; rounding would pick frame 1. In the same way, the -0.5 above tells flooring
    // from cutting off the fraction, which would give frame 0.
    self->image_index = 0.9f;
    EXPECT_EQ(TextureValue(Call(m_list, "sprite_get_texture", draw_test::Numbers({double(m_sprite), -1}), self.get())),
              kPageEntryIdBase);
}

TEST_F(TextureBuiltins, BadSpritesBackgroundsAndFontsAreReported) {
    const int32_t vector = Sprite_AddEmpty();
    // The kind decides the outcome for these two sprites: they exist, but sprite_get_texture
    // answers -1 for them, whereas a sprite that does not exist gives 0.
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    Sprite_Data(vector)->frame_count = 1;
    const int32_t skeleton = Sprite_AddEmpty();
    Sprite_Data(skeleton)->kind = SPRITE_KIND_SKELETON;
    const struct {
        const char* name;
        double index;
        double result;
        const char* report;
    } cases[] = {
        {"sprite_get_texture", 40, 0, "Trying to get texture from non-existing sprite."},
        {"sprite_get_uvs", -3, 0, "Trying to get texture from non-existing sprite."},
        {"sprite_get_texture", double(vector), -1, "sprite_get_texture: not supported for vector sprites"},
        {"sprite_get_texture", double(skeleton), -1, "sprite_get_texture: not supported for skeleton based sprites"},
        {"sprite_get_uvs", double(skeleton), 0, "sprite_get_uvs: not supported for vector sprites"},
        {"background_get_texture", 3, 0, "Trying to get texture from non-existing background."},
        {"background_get_uvs", 3, 0, "Trying to get texture from non-existing background."},
        {"font_get_texture", 0, 0, "trying to get texture from non-existing font"},
        {"font_get_uvs", 0, 0, "trying to get texture from non-existing font"},
    };
    for (const auto& c : cases) {
        // Several rows expect the same text, so the earlier report is dropped before each call.
        m_consoles.error.text.clear();
        EXPECT_EQ(CallNumber(m_list, c.name, draw_test::Numbers({c.index, 0})), c.result) << c.name;
        EXPECT_TRUE(Reported(c.report)) << c.name;
    }
}

TEST_F(TextureBuiltins, OnlyValidTextureIdsExistAndHaveSizes) {
    // The size is deliberately not a power of two. The table below expects 100 / 128 and 50 / 64,
    // the part of the 128 x 64 texture that the surface covers.
    const int32_t surface = GR_Surface_Create(100, 50, -1);
    ASSERT_GE(surface, 0);
    std::vector<RValue> args = {make_real(surface)};
    RValue texture = CallBuiltin(Surface_Builtins(), "surface_get_texture", std::move(args));
    ASSERT_EQ(texture.kind, VALUE_PTR);
    const int64_t id = int64_t(intptr_t(texture.ptr));
    EXPECT_EQ(id, GR_Surface_GetTexture(surface));
    std::vector<RValue> one;
    one.push_back(Ptr(id));
    // A plain texture id has no page entry behind it, so the UVs span the whole texture with no
    // trimming.
    EXPECT_EQ(Array(Call(m_list, "texture_get_uvs", std::move(one))), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    struct Case {
        int64_t value;
        double exists, width, height;
    };
    // Ids that are not textures still answer 1 for width and height, so only texture_exists tells
    // them from a texture that is fully used, such as the page.
    const Case cases[] = {
        {id, 1, 100.0 / 128, 50.0 / 64}, {m_page, 1, 1, 1}, {-1, 0, 1, 1}, {id + 50, 0, 1, 1}, // no texture there
        {kPageEntryIdBase, 0, 1, 1},     // a page entry is not a texture id
        {kPageEntryIdBase + 9, 0, 1, 1}, // nor is an id past the table
    };
    struct Column {
        const char* name;
        // A pointer to member lets one loop check three built-ins, each against its own column of
        // the table.
        double Case::*wanted;
    };
    const Column columns[] = {
        {"texture_exists", &Case::exists}, {"texture_get_width", &Case::width}, {"texture_get_height", &Case::height}};
    for (const Case& c : cases) {
        for (const Column& column : columns) {
            // Built anew for each call, since the call takes the arguments over.
            std::vector<RValue> a;
            a.push_back(Ptr(c.value));
            EXPECT_EQ(CallNumber(m_list, column.name, std::move(a)), c.*column.wanted) << column.name << " " << c.value;
        }
    }
    // This fixture's TearDown does not free surfaces, so the test releases its own.
    GR_Surface_Free(surface, true);
}

TEST_F(TextureBuiltins, GlobalScaleAcceptsOnlyPositivePowersOfTwo) {
    // Zero and -2 cover the sign, 3 and 6 the positive values that are not powers of two. Zero
    // needs its own refusal, as the usual test x & (x - 1) lets it through.
    for (double bad : {3.0, 0.0, -2.0, 6.0}) {
        m_fatal.Clear();
        Run(m_list, "texture_global_scale", {bad});
        EXPECT_EQ(m_fatal.Only(),
                  "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)")
            << bad;
        // A refused value must leave the previous scale of 1 in place.
        EXPECT_EQ(g_TextureOptions.scale, 1) << bad;
    }
    m_fatal.Clear();
    Run(m_list, "texture_global_scale", {4});
    EXPECT_TRUE(m_fatal.Messages().empty());
    EXPECT_EQ(g_TextureOptions.scale, 4);
}

TEST_F(TextureBuiltins, SamplerSettersSetTheWantedStates) {
    // This sets every stage, so it has to run before the calls for single stages; afterwards it
    // would overwrite stage 5.
    Run(m_list, "texture_set_repeat", {1});
    Run(m_list, "texture_set_interpolation_ext", {3, 1});
    Run(m_list, "texture_set_repeat_ext", {9, 0}); // no stage 9: nothing changes
    Run(m_list, "texture_set_repeat_ext", {5, 0});
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) {
        // Address mode 0 is repeat and 1 is repeat turned off, so only stage 5 reads 1. The
        // magnifying filter reads 1 only on stage 3, the one stage where interpolation was
        // switched on.
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUAddressU), stage == 5 ? 1 : 0) << stage;
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUAddressV), stage == 5 ? 1 : 0) << stage;
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUMagFilter), stage == 3 ? 1 : 0) << stage;
    }
    Run(m_list, "shader_enable_corner_id", {1});
    EXPECT_TRUE(GR_GetCornerIds());
    // 0.4 counts as false although it is not zero. The flag was on from the call before, so the
    // change is visible.
    Run(m_list, "shader_enable_corner_id", {0.4});
    EXPECT_FALSE(GR_GetCornerIds());
}

} // namespace
