// Sprite and background drawing built-ins and their fast entries: each draws what the sprite or
// background operation draws with its arguments converted, picks the sub-image by the rules of
// its path (floor for built-ins, truncation for fast entries) and reports bad sprites.
#include "Draw_TestSupport.h"

#include "builtins/Builtin_Colour.h"
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Families.h"
#include "core/Compiled_Code.h"
#include "core/Function_Table.h"
#include "gfx/GR_Transform.h"
#include "resources/Background_Class.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Draw.h"
#include "world/Instance_Class.h"
#include "world/Instance_Drawn.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using draw_test::Drawn;

// Holds one three-frame sprite and one coloured background, rebuilt for each test. A test runs a
// built-in, takes what the device recorded, makes the drawing call it should equal, takes again
// and compares. The two takes must not be merged, since Take() is what separates one drawing from
// the next.
class SpriteDrawBuiltins : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // One uint32_t per pixel, hence the byte count of size() * 4 passed below.
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        m_page =
            GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        ASSERT_GE(m_page, 0);
        // The entries differ only in their first field (0, 16, 32), which makes the frames
        // distinguishable: drawing the wrong sub-image changes the recorded vertices.
        for (int16_t i = 0; i < 3; ++i)
            m_entries[i] = TPageEntry{int16_t(i * 16), 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(m_page)};
        m_index = Sprite_AddEmpty();
        m_sprite = Sprite_Data(m_index);
        m_sprite->width = m_sprite->height = 16;
        m_sprite->origin_x = 8;
        m_sprite->origin_y = 4;
        m_sprite->frame_count = 3;
        // The sprite gets pointers into m_entries, not copies, so the array has to stay in place
        // for as long as the sprite can be drawn.
        m_sprite->page_entries = {&m_entries[0], &m_entries[1], &m_entries[2]};
        // Takes no arguments and so works from what the sprite already holds; keep it after the
        // size and origin are set.
        m_sprite->bounding_radius = m_sprite->ComputeBoundingRadius();
        m_background = Background_AddEmpty();
        CBackground* background = Background_Data(m_background);
        background->CreateColour(16, 8, 0x00FF00, true);
        background->CreateTexture();
        background->MakePageEntry();
        // The view runs from 0 to 400 both ways. With culling left on below, a drawing well
        // outside it records nothing, which the call table test relies on for its x of 1e39.
        g_GRTransform.viewBounds[0] = g_GRTransform.viewBounds[1] = 0;
        g_GRTransform.viewBounds[2] = g_GRTransform.viewBounds[3] = 400;
        g_GRTransform.viewChanged = false;
        g_GRTransform.mode3D = false;
        Sprite_SetNoCulling(false);
        // Built-ins without an alpha argument use this current alpha, which is why their expected
        // calls pass 0.6f. A value other than 1 shows up a built-in that ignores it.
        GR_Draw_SetAlpha(0.6f);
        m_self = std::make_unique<CInstance>(0.0f, 0.0f, 100001, -1, false);
        // Discards whatever the setup itself recorded, so that the first comparison starts from an
        // empty record.
        Take();
    }
    void TearDown() override {
        // The instance goes before the base class takes down the systems it was created under.
        m_self.reset();
        // The hooks are shared by the whole program. Reading them, resetting only spriteDraw and
        // storing them back removes what a test installed and leaves the other hooks as they were.
        ResourcesHooks resources = Resources_Hooks();
        resources.spriteDraw = Sprite_DrawHooks{};
        Resources_SetHooks(resources);
        GR_Draw_SetAlpha(1.0f);
        DrawBuiltinTest::TearDown();
    }
    // Runs the built-in on self, then the expected drawing, and compares what each drew.
    void ExpectSame(const char* name, const std::vector<double>& args, const std::function<void()>& expected) {
        Run(m_list, name, args, m_self.get());
        // Taken before expected() runs; otherwise both drawings would end up in one list.
        const std::vector<Drawn> drawn = Take();
        expected();
        const std::vector<Drawn> wanted = Take();
        // Two empty lists compare equal, so a culled or refused drawing would pass unnoticed
        // without this check. The ASSERT leaves only this helper, and the calling test goes on to
        // its next row.
        ASSERT_FALSE(wanted.empty()) << name;
        EXPECT_TRUE(drawn == wanted) << name;
    }

    // Run looks the built-in up by name in this list, so most tests need no function table.
    const BuiltinImplList m_list = SpriteDraw_Builtins();
    int32_t m_page = -1;
    TPageEntry m_entries[3]{};
    int32_t m_index = -1;
    // Borrowed from Sprite_Data for m_index; the fixture does not delete it.
    CSprite* m_sprite = nullptr;
    int32_t m_background = -1;
    std::unique_ptr<CInstance> m_self;
};

