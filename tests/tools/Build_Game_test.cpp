// The game builder on small descriptions: code-entry order, the checks that refuse a broken
// description, bounding boxes and masks, texture pages, and the generated sources.
#include "Build_Canvas.h"
#include "Build_Game.h"
#include "Build_Pages.h"
#include "Build_Synth.h"
#include "gamefile/Chunk_Records.h"
#include "gamefile/Game_Data.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gamebuild;

// FillRect leaves out its right and bottom edges, so frame 0 fills columns 2 to 4 and frame 1
// columns 3 to 5, both on rows 3 and 4. The box and mask test depends on these exact pixels.
void PaintSquare(Canvas& canvas, int frame) {
    // A 3 x 2 block whose place moves with the frame.
    canvas.FillRect(2 + frame, 3, 5 + frame, 5, kWhite);
}

// A single short voice of constant pitch, since from and to are equal. Both sounds of SmallGame
// use it, because the audio test looks at where sounds are stored and not at what they contain.
Samples Beep() {
    return RenderVoices({{.length = 0.01, .from = 440, .to = 440}}, 0.01, 1.0, 1, 8000);
}

// A game of two scripts, three objects and a room.
GameDescription SmallGame() {
    GameDescription game;
    game.settings.game_name = "Small";
    game.settings.display_name = "Small";
    game.settings.texture_page_size = 64;
    // spr_exact gives no frame count and is built with one frame, which puts its mask fields at
    // other offsets than those of the two-frame spr_square.
    game.sprites = {{.index = 0, .name = "spr_square", .width = 10, .height = 8, .frames = 2, .paint = PaintSquare},
                    {.index = 1, .name = "spr_exact", .width = 10, .height = 8, .precise = true, .paint = PaintSquare}};
    game.scripts = {"scr_one", "scr_two"};
    // The events of obj_a are deliberately out of order, so a builder that kept the listed order
    // would fail the code-entry test. The collision event of obj_c has sub-number 1, which is the
    // index of obj_b.
    game.objects = {
        {.index = 0, .name = "obj_a", .events = {{kEventDraw, 0}, {kEventCreate, 0}, {kEventStep, 2}, {kEventStep, 0}}},
        {.index = 1, .name = "obj_b", .parent = "obj_a", .sprite = "spr_square"},
        {.index = 2, .name = "obj_c", .events = {{kEventCollision, 1}, {kEventOther, 4}}},
    };
    game.rooms = {{.index = 0, .name = "rm_only", .instances = {{.object = "obj_b", .x = 4, .y = 5}}}};
    game.audio_groups = {"audiogroup_default", "SFX"};
    // The group is a position in audio_groups: sfx_beep goes to "SFX" and sfx_boom to
    // "audiogroup_default".
    game.sounds = {{.index = 0, .name = "sfx_beep", .group = 1, .synth = Beep},
                   {.index = 1, .name = "sfx_boom", .group = 0, .synth = Beep}};
    // Global and instance names share one run of slots, globals first: score_total gets 0, hp 1
    // and speed_max 2. A name may therefore stand in just one of the two lists.
    game.globals = {"score_total"};
    game.instances = {"hp", "speed_max"};
    game.calls = {"show_debug_message", "get_timer"};
    return game;
}

