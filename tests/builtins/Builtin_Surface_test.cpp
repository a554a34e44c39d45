// Surface built-ins: the life of a surface id, the checked resize, the target stack, pixels read
// back, copies that overhang, the drawing variants, PNG files, and the reports of bad ids.
#include "Draw_TestSupport.h"

#include "builtins/Builtin_Direct_Draw.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Texture.h"
#include "render/AppSurface_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace {

using draw_test::Drawn;

// Each test runs against global renderer state: the surface store, the target stack, the
// application surface record and its pending resize request. SetUp keeps a copy of that record and
// TearDown undoes the rest, so a test may overwrite any of them, even when an assertion ends it
// early.
class SurfaceBuiltins : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        m_savedApp = g_ApplicationSurface;
    }
    void TearDown() override {
        // Targets are popped until the call returns false, that is until the stack is empty. This
        // comes before GR_Surface_FreeAll so that no freed surface is still set as a target, even
        // if a test stopped halfway through its nesting.
        while (GR_Surface_ResetTarget()) {
        }
        // Both values outlive the fixture object; a request left pending here would be seen by the
        // next test that looks at resize_pending.
        AppSurface_Settings().resize_pending = false;
        Variable_GlobalState().application_surface = -1;
        g_ApplicationSurface = m_savedApp;
        GR_Surface_FreeAll();
        DrawBuiltinTest::TearDown();
    }
    double Create(double w, double h) { return CallNumber(m_list, "surface_create", draw_test::Numbers({w, h})); }
    double Number(const char* name, std::vector<double> args) {
        return CallNumber(m_list, name, draw_test::Numbers(args));
    }
    // Fills a surface with one colour (bytes B, G, R, A per pixel given as 0xAARRGGBB).
    void Fill(int32_t id, const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
        STexture* texture = GR_Texture_Get(GR_Surface_GetTexture(id));
        // A failed assertion leaves only this helper, not the test that called it. The pixel
        // vector must hold at least width * height entries, because only its pointer is passed on.
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(GR_WriteTexture(reinterpret_cast<const uint8_t*>(pixels.data()), texture, 0, 0, width, height));
    }

    const BuiltinImplList m_list = Surface_Builtins();
    SApplicationSurface m_savedApp;
};

TEST_F(SurfaceBuiltins, IdsLiveUntilFreedAndAreNotReused) {
    const double id = Create(100, 50);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Number("surface_exists", {id}), 1);
    EXPECT_EQ(Number("surface_get_width", {id}), 100);
    EXPECT_EQ(Number("surface_get_height", {id}), 50);
    Run(m_list, "surface_free", {id});
    EXPECT_EQ(Number("surface_exists", {id}), 0);
    // A freed id gives -1 for both sides and a pointer of -1 for its texture, and none of these
    // queries writes a report, which the empty-report check below confirms.
    EXPECT_EQ(Number("surface_get_width", {id}), -1);
    EXPECT_EQ(Number("surface_get_height", {id}), -1);
    RValue texture = Call(m_list, "surface_get_texture", draw_test::Numbers({id}));
    // The result is a pointer value and not a real, so it is fetched with Call and its kind is
    // checked before the payload is read.
    EXPECT_EQ(texture.kind, VALUE_PTR);
    EXPECT_EQ(intptr_t(texture.ptr), -1);
    // A script that still holds the freed id must not end up addressing a surface created later.
    EXPECT_NE(Create(10, 10), id);
    EXPECT_TRUE(Reports().empty());
    // This call comes last because it does write a report, which would spoil the check that the
    // earlier calls were silent.
    EXPECT_EQ(Number("surface_create_ext", {1, 1, 1}), -1);
    EXPECT_TRUE(Reported("surface_create_ext() not supported"));
}