// The colour expected from built-ins that take no colour argument.
constexpr uint32_t kSpriteDrawWhite = 0xFFFFFF;

// Arguments go in as doubles, as a script passes them, and the expected call gets the float or
// integer each should become: 30.3 must arrive as 30.3f. Where a variant has no scale, colour or
// alpha argument, the expected call spells out scale 1, white and the current alpha 0.6.
TEST_F(SpriteDrawBuiltins, EachSpriteVariantDrawsWhatTheSpriteDraws) {
    CSprite* s = m_sprite;
    const double spr = m_index;
    ExpectSame("draw_sprite", {spr, 1, 30.3, 40.7}, [s] { s->DrawSimple(1, 30.3f, 40.7f); });
    ExpectSame("draw_sprite_ext", {spr, 2, 30.3, 40.7, 1.5, -2, 33.3, 0x123456, 0.4},
               [s] { s->Draw(2, 30.3f, 40.7f, 1.5f, -2, 33.3f, 0x123456, 0.4f); });
    // The position built-in takes -1 as it is: the last frame once wrapped.
    ExpectSame("draw_sprite_pos", {spr, -1, 1, 2, 30, 3, 31, 29, 2, 33, 0.3},
               [s] { s->DrawPos(2, 1, 2, 30, 3, 31, 29, 2, 33, kSpriteDrawWhite, 0.3f); });
    ExpectSame("draw_sprite_part", {spr, 0, 2, 3, 9.5, 7, 50, 60},
               [s] { s->DrawPart(0, 2, 3, 9.5f, 7, 50, 60, 1, 1, kSpriteDrawWhite, 0.6f); });
    ExpectSame("draw_sprite_part_ext", {spr, 1, 2, 3, 9, 7, 50, 60, 2, 3, 0xABCDEF, 0.5},
               [s] { s->DrawPart(1, 2, 3, 9, 7, 50, 60, 2, 3, 0xABCDEF, 0.5f); });
    // Sub-image 7 wraps round the three frames: 7 mod 3 is 1, the frame in the expected call. The
    // four corner colours differ, so exchanging two of them would change the vertices.
    ExpectSame("draw_sprite_general",
               {spr, 7, 2, 3, 9, 7, 50, 60, 2, 3, 15, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0.9},
               [s] { s->DrawGeneral(1, 2, 3, 9, 7, 50, 60, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.9f); });
    ExpectSame("draw_sprite_stretched", {spr, 0, 10, 20, 40.5, 30},
               [s] { s->DrawStretched(0, 10, 20, 40.5f, 30, kSpriteDrawWhite, 0.6f); });
    ExpectSame("draw_sprite_stretched_ext", {spr, 0, 10, 20, 40, 30, 0x445566, 0.2},
               [s] { s->DrawStretched(0, 10, 20, 40, 30, 0x445566, 0.2f); });
    ExpectSame("draw_sprite_tiled", {spr, 2, 5, 6},
               [s] { s->DrawTiled(2, 5, 6, 1, 1, true, true, 0, 0, 0, 0, kSpriteDrawWhite, 0.6f); });
    ExpectSame("draw_sprite_tiled_ext", {spr, 2, 5, 6, 2, 3, 0x445566, 0.7},
               [s] { s->DrawTiled(2, 5, 6, 2, 3, true, true, 0, 0, 0, 0, 0x445566, 0.7f); });
    // Valid sprites must draw without a single report; the comparisons above would not notice one.
    EXPECT_TRUE(Reports().empty());
}