// Loads a built game file from memory and keeps it for the length of a test. The vector owns the
// bytes and data.image points into it, so the vector must not be resized or replaced while data is
// in use.
struct ReadBack {
    std::vector<uint8_t> image;
    GameData data;
    ~ReadBack() {
        // Cleared first so that GameData_Free is not handed a pointer to memory the vector will
        // release itself.
        data.image = nullptr;
        GameData_Free(data);
    }
    // The bytes are moved into the member before the body runs, so the pointer taken here is to
    // their final place. A failed load is reported with EXPECT_TRUE because the ASSERT macros
    // return from the function and cannot be used in a constructor.
    explicit ReadBack(std::vector<uint8_t> bytes) : image(std::move(bytes)) {
        data.image = image.data();
        data.size = image.size();
        EXPECT_TRUE(Code_Load(data, image.data(), image.size()));
    }
    // Finds a chunk by walking the file from its start. The returned offset is that of the chunk's
    // contents, past the tag and length, and counts from the start of the image, so it can be
    // passed to U32 after adding a field's offset.
    ChunkRange Chunk(const char* tag) const {
        ChunkRange range;
        // The first 8 bytes are the outer header; the chunks follow it, each a 4-byte tag, a
        // 4-byte length and the contents.
        size_t at = 8;
        while (at + 8 <= image.size()) {
            uint32_t length;
            std::memcpy(&length, image.data() + at + 4, 4);
            if (std::memcmp(image.data() + at, tag, 4) == 0) {
                std::memcpy(range.tag, tag, 4);
                range.offset = static_cast<uint32_t>(at + 8);
                range.length = length;
                return range;
            }
            at += 8 + length;
        }
        // This marks the test as failed but does not stop it, so the caller goes on with an
        // unfilled range.
        ADD_FAILURE() << "no chunk " << tag;
        return range;
    }
    // Reads a number at an absolute file offset. An offset that runs past the image answers 0
    // instead of reading outside the vector, and memcpy allows offsets that are not aligned.
    uint32_t U32(size_t at) const {
        uint32_t value = 0;
        if (at + 4 <= image.size()) std::memcpy(&value, image.data() + at, 4);
        return value;
    }
};

// Code entries are numbered through scripts first, then objects by index, with events ordered by
// type and then sub-number. obj_b has no events and takes no number, so obj_c follows directly
// after obj_a.
TEST(GameBuilder, ScriptsComeFirstThenEachObjectsEventsByTypeAndSubNumber) {
    const BuildResult built = BuildGame(SmallGame());
    const std::vector<std::string> expected = {
        "vtl_Script_scr_one",           "vtl_Script_scr_two",       "vtl_Object_obj_a_Create_0",
        "vtl_Object_obj_a_Step_0",      "vtl_Object_obj_a_Step_2",  "vtl_Object_obj_a_Draw_0",
        "vtl_Object_obj_c_Collision_1", "vtl_Object_obj_c_Other_4",
    };
    EXPECT_EQ(built.compiled_functions, expected);

    // The object records name the same code entries.
    ReadBack file(built.game_file);
    std::vector<ObjectRecord> objects;
    std::string error;
    ASSERT_TRUE(Object_ReadChunk(file.data.Input(file.Chunk("OBJT")), &objects, &error)) << error;
    ASSERT_EQ(objects.size(), 3u);
    auto code_of = [&](int object, int type, int sub) {
        for (const EventRecord& event : objects[static_cast<size_t>(object)].events) {
            if (event.type == type && event.sub == sub) return event.code_id;
        }
        // No code entry has this number, so a missing event fails the comparison.
        return -99;
    };
    // The two scripts hold entries 0 and 1, so the first object event gets 2.
    EXPECT_EQ(code_of(0, kEventCreate, 0), 2);
    EXPECT_EQ(code_of(0, kEventStep, 0), 3);
    EXPECT_EQ(code_of(0, kEventStep, 2), 4);
    EXPECT_EQ(code_of(0, kEventDraw, 0), 5);
    EXPECT_EQ(code_of(2, kEventCollision, 1), 6);
    EXPECT_EQ(code_of(2, kEventOther, 4), 7);
    // Events of the parent are not copied into the child's record; the record just names obj_a as
    // parent 0.
    EXPECT_TRUE(objects[1].events.empty());
    EXPECT_EQ(objects[1].parent, 0);
    EXPECT_EQ(objects[1].sprite, 0);
    // An object without a parent stores a negative number, since 0 would mean obj_a.
    EXPECT_LT(objects[0].parent, 0);
}

