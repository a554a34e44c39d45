// The built game file against the game's inventory: the indices and slots that the compiled
// code relies on. The file is read by the runner's own readers where they exist (header, objects,
// rooms, sprites) and by a small reader here for the chunks the runner does not read yet
// (sounds, audio groups, fonts, backgrounds).
#include "Game_TestSupport.h"

#include "Game_Assets.h"
#include "core/Memory_Manager.h"
#include "gamefile/Game_Data.h"
#include "load/Game_Load.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the built game once for the whole suite and lets every test compare the result with fixed
// tables of names, indices and sizes. The tests read two views of the same file: Data() and the
// sprite functions give what the runner's loader made of it, while File() gives the untouched
// bytes for the small chunk readers. The loaded state is shared by all tests and the sprites are
// reached through free functions, so a test must only read. SetUp checks that loading worked
// before a test body runs.
class GameInventory : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The bytes come first because the loaded game is built from them, and they are kept for
        // File() afterwards.
        file_ = new std::vector<uint8_t>(ReadFile(BARRAGE_GAME_FILE));
        game_ = new LoadedGame(*file_);
        // The objects' events name code entries of the compiled function table.
        // (The game data owns its link record, as when the runner loads the game.)
        game_->data.link = static_cast<CodeLinkRecord*>(MEM_ALLOC_CLEAR(sizeof(CodeLinkRecord)));
        // Filled before Load, so that the code entries are in place when the objects' events are
        // read.
        GameCode_FillLink(game_->data.link);
        // The page resources are loaded only when Load succeeded, because && stops at the first
        // false. The outcome is kept rather than asserted here, so that SetUp can report it for
        // each test together with the loader's error text.
        loaded_ = game_->Load() && Game_LoadPageResources(game_->data);
    }
    static void TearDownTestSuite() {
        // The sprites go while the game data they were loaded from still exists, then the game,
        // then the bytes: the reverse of the set-up. The null pointers keep a stale address from
        // outliving the suite.
        Sprite_Shutdown();
        delete game_;
        delete file_;
        game_ = nullptr;
        file_ = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use Data()
    // without checking the load themselves.
    void SetUp() override { ASSERT_TRUE(loaded_) << game_->data.error; }

    const GameData& Data() const { return game_->data; }
    // The file as built (the loader patches its own copy in place).
    const std::vector<uint8_t>& File() const { return *file_; }

    // Static because GoogleTest makes a new fixture object for each test, while the load is done
    // once in a static function.
    static std::vector<uint8_t>* file_;
    static LoadedGame* game_;
    static bool loaded_;
};
std::vector<uint8_t>* GameInventory::file_ = nullptr;
LoadedGame* GameInventory::game_ = nullptr;
bool GameInventory::loaded_ = false;

TEST_F(GameInventory, TheHeaderNamesTheGameAndItsWindow) {
    const GameHeader& header = Data().header;
    EXPECT_STREQ(header.tag, "GEN8");
    EXPECT_EQ(header.version, 16);
    EXPECT_EQ(header.major, 1);
    EXPECT_STREQ(header.game_name, "Barrage");
    EXPECT_STREQ(header.display_name, "Barrage");
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.height, 480);
    EXPECT_EQ(header.info_flags & 0x8000u, 0u);
    EXPECT_EQ(header.steam_id, 0);
    EXPECT_EQ(header.room_order, (std::vector<int32_t>{0, 1, 2, 3}));
    // The highest instance id placed by a room: 1 + 4 + 2 + 14 instances from 100001.
    EXPECT_EQ(header.last_instance_id, 100021);
    EXPECT_TRUE(Data().options.flags & 0x4) << "the game uses the new audio";
}

