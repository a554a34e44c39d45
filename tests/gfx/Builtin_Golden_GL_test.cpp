// The drawing built-ins on real pixels: a writer-built game file is loaded (texture page, page
// entries, a sprite), the built-in families are registered, and small "compiled draw events"
// call the built-ins the way compiled game code does (through the call table by resolved id, or
// through the fast entries). The back buffer must match the golden images the drawing back end
// makes of the same scenes (tests/gfx/golden). The sprite scene's golden image is written from
// the back end's own sprite and surface drawing (RUNNER_WRITE_GOLDEN=1), never from the
// built-ins.
//
// The draw colour and the clearing of targets belong to the colour built-ins of another family;
// the events set them through the back end.
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Families.h"
#include "core/Function_Table.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Transform.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Draw.h"
#include "resources/Sprite_Main.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kWidth = 128, kHeight = 96;
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// One argument of a built-in call: a number or a text.
struct Arg {
    Arg(double number) : value(make_real(number)) {}
    Arg(int number) : value(make_real(number)) {}
    Arg(const char* text) : value(make_string(text)) {}
    RValue value;
};

// Calls a built-in as compiled code does: its id resolved by name once, then called by index.
RValue Builtin(const char* name, std::initializer_list<Arg> args) {
    std::vector<RValue> values;
    for (const Arg& a : args) values.push_back(a.value);
    return CallAsCompiledCode(name, std::move(values));
}
void Call(const char* name, std::initializer_list<Arg> args) {
    DiscardResult(Builtin(name, args));
}
double CallNumber(const char* name, std::initializer_list<Arg> args) {
    return TakeNumber(Builtin(name, args));
}

class BuiltinGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = gfx::test::OpenWindowOnGL(kWidth, kHeight);
        if (!skip.empty()) GTEST_SKIP() << skip;
        GR_Texture_DeleteAll();
        Font_Init();
        Text_ResetDrawState();
        Font_InstallTextHooks();
        GR_Draw_SetCirclePrecision(24);
        ASSERT_TRUE(LoadGame());
        Function_Free();
        ASSERT_TRUE(InitVTLFunctions(BuiltinContext{}));
        ASSERT_TRUE(GR_BeginFrame());
        GR_SetViewport(0, 0, kWidth, kHeight);
        GR_SetViewProjection(0, 0, kWidth, kHeight, 0);
        GR_SetBlendMode(0);
        Sprite_SetNoCulling(true);
        GR_Draw_Clear(0xFF202020u);
    }
    void TearDown() override {
        if (!g_Display.device) return;
        GR_EndFrame(false);
        Sprite_SetNoCulling(false);
        GR_Surface_FreeAll();
        Function_Free();
        Text_Shutdown();
        Font_DeleteAll();
        Sprite_Shutdown();
        GR_PageEntry_ClearTable();
        EmbeddedImage_Clear();
        GameData_Free(m_data);
        GR_Texture_FreeAll();
        gfx::test::CloseWindowOnGL();
    }

    // 32 x 32 pixels of four quadrants: red, green, blue, white.
    static std::vector<uint32_t> Quadrants() {
        std::vector<uint32_t> pixels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[size_t(y * 32 + x)] =
                    y < 16 ? (x < 16 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 16 ? 0xFF0000FFu : 0xFFFFFFFFu);
        return pixels;
    }

    // A page of the quadrants and a sprite showing it with its origin at the centre.
    bool LoadGame() {
        const std::vector<uint32_t> pixels = Quadrants();
        gamefile::Writer writer;
        writer.Header({.major = 1});
        writer.TexturePages({{.png = gamefile::RawTexturePage(32, 32, pixels)}});
        writer.PageEntries({{.x = 0,
                             .y = 0,
                             .width = 32,
                             .height = 32,
                             .target_width = 32,
                             .target_height = 32,
                             .full_width = 32,
                             .full_height = 32,
                             .page = 0}});
        gamefile::SpriteDef quad;
        quad.name = "spr_quad";
        quad.width = quad.height = 32;
        quad.bbox_right = quad.bbox_bottom = 31;
        quad.origin_x = quad.origin_y = 16;
        quad.entries = {0};
        writer.Sprites({quad});
        m_image = writer.Build();
        ConsoleCapture console;
        if (!Code_Load(m_data, m_image.data(), m_image.size()) || !LoadGameData(m_data)) {
            ADD_FAILURE() << m_data.error;
            return false;
        }
        m_sprite = Sprite_Find("spr_quad");
        return m_sprite >= 0;
    }

    std::vector<uint8_t> BackBuffer() {
        GR_Batch_Flush();
        return gfx::test::ReadBackBufferRGBA(kWidth, kHeight);
    }
    // Compares with the golden image; with `mayWrite` and RUNNER_WRITE_GOLDEN set, writes it.
    void ExpectGolden(const std::string& name, const std::vector<uint8_t>& rgba, bool mayWrite = false) {
        gfx::test::ExpectGoldenImage(std::filesystem::path(RUNNER_GOLDEN_DIR) / (name + ".png"), rgba, kWidth, kHeight,
                                     {}, mayWrite);
    }

    std::vector<uint8_t> m_image;
    GameData m_data;
    int32_t m_sprite = -1;
};