// Each case spoils one thing in a fresh SmallGame, and the build must then exit with status 1 and
// name the fault. The texts are patterns searched for in the error output, so a part of the
// message is enough.
TEST(GameBuilder, BrokenDescriptionsEndTheBuildNamingTheFault) {
    const struct {
        const char* what;
        void (*spoil)(GameDescription&);
        const char* message;
    } cases[] = {
        {"index out of place", [](GameDescription& g) { g.objects[1].index = 5; },
         "object \"obj_b\" says index 5 but stands at 1"},
        {"name used twice", [](GameDescription& g) { g.objects[2].name = "obj_a"; },
         "object name \"obj_a\" is used twice"},
        {"unknown parent", [](GameDescription& g) { g.objects[1].parent = "obj_z"; },
         "object \"obj_b\" names the object \"obj_z\", which does not exist"},
        {"unknown sprite", [](GameDescription& g) { g.objects[1].sprite = "spr_z"; },
         "object \"obj_b\" names the sprite \"spr_z\", which does not exist"},
        {"collision with nothing", [](GameDescription& g) { g.objects[2].events[0].sub = 9; },
         "object \"obj_c\" collides with object 9, which does not exist"},
        {"event twice",
         [](GameDescription& g) {
             // obj_a already has Step 0, which makes this the second one.
             g.objects[0].events.push_back({kEventStep, 0});
         },
         "lists the event vtl_Object_obj_a_Step_0 twice"},
        {"unknown room instance", [](GameDescription& g) { g.rooms[0].instances[0].object = "obj_z"; },
         "room \"rm_only\" names the object \"obj_z\""},
        {"sound in no group", [](GameDescription& g) { g.sounds[0].group = 2; },
         "sound \"sfx_beep\" is in audio group 2, which does not exist"},
        {"slot named twice", [](GameDescription& g) { g.instances.push_back("score_total"); },
         "variable \"score_total\" is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDescription game = SmallGame();
        c.spoil(game);
        // EXPECT_EXIT runs the build in a child process, so its exit does not end the test
        // program.
        EXPECT_EXIT(BuildGame(game), testing::ExitedWithCode(1), c.message);
    }
}

TEST(GameBuilder, BoxesComeFromTheOpaquePixelsOfEveryFrameAndPreciseSpritesGetAMaskPerFrame) {
    ReadBack file(BuildGame(SmallGame()).game_file);
    const ChunkRange sprites = file.Chunk("SPRT");
    // The chunk opens with a count, followed by the absolute offset of each sprite record in index
    // order.
    const uint32_t square = file.U32(sprites.offset + 4), exact = file.U32(sprites.offset + 8);
    // Frame 0 covers columns 2-4, frame 1 columns 3-5, rows 3-4: the box spans both.
    EXPECT_EQ(file.U32(square + 12), 2u); // left
    EXPECT_EQ(file.U32(square + 16), 5u); // right
    EXPECT_EQ(file.U32(square + 20), 4u); // bottom
    EXPECT_EQ(file.U32(square + 24), 3u); // top
    EXPECT_EQ(file.U32(square + 44), 0u); // not precise
    EXPECT_EQ(file.U32(square + 56), 2u); // frames
    // The mask count follows the list of frame offsets, which starts at 60. Two frames take 8
    // bytes here; the one frame of spr_exact takes 4, so its count is at 64 and its mask data at
    // 68.
    EXPECT_EQ(file.U32(square + 60 + 8), 0u) << "no masks for a box sprite";
    EXPECT_EQ(file.U32(exact + 44), 1u);
    ASSERT_EQ(file.U32(exact + 56), 1u);
    ASSERT_EQ(file.U32(exact + 64), 1u) << "one mask per frame";
    // Packed rows of (10 + 7) / 8 = 2 bytes, bit 7 leftmost: row 3 holds columns 2-4.
    const uint32_t mask = exact + 68;
    // 0x38 is 0011 1000 in binary, which sets columns 2, 3 and 4. Row 2 lies above the block and
    // stays empty.
    EXPECT_EQ(file.image[mask + 2 * 3], 0x38);
    EXPECT_EQ(file.image[mask + 2 * 2], 0x00);
}

// The twelve sizes are all different, with widths from 5 to 14 and heights from 4 to 14. With
// padding they need 2106 pixels and a page of 32 x 32 has 1024, so the packer has to open several
// pages.
TEST(GameBuilder, PackedPicturesNeverOverlapAndAnOwnPagePictureIsAlone) {
    std::vector<Canvas> pictures;
    for (int i = 0; i < 12; ++i) pictures.emplace_back(5 + i % 4 * 3, 4 + i % 3 * 5);
    Canvas own(16, 16);
    PagePacker packer(32);
    for (const Canvas& picture : pictures) packer.Add(picture);
    // The second argument asks for a page of its own. Add answers the number by which PlacementOf
    // finds the picture later; the loop below relies on these numbers starting at 0 in the order
    // of adding.
    const int own_number = packer.Add(own, true);
    packer.Pack();
    struct Box {
        int page, left, top, right, bottom;
    };
    std::vector<Box> boxes;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Placement& at = packer.PlacementOf(static_cast<int>(i));
        const Box box{at.page, at.x, at.y, at.x + pictures[i].Width(), at.y + pictures[i].Height()};
        EXPECT_GE(box.left, 2);
        EXPECT_GE(box.top, 2);
        EXPECT_LE(box.right, 30) << "two clear pixels to the page's edge";
        EXPECT_LE(box.bottom, 30);
        for (const Box& other : boxes) {
            // Positions on different pages may coincide.
            if (other.page != box.page) continue;
            // Apart by at least the padding of both.
            const bool apart = box.left >= other.right + 4 || other.left >= box.right + 4 ||
                               box.top >= other.bottom + 4 || other.top >= box.bottom + 4;
            EXPECT_TRUE(apart) << "picture " << i << " touches another";
        }
        // Added after the comparison, so a picture is never checked against itself.
        boxes.push_back(box);
    }
    const Placement& alone = packer.PlacementOf(own_number);
    const Canvas& page = packer.Pages()[static_cast<size_t>(alone.page)];
    // A page of one picture has exactly that picture's size, with no padding and without the 32
    // given to the packer.
    EXPECT_EQ(page.Width(), 16);
    EXPECT_EQ(page.Height(), 16);
    for (const Box& box : boxes) EXPECT_NE(box.page, alone.page);
}