// The same scheme for the 16 by 8 background made in SetUp. There is no sub-image argument, so the
// position or source rectangle follows the index directly.
TEST_F(SpriteDrawBuiltins, EachBackgroundVariantDrawsWhatTheBackgroundDraws) {
    CBackground* b = Background_Data(m_background);
    const double bg = m_background;
    ExpectSame("draw_background", {bg, 3.5, 4.25}, [b] { b->Draw(3.5f, 4.25f); });
    ExpectSame("draw_background_ext", {bg, 3, 4, 2, 0.5, 90, 0x0000FF, 0.3},
               [b] { b->DrawExt(3, 4, 2, 0.5f, 90, 0xFF, 0.3f); });
    ExpectSame("draw_background_stretched", {bg, 3, 4, 50, 60},
               [b] { b->DrawStretched(3, 4, 50, 60, kSpriteDrawWhite, 0.6f); });
    ExpectSame("draw_background_stretched_ext", {bg, 3, 4, 50, 60, 0x0000FF, 0.3},
               [b] { b->DrawStretched(3, 4, 50, 60, 0xFF, 0.3f); });
    // The source rectangle, 8 by 4 from (1, 2), lies inside the 16 by 8 background.
    ExpectSame("draw_background_part", {bg, 1, 2, 8, 4, 30, 40},
               [b] { b->DrawPart(1, 2, 8, 4, 30, 40, 1, 1, kSpriteDrawWhite, 0.6f); });
    ExpectSame("draw_background_part_ext", {bg, 1, 2, 8, 4, 30, 40, 2, 3, 0x0000FF, 0.3},
               [b] { b->DrawPart(1, 2, 8, 4, 30, 40, 2, 3, 0xFF, 0.3f); });
    // The colours 1 to 4 are nearly black but distinct, which is enough to tell the corners apart
    // in the recorded vertices.
    ExpectSame("draw_background_general", {bg, 1, 2, 8, 4, 30, 40, 2, 3, 45, 1, 2, 3, 4, 0.5},
               [b] { b->DrawGeneral(1, 2, 8, 4, 30, 40, 2, 3, 45, 1, 2, 3, 4, 0.5f); });
    ExpectSame("draw_background_tiled", {bg, 3, 4},
               [b] { b->DrawTiled(3, 4, 1, 1, true, true, 0, 0, 0, 0, kSpriteDrawWhite, 0.6f); });
    ExpectSame("draw_background_tiled_ext", {bg, 3, 4, 2, 2, 0x0000FF, 0.3},
               [b] { b->DrawTiled(3, 4, 2, 2, true, true, 0, 0, 0, 0, 0xFF, 0.3f); });
    EXPECT_TRUE(Reports().empty());
}

// Registers the families for a header of that mode (which the built-ins then read), and drops
// the function table again afterwards.
class HeaderMode {
public:
    // Any earlier table is dropped first, so the registration starts from an empty one. The result
    // goes into ok because a gtest ASSERT contains a return statement and cannot be used in a
    // constructor.
    explicit HeaderMode(bool version2) {
        Function_Free();
        BuiltinContext context;
        context.version2 = version2;
        ok = InitVTLFunctions(context);
    }
    // Freeing the table does not bring the mode back, so the families are registered once more
    // with a default context, and that second table is then dropped too. Without the middle step
    // later tests would still run in the mode chosen here.
    ~HeaderMode() {
        Function_Free();
        InitVTLFunctions(BuiltinContext{});
        Function_Free();
    }
    bool ok = false;
};

// In this mode the index given to a background built-in names a sprite, so m_index is passed and
// the sprite's own drawing at sub-image 0 is expected.
TEST_F(SpriteDrawBuiltins, Version2BackgroundsAreSpritesDrawnAtFrameZero) {
    // Must live to the end of the test: the built-ins read the mode when they run, and the
    // destructor changes it back.
    HeaderMode mode(true);
    ASSERT_TRUE(mode.ok);
    CSprite* s = m_sprite;
    ExpectSame("draw_background", {double(m_index), 30, 40}, [s] { s->DrawSimple(0, 30, 40); });
    ExpectSame("draw_background_ext", {double(m_index), 30, 40, 2, 2, 10, 0xFF, 0.5},
               [s] { s->Draw(0, 30, 40, 2, 2, 10, 0xFF, 0.5f); });
    ExpectSame("draw_background_part_ext", {double(m_index), 1, 1, 8, 8, 30, 40, 2, 2, 0xFF, 0.5},
               [s] { s->DrawPart(0, 1, 1, 8, 8, 30, 40, 2, 2, 0xFF, 0.5f); });
    // The background of the same index is not what is drawn; a missing sprite is reported.
    Run(m_list, "draw_background", {double(m_background + 7), 1, 1});
    // The report still speaks of a background, although the index was looked up among the sprites.
    EXPECT_TRUE(Reported("Trying to draw non-existing background."));
    EXPECT_TRUE(Take().empty());
}