// The table picks single objects and pins their links and drawing values; the loop after it covers
// all the records for the properties they share. The size is asserted first because the table
// indexes up to 162, the last of the 163 records.
TEST_F(GameInventory, ObjectsStandAtTheirIndicesWithTheirParentsAndSprites) {
    const std::vector<ObjectRecord>& objects = Data().objects;
    ASSERT_EQ(objects.size(), 163u);
    const struct {
        int index;
        const char* name;
        int parent; // -1: none
        int sprite;
        int depth;
        bool visible;
    } cases[] = {
        {5, "obj_globalize", -1, -1, 0, true},
        {9, "boss_parent", 17, -1, 0, true},
        {11, "obj_unused_11", -1, -1, 0, true},
        {23, "shot_parent", -1, -1, 0, true},
        {25, "obj_bullet_control", -1, -1, 0, true},
        {26, "obj_control_replay", -1, -1, -999, true},
        {27, "obj_pauseControl", 13, -1, 0, true},
        {33, "obj_border_bullet", -1, 72, 0, false},
        {35, "obj_graze_hitbox", -1, 7, -3, true},
        {37, "obj_shield_start", 36, 8, -2, true},
        {38, "obj_player_velkaA", 22, 0, 1, true},
        {41, "obj_velkaA_bomb_2", 8, 12, -2, true},
        {48, "obj_velkaB_bomb", 8, 15, 0, true},
        {52, "obj_velkaC_bomb", 8, 18, -3, true},
        {54, "obj_player_torvi", 22, 0, 0, true},
        {56, "obj_torvi_laser_hitbox", -1, -1, 0, false},
        {58, "obj_hud", -1, 45, -997, true},
        {87, "obj_transition", 14, 132, -10000, true},
        {88, "obj_transition_menu", 14, 81, -10000, true},
        {100, "obj_bullet_basic", 10, 20, -1, true},
        {102, "obj_bullet_curvyLaser", 10, 42, 0, true},
        {107, "obj_test_sorro", 9, 103, 1, true},
        {134, "obj_stg0_card1", 30, 82, -999, true},
        {148, "obj_fam_sorro_survival", 19, 24, 0, true},
        {152, "obj_fam_sorro_8", 19, 165, 0, true},
        {158, "obj_stage0_background", 15, -1, 10000, true},
        {161, "obj_stage_bonus", -1, 57, 0, true},
        {162, "obj_cutin_pello", -1, 131, -10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectRecord& object = objects[static_cast<size_t>(c.index)];
        // A fatal check, since the fields compared below describe an object only when the record
        // is present. It ends the whole test, so the later rows are not looked at either.
        ASSERT_TRUE(object.present);
        EXPECT_STREQ(object.name, c.name);
        // A parent outside 0 to 99999 counts as none. A stored 17 is compared as 17, whereas a
        // negative value or one from 100000 up becomes -1, the table's mark for no parent.
        EXPECT_EQ(object.parent >= 0 && object.parent < 100000 ? object.parent : -1, c.parent);
        EXPECT_EQ(object.sprite, c.sprite);
        EXPECT_EQ(object.depth, c.depth);
        EXPECT_EQ(object.visible, c.visible);
    }
    // This holds for every object of the game, not just for those in the table: the first one
    // built with a mask of its own, or as solid, persistent or physical, fails here under its
    // name.
    for (const ObjectRecord& object : objects) {
        SCOPED_TRACE(object.name);
        EXPECT_EQ(object.mask, -1);
        EXPECT_FALSE(object.solid);
        EXPECT_FALSE(object.persistent);
        EXPECT_FALSE(object.physics);
    }
}

// The bullet sprites stand in one unbroken block, 19 to 44, so a sprite inserted or removed before
// or inside it shifts the names and fails here. The 26 names are in index order.
TEST_F(GameInventory, BulletSpritesHaveAFramePerColourAndTheLaserSixteen) {
    ASSERT_EQ(Sprite_Count(), 166);
    const char* const bullets[] = {
        "spr_bullet_laser",   "spr_bullet_dot",        "spr_bullet_arrowhead",  "spr_bullet_ball",
        "spr_bullet_sorro",   "spr_sorro_spark",       "spr_bullet_pellet",     "spr_bullet_kunai",
        "spr_bullet_crystal", "spr_bullet_amulet",     "spr_bullet_darkpellet", "spr_bullet_star",
        "spr_bullet_drop",    "spr_bullet_bullet",     "spr_bullet_ringball",   "spr_bullet_bigball",
        "spr_bullet_fidget",  "spr_bullet_glowy",      "spr_bullet_bigstar",    "spr_bullet_bfly",
        "spr_bullet_knife",   "spr_bullet_bigpel",     "spr_bullet_bubble",     "spr_bullet_curvy",
        "spr_bullet_arrow",   "spr_bullet_thinpellet",
    };
    for (int index = 19; index <= 44; ++index) {
        SCOPED_TRACE(index);
        // The block starts at 19, so the name's place is the index less 19: sprite 19 reads
        // bullets[0] and sprite 44 reads bullets[25], the last one.
        EXPECT_STREQ(Sprite_GetName(index), bullets[index - 19]);
        const CSprite* sprite = Sprite_Data(index);
        ASSERT_NE(sprite, nullptr);
        // Sprite 24 sits inside the block but has no frame per colour, so it is checked for its
        // single frame and leaves the loop before the two checks meant for the others.
        if (index == 24) {
            EXPECT_EQ(sprite->frame_count, 1); // the spark: one frame, 24 x 24
            continue;
        }
        // Ten is a lower bound, as some of these sprites have more frames. The next check ties the
        // count to the page entries, one for each frame.
        EXPECT_GE(sprite->frame_count, 10);
        EXPECT_EQ(sprite->page_entries.size(), static_cast<size_t>(sprite->frame_count));
    }
    // The laser passed the loop's lower bound of ten already; here its count is pinned exactly.
    // The loop has also asserted that sprite 19 exists, so the pointer is used directly.
    EXPECT_EQ(Sprite_Data(19)->frame_count, 16);
    EXPECT_EQ(Sprite_Data(19)->origin_x, 0);
    EXPECT_EQ(Sprite_Data(19)->origin_y, 8);
}

TEST_F(GameInventory, SpritesWithStatedIndicesHaveTheirSizesAndOrigins) {
    // Origins are counted in pixels from the sprite's top left corner. A centred one is half the
    // size, rounded down: 107 x 107 gives 53, 53. Others sit on an edge, such as
    // spr_portrait_sorro, whose origin_x of 281 equals its width, or spr_boss_marker, centred
    // across at 40 but at the top with 0.
    const struct {
        int index;
        const char* name;
        int width, height, origin_x, origin_y, frames;
    } cases[] = {
        {0, "spr_velka_hitbox", 8, 8, 4, 4, 1},          {5, "spr_velka_orb", 16, 16, 8, 8, 4},
        {24, "spr_sorro_spark", 24, 24, 12, 12, 1},      {45, "spr_hud", 640, 480, 0, 0, 1},
        {49, "spr_hud_bossHP_spell", 1, 8, 0, 0, 1},     {57, "spr_stage_clear", 430, 54, 215, 27, 1},
        {59, "spr_boss_marker", 80, 32, 40, 0, 1},       {72, "spr_border", 32, 32, 0, 0, 1},
        {78, "spr_pause_thing", 160, 160, 80, 80, 60},   {81, "spr_whitescreen", 640, 480, 0, 0, 1},
        {82, "spr_spellcard_text", 160, 32, 157, 26, 1}, {101, "spr_enemy_orb", 32, 32, 16, 16, 1},
        {103, "spr_enemy_pello", 48, 64, 24, 32, 4},     {117, "spr_dialog_box", 640, 280, 0, 0, 1},
        {129, "spr_portrait_velka", 318, 445, 0, 0, 7},  {130, "spr_portrait_sorro", 281, 480, 281, 0, 1},
        {131, "spr_cutin_sorro", 512, 572, 256, 286, 1}, {132, "spr_loading", 640, 480, 0, 0, 1},
        {133, "spr_loading_logo", 360, 180, 180, 90, 1}, {157, "spell_nam1", 148, 20, 132, 18, 1},
        {163, "spell_nam7", 350, 20, 348, 18, 1},        {165, "spr_moon", 107, 107, 53, 53, 1},
        {89, "spr_torvi_laser", 16, 16, 0, 8, 40},       {56, "spr_unused_56", 1, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Sprite_GetName(c.index), c.name);
        const CSprite* sprite = Sprite_Data(c.index);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->width, c.width);
        EXPECT_EQ(sprite->height, c.height);
        EXPECT_EQ(sprite->origin_x, c.origin_x);
        EXPECT_EQ(sprite->origin_y, c.origin_y);
        EXPECT_EQ(sprite->frame_count, c.frames);
    }
}

