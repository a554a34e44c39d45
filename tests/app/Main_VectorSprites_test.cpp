// Vector sprites through the program's wiring: ".zos" files added by sprite_add from the save area
// or the game folder, drawn through the hooks the program installs (with the display built-ins'
// antialias switch), refused by the members that only take bitmap sprites, and their shapes used
// by collision_shape, draw_shape and draw_shape_string.
#include "builtins/Draw_TestSupport.h"

#include "app/Main_Graphics.h"
#include "builtins/Builtin_Display.h"
#include "gamefile/GameFile_Vector.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"
#include "platform/File_SaveArea.h"
#include "resources/Resource_Files.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Draw.h"
#include "resources/Sprite_Main.h"
#include "resources/Sprite_VectorDraw.h"
#include "support/Hooks_Edit.h"
#include "world/Run_Main.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Item 7: a 10 x 10 pixel green square from (0, 0); `frames` frames placing it.
std::vector<uint8_t> MainVector_File(int32_t frames) {
    // Coordinates are in twentieths of a pixel, so 200 units make the 10 pixels the tests later
    // read back as the sprite's width. The 7 is the item's id, which the shape built-ins must pass
    // to reach this square.
    gamefile::VectorDef vector;
    vector.items.push_back(gamefile::VectorShapeItem(7, gamefile::VectorSolidFill(0xFF00FF00u),
                                                     gamefile::VectorRectangleMesh(0, 0, 200, 200)));
    vector.bounds = {0, 200, 0, 200};
    // The frames are identical, so the frame count is what tells two files made here apart once
    // they are loaded.
    for (int32_t f = 0; f < frames; ++f) vector.frames.push_back({{0, 200, 0, 200}, {gamefile::VectorPlacementDef{}}});
    return gamefile::EncodeVectorData(vector);
}