TEST_F(SurfaceBuiltins, ResizeChecksBothSidesAlike) {
    const double id = Create(32, 32);
    const struct {
        double id, width, height, result;
        const char* report;
    } cases[] = {
        {id, 0, 10, 0, "Invalid surface dimensions"}, // a zero side is refused on either axis
        {id, 10, 0, 0, "Invalid surface dimensions"},
        {id, 8193, 10, 0, "Invalid surface dimensions"},
        {id, 10, 8193, 0, "Invalid surface dimensions"},
        {id + 40, 10, 10, 0, "Surface does not exist"},
        {id, 64, 16, 1, nullptr},
    };
    for (const auto& c : cases) {
        // Without clearing, the report of an earlier row could satisfy the check of a later one,
        // as three of the rows share their text with the first.
        m_consoles.error.text.clear();
        EXPECT_EQ(Number("surface_resize", {c.id, c.width, c.height}), c.result) << c.width << "x" << c.height;
        if (c.report != nullptr) {
            EXPECT_TRUE(Reported(c.report)) << c.width << "x" << c.height;
            // A refused resize leaves the old size in place. The check can expect 32 on every
            // refused row only because the one accepted row stands last in the table.
            EXPECT_EQ(Number("surface_get_width", {id}), 32);
        } else {
            EXPECT_TRUE(Reports().empty());
        }
    }
    // The accepted size is not square, so swapped sides would show here.
    EXPECT_EQ(Number("surface_get_width", {id}), 64);
    EXPECT_EQ(Number("surface_get_height", {id}), 16);
}

TEST_F(SurfaceBuiltins, ApplicationSurfaceResizeIsOnlyRequested) {
    const double id = Create(640, 480);
    // From here on the created surface counts as the application surface, which changes what
    // resizing and freeing do to it.
    g_ApplicationSurface = {int32_t(id), 640, 480};
    EXPECT_EQ(Number("surface_resize", {id, 800, 600}), 1);
    // The call answers 1 although the width is still 640: the wanted size is only stored, together
    // with the pending flag, and the surface itself is left alone.
    EXPECT_EQ(Number("surface_get_width", {id}), 640);
    ASSERT_TRUE(AppSurface_Settings().resize_pending);
    EXPECT_EQ(AppSurface_Settings().requested_width, 800);
    EXPECT_EQ(AppSurface_Settings().requested_height, 600);
    Run(m_list, "surface_free", {id}); // never freed here
    EXPECT_EQ(Number("surface_exists", {id}), 1);
}

TEST_F(SurfaceBuiltins, TheApplicationSurfaceCanBeResizedBeforeTheRoomPassMadeIt) {
    // At Game Start the pass has made no surface yet and `application_surface` reads -1.
    g_ApplicationSurface.id = kNoApplicationSurface;
    Variable_GlobalState().application_surface = -1;
    // The id -1 is accepted because it equals the current value of application_surface, and the
    // request is recorded just as it is for an existing surface.
    EXPECT_EQ(Number("surface_resize", {-1, 1280, 960}), 1);
    EXPECT_TRUE(Reports().empty());
    ASSERT_TRUE(AppSurface_Settings().resize_pending);
    EXPECT_EQ(AppSurface_Settings().requested_width, 1280);
    // Another id that names no surface is still an error.
    EXPECT_EQ(Number("surface_resize", {7, 64, 64}), 0);
    EXPECT_TRUE(Reported("Surface does not exist"));
}