TEST_F(GameInventory, PreciseMasksFollowTheirShapes) {
    // The HUD is solid except over the play field, (95, 15) to (544, 464) inclusive.
    CSprite* hud = Sprite_Data(45);
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->precise);
    // The points stand in pairs on both sides of an edge where they can: 94 and 95 on the left,
    // 544 and 545 on the right, 464 and 465 at the bottom. Both ends count as open, so the opening
    // is 544 - 95 + 1 = 450 pixels wide and 464 - 15 + 1 = 450 high.
    const struct {
        int x, y;
        bool solid;
    } hud_points[] = {{10, 10, true},    {94, 200, true},  {95, 15, false},  {320, 240, false},
                      {544, 464, false}, {545, 464, true}, {320, 465, true}, {639, 479, true}};
    for (const auto& p : hud_points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        // With the sprite placed at 0, 0 the tested points are the sprite's own pixel coordinates,
        // so the table can be read straight against the picture.
        EXPECT_EQ(hud->CollidePoint(0, &hud->bbox, 0, 0, 1, 1, 0, p.x, p.y), p.solid);
    }
    // The player's hitbox: box columns and rows 2-5, but only the nine pixels 2-4 are solid, so
    // around an instance at (100, 100) (origin 4, 4) they are 98-100 on both axes.
    CSprite* hitbox = Sprite_Data(0);
    ASSERT_NE(hitbox, nullptr);
    // The rectangle's right and bottom are inclusive, so 2 to 5 is four pixels. The parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(hitbox->bbox, (Sprite_Rect{2, 2, 5, 5}));
    // A point maps to the sprite pixel point - 100 + 4. So 98 is pixel 2 and 100 is pixel 4, both
    // solid, while 97 is pixel 1, outside the box. The telling case is 101, pixel 5: it lies
    // inside the box but is not solid, so a test against the box alone would give the wrong
    // answer.
    const struct {
        int x, y;
        bool solid;
    } hitbox_points[] = {{98, 98, true},    {100, 100, true},  {98, 100, true},
                         {101, 100, false}, {100, 101, false}, {97, 98, false}};
    for (const auto& p : hitbox_points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(hitbox->CollidePoint(0, &hitbox->bbox, 100, 100, 1, 1, 0, p.x, p.y), p.solid);
    }
}