// Sub-image -1 stands for the instance's image_index, and the two paths round it differently. They
// part only below zero: -0.5 floors to -1, which wraps to frame 2, but truncates to 0. Above zero
// they agree: 4.2 becomes 4 either way and wraps to frame 1.
TEST_F(SpriteDrawBuiltins, NegativeSubImageIsFlooredByBuiltinsAndTruncatedByFastEntries) {
    CSprite* s = m_sprite;
    const struct {
        float image_index;
        int32_t builtinFrame, directFrame;
    } cases[] = {{2.7f, 2, 2}, {-0.5f, 2, 0}, {1.0f, 1, 1}, {4.2f, 1, 1}};
    for (const auto& c : cases) {
        m_self->image_index = c.image_index;
        // Capturing by reference is fine here, as ExpectSame calls the lambda before it returns.
        ExpectSame("draw_sprite", {double(m_index), -1, 20, 20}, [&] { s->DrawSimple(c.builtinFrame, 20, 20); });
        Direct_draw_sprite(m_self.get(), m_index, -1, 20, 20);
        const std::vector<Drawn> direct = Take();
        s->DrawSimple(c.directFrame, 20, 20);
        EXPECT_TRUE(direct == Take()) << c.image_index;
    }
}

// Here the fast entry runs first and the built-in is compared with it. Sub-images are zero or
// more, so the different rounding of a negative one does not come into play.
TEST_F(SpriteDrawBuiltins, FastEntriesDrawAsTheirBuiltins) {
    const struct {
        std::vector<double> args;
        std::function<void(CInstance*)> direct;
        const char* name;
    } cases[] = {
        {{double(m_index), 1, 30, 40, 2, 3, 45, 0x0000FF, 0.5},
         [this](CInstance* self) { Direct_draw_sprite_ext(self, m_index, 1, 30, 40, 2, 3, 45, 0xFF, 0.5f); },
         "draw_sprite_ext"},
        {{double(m_index), 2, 30, 40},
         [this](CInstance* self) { Direct_draw_sprite(self, m_index, 2, 30, 40); },
         "draw_sprite"},
        {{double(m_index), 0, 1, 2, 9, 7, 30, 40},
         [this](CInstance* self) { Direct_draw_sprite_part(self, m_index, 0, 1, 2, 9, 7, 30, 40); },
         "draw_sprite_part"},
    };
    for (const auto& c : cases) {
        c.direct(m_self.get());
        const std::vector<Drawn> direct = Take();
        // Makes sure the fast entry drew something, since two empty results would also match.
        ASSERT_FALSE(direct.empty()) << c.name;
        Run(m_list, c.name, c.args, m_self.get());
        EXPECT_TRUE(direct == Take()) << c.name;
    }
}