// --- compiled draw events of the scenes --------------------------------------------------------

void CirclesDraw() {
    GR_Draw_SetColour(0x40C0FF);
    Call("draw_set_circle_precision", {8});
    Call("draw_circle", {28, 28, 20, 1});
    Call("draw_circle", {28, 72, 16, 0});
    Call("draw_set_circle_precision", {48});
    GR_Draw_SetColour(0xFFC040);
    Call("draw_circle", {92, 28, 20, 1});
    Call("draw_circle_colour", {92, 72, 16, 0xFFFFFF, 0x800000, 0});
}

void ThickLinesDraw() {
    GR_Draw_SetColour(0x00FF00);
    Call("draw_line_width", {10, 10, 118, 60, 6});
    Call("draw_line_width_colour", {10, 86, 118, 70, 10, 0x0000FF, 0xFF0000});
    GR_Draw_SetColour(0xFFFFFF);
    Call("draw_line", {10, 40, 60, 40});
}

void RoundedRectanglesDraw() {
    GR_Draw_SetColour(0xFF80FF);
    Call("draw_roundrect_ext", {8, 8, 60, 40, 16, 16, 1});
    Call("draw_roundrect_colour_ext", {68, 8, 120, 40, 24, 12, 0xFFFFFF, 0x0080FF, 0});
    Call("draw_set_circle_precision", {8});
    GR_Draw_SetColour(0x80FF80);
    Call("draw_roundrect_ext", {8, 50, 120, 88, 30, 30, 0});
}

void DebugFontTextDraw() {
    GR_Draw_SetColour(0xFFFFFF);
    Call("draw_text", {4, 4, "Hello, World!#0123456789#ABCxyz"});
    GR_Draw_SetColour(0x00FFFF);
    Direct_draw_set_halign(1);
    Call("draw_text_transformed", {64, 70, "turned", 2, 2, 15});
}

void GradientTextDraw() {
    const double font = CallNumber("font_add", {kDejaVu, 16, 0, 0, 32, 128});
    Direct_draw_set_font(int32_t(font));
    const double red = 0x0000FF, yellow = 0x00FFFF, blue = 0xFF0000, white = 0xFFFFFF;
    Call("draw_text_colour", {4, 4, "Gradient", red, blue, blue, red, 1});
    Call("draw_text_colour", {4, 34, "Top down", yellow, yellow, blue, blue, 1});
    Call("draw_set_font", {-1});
    Call("draw_text_transformed_colour", {8, 70, "debug font", 2, 2, 0, white, red, yellow, blue, 1});
}

void SurfaceDraw() {
    const double surface = CallNumber("surface_create", {48, 32});
    ASSERT_TRUE(Direct_surface_set_target(int32_t(surface)));
    GR_Draw_Clear(0xFF603000u);
    GR_Draw_SetColour(0x00C0FF);
    Call("draw_circle", {24, 16, 12, 0});
    GR_Draw_SetColour(0xFFFFFF);
    Call("draw_rectangle", {1, 1, 46, 30, 1});
    Call("draw_text", {3, 3, "SURF"});
    ASSERT_EQ(CallNumber("surface_reset_target", {}), 1);
    Call("draw_surface", {surface, 4, 4});
    Call("draw_surface_ext", {surface, 60, 50, 1.25, 1.25, 0, 0xFFFFFF, 0.75});
    Call("draw_surface_stretched_ext", {surface, 4, 50, 24, 40, 0x80FF80, 1});
}

// The sprite scene: the sprite plain, scaled and turned with a blend, mirrored at half alpha
// through the fast entry, and a surface holding the sprite drawn turned and in part.
void SpritesDraw(int32_t sprite) {
    const double s = sprite;
    Call("draw_sprite", {s, 0, 20, 20});
    Call("draw_sprite_ext", {s, 0, 64, 24, 1.5, 0.75, 30, 0x80FFFF, 1});
    Direct_draw_sprite_ext(nullptr, sprite, 0, 104, 24, -1, 1, 0, 0xFFFFFF, 0.5f);
    Call("draw_sprite_ext", {s, 0, 24, 70, 0.5, 0.5, -45, 0xFF8080, 1});
    const double surface = CallNumber("surface_create", {32, 32});
    ASSERT_EQ(CallNumber("surface_set_target", {surface}), 1);
    GR_Draw_Clear(0xFF000000u);
    Call("draw_sprite_ext", {s, 0, 16, 16, 0.5, 0.5, 0, 0xFFFFFF, 1});
    ASSERT_EQ(CallNumber("surface_reset_target", {}), 1);
    Call("draw_surface_ext", {surface, 60, 50, 1, 1, 20, 0xFFFFFF, 1});
    Call("draw_surface_general",
         {surface, 8, 8, 16, 16, 100, 60, 1.5, 1.5, 0, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 1});
}