// The sounds fall into three runs: 0 to 33 are effects kept in audio group 1, 34 is the one effect
// kept in the game file itself, and 35 to 40 are music named by an external file. The raw bytes
// are read, not the loader's patched copy.
TEST_F(GameInventory, SoundsAndAudioGroupsAsTheGameExpectsThem) {
    const std::vector<SoundRecordView> sounds = ReadSounds(File());
    ASSERT_EQ(sounds.size(), 41u);
    EXPECT_EQ(sounds[17].name, "sfx_pichun");
    EXPECT_EQ(sounds[0].name, "sfx_bomb");
    EXPECT_EQ(sounds[4].name, "sfx_charge");
    EXPECT_EQ(sounds[22].name, "sfx_shot_big");
    EXPECT_EQ(sounds[26].name, "sfx_shot_standard");
    for (int i = 0; i <= 33; ++i) {
        SCOPED_TRACE(sounds[static_cast<size_t>(i)].name);
        EXPECT_EQ(sounds[static_cast<size_t>(i)].kind, 101);
        EXPECT_EQ(sounds[static_cast<size_t>(i)].group, 1);
        // The entry number counts within the sound's own group. That is why sounds 0 and 34 can
        // both have entry 0: one is in group 1, the other in group 0.
        EXPECT_EQ(sounds[static_cast<size_t>(i)].audo_index, i); // its entry in audiogroup1.dat
    }
    EXPECT_EQ(sounds[34].name, "sfx_thunder");
    EXPECT_EQ(sounds[34].group, 0);
    EXPECT_EQ(sounds[34].audo_index, 0); // the game file's own single AUDO entry
    const char* const music[] = {"mus_menu", "mus_prank", "mus_unused_37", "mus_boss_alt", "mus_bass", "mus_last"};
    for (int i = 35; i <= 40; ++i) {
        const SoundRecordView& sound = sounds[static_cast<size_t>(i)];
        SCOPED_TRACE(sound.name);
        EXPECT_EQ(sound.name, music[i - 35]);
        EXPECT_EQ(sound.kind, 100);
        EXPECT_EQ(sound.group, 0);
        // The music's file name follows from the sound's name, for example mus_menu gives
        // mus_menu.ogg, so renaming a sound means renaming its file too.
        EXPECT_EQ(sound.file_name, sound.name + ".ogg");
    }
    // The order matters, because a sound refers to its group by position: group 1 of the effects
    // above is the second name, SFX.
    EXPECT_EQ(ReadNameList(File(), "AGRP"),
              (std::vector<std::string>{"audiogroup_default", "SFX", "Stage1", "Stage2", "Stage3", "Stage4", "Stage5",
                                        "StageEx", "StageBonus", "Ending"}));
    const std::vector<std::vector<uint8_t>> own = ReadAudioEntries(File());
    ASSERT_EQ(own.size(), 1u);
    // RIFF is the opening tag of a WAV file, so this entry is a WAV and not an Ogg stream, which
    // would begin with OggS.
    EXPECT_EQ(std::string(own[0].begin(), own[0].begin() + 4), "RIFF");
}