TEST_F(SurfaceBuiltins, TargetsNestEightDeep) {
    const double id = Create(16, 16);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Number("surface_set_target", {id}), 1) << i;
    EXPECT_TRUE(Reports().empty());
    // The ninth target is refused with 0 and a report, since the eight entries of the stack are in
    // use.
    EXPECT_EQ(Number("surface_set_target", {id}), 0);
    EXPECT_TRUE(
        Reported("surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
    // Exactly eight pops succeed, which shows that the refused ninth target was not pushed. One
    // more pop finds the stack empty and answers 0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Number("surface_reset_target", {}), 1) << i;
    EXPECT_EQ(Number("surface_reset_target", {}), 0);
    // The direct form works on the same stack as the built-in: the target it sets is the current
    // one at index 0, and surface_reset_target takes it off again.
    EXPECT_TRUE(Direct_surface_set_target(int32_t(id)));
    EXPECT_EQ(GR_Surface_TargetId(0), int32_t(id));
    EXPECT_EQ(Number("surface_reset_target", {}), 1);
    // A missing surface is refused without a report.
    EXPECT_FALSE(Direct_surface_set_target(int32_t(id) + 9));
    EXPECT_EQ(Number("surface_set_target_ext", {1, id + 9}), 0);
    // Reports add up over the whole test, so a count of one also proves that the pop from the
    // empty stack and both attempts with a missing surface stayed silent.
    EXPECT_EQ(Reports().size(), 1u); // the full stack's report only
}

TEST_F(SurfaceBuiltins, PixelsReadBackInScriptOrder) {
    const double id = Create(4, 2);
    // Pixel (1, 0): red 0x11, green 0x22, blue 0x33, alpha 0x80; (0, 1) opaque white.
    std::vector<uint32_t> pixels(8, 0);
    // The index is y * width + x, so with a width of 4 entry 1 is pixel (1, 0) and entry 4 is
    // pixel (0, 1).
    pixels[1] = 0x80112233u;
    pixels[4] = 0xFFFFFFFFu;
    Fill(int32_t(id), pixels, 4, 2);
    const struct {
        // Script order swaps red and blue: the stored 0x80112233 reads as 0x80332211 from the ext
        // form and as 0x332211 from the plain one, which drops alpha. Opaque white must come back
        // as the positive 4294967295, not as -1.
        double x, y, ext, plain;
    } cases[] = {{1, 0, double(0x80332211u), 0x332211},
                 {0, 1, 4294967295.0, 16777215},
                 {3, 1, 0, 0},
                 {4, 0, 0, 0},
                 {-1, 0, 0, 0},
                 {0, 2, 0, 0}};
    // The last three rows lie just outside the 4 x 2 surface, at x = 4, x = -1 and y = 2. They
    // read 0 without a report, unlike a missing surface, which reads 0 with one.
    for (const auto& c : cases) {
        EXPECT_EQ(Number("surface_getpixel_ext", {id, c.x, c.y}), c.ext) << c.x << "," << c.y;
        EXPECT_EQ(Number("surface_getpixel", {id, c.x, c.y}), c.plain) << c.x << "," << c.y;
    }
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Number("surface_getpixel", {id + 5, 0, 0}), 0);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(SurfaceBuiltins, CopiesMoveAlongWhenTheyOverhang) {
    const double a = Create(20, 1), b = Create(20, 1);
    std::vector<uint32_t> ramp(20);
    // Every pixel is opaque and carries its own x position in the low byte, which is blue, so a
    // pixel read from the target tells which source column it came from.
    for (uint32_t i = 0; i < 20; ++i) ramp[i] = 0xFF000000u | i;
    Fill(int32_t(b), ramp, 20, 1);
    // Placed at -10, the source loses its first ten columns: columns 10 to 19 land on 0 to 9.
    // Pixel 0 therefore reads 10 and pixel 9 reads 19, while pixel 10 is not written and still
    // reads 0.
    Run(m_list, "surface_copy", {a, -10, 0, b});
    EXPECT_EQ(Number("surface_getpixel", {a, 0, 0}), double(10u << 16)); // blue channel holds the index
    EXPECT_EQ(Number("surface_getpixel", {a, 9, 0}), double(19u << 16));
    EXPECT_EQ(Number("surface_getpixel_ext", {a, 10, 0}), 0);
    // Three columns starting at source x = 2 go to x = 15, 16 and 17, so the middle one at 16
    // holds index 3.
    Run(m_list, "surface_copy_part", {a, 15, 0, b, 2, 0, 3, 1});
    EXPECT_EQ(Number("surface_getpixel", {a, 16, 0}), double(3u << 16));
    EXPECT_TRUE(Reports().empty());
    Run(m_list, "surface_copy", {a, 0, 0, b + 7});
    EXPECT_TRUE(Reported("Trying to use non-existing surface."));
}

TEST_F(SurfaceBuiltins, DrawingVariantsDrawWhatTheSurfaceDraws) {
    const int32_t id = int32_t(Create(32, 16));
    // An alpha other than 1 separates two groups: the stretched, part and tiled forms without an
    // alpha argument must pick up this 0.4, while the ext and general forms must use their own
    // argument alone.
    GR_Draw_SetAlpha(0.4f);
    // Take hands over what has been recorded so far; this call drops anything drawn before the
    // first case.
    Take();
    const struct {
        const char* name;
        std::vector<double> args;
        // The same drawing made through the renderer directly, with the arguments where the
        // built-in should put them and the defaults it should fill in, such as a scale of 1 and
        // white.
        std::function<void()> expected;
    } cases[] = {
        {"draw_surface", {double(id), 3.5, 4.5}, [id] { GR_Surface_Draw(id, 3.5f, 4.5f); }},
        {"draw_surface_ext",
         {double(id), 3, 4, 2, 0.5, 30, 0x0000FF, 0.7},
         [id] { GR_Surface_DrawExt(id, 3, 4, 2, 0.5f, 30, 0xFF, 0.7f); }},
        {"draw_surface_stretched",
         {double(id), 3, 4, 50, 60},
         [id] { GR_Surface_DrawStretched(id, 3, 4, 50, 60, 0xFFFFFF, 0.4f); }},
        {"draw_surface_stretched_ext",
         {double(id), 3, 4, 50, 60, 0x00FF00, 0.2},
         [id] { GR_Surface_DrawStretched(id, 3, 4, 50, 60, 0xFF00, 0.2f); }},
        {"draw_surface_part",
         {double(id), 1, 2, 8, 4, 30, 40},
         [id] { GR_Surface_DrawPart(id, 1, 2, 8, 4, 30, 40, 1, 1, 0xFFFFFF, 0.4f); }},
        {"draw_surface_part_ext",
         {double(id), 1, 2, 8, 4, 30, 40, 2, 3, 0xFF0000, 0.9},
         [id] { GR_Surface_DrawPart(id, 1, 2, 8, 4, 30, 40, 2, 3, 0xFF0000, 0.9f); }},
        {"draw_surface_general",
         {double(id), 1, 2, 8, 4, 30, 40, 2, 3, 45, 1, 2, 3, 4, 0.5},
         [id] { GR_Surface_DrawGeneral(id, 1, 2, 8, 4, 30, 40, 2, 3, 45, 1, 2, 3, 4, 0.5f); }},
        {"draw_surface_tiled",
         {double(id), 3, 4},
         [id] { GR_Surface_DrawTiled(id, 3, 4, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 0.4f); }},
        {"draw_surface_tiled_ext",
         {double(id), 3, 4, 2, 2, 0xFF, 0.3},
         [id] { GR_Surface_DrawTiled(id, 3, 4, 2, 2, true, true, 0, 0, 0, 0, 0xFF, 0.3f); }},
    };
    for (const auto& c : cases) {
        Run(m_list, c.name, c.args);
        const std::vector<Drawn> drawn = Take();
        c.expected();
        const std::vector<Drawn> wanted = Take();
        // Two empty recordings would compare equal, so the reference call must have drawn
        // something before the comparison means anything.
        ASSERT_FALSE(wanted.empty()) << c.name;
        EXPECT_TRUE(drawn == wanted) << c.name;
    }
    GR_Draw_SetAlpha(1.0f);
    EXPECT_TRUE(Reports().empty());
    // With a missing surface the built-in reports once and draws nothing.
    Run(m_list, "draw_surface_part", {double(id + 3), 0, 0, 4, 4, 0, 0});
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(Reported("Trying to use non-existing surface."));
    EXPECT_TRUE(Take().empty());
}

// Width and height from a PNG file's header.
bool PngSize(const std::string& path, uint32_t* width, uint32_t* height) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The 8-byte signature, the length and type of the first chunk (4 bytes each) and the two
    // 4-byte sizes make 24 bytes. A file that does not exist yields no bytes and ends here too,
    // which is how the test detects that nothing was written.
    if (bytes.size() < 24) return false;
    // PNG stores its numbers with the highest byte first, so the word is put together byte by
    // byte.
    auto word = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    *width = word(16);
    *height = word(20);
    return true;
}