TEST(GameBuilder, PagesAreUnfilteredPngAtTheStrongestLevelHoldingTheirCanvas) {
    Canvas canvas(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            canvas.At(x, y) = x < 20 ? Rgba{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 7, 255} : Rgba{};
    const std::vector<uint8_t> png = EncodePng(canvas);
    // 33 bytes are the 8-byte signature and the complete IHDR chunk: 4 length, 4 type, 13 data and
    // 4 checksum. The fixed offsets below need them.
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    // PNG stores its numbers with the highest byte first.
    auto u32 = [&png](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    EXPECT_EQ(u32(16), 40u);
    EXPECT_EQ(u32(20), 30u);
    EXPECT_EQ(png[24], 8); // bits per channel
    EXPECT_EQ(png[25], 6); // RGBA
    std::vector<uint8_t> stream;
    // A chunk has 12 bytes besides its data. The compressed stream may be split over several IDAT
    // chunks, so their data is joined before unpacking.
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + u32(at)) {
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            stream.insert(stream.end(), &png[at + 8], &png[at + 8] + u32(at));
    }
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream[1] >> 6, 3) << "the zlib header names the strongest compression";
    // A row is one filter byte and 40 pixels of 4 bytes, 161 in all, so 30 rows make 4830 bytes.
    std::vector<uint8_t> rows(30 * (1 + 40 * 4));
    // uncompress takes the room available in length and leaves the number of bytes written there.
    uLongf length = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &length, stream.data(), stream.size()), Z_OK);
    ASSERT_EQ(length, rows.size());
    for (int y = 0; y < 30; ++y) {
        const uint8_t* row = &rows[static_cast<size_t>(y) * (1 + 40 * 4)];
        EXPECT_EQ(row[0], 0) << "row " << y << " is filtered";
        // With filter 0 a row holds the plain pixel bytes, so it can be compared directly with the
        // canvas, transparent half included.
        EXPECT_EQ(std::memcmp(row + 1, &canvas.Pixels()[static_cast<size_t>(y) * 40], 40 * 4), 0) << "row " << y;
    }
}