TEST_F(GameInventory, FontsZeroToThirteen) {
    const std::vector<FontView> fonts = ReadFonts(File());
    const char* const names[] = {
        "ft_hud",       "ft_multi", "ft_hud2",  "ft_hud3",           "ft_bonus2",          "ft_pause",
        "ft_point",     "ft_title", "ft_spell", "ft_spellbonus_num", "ft_spellbonus_text", "ft_text",
        "ft_unused_12", "ft_timer"};
    // Fatal, because the loops below run to fonts.size() and index names and sizes, which have 14
    // entries each.
    ASSERT_EQ(fonts.size(), 14u);
    for (size_t i = 0; i < fonts.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(fonts[i].name, names[i]);
        EXPECT_EQ(fonts[i].first, 32);
        EXPECT_EQ(fonts[i].charset, 1);
        EXPECT_EQ(fonts[i].antialias, 2);
        // Has to be fatal and come before front(), which is undefined on an empty vector. The
        // later uses of back() and of font 11's letters rely on it as well.
        ASSERT_FALSE(fonts[i].characters.empty());
        EXPECT_EQ(fonts[i].characters.front(), 32);
    }
    // A size of -1 means that the test makes no claim about that font, and the loop passes over
    // it. Font 11, ft_text, is checked for 12, while font 12 is not checked.
    const std::vector<int> sizes = {12, 22, 10, 18, 8, -1, -1, -1, -1, -1, -1, 12, -1, 14};
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (sizes[i] >= 0) {
            EXPECT_EQ(fonts[i].size, sizes[i]) << names[i];
        }
    }
    EXPECT_EQ(fonts[1].characters.back(), 'x'); // ft_multi: up to "x"
    // ft_text carries the language menu's non-ASCII letters.
    for (int character : {0xEA, 0x65E5, 0x672C, 0x8A9E}) {
        // The letters are looked up by character code, and a failure prints the code in
        // hexadecimal, as it is written in the list above.
        EXPECT_NE(std::find(fonts[11].characters.begin(), fonts[11].characters.end(), character),
                  fonts[11].characters.end())
            << std::hex << character;
    }
}