// Gives each test its own temporary save and game folders and puts the program's real drawing
// hooks over the base fixture's. Hooks, folders and drawing switches are process-wide, so TearDown
// must put them back or they would leak into later tests.
class MainVectorSprites : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // The copy has to be taken before the wiring call below installs the program's hooks;
        // taken afterwards, TearDown would restore the program's hooks instead of the earlier
        // ones.
        m_hooks = Resources_Hooks().spriteDraw;
        // The program's graphics wiring: the resource file reader and the vector drawing hooks.
        Main_InstallGraphicsRunHooks();
        char pattern[] = "/tmp/main_vector_XXXXXX";
        m_root = ::mkdtemp(pattern);
        std::filesystem::create_directories(m_root + "/save");
        std::filesystem::create_directories(m_root + "/game");
        // Save and game folders are kept apart so that a test can put different files under one
        // name and see which folder is read first.
        LoadSave_SetFolders((m_root + "/save").c_str(), (m_root + "/game").c_str(), nullptr);
        // The tests count vertices, so no sprite may be dropped for lying outside the view.
        Sprite_SetNoCulling(true);
        GR_SetViewport(0, 0, 64, 64);
        GR_SetViewProjection(0, 0, 64, 64, 0);
        // Taking empties the record of drawn batches, so the first count of a test starts from
        // zero.
        Take();
    }
    void TearDown() override {
        // One test leaves the switch on and the level at 0.5; without this reset each square drawn
        // later would count 24 fringe vertices more.
        Do("draw_enable_swf_aa", {0});
        Do("draw_set_swf_aa_level", {1});
        Sprite_SetNoCulling(false);
        // The table is copied, changed in two entries and set as a whole, so its other entries
        // keep their values.
        ResourcesHooks resources = Resources_Hooks();
        resources.readFile = nullptr;
        resources.spriteDraw = m_hooks;
        Resources_SetHooks(resources);
        GfxHooks gfx = Gfx_Hooks();
        gfx.savePathMapper = nullptr;
        Gfx_SetHooks(gfx);
        // Only the frame part of the world hooks is replaced, by a pair of nulls.
        ReplaceWorldHooks(&WorldHooks::frame, {nullptr, nullptr});
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        // With an error code, remove_all reports a failure instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        DrawBuiltinTest::TearDown();
    }
    void Write(const std::string& where, const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the next call reads it.
        std::ofstream(m_root + "/" + where + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Calls a built-in of whichever list has it.
    RValue Result(const char* name, std::vector<RValue> args) { return CallFromLists(m_lists, name, std::move(args)); }
    // A result that is neither real nor bool becomes -9999.5, which equals no sprite id, no -1 and
    // no 0.0, so an undefined result cannot pass for an expected number.
    double Number(const char* name, std::vector<RValue> args) {
        RValue result = Result(name, std::move(args));
        const double number = result.kind == VALUE_REAL || result.kind == VALUE_BOOL ? result.real : -9999.5;
        RValue_Free(result);
        return number;
    }
    void Do(const char* name, const std::vector<double>& numbers) {
        RValue result = Result(name, draw_test::Numbers(numbers));
        RValue_Free(result);
    }
    // Builds the numbers first and then inserts the text at index `at`: With("SCORE", {art, 7, 0},
    // 2) gives art, 7, "SCORE", 0.
    static std::vector<RValue> With(const char* text, const std::vector<double>& numbers, size_t at = 0) {
        std::vector<RValue> args = draw_test::Numbers(numbers);
        args.insert(args.begin() + ptrdiff_t(at), make_string(text));
        return args;
    }
    // sprite_add with the 6 arguments: file, frames, remove background, smooth, origin x, origin y.
    double Add(const char* file, double x_origin = 0, double y_origin = 0) {
        // The 1 passed as frame count does not limit a vector file: both.zos holds three frames
        // and its sprite ends up with three.
        return Number("sprite_add", With(file, {1, 0, 0, x_origin, y_origin}));
    }
    // Divides each batch's bytes by its stride and adds the results up. Take empties the record,
    // so a call counts only what was drawn since the previous one.
    size_t VerticesDrawn() {
        size_t count = 0;
        for (const draw_test::Drawn& drawn : Take()) count += drawn.bytes.size() / size_t(drawn.stride);
        return count;
    }

    // Built-ins are looked up by name across these lists, so a test can mix sprite, shape and
    // display calls.
    const std::vector<BuiltinImplList> m_lists{ResourceSpriteMake_Builtins(), ResourceSprite_Builtins(),
                                               SpriteDraw_Builtins(), DrawShapes_Builtins(), Display_Builtins()};
    std::string m_root;
    Sprite_DrawHooks m_hooks;
};

TEST_F(MainVectorSprites, AZosFileIsAddedFromTheSaveAreaFirstThenTheGameFolder) {
    // The upper-case extension shows that the check for ".zos" ignores case.
    Write("game", "art.ZOS", MainVector_File(1));
    Write("game", "both.zos", MainVector_File(1));
    // Same name, three frames instead of one: a frame count of 3 below proves that the save area
    // won.
    Write("save", "both.zos", MainVector_File(3));
    const int32_t count = Sprite_Count();

    const double art = Add("art.ZOS", 3, 4);
    // Must stop the test on failure, because the id is used to fetch the sprite whose fields are
    // read next.
    ASSERT_GE(art, 0);
    const CSprite* sprite = Sprite_Data(int32_t(art));
    EXPECT_EQ(sprite->kind, SPRITE_KIND_VECTOR);
    EXPECT_FALSE(sprite->vector_from_game_file);
    EXPECT_EQ(sprite->frame_count, 1);
    EXPECT_EQ(sprite->width, 10);
    EXPECT_EQ(sprite->origin_x, 3);
    EXPECT_EQ(sprite->origin_y, 4);
    EXPECT_EQ(Sprite_Find(sprite->name), int32_t(art));

    const double both = Add("both.zos");
    ASSERT_GE(both, 0);
    EXPECT_EQ(Sprite_Data(int32_t(both))->frame_count, 3);

    // Missing, or not vector data: -1 and the slot is given back.
    EXPECT_EQ(Add("missing.zos"), -1);
    // Five bytes that are no vector data: the file is found and read, but decoding fails and a
    // message is written.
    Write("save", "junk.zos", {1, 2, 3, 4, 5});
    EXPECT_EQ(Add("junk.zos"), -1);
    EXPECT_NE(m_consoles.debug.text.find("Vector sprite junk.zos: "), std::string::npos) << m_consoles.debug.text;
    // Two of the four calls succeeded; a failed one that kept its slot would make this count + 3
    // or more.
    EXPECT_EQ(Sprite_Count(), count + 2);
}

TEST_F(MainVectorSprites, AnAddedVectorSpriteDrawsThroughTheProgramsHooks) {
    Write("save", "art.zos", MainVector_File(1));
    const double art = Add("art.zos");
    ASSERT_GE(art, 0);
    Do("draw_sprite", {art, 0, 20, 20});
    // The square is two triangles of three vertices.
    EXPECT_EQ(VerticesDrawn(), 6u);
    // Tiled over the room's area in tiles of 10 pixels, one more than cover it each way.
    float width = 0, height = 0;
    Draw_RoomArea(&width, &height);
    // An area 64 pixels wide would take ceil(6.4) + 1 = 8 tiles across; 64 by 64 would then give
    // 64 tiles and 384 vertices.
    const size_t tiles = size_t(std::ceil(width / 10) + 1) * size_t(std::ceil(height / 10) + 1);
    Do("draw_sprite_tiled", {art, 0, 0, 0});
    EXPECT_EQ(VerticesDrawn(), tiles * 6u);
    // The display built-ins' switch adds the fringes: 4 edges of 6 vertices.
    Do("draw_enable_swf_aa", {1});
    Do("draw_sprite", {art, 0, 20, 20});
    EXPECT_EQ(VerticesDrawn(), 6u + 24u);
    // Nothing is drawn for the level; it is read back from the options that vector drawing uses.
    Do("draw_set_swf_aa_level", {0.5});
    EXPECT_FLOAT_EQ(Display_VectorDrawOptions().level, 0.5f);
}

TEST_F(MainVectorSprites, MembersForBitmapSpritesRefuseAVectorSprite) {
    Write("save", "art.zos", MainVector_File(1));
    const double art = Add("art.zos");
    ASSERT_GE(art, 0);
    // A real bitmap sprite as the second operand, so that in the two-sprite calls the vector
    // sprite is the only reason to refuse.
    const int32_t bitmap = Sprite_AddEmpty();
    std::vector<Sprite_FrameBitmap> frames{{2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu)}};
    Sprite_Data(bitmap)->SetBitmapFrames(std::move(frames));
    const double other = double(bitmap);
    const std::string file = m_root + "/save/out.png";
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* reported;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"sprite_duplicate", draw_test::Numbers({art}), "sprite_duplicate: not supported for vector sprites"});
    cases.push_back({"sprite_assign", draw_test::Numbers({art, other}),
                     "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"});
    cases.push_back({"sprite_assign", draw_test::Numbers({other, art}),
                     "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"});
    cases.push_back({"sprite_merge", draw_test::Numbers({art, other}),
                     "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"});
    cases.push_back({"sprite_merge", draw_test::Numbers({other, art}),
                     "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"});
    // The file name sits at a different index in the two save calls: after sprite and frame here,
    // after the sprite alone in the strip version.
    cases.push_back({"sprite_save", With(file.c_str(), {art, 0}, 2), "sprite_save: not supported for vector sprites"});
    cases.push_back(
        {"sprite_save_strip", With(file.c_str(), {art}, 1), "sprite_save_strip: not supported for vector sprites"});
    cases.push_back({"sprite_collision_mask", draw_test::Numbers({art, 0, 0, 0, 0, 4, 4, 0, 0}),
                     "sprite_collision_mask: not supported for vector sprites"});
    cases.push_back(
        {"sprite_set_precise", draw_test::Numbers({art, 1}),
         "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"});
    cases.push_back({"sprite_set_alpha_from_sprite", draw_test::Numbers({art, other}),
                     "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                     "sprite"});
    cases.push_back({"sprite_add_from_screen", draw_test::Numbers({art, 0, 0, 4, 4, 0, 0}),
                     "sprite_add_from_screen: not supported with vector sprites"});
    // The reference is not const because the arguments are moved out of each case; a case can
    // therefore run only once.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Reports().size();
        RValue result = Result(c.name, std::move(c.args));
        RValue_Free(result);
        // Exactly one new report is required, and this must hold before back() is read, since the
        // list could otherwise be empty or end in an older report.
        ASSERT_EQ(Reports().size(), before + 1);
        EXPECT_NE(Reports().back().find(c.reported), std::string::npos) << Reports().back();
    }
    // Turning precise collision off needs no masks and is not reported.
    const size_t before = Reports().size();
    Do("sprite_set_precise", {art, 0});
    EXPECT_EQ(Reports().size(), before);
    // Written, not reported: prefetching leaves -1.
    EXPECT_EQ(Number("sprite_prefetch", draw_test::Numbers({art})), -1);
    EXPECT_NE(m_consoles.debug.text.find("sprite_prefetch: not supported for vector sprites (sprite id " +
                                         std::to_string(int32_t(art)) + ")\n"),
              std::string::npos);
    // After all the refused calls the sprite is still a vector sprite.
    EXPECT_EQ(Sprite_Data(int32_t(art))->kind, SPRITE_KIND_VECTOR);
}