// Checks chosen lines of the generated text without compiling it. The numbers must agree with
// those in the game file, because game code refers to objects, sprites and slots through them.
TEST(GameBuilder, TheGeneratedSourcesNameIndicesSlotsAndCallSlots) {
    const GameDescription game = SmallGame();
    const BuildResult built = BuildGame(game);
    const std::string header = GenerateHeader(game, built);
    for (const char* line :
         {"kObject_obj_c = 2,", "kSprite_spr_exact = 1,", "kScript_scr_two = 1,", "kGlobal_score_total = 0,",
          "kSelf_hp = 1,", "kSelf_speed_max = 2,", "show_debug_message = 0,", "get_timer = 1,",
          "kCompiledFunctionCount = 8;", "void vtl_Object_obj_c_Other_4(CInstance* self, CInstance* other);",
          "RValue& vtl_Script_scr_one(CInstance* self"}) {
        EXPECT_NE(header.find(line), std::string::npos) << line;
    }
    const std::string link = GenerateLinkSource(game, built, "/some/where/small.win");
    // The path is inside an assembler string that is itself inside a C++ string, hence the escaped
    // quotes in the expected text.
    EXPECT_NE(link.find(".incbin \\\"/some/where/small.win\\\""), std::string::npos);
    // A weak function that nobody defines has a null address, which is what the table entry below
    // tests before it chooses Missing5.
    EXPECT_NE(link.find("void vtl_Object_obj_a_Draw_0(CInstance* self, CInstance* other) __attribute__((weak));"),
              std::string::npos);
    // The table in code-entry order, each entry falling back to its stand-in.
    EXPECT_NE(link.find("g_table[5] = {\"vtl_Object_obj_a_Draw_0\", vtl_Object_obj_a_Draw_0 != nullptr ? "
                        "vtl_Object_obj_a_Draw_0 : Missing5, nullptr};"),
              std::string::npos);
    // The count covers the whole shared run of slots: one global and two instance variables.
    EXPECT_NE(link.find("link->global_count = 3;"), std::string::npos);
    EXPECT_NE(link.find("link->function_count = 8;"), std::string::npos);
    // A quote in the path would end the embedded string early, so the generator refuses it.
    EXPECT_EXIT(GenerateLinkSource(game, built, "/bad\"path.win"), testing::ExitedWithCode(1), "cannot be embedded");
}

// A sound record holds its group at 28 and its place in that group's list at 32. Places are
// counted per group, so both sounds have place 0 although their indices differ.
TEST(GameBuilder, EffectsGoToTheirGroupsAudioListsInIndexOrder) {
    const BuildResult built = BuildGame(SmallGame());
    // Group 0 is stored in the game file itself, so just group 1 produces a side file.
    ASSERT_EQ(built.side_files.size(), 1u);
    EXPECT_EQ(built.side_files[0].name, "audiogroup1.dat");
    ReadBack file(built.game_file);
    const ChunkRange sounds = file.Chunk("SOND");
    const uint32_t beep = file.U32(sounds.offset + 4), boom = file.U32(sounds.offset + 8);
    EXPECT_EQ(file.U32(beep + 28), 1u);
    EXPECT_EQ(file.U32(beep + 32), 0u) << "first entry of audiogroup1.dat";
    EXPECT_EQ(file.U32(boom + 28), 0u);
    EXPECT_EQ(file.U32(boom + 32), 0u) << "first entry of the game file's own list";
    // The game file's list counts one entry, sfx_boom; sfx_beep is not stored there a second time.
    EXPECT_EQ(file.U32(file.Chunk("AUDO").offset), 1u);
}

} // namespace