TEST_F(GameInventory, RoomsAndTheirInstanceLists) {
    const std::vector<RoomRecord>& rooms = Data().rooms;
    ASSERT_EQ(rooms.size(), 4u);
    const char* const names[] = {"rm_intro", "rm_menu", "rm_menu2", "rm_game"};
    for (size_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(rooms[i].name, names[i]);
        EXPECT_EQ(rooms[i].width, 640);
        EXPECT_EQ(rooms[i].height, 480);
        EXPECT_EQ(rooms[i].speed, 60);
        EXPECT_FALSE(rooms[i].persistent);
        EXPECT_EQ(rooms[i].version, 0);
    }
    // The first room holds nothing but object 5, obj_globalize, and its instance has id 100001,
    // the start of the numbering that the header's last id is worked out from.
    ASSERT_EQ(rooms[0].instances.size(), 1u);
    EXPECT_EQ(rooms[0].instances[0].object, 5);
    EXPECT_EQ(rooms[0].instances[0].id, 100001);
    // rm_game's list, in its stated order.
    const struct {
        int object, x, y;
        float scale_x, scale_y;
    } game[] = {{58, 0, 0, 1, 1},        {6, -32, 0, 1, 1},      {27, -32, 32, 1, 1},
                {7, -32, 64, 1, 1},      {25, -32, 128, 1, 1},   {33, -192, -64, 6, 26},
                {33, -256, -256, 30, 6}, {33, 640, -256, 6, 25}, {33, -64, 544, 30, 6.193548f},
                {87, 0, -480, 1, 1},     {26, -32, 160, 1, 1},   {31, -32, 96, 1, 1},
                {32, -32, 192, 1, 1},    {28, -32, 224, 1, 1}};
    ASSERT_EQ(rooms[3].instances.size(), std::size(game));
    for (size_t i = 0; i < std::size(game); ++i) {
        SCOPED_TRACE(i);
        const RoomInstanceRecord& instance = rooms[3].instances[i];
        EXPECT_EQ(instance.object, game[i].object);
        EXPECT_EQ(instance.x, game[i].x);
        EXPECT_EQ(instance.y, game[i].y);
        // The scales size the four obj_border_bullet walls, object 33, whose sprite is 32 x 32
        // with its origin at 0, 0. The left wall at x -192 is 6 x 32 = 192 wide and so ends at 0;
        // the right one starts at 640. The top wall, from y -256 and also 192 high, ends at -64,
        // and the bottom one starts at 544. The walls thus leave 64 pixels free above and below
        // the 480 high room.
        EXPECT_EQ(instance.scale_x, game[i].scale_x);
        // Compared without tolerance, so the table's 6.193548f has to be the very float that the
        // file stores.
        EXPECT_EQ(instance.scale_y, game[i].scale_y);
        EXPECT_EQ(instance.creation_code, -1);
    }
    // Only rm_game has views: view 0 over the whole room and port.
    EXPECT_EQ(rooms[3].flags & 1, 1);
    const RoomViewRecord& view = rooms[3].views[0];
    EXPECT_EQ(view.visible, 1);
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 480);
    EXPECT_EQ(view.port_width, 640);
    EXPECT_EQ(view.port_height, 480);
    EXPECT_EQ(view.follow, -1);
    // Starts at 1 because view 0 was checked above; it must stay the only visible one.
    for (size_t v = 1; v < rooms[3].views.size(); ++v) {
        EXPECT_EQ(rooms[3].views[v].visible, 0);
    }
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(rooms[r].flags & 1, 0) << names[r];
    }
}