TEST_F(MainVectorSprites, DuplicatingAVectorSpriteGivesAnEmptyBitmapSprite) {
    Write("save", "art.zos", MainVector_File(2));
    const double art = Add("art.zos");
    ASSERT_GE(art, 0);
    // Calls the resource function directly, past the built-in that refuses vector sprites, to pin
    // down what it does by itself.
    const int32_t copy = Sprite_Duplicate(int32_t(art));
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Sprite_Data(copy)->kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(Sprite_Data(copy)->frame_count, 0);
    EXPECT_FALSE(Sprite_Data(copy)->HasVectorData());
    // Assigning from it copies nothing either; the destination is emptied of nothing.
    EXPECT_TRUE(Sprite_Assign(copy, int32_t(art)));
    EXPECT_EQ(Sprite_Data(copy)->frame_count, 0);
}

TEST_F(MainVectorSprites, ReplacingWithAZosFileReadsItAsAnImageAndFails) {
    Write("save", "art.zos", MainVector_File(1));
    const double art = Add("art.zos");
    ASSERT_GE(art, 0);
    // The replacement fails even though sprite_add accepts the same file, and the sprite keeps its
    // vector data.
    EXPECT_FALSE(Sprite_Replace(int32_t(art), "art.zos", 1, false, false, false, true, 0, 0));
    EXPECT_EQ(Sprite_Data(int32_t(art))->kind, SPRITE_KIND_VECTOR);
    EXPECT_TRUE(Sprite_Data(int32_t(art))->HasVectorData());
}