TEST_F(SurfaceBuiltins, SavedFilesKeepTheRequestedSize) {
    const double id = Create(20, 10);
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/surface_save_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string whole = std::string(folder) + "/whole.png", part = std::string(folder) + "/part.png",
                      none = std::string(folder) + "/none.png";
    std::vector<RValue> args = {make_real(id), make_string(whole.c_str())};
    RValue r = Call(m_list, "surface_save", std::move(args));
    RValue_Free(r);
    // Starting at (15, 5), only 5 x 5 pixels of the 20 x 10 surface lie inside the 10 x 8 area,
    // yet the file must have the full 10 x 8.
    args = {make_real(id), make_string(part.c_str()), make_real(15), make_real(5), make_real(10), make_real(8)};
    r = Call(m_list, "surface_save_part", std::move(args));
    RValue_Free(r);
    args = {make_real(id), make_string(none.c_str()), make_real(25), make_real(0), make_real(10), make_real(8)};
    r = Call(m_list, "surface_save_part", std::move(args));
    RValue_Free(r);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(whole, &w, &h));
    EXPECT_EQ(w, 20u);
    EXPECT_EQ(h, 10u);
    ASSERT_TRUE(PngSize(part, &w, &h));
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(h, 8u);
    EXPECT_FALSE(PngSize(none, &w, &h)); // wholly outside: nothing written
    // rmdir removes only an empty folder, so both files have to go first.
    std::remove(whole.c_str());
    std::remove(part.c_str());
    rmdir(folder);
}

} // namespace