TEST_F(GameInventory, BackgroundTwoIsTheStageTextureOnAPageOfItsOwn) {
    // The position in the list is the background's index, so bg_tex_test, the third name, is the
    // background 2 looked up below.
    const std::vector<std::string> names = ReadNameList(File(), "BGND");
    EXPECT_EQ(names, (std::vector<std::string>{"bg_unused_0", "bg_unused_1", "bg_tex_test"}));
    const PageEntryView entry = BackgroundEntry(File(), 2);
    EXPECT_EQ(entry.x, 0);
    EXPECT_EQ(entry.y, 0);
    EXPECT_EQ(entry.width, 256);
    EXPECT_EQ(entry.height, 256);
    // No other page entry shares its texture page.
    for (const PageEntryView& other : PageEntries(File())) {
        // The list holds the background's own entry too, which would fail against itself. The
        // offset in the file tells entries apart, since two different entries could have equal
        // rectangles.
        if (other.offset != entry.offset) {
            EXPECT_NE(other.page, entry.page);
        }
    }
}

// Fills a fresh record instead of reading the fixture's, so the check is on what GameCode_FillLink
// gives, untouched by the loader.
TEST_F(GameInventory, TheLinkRecordNamesEverySlotAndTheScripts) {
    CodeLinkRecord link{};
    GameCode_FillLink(&link);
    EXPECT_EQ(link.global_count, 276);
    EXPECT_EQ(link.instance_count, 276);
    // The terms add up to 550, starting with the 39 scripts. Code entries added for further
    // objects change the total, so this sum has to grow with them.
    EXPECT_EQ(link.function_count, 39 + 203 + 57 + 39 + 92 + 43 + 77)
        << "the scripts, then the events of the objects written so far (the boss attacks: 11 x 7)";
    // The embedded image is the built file.
    EXPECT_EQ(std::vector<uint8_t>(link.image, link.image + link.image_size), File());
    // The variable list ends with a null pointer, and walking it to there checks that end mark
    // against the 276 asserted next. The names are copied into strings so that the comparisons
    // below are by text and not by address.
    std::vector<std::string> slots;
    for (int i = 0; link.variables[i] != nullptr; ++i) slots.emplace_back(link.variables[i]->name);
    ASSERT_EQ(slots.size(), 276u);
    // Every global slot (0-92) and every instance slot whose number the game's code fixes.
    // clang-format off
    const char* const globals[] = {
        "partEnemyExplode1", "partEnemyExplode2", "partEnemyTick", "partExplosionLight", "partExplosionMed",
        "partExplosionBit", "p_bullet", "p_system", "pwr", "mode", "control", "repCurrent", "graze",
        "multTimer", "value", "partGraze", "vol_sfx", "gameMode", "stage", "replayCurrent", "instcount",
        "extendFlag", "pause", "multiplier", "controller", "replay", "replayTimer", "repSave", "highScore",
        "version", "bombs", "difficulty", "playerChoice", "bossHealth", "bossLifeType", "bossLives",
        "lifePiece", "bombPiece", "bonus", "bonusPt", "bonusPw", "bonusPiece", "bonusNext", "seed",
        "replayEnd", "vol_mus", "screenShake", "resoH", "resoW", "fs", "readCurrent", "repName", "header",
        "bonusTimer", "comboNo", "playerDead", "debugM", "lifePieceNum", "bombPieceNum", "scriptEnd",
        "vsync", "musicOption", "repSpeedUp", "repNameByte", "lang", "extend", "counter", "musicFlag",
        "partAmu", "partMissile", "partBuster", "partArrow", "partBombA", "partEnd", "partRain",
        "partRainEmit", "partLightning", "partLifeBonus", "partBombBonus", "partSeal", "partCharge",
        "partLeaf", "partRing", "partFlame", "partDot", "partRingEnemy", "partFlameEnemy", "partDotEnemy",
        "partNeedle", "partRocket", "hitboxShow", "pauseMenu", "menuPause",
    };
    // clang-format on
    ASSERT_EQ(std::size(globals), 93u);
    // The place in the array is the slot number, for example pwr is at 8, so one name too many or
    // too few shifts all that follow. The size check before it also catches a forgotten comma,
    // which would silently join two names into one.
    for (size_t slot = 0; slot < std::size(globals); ++slot) EXPECT_EQ(slots[slot], globals[slot]) << "slot " << slot;
    // Unlike the globals, this list has gaps, so each row carries its slot. A slot that is left
    // out, such as 93, 97 or 98, is not checked by name here.
    const struct {
        int slot;
        const char* name;
    } fixed[] = {
        {94, "angle"},
        {95, "i"},
        {96, "invincible"},
        {99, "j"},
        {100, "obj"},
        {101, "Speed"},
        {102, "HSpeed"},
        {103, "VSpeed"},
        {104, "accel"},
        {105, "maxSpeed"},
        {106, "accelX"},
        {107, "maxSpeedX"},
        {108, "accelY"},
        {109, "maxSpeedY"},
        {110, "accelAng"},
        {111, "maxAngle"},
        {112, "laserTime"},
        {113, "deleteTime"},
        {114, "width"},
        {115, "length"},
        {116, "yScale"},
        {117, "timer"},
        {120, "pausable"},
        {126, "prev_image_speed"},
        {127, "prev_vspeed"},
        {128, "prev_hspeed"},
        {129, "prev_gravity"},
        {130, "prev_path_speed"},
        {131, "prev_timeline_speed"},
        {132, "amounty1"},
        {133, "amountx1"},
        {136, "shot"},
        {149, "firedelay"},
        {150, "orbPosUF"},
        {151, "orbPosF"},
        {152, "orbPos"},
        {154, "angle2"},
        {155, "color"},
        {197, "val"},
        {198, "homing"},
        {199, "fire_x"},
        {200, "fire_y"},
        {201, "start1_x"},
        {202, "start1_y"},
        {203, "start2_x"},
        {204, "start2_y"},
        {205, "fire1_x"},
        {206, "fire1_y"},
        {207, "fire2_x"},
        {208, "fire2_y"},
        {211, "grazed"},
        {212, "delRate"},
        {213, "enemy_health"},
        {214, "startHP"},
        {215, "endHP"},
        {216, "dmgModifier"},
        {217, "bomModifier"},
        {218, "angle3"},
        {219, "bul1"},
        {220, "bul2"},
        {221, "bul3"},
        {222, "idfam"},
        {223, "phase"},
        {229, "spawn"},
    };
    ASSERT_EQ(std::size(fixed), 64u);
    for (const auto& s : fixed) EXPECT_EQ(slots[static_cast<size_t>(s.slot)], s.name) << "slot " << s.slot;
    // The generated constants agree with the list.
    EXPECT_EQ(slots[kGlobal_pwr], "pwr");
    EXPECT_EQ(slots[kSelf_pausable], "pausable");
    // These numbers are the ones the other tests find in the built file: sound 17 is sfx_pichun,
    // object 25 is obj_bullet_control and room 3 is rm_game. Constants and file are held together
    // that way, and a change to one side alone fails.
    EXPECT_EQ(kSelf_timer, 117);
    EXPECT_EQ(kScript_player_orb, 11);
    EXPECT_EQ(kSound_sfx_pichun, 17);
    EXPECT_EQ(kObject_obj_bullet_control, 25);
    EXPECT_EQ(kRoom_rm_game, 3);
    // The scripts stand at the front of the function table, in the order of the script chunk, so a
    // script's index is also its place in the table: 11 leads to player_orb in both.
    EXPECT_STREQ(link.function_table[kScript_player_orb].name, "vtl_Script_player_orb");
    // The 39 scripts in the script chunk, each running its own code entry.
    const std::vector<std::string> scripts = ReadNameList(File(), "SCPT");
    ASSERT_EQ(scripts.size(), 39u);
    EXPECT_EQ(scripts[11], "player_orb");
    for (size_t i = 0; i < scripts.size(); ++i) {
        EXPECT_EQ(std::string(link.function_table[i].name), "vtl_Script_" + scripts[i]);
    }
}

} // namespace