TEST_F(MainVectorSprites, ShapeBuiltinsUseTheSpritesItems) {
    Write("save", "art.zos", MainVector_File(1));
    const double art = Add("art.zos");
    ASSERT_GE(art, 0);
    // (sprite, item, x, y, angle, xscale, yscale, point x, point y).
    RValue hit = Result("collision_shape", draw_test::Numbers({art, 7, 100, 100, 0, 1, 1, 105, 105}));
    EXPECT_EQ(hit.kind, VALUE_BOOL);
    EXPECT_EQ(hit.real, 1.0);
    RValue_Free(hit);
    EXPECT_EQ(Number("collision_shape", draw_test::Numbers({art, 7, 100, 100, 0, 1, 1, 95, 105})), 0.0);
    // The sprite has no item 8. The answer is still a plain 0, not undefined, unlike that for a
    // sprite that does not exist.
    EXPECT_EQ(Number("collision_shape", draw_test::Numbers({art, 8, 100, 100, 0, 1, 1, 105, 105})), 0.0);

    // (sprite, item, depth, clip depth, x, y, xscale, yscale, angle, colour 1, colour 2, alpha).
    Do("draw_shape", {art, 7, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0, 1});
    EXPECT_EQ(VerticesDrawn(), 6u);
    Do("draw_shape", {art, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // A clip depth of 4 instead of 0 makes the shape a clip, which stays queued until the call
    // with item -2 below.
    Do("draw_shape", {art, 7, 0, 4, 10, 10, 1, 1, 0, 0xFFFFFF, 0, 1});
    EXPECT_EQ(Vector_QueuedClips(), 1u);
    Do("draw_shape", {art, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Vector_QueuedClips(), 0u);
    EXPECT_EQ(VerticesDrawn(), 12u); // on and off the stencil

    // Item 7 is a plain shape, so asking for a string on it draws no vertices.
    RValue text = Result("draw_shape_string", With("SCORE", {art, 7, 0, 0, 1, 1, 0, 0, 0, 1}, 2));
    RValue_Free(text);
    EXPECT_EQ(VerticesDrawn(), 0u);

    const size_t before = Reports().size();
    Do("draw_shape", {999, 7, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0, 1});
    RValue missing = Result("collision_shape", draw_test::Numbers({999, 7, 0, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(missing.kind, VALUE_UNDEFINED);
    RValue_Free(missing);
    // One report for each of the two calls; the text is checked on the later one, from
    // collision_shape.
    ASSERT_EQ(Reports().size(), before + 2);
    EXPECT_NE(Reports().back().find("Trying to draw non-existing sprite."), std::string::npos);
}

} // namespace