// The same scene through the sprite and surface code of the back end.
void SpritesDrawnByTheBackEnd(int32_t index) {
    CSprite* sprite = Sprite_Data(index);
    sprite->DrawSimple(0, 20, 20);
    sprite->Draw(0, 64, 24, 1.5f, 0.75f, 30, 0x80FFFF, 1);
    sprite->Draw(0, 104, 24, -1, 1, 0, 0xFFFFFF, 0.5f);
    sprite->Draw(0, 24, 70, 0.5f, 0.5f, -45, 0xFF8080, 1);
    const int32_t surface = GR_Surface_Create(32, 32, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Draw_Clear(0xFF000000u);
    sprite->Draw(0, 16, 16, 0.5f, 0.5f, 0, 0xFFFFFF, 1);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    GR_Surface_DrawExt(surface, 60, 50, 1, 1, 20, 0xFFFFFF, 1);
    GR_Surface_DrawGeneral(surface, 8, 8, 16, 16, 100, 60, 1.5f, 1.5f, 0, 0xFFFFFF, 0xFF, 0xFF00, 0xFF0000, 1);
}

TEST_F(BuiltinGoldenTest, ShapesMatchTheBackEndGoldens) {
    const struct {
        const char* golden;
        void (*draw)();
    } scenes[] = {
        {"circles", CirclesDraw}, {"thick_lines", ThickLinesDraw}, {"rounded_rectangles", RoundedRectanglesDraw}};
    for (const auto& scene : scenes) {
        GR_Draw_Clear(0xFF202020u);
        GR_Draw_SetCirclePrecision(24);
        scene.draw();
        ExpectGolden(scene.golden, BackBuffer());
    }
}

TEST_F(BuiltinGoldenTest, TextMatchesTheBackEndGoldens) {
    DebugFontTextDraw();
    ExpectGolden("text_debug_font", BackBuffer());
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    GR_Draw_Clear(0xFF202020u);
    Direct_draw_set_halign(0);
    GradientTextDraw();
    ExpectGolden("text_gradient", BackBuffer());
}

TEST_F(BuiltinGoldenTest, SurfaceMatchesTheBackEndGolden) {
    SurfaceDraw();
    ExpectGolden("surface", BackBuffer());
}

TEST_F(BuiltinGoldenTest, SpritesDrawnByTheBackEndMakeTheGolden) {
    SpritesDrawnByTheBackEnd(m_sprite);
    ExpectGolden("sprites", BackBuffer(), true);
}

TEST_F(BuiltinGoldenTest, SpritesDrawnByTheBuiltinsMatchIt) {
    SpritesDraw(m_sprite);
    ExpectGolden("sprites", BackBuffer());
}

// The quadrants written as a PNG file and added by sprite_add draw the same scene; so does a
// sprite grabbed from a surface the added sprite was drawn on.
TEST_F(BuiltinGoldenTest, SpritesAddedFromAFileAndGrabbedFromASurfaceMatchIt) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quadrants_" + std::to_string(::getpid()) + ".png");
    std::vector<uint8_t> rgba;
    for (uint32_t p : Quadrants()) rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 0xFF});
    ASSERT_TRUE(write_png_file(file.c_str(), rgba.data(), 32, 32));
    const double added = CallNumber("sprite_add", {file.c_str(), 1, 0, 0, 16, 16});
    std::filesystem::remove(file);
    ASSERT_GE(added, 0);
    ASSERT_NE(added, m_sprite);
    SpritesDraw(int32_t(added));
    ExpectGolden("sprites", BackBuffer());

    const double surface = CallNumber("surface_create", {32, 32});
    ASSERT_EQ(CallNumber("surface_set_target", {surface}), 1);
    GR_Draw_Clear(0x00000000u);
    Call("draw_sprite", {added, 0, 16, 16});
    ASSERT_EQ(CallNumber("surface_reset_target", {}), 1);
    const double grabbed = CallNumber("sprite_create_from_surface", {surface, 0, 0, 32, 32, 0, 0, 16, 16});
    ASSERT_GE(grabbed, 0);
    ASSERT_EQ(Sprite_Data(int32_t(grabbed))->frame_count, 1);
    GR_Draw_Clear(0xFF202020u);
    SpritesDraw(int32_t(grabbed));
    ExpectGolden("sprites", BackBuffer());
}

} // namespace