// Compiled code's draws through the call table, as the program runs them, against the fast
// entries that take the same numbers: the same quads (vertices, colours, texture) under the same
// blend state, the same reports, for numbers each argument reader converts in its own way.
TEST_F(SpriteDrawBuiltins, NumberFastEntriesDrawAsTheBuiltInsThroughTheCallTable) {
    // The values are positions in the call table, so their order must match names below:
    // draw_sprite_ext is 0 and draw_set_blend_mode is 1.
    enum class SpriteDrawSlot : int32_t { draw_sprite_ext, draw_set_blend_mode };
    Function_Free();
    // Compiled calls find functions through the function table, so both families are registered by
    // hand before the names can be resolved.
    for (const BuiltinImplList& list : {SpriteDraw_Builtins(), Colour_Builtins()})
        for (size_t i = 0; i < list.count; ++i) Function_Add(list.rows[i].name, list.rows[i].function, -1, 1);
    const char* const names[] = {"draw_sprite_ext", "draw_set_blend_mode"};
    ASSERT_TRUE(Compiled_ResolveCallTable(names, 2));
    // The slot is a position in the call table; the id is what that name resolved to, and the
    // Serves checks take the id.
    const int32_t drawId = Compiled_CallTableId(0), blendId = Compiled_CallTableId(1);
    EXPECT_TRUE(Direct_draw_sprite_ext_Serves(drawId));
    EXPECT_TRUE(Direct_draw_set_blend_mode_Serves(blendId));
    EXPECT_FALSE(Direct_draw_sprite_ext_Serves(blendId));
    EXPECT_FALSE(Direct_draw_set_blend_mode_Serves(drawId));
    // A fast entry must also decline an id that stands for no function.
    EXPECT_FALSE(Direct_draw_sprite_ext_Serves(-1));

    // Everything drawn since the last take, with the texture and the render states (blend) of each draw.
    struct StatedDraw {
        Drawn drawn;
        // Compared by address: both paths have to use the very same texture, not one that looks
        // alike.
        const void* texture;
        std::vector<uint32_t> states;
        bool operator==(const StatedDraw&) const = default;
    };
    const auto takeWithStates = [this] {
        // Quads still waiting in the batch reach the device only on a flush; without it they would
        // be missing here and turn up in the next take.
        GR_Batch_Flush();
        std::vector<StatedDraw> out;
        for (const gfx::RecordedDraw& d : m_device->Draws())
            out.push_back({{int32_t(d.kind), d.primitiveCount, d.stride, d.vertices},
                           d.texture,
                           std::vector<uint32_t>(std::begin(d.renderStates), std::end(d.renderStates))});
        // The draws have been copied into out, so the record can be emptied for the next take.
        m_device->ClearRecord();
        return out;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double spr = m_index;
    // Each row sets image_index and the blend mode besides the nine arguments. Row three has
    // sub-image -1 and image_index -1.5: floored to -2, it wraps to frame 1. In row four -0.5
    // truncates to 0, which is no longer negative, so frame 0 is drawn and image_index 2.5 is
    // ignored.
    const struct {
        std::vector<double> args; // sprite, sub-image, x, y, xscale, yscale, angle, colour, alpha
        float imageIndex;
        int32_t blend;
        // Whether the row should draw anything, so that two paths which both wrongly draw nothing
        // do not pass.
        bool draws;
    } cases[] = {
        {{spr, 1, 30.3, 40.7, 1.5, -2, 33.3, 0x123456, 0.4}, 0, 0, true},
        {{spr, 2.9, 1.0 / 3, 1e-40, 1, 1, 0, 0xFFFFFF, 1}, 0, 1, true},   // truncated; thirds; tiny
        {{spr, -1, 20, 20, 2, 2, 370.5, 0x336699, 0.25}, -1.5f, 1, true}, // floored image_index: -2
        {{spr, -0.5, 20, 20, 1, 1, -45, 0xFFFFFF, 0.5}, 2.5f, 0, true},   // truncates to 0: frame 0
        {{spr, 1e10, inf, -inf, nan, 3, nan, 0xFF, 0.5}, 1.2f, 1, true},  // out of range: the instance's
        {{spr, nan, 5, 6, 1, 1, 0, -1, 0.5}, 2, 0, true},                 // colour -1: all bits
        {{spr, 4, 5, 6, 1, 1, 0, 1099511627776.0, 2}, 0, 1, true},        // colour past 32 bits
        {{spr + 0.75, 1, 30, 5, 1, 1, 0, 0x808080, 0.5}, 0, 0, true},     // sprite index truncated
        {{spr, 0, 1e39, 5, 1, 1, 0, 0x808080, -0.5}, 0, 0, false},        // x past float range: culled
        {{77, 0, 1, 1, 1, 1, 0, 0, 1}, 0, 1, false},                      // no such sprite: reported
        {{-inf, 0, 1, 1, 1, 1, 0, 0, 1}, 0, 0, spr == 0},                 // sprite 0
    };
    for (const auto& c : cases) {
        m_self->image_index = c.imageIndex;
        const std::vector<double>& a = c.args;
        // Emptied before each path, so that Reports() holds only what that path reported.
        m_consoles.error.text.clear();
        {
            // Both paths make the same three calls in the same order: set the blend mode, draw,
            // set mode 0 again. The last keeps one row's mode out of the next.
            Local result, mode(static_cast<double>(c.blend)), restore(0.0);
            std::vector<Local> args;
            // The vector is complete before its elements are passed on, so growing it cannot
            // invalidate a reference in use.
            for (double v : a) args.emplace_back(v);
            ::Call(m_self.get(), m_self.get(), result, SpriteDrawSlot::draw_set_blend_mode, mode);
            ::Call(m_self.get(), m_self.get(), result, SpriteDrawSlot::draw_sprite_ext, args[0], args[1], args[2],
                   args[3], args[4], args[5], args[6], args[7], args[8]);
            ::Call(m_self.get(), m_self.get(), result, SpriteDrawSlot::draw_set_blend_mode, restore);
        }
        const auto called = takeWithStates();
        const std::vector<std::string> calledReports = Reports();
        m_consoles.error.text.clear();
        Direct_draw_set_blend_mode(c.blend);
        // Takes the raw doubles, including the sprite index, and so has to convert each just as
        // the built-in does with its arguments. In the eighth row spr + 0.75 must still find
        // sprite spr.
        Direct_draw_sprite_ext_real(m_self.get(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        Direct_draw_set_blend_mode(0);
        const auto direct = takeWithStates();
        EXPECT_TRUE(called == direct) << a[0] << " " << a[1] << " " << a[2];
        EXPECT_EQ(Reports(), calledReports) << a[0];
        // In the last row a sprite index of minus infinity reads as 0, so it draws only if the
        // fixture's sprite happens to have index 0.
        EXPECT_EQ(called.empty(), !c.draws) << a[0] << " " << a[2];
    }
    // A function put in the built-in's place is no longer served by the fast entry.
    ASSERT_TRUE(Function_Replace("draw_sprite_ext", [](RValue&, CInstance*, CInstance*, int, RValue*) {}));
    // The id has not changed but the function behind it has. The answer therefore holds only until
    // a replacement, and must not be kept across one.
    EXPECT_FALSE(Direct_draw_sprite_ext_Serves(drawId));
    // The call table was resolved from the function table, so both are dropped for the tests that
    // follow.
    Compiled_ClearCallTable();
    Function_Free();
}

// Each drawing argument comes from the instance: image_index 1.9 selects frame 1, and position,
// scales, angle, blend and alpha are passed on as they are.
TEST_F(SpriteDrawBuiltins, DrawSelfUsesTheInstanceAndMarksItWhileDrawing) {
    m_self->sprite_index = m_index;
    m_self->image_index = 1.9f;
    m_self->x = 50.5f;
    m_self->y = 60.25f;
    m_self->image_xscale = 2;
    m_self->image_yscale = -1;
    m_self->image_angle = 30;
    m_self->image_blend = 0x336699;
    m_self->image_alpha = 0.4f;
    CSprite* s = m_sprite;
    ExpectSame("draw_self", {}, [s] { s->Draw(1, 50.5f, 60.25f, 2, -1, 30, 0x336699, 0.4f); });
    // A skeleton sprite finds its instance through the mark, which is cleared afterwards.
    static CInstance* seen = nullptr;
    // A static keeps its value between runs of the test in one process, so it is cleared. It is
    // static because the hook below captures nothing and can still write to it.
    seen = nullptr;
    ResourcesHooks resources = Resources_Hooks();
    resources.spriteDraw.draw_skeleton = [](CSprite*, int32_t, float, float, float, float, float, uint32_t, float) {
        seen = Draw_DrawingInstance();
    };
    Resources_SetHooks(resources);
    // Set only after the ordinary comparison: from here on the drawing goes to the hook, and
    // m_sprite->Draw would no longer be a plain quad.
    s->kind = SPRITE_KIND_SKELETON;
    Direct_draw_self(m_self.get());
    EXPECT_EQ(seen, m_self.get());
    // A mark left behind would make a later skeleton drawing pick up this instance, or a pointer
    // to one already deleted.
    EXPECT_EQ(Draw_DrawingInstance(), nullptr);
}

TEST_F(SpriteDrawBuiltins, MissingSpritesAndBackgroundsAreReportedAndDrawNothing) {
    // draw_self takes no arguments, so its missing sprite has to come from the instance.
    m_self->sprite_index = 77;
    const struct {
        const char* name;
        std::vector<double> args;
        const char* report;
    } cases[] = {
        {"draw_sprite", {77, 0, 1, 1}, "Trying to draw non-existing sprite."},
        {"draw_sprite_ext", {-1, 0, 1, 1, 1, 1, 0, 0, 1}, "Trying to draw non-existing sprite."},
        {"draw_sprite_pos", {77, 0, 1, 1, 2, 2, 3, 3, 4, 4, 1}, "Trying to draw non-existing sprite."},
        {"draw_sprite_general",
         {77, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1},
         "Trying to draw non-existing sprite."},
        {"draw_sprite_tiled", {77, 0, 1, 1}, "Trying to draw non-existing sprite."},
        {"draw_self", {}, "Trying to draw non-existing sprite."},
        {"draw_background", {9, 1, 1}, "Trying to draw non-existing background."},
        {"draw_background_tiled_ext", {-2, 1, 1, 1, 1, 0, 1}, "Trying to draw non-existing background."},
    };
    for (const auto& c : cases) {
        m_consoles.error.text.clear();
        Run(m_list, c.name, c.args, m_self.get());
        // Exactly one report: a built-in that checked twice, or reported again further down, would
        // fail here.
        EXPECT_EQ(Reports().size(), 1u) << c.name;
        EXPECT_TRUE(Reported(c.report)) << c.name;
        EXPECT_TRUE(Take().empty()) << c.name;
    }
    m_consoles.error.text.clear();
    // The fast entry gives the same report as the built-in it stands in for.
    Direct_draw_sprite_ext(m_self.get(), 77, 0, 1, 1, 1, 1, 0, 0, 1);
    EXPECT_TRUE(Reported("Trying to draw non-existing sprite."));
}

// These operations cut or bend a frame's quad, and are refused for the two kinds with a report
// that names the built-in and the kind.
TEST_F(SpriteDrawBuiltins, PartBuiltinsRefuseVectorAndSkeletonSprites) {
    ResourcesHooks resources = Resources_Hooks();
    resources.spriteDraw.draw_vector = [](CSprite*, int32_t, float, float, float, float, float, float, float, uint32_t,
                                          float) { GR_Draw_Point(1, 1); };
    Resources_SetHooks(resources);
    const struct {
        int32_t kind;
        const char* name;
        std::vector<double> args;
        const char* report;
    } cases[] = {
        {SPRITE_KIND_VECTOR,
         "draw_sprite_part",
         {0, 0, 0, 0, 4, 4, 1, 1},
         "draw_sprite_part: not supported for vector sprites"},
        {SPRITE_KIND_SKELETON,
         "draw_sprite_part_ext",
         {0, 0, 0, 0, 4, 4, 1, 1, 1, 1, 0, 1},
         "draw_sprite_part_ext: not supported for skeleton based sprites"},
        {SPRITE_KIND_VECTOR,
         "draw_sprite_general",
         {0, 0, 0, 0, 4, 4, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1},
         "draw_sprite_general: not supported for vector sprites"},
        {SPRITE_KIND_SKELETON,
         "draw_sprite_pos",
         {0, 0, 0, 0, 4, 0, 4, 4, 0, 4, 1},
         "draw_sprite_pos: not supported for skeleton based sprites"},
    };
    for (const auto& c : cases) {
        m_sprite->kind = c.kind;
        m_consoles.error.text.clear();
        // The rows hold 0 where the sprite index belongs, because the index is known only at run
        // time. The row is const, so a copy is filled in.
        std::vector<double> args = c.args;
        args[0] = m_index;
        Run(m_list, c.name, args, m_self.get());
        EXPECT_TRUE(Reported(c.report)) << c.name;
        EXPECT_TRUE(Take().empty()) << c.name;
    }
    // The whole-frame built-ins hand a vector sprite to its own drawing.
    m_sprite->kind = SPRITE_KIND_VECTOR;
    Run(m_list, "draw_sprite", {double(m_index), 0, 10, 10}, m_self.get());
    // The single draw is the point made by the hook.
    EXPECT_EQ(Take().size(), 1u);
}

} // namespace
