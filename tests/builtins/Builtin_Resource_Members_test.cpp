// Resource members: sprite and background queries, changes and texture prefetching; font,
// object and room members with their defaults and reports.
#include "Draw_TestSupport.h"

#include "gfx/GR_Screen.h"
#include "gfx/GR_Texture.h"
#include "resources/Font_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"

#include <memory>

namespace {

// The fixture's sprite is a record filled in by hand, so a test can state its getters' answers
// without loading anything. Tests that need pixels attach page entries to it themselves.
class ResourceMembers : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        m_index = Sprite_AddEmpty();
        CSprite* s = Sprite_Data(m_index);
        // The count says 2 while no bitmaps or page entries stand behind it. A test that loads or
        // copies this sprite first attaches two entries, one per frame.
        s->frame_count = 2;
        s->width = 24;
        s->height = 12;
        s->origin_x = 5;
        s->origin_y = 6;
        // The order is left, top, right, bottom, as the bbox getters read it back: 1, 2, 20, 10.
        s->bbox = {1, 2, 20, 10};
        s->precise = false;
        s->smooth = true;
    }
    void TearDown() override {
        // DeferredPage switches this process-wide option on. Without the reset here, a later test
        // would create its textures deferred without having asked for it.
        g_TextureOptions.deferred = false;
        DrawBuiltinTest::TearDown();
    }
    // The list picks the family a name is looked up in, so one helper serves the sprite,
    // background and general members.
    double Number(const BuiltinImplList& list, const char* name, std::vector<double> args) {
        return CallNumber(list, name, draw_test::Numbers(args));
    }
    // A texture page of the R, G, B, A pixels, with textures made on first use: its texture id,
    // whose record has no device texture yet (it reads the page's PNG, kept here, when made).
    int32_t DeferredPage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
        // The option has to be on before the page is created, because the callers assert that the
        // new record has no device texture.
        g_TextureOptions.deferred = true;
        std::string png;
        EXPECT_TRUE(GR_EncodePNG(rgba.data(), width, height, &png));
        // The bytes go into a fixture member because the local string dies on return, while the
        // texture record still reads them at first use. A second call in the same test would
        // overwrite the bytes that the first page may yet need.
        m_page.assign(png.begin(), png.end());
        return GR_Texture_CreateFromPage(m_page.data(), m_page.size());
    }
    std::vector<uint8_t> m_page;
    const BuiltinImplList m_sprites = ResourceSprite_Builtins();
    const BuiltinImplList m_backgrounds = ResourceBackground_Builtins();
    const BuiltinImplList m_members = ResourceMembers_Builtins();
    int32_t m_index = -1;
};

// Each getter is asked twice, once for the fixture's sprite and once for an index five higher that
// has no sprite. SetUp does not set transparency, yet sprite_get_transparent is expected to give
// 1.
TEST_F(ResourceMembers, SpriteGettersReadTheSpriteOrGiveMinusOne) {
    const struct {
        const char* name;
        double value;
    } cases[] = {{"sprite_get_number", 2},   {"sprite_get_width", 24},      {"sprite_get_height", 12},
                 {"sprite_get_xoffset", 5},  {"sprite_get_yoffset", 6},     {"sprite_get_bbox_left", 1},
                 {"sprite_get_bbox_top", 2}, {"sprite_get_bbox_right", 20}, {"sprite_get_bbox_bottom", 10},
                 {"sprite_get_precise", 0},  {"sprite_get_smooth", 1},      {"sprite_get_transparent", 1},
                 {"sprite_exists", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Number(m_sprites, c.name, {double(m_index)}), c.value) << c.name;
        // For the missing index sprite_exists answers 0, since that is its normal "no", while the
        // other getters answer -1. The std::string operand makes == compare the text; two char
        // pointers would compare addresses.
        EXPECT_EQ(Number(m_sprites, c.name, {double(m_index + 5)}), c.name == std::string("sprite_exists") ? 0 : -1)
            << c.name;
    }
    // The name getter is kept out of the table because it answers with text, and so has no -1 to
    // give for a missing sprite.
    RValue name = Call(m_sprites, "sprite_get_name", draw_test::Numbers({-1}));
    EXPECT_STREQ(RValue_GetText(name), "<undefined>");
    // The value is released only after the comparison, which reads the text through a pointer
    // obtained from it.
    RValue_Free(name);
}

TEST_F(ResourceMembers, OriginChangesRebuildTheBoxesOfInstancesShowingTheSprite) {
    CRunningRoom room;
    Room_SetCurrent(&room);
    // Both instances are allocated with new and handed to the room's active list. The test does
    // not delete them itself; it ends with a reset of the room.
    auto* shows = new CInstance(0, 0, 100001, -1, false);
    auto* other = new CInstance(0, 0, 100002, -1, false);
    shows->sprite_index = m_index;
    // This index only has to differ from the fixture's sprite; no sprite needs to exist there.
    other->sprite_index = m_index + 1;
    room.active.Append(shows);
    room.active.Append(other);
    // Both flags start at 0, so a 1 seen below can only come from the offset change.
    shows->bbox_dirty = other->bbox_dirty = 0;
    // The new y origin is negative to show that it is stored as given and not clamped to the
    // sprite's area: it reads back as -3.
    Number(m_sprites, "sprite_set_offset", {double(m_index), 11, -3});
    EXPECT_EQ(Number(m_sprites, "sprite_get_xoffset", {double(m_index)}), 11);
    EXPECT_EQ(Number(m_sprites, "sprite_get_yoffset", {double(m_index)}), -3);
    EXPECT_EQ(shows->bbox_dirty, 1);
    EXPECT_EQ(other->bbox_dirty, 0);
    room.Reset();
    // The room is a local object, so the current-room pointer must be cleared before the function
    // returns or it would dangle into the next test.
    Room_SetCurrent(nullptr);
}

TEST_F(ResourceMembers, SpriteKindsAndMissingSpritesAreRefusedWithTheirTexts) {
    // The special sprites are made before the table, because its rows copy their indices when it
    // is built. Setting only the kind is enough: the refusals depend on that field and need no
    // vector or skeleton data.
    const int32_t vector = Sprite_AddEmpty();
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    const int32_t skeleton = Sprite_AddEmpty();
    Sprite_Data(skeleton)->kind = SPRITE_KIND_SKELETON;
    // A null report means the call must stay silent. Refusal by kind gives 0 with a text, while
    // duplicate and delete give a silent -1 for missing index 90. sprite_assign differs: a missing
    // source gives 0 with a text. Its skeleton destination with a vector source reports the
    // vector, so that check comes before the skeleton one.
    const struct {
        const char* name;
        std::vector<double> args;
        double result;
        const char* report;
    } cases[] = {
        {"sprite_duplicate", {double(vector)}, 0, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_duplicate", {double(skeleton)}, 0, "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_duplicate", {90}, -1, nullptr},
        {"sprite_delete", {90}, -1, nullptr},
        {"sprite_assign", {double(m_index), 90}, 0, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign",
         {double(skeleton), double(vector)},
         0,
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_assign",
         {double(skeleton), double(m_index)},
         0,
         "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_set_precise",
         {double(vector), 1},
         0,
         "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"},
        {"sprite_collision_mask", {double(vector), 0, 0, 0, 0, 1, 1, 0, 0}, 0, nullptr}, // no frames: nothing
    };
    for (const auto& c : cases) {
        // The captured text is emptied for each row, so a report left by the row before can
        // neither satisfy nor spoil this one.
        m_consoles.error.text.clear();
        EXPECT_EQ(Number(m_sprites, c.name, c.args), c.result) << c.name;
        if (c.report != nullptr)
            EXPECT_TRUE(Reported(c.report)) << c.name;
        else
            EXPECT_TRUE(Reports().empty()) << c.name;
    }
    // Precise off on such a sprite is no error.
    m_consoles.error.text.clear();
    Number(m_sprites, "sprite_set_precise", {double(vector), 0});
    EXPECT_TRUE(Reports().empty());
    EXPECT_FALSE(Sprite_Data(vector)->precise);
    const double copy = Number(m_sprites, "sprite_duplicate", {double(m_index)});
    // The copy gets a slot of its own after the original, so deleting it below leaves the
    // fixture's sprite in place.
    EXPECT_GT(copy, m_index);
    EXPECT_EQ(Number(m_sprites, "sprite_get_width", {copy}), 24);
    EXPECT_EQ(Number(m_sprites, "sprite_delete", {copy}), 1);
    EXPECT_EQ(Number(m_sprites, "sprite_exists", {copy}), 0);
}

// Loading is observed through the texture record: its device texture pointer is null until a
// prefetch and null again after a flush.
TEST_F(ResourceMembers, PrefetchLoadsAndFlushReleasesDeferredTextures) {
    // The page is 8 x 8 pixels of four bytes, all 0xFF, which is opaque white. The content does
    // not matter here, only whether it is loaded.
    const int32_t id = DeferredPage(std::vector<uint8_t>(8 * 8 * 4, 0xFF), 8, 8);
    ASSERT_GE(id, 0);
    STexture* texture = GR_Texture_Get(id);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->texture, nullptr);
    // Both frames lie on the same page, so prefetching or flushing the sprite acts on a single
    // texture. The last field holds the texture id in 16 bits, hence the cast.
    TPageEntry entries[2] = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(id)}, {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(id)}};
    // The sprite stores pointers into this local array. They are cleared at the end of the test,
    // because the sprite outlives the array until TearDown.
    Sprite_Data(m_index)->page_entries = {&entries[0], &entries[1]};
    EXPECT_EQ(Number(m_sprites, "sprite_prefetch", {double(m_index)}), 0);
    EXPECT_NE(texture->texture, nullptr);
    EXPECT_EQ(Number(m_sprites, "sprite_flush", {double(m_index)}), 0);
    EXPECT_EQ(texture->texture, nullptr);
    // The array form: a text entry is passed over with a line, both sprites are prefetched.
    RValue list = make_array();
    // Entries 0 and 2 name the fixture's sprite and entry 1 is text. The call still answers 0, so
    // a skipped entry does not count as a failure.
    RefArray_SetValue(list, make_real(m_index), 0);
    RValue text = make_string("x");
    RefArray_SetValue(list, text, 1);
    RValue_Free(text);
    RefArray_SetValue(list, make_real(m_index), 2);
    // The output is compared as a whole below, so it must hold nothing but the lines of this one
    // call.
    m_consoles.debug.text.clear();
    std::vector<RValue> args;
    args.push_back(list);
    EXPECT_EQ(CallNumber(m_sprites, "sprite_prefetch_multi", std::move(args)), 0);
    EXPECT_EQ(m_consoles.debug.text, "sprite_prefetch_multi: array entry 1 has wrong type\n");
    EXPECT_NE(texture->texture, nullptr);
    // A vector sprite ends the member at once.
    const int32_t vector = Sprite_AddEmpty();
    Sprite_Data(vector)->kind = SPRITE_KIND_VECTOR;
    RValue bad = make_array();
    // The vector sprite comes first and the loadable one second. If the member went on after the
    // refusal, it would flush the texture that the previous call loaded.
    RefArray_SetValue(bad, make_real(vector), 0);
    RefArray_SetValue(bad, make_real(m_index), 1);
    m_consoles.debug.text.clear();
    // The vector was moved into the previous call, which leaves its content unspecified, so it is
    // cleared before it is filled again.
    args.clear();
    args.push_back(bad);
    EXPECT_EQ(CallNumber(m_sprites, "sprite_flush_multi", std::move(args)), -1);
    EXPECT_EQ(m_consoles.debug.text,
              "sprite_flush_multi: not supported for vector sprites (sprite id " + std::to_string(vector) + ")\n");
    // The texture is still loaded, which proves that entry 1 was not reached.
    EXPECT_NE(texture->texture, nullptr);
    m_consoles.debug.text.clear();
    // A plain number in place of the array is refused with -1 and a line, even though 3 could be
    // read as a sprite index.
    EXPECT_EQ(Number(m_sprites, "sprite_prefetch_multi", {3}), -1);
    EXPECT_EQ(m_consoles.debug.text, "sprite_prefetch_multi: parameter should be array of sprite indices\n");
    Sprite_Data(m_index)->page_entries.clear();
}

// A copy of a sprite whose frames lie on a page reads the page back even when the page has no
// device texture yet (made on first use, or flushed): the read makes it, and the copy owns its
// frames with the page's pixels.
TEST_F(ResourceMembers, CopiesOfSpritesOnPagesNotMadeYetOwnThePagesPixels) {
    std::vector<uint8_t> rgba;
    // Pixel i, counted row by row, has red i and green 2i. With 128 pixels the largest green is
    // 254, so nothing wraps and no two pixels are alike. A copy taken from the wrong place
    // therefore shows up.
    for (uint32_t i = 0; i < 16 * 8; ++i) rgba.insert(rgba.end(), {uint8_t(i), uint8_t(2 * i), 0x40, 0xFF});
    const int32_t id = DeferredPage(rgba, 16, 8);
    ASSERT_GE(id, 0);
    STexture* texture = GR_Texture_Get(id);
    ASSERT_NE(texture, nullptr);
    // Frame f is the page's 8 x 8 square at (8 f, 0).
    TPageEntry entries[2] = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(id)}, {8, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(id)}};
    CSprite* source = Sprite_Data(m_index);
    // The fixture's 24 x 12 size is replaced by 8 x 8 to match the page entries, so that a copied
    // frame has 64 pixels.
    source->width = source->height = 8;
    source->page_entries = {&entries[0], &entries[1]};
    // Both rounds must begin with no device texture. The first finds the page as it was created;
    // the second loads it and flushes it on purpose.
    for (const char* state : {"never made", "flushed"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "flushed") {
            Number(m_sprites, "sprite_prefetch", {double(m_index)});
            ASSERT_NE(texture->texture, nullptr);
            Number(m_sprites, "sprite_flush", {double(m_index)});
        }
        // This guards the point of the test: with a texture already present, the copy would not
        // show that reading makes it.
        ASSERT_EQ(texture->texture, nullptr);
        const double copy = Number(m_sprites, "sprite_duplicate", {double(m_index)});
        EXPECT_NE(texture->texture, nullptr) << "the read made the page";
        const CSprite* made = Sprite_Data(int32_t(copy));
        ASSERT_NE(made, nullptr);
        // The copy must not point at the page entries, since those belong to the source and are
        // dropped at the end of the test.
        EXPECT_FALSE(made->HasSharedPageEntries());
        for (int32_t frame = 0; frame < 2; ++frame) {
            const Sprite_FrameBitmap* bitmap = made->GetFrameBitmap(frame);
            ASSERT_NE(bitmap, nullptr) << "frame " << frame;
            ASSERT_EQ(bitmap->pixels.size(), 64u);
            int32_t wrong = 0;
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x) {
                    // The page is 16 pixels wide and frame f starts at column 8f. For frame 1, x =
                    // 2, y = 3 this gives 48 + 8 + 2 = 58, so red is 0x3A, green 116 or 0x74, and
                    // the expected word is 0xFF3A7440.
                    const uint32_t i = uint32_t(y * 16 + 8 * frame + x);
                    // B, G, R, A bytes in memory: 0xAARRGGBB.
                    const uint32_t expected = 0xFF000000u | (i & 0xFF) << 16 | (2 * i & 0xFF) << 8 | 0x40u;
                    // Mismatches are counted rather than asserted one by one, so a broken copy
                    // gives one line per frame instead of 64.
                    if (bitmap->pixels[size_t(y * 8 + x)] != expected) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "frame " << frame;
        }
        // Copying has loaded the page, so it is flushed here to give the next round an unloaded
        // texture to start from.
        Number(m_sprites, "sprite_flush", {double(m_index)});
    }
    // The entries are locals of this test, so the sprite must let go of them before they go out of
    // scope.
    source->page_entries.clear();
}

TEST_F(ResourceMembers, BackgroundsMadeByScriptsAndTheirFlush) {
    // Two calls with identical arguments must give two separate backgrounds; the result is not
    // shared between them.
    const double a = Number(m_backgrounds, "background_create_gradient", {30, 20, 0xFF, 0xFF00, 1});
    const double b = Number(m_backgrounds, "background_create_gradient", {30, 20, 0xFF, 0xFF00, 1});
    EXPECT_NE(a, b);
    EXPECT_EQ(Number(m_backgrounds, "background_get_width", {b}), 30);
    EXPECT_EQ(Number(m_backgrounds, "background_get_height", {b}), 20);
    EXPECT_EQ(Number(m_backgrounds, "background_get_preload", {b}), 1); // preload when not passed
    // Here the fourth argument is passed as 0 and preload reads back as 0, in contrast to the
    // gradient above that left it out.
    const double c = Number(m_backgrounds, "background_create_colour", {5, 6, 0xFF, 0});
    EXPECT_EQ(Number(m_backgrounds, "background_get_preload", {c}), 0);
    EXPECT_EQ(Number(m_backgrounds, "background_get_width", {99}), -1);
    // background_flush names itself, not background_prefetch.
    m_consoles.debug.text.clear();
    // A missing background is no failure for flush: it answers 0 and only writes a debug line.
    EXPECT_EQ(Number(m_backgrounds, "background_flush", {99}), 0);
    EXPECT_EQ(m_consoles.debug.text, "background_flush: Background id 99 not found\n");
    // Every row expects a report, so no null check is needed in the loop. The duplicate row alone
    // answers -1, because 0 could be the index of a real background; the others use 0 for failure.
    // In the assign row the destination exists and only the source is missing.
    const struct {
        const char* name;
        std::vector<double> args;
        double result;
        const char* report;
    } cases[] = {
        {"background_delete", {99}, 0, "Trying to delete non-existing background."},
        {"background_duplicate", {99}, -1, "Trying to duplicate non-existing background."},
        {"background_replace", {99}, 0, "Trying to replace non-existing background."},
        {"background_save", {a}, 0, "Trying to save non-existing background bitmap."}, // no file name
        {"background_assign", {a, 99}, 0, "Error assigning a background."},
    };
    for (const auto& k : cases) {
        m_consoles.error.text.clear();
        EXPECT_EQ(Number(m_backgrounds, k.name, k.args), k.result) << k.name;
        EXPECT_TRUE(Reported(k.report)) << k.name;
    }
    // Copying after the failed calls also shows that background a came through them unchanged,
    // with its width of 30.
    const double copy = Number(m_backgrounds, "background_duplicate", {a});
    EXPECT_EQ(Number(m_backgrounds, "background_get_width", {copy}), 30);
}

// No font exists at index 12. Size and boldness then read as 0, while the first and last
// characters read as -1, which cannot be mistaken for a character code.
TEST_F(ResourceMembers, FontDefaultsForMissingFonts) {
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"font_get_size", 0}, {"font_get_bold", 0}, {"font_get_first", -1}, {"font_get_last", -1}, {"font_exists", 0}};
    for (const auto& c : cases) EXPECT_EQ(Number(m_members, c.name, {12}), c.value) << c.name;
    EXPECT_EQ(Number(m_members, "font_delete", {12}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing font."));
    // The first argument is the sprite to build from, and 77 names none, so no font is made and
    // the answer is -1.
    EXPECT_EQ(Number(m_members, "font_add_sprite", {77, 32, 1, 0}), -1);
    EXPECT_TRUE(Reported("Trying to create font from non-existing sprite."));
    EXPECT_EQ(Number(m_members, "font_get_dynamic_texture_size", {}), 1024);
    Number(m_members, "font_set_dynamic_texture_size", {512});
    EXPECT_EQ(Number(m_members, "font_get_dynamic_texture_size", {}), 512);
    // The starting size of 1024 is put back, so that a later test which expects it still finds it.
    Number(m_members, "font_set_dynamic_texture_size", {1024});
}

TEST_F(ResourceMembers, ObjectParentsNeverLoop) {
    Object_Init();
    const double a = Number(m_members, "object_add", {});
    const double b = Number(m_members, "object_add", {});
    Number(m_members, "object_set_parent", {b, a});
    EXPECT_EQ(Number(m_members, "object_get_parent", {b}), a);
    // b already has a as its parent, so making b the parent of a would close a loop that any walk
    // up the chain would follow forever. The call is refused and a keeps no parent, read as -1.
    Number(m_members, "object_set_parent", {a, b});
    EXPECT_TRUE(Reported("Creating a cycle in the parent relation."));
    EXPECT_EQ(Number(m_members, "object_get_parent", {a}), -1);
    // The first argument is the descendant and the second the supposed ancestor: b descends from
    // a, so (b, a) gives 1 and (a, b) gives 0.
    EXPECT_EQ(Number(m_members, "object_is_ancestor", {b, a}), 1);
    EXPECT_EQ(Number(m_members, "object_is_ancestor", {a, b}), 0);
    Number(m_members, "object_set_parent", {a, 50});
    EXPECT_TRUE(Reported("Setting a non-existing parent."));
    // A negative index detaches the object rather than naming a missing parent: whatever negative
    // value is passed, here -7, the getter reads -1.
    Number(m_members, "object_set_parent", {b, -7});
    EXPECT_EQ(Number(m_members, "object_get_parent", {b}), -1);
    const struct {
        const char* setter;
        const char* getter;
    } flags[] = {{"object_set_solid", "object_get_solid"},
                 {"object_set_visible", "object_get_visible"},
                 {"object_set_persistent", "object_get_persistent"}};
    // Each flag is set to 1 and then to 0, so whichever value a new object starts with, one of the
    // two steps has to change it.
    for (const auto& f : flags) {
        Number(m_members, f.setter, {a, 1});
        EXPECT_EQ(Number(m_members, f.getter, {a}), 1) << f.setter;
        Number(m_members, f.setter, {a, 0});
        EXPECT_EQ(Number(m_members, f.getter, {a}), 0) << f.setter;
    }
    EXPECT_EQ(Number(m_members, "object_get_sprite", {99}), -1);
    EXPECT_EQ(Number(m_members, "object_delete", {99}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing object."));
    Object_Init();
}

TEST_F(ResourceMembers, ClearingAnEventLeavesTheAncestorsHandler) {
    Object_Init();
    const double parent = Number(m_members, "object_add", {});
    const double child = Number(m_members, "object_add", {});
    Number(m_members, "object_set_parent", {child, parent});
    CObject* p = Object_Lookup(int32_t(parent));
    CObject* c = Object_Lookup(int32_t(child));
    // The code numbers 7, 8 and 9 are mere markers that tell which handler a lookup returned. The
    // child has its own handler for the same event as the parent, and one more that the parent
    // lacks.
    p->AddEvent(3, 0)->SetCode(7);
    c->AddEvent(3, 0)->SetCode(8);
    c->AddEvent(3, 1)->SetCode(9);
    ASSERT_EQ(c->FindEvent(3, 0)->CodeIndex(), 8);
    // Only the child's own entry is removed. GetEvent looks at the object alone and so finds
    // nothing, while FindEvent goes on to the ancestors and returns the parent's code 7.
    Number(m_members, "object_event_clear", {child, 3, 0});
    EXPECT_EQ(c->GetEvent(3, 0), nullptr);
    ASSERT_NE(c->FindEvent(3, 0), nullptr);
    EXPECT_EQ(c->FindEvent(3, 0)->CodeIndex(), 7) << "the parent's handler serves the child now";
    EXPECT_EQ(c->GetEvent(3, 1)->CodeIndex(), 9) << "other events keep their code";
    // Missing objects and events without an own handler change nothing.
    Number(m_members, "object_event_clear", {99, 3, 0});
    Number(m_members, "object_event_clear", {child, 3, 5});
    // The parent's own handler is checked as well, since a clear that climbed the chain would have
    // removed it.
    EXPECT_EQ(p->GetEvent(3, 0)->CodeIndex(), 7);
    EXPECT_TRUE(Reports().empty());
    Object_Init();
}

TEST_F(ResourceMembers, RoomCodeIsKeptWithTheRoomAndItsCopies) {
    Room_InitTables();
    const double room = Number(m_members, "room_add", {});
    // The arguments are put together by hand because the second one is text, and the Numbers
    // helper takes only doubles.
    std::vector<RValue> args = draw_test::Numbers({room});
    args.push_back(Text("score = 10;"));
    EXPECT_EQ(CallNumber(m_members, "room_set_code", std::move(args)), 0);
    EXPECT_EQ(Room_Data(int32_t(room))->creation_code_text, "score = 10;");
    const double copy = Number(m_members, "room_duplicate", {room});
    EXPECT_EQ(Room_Data(int32_t(copy))->creation_code_text, "score = 10;");
    args = draw_test::Numbers({room});
    // Empty text clears the room's code. The copy made before keeps "score = 10;", so the two
    // rooms do not share one text.
    args.push_back(Text(""));
    CallNumber(m_members, "room_set_code", std::move(args));
    EXPECT_EQ(Room_Data(int32_t(room))->creation_code_text, "");
    EXPECT_EQ(Room_Data(int32_t(copy))->creation_code_text, "score = 10;");
    Room_InitTables();
}

TEST_F(ResourceMembers, RoomTileDefinitionsCarryTheirAlphaInTheBlend) {
    Room_InitTables();
    const int32_t background = Background_AddEmpty();
    const double room = Number(m_members, "room_add", {});
    const struct {
        double alpha;
        uint32_t blend;
    } cases[] = {{2, 0xFFFFFFFFu}, {0.5, 0x7FFFFFFFu}, {-1, 0x00FFFFFFu}};
    for (const auto& c : cases) {
        const double id = Number(m_members, "room_tile_add_ext",
                                 {room, double(background), 0, 0, 16, 16, 32, 48, 1000, 2, 3, c.alpha});
        ASSERT_GE(id, 0);
        // A new tile is appended, so the last one in the room's list is the tile this row has just
        // added.
        EXPECT_EQ(Room_Data(int32_t(room))->tiles.back().colour, c.blend) << c.alpha;
    }
    // The short form has no alpha argument and must give a fully opaque white blend.
    Number(m_members, "room_tile_add", {room, double(background), 0, 0, 16, 16, 32, 48, 1000});
    EXPECT_EQ(Room_Data(int32_t(room))->tiles.back().colour, 0xFFFFFFFFu);
    EXPECT_EQ(Number(m_members, "room_tile_add", {room, double(background) + 4, 0, 0, 1, 1, 0, 0, 0}), -1);
    EXPECT_TRUE(Reported("Background does not exist."));
    // View index 8 holds no viewport here. The answer is still an array of five zeros, so a script
    // can index it without checking first.
    RValue viewport = Call(m_members, "room_get_viewport", draw_test::Numbers({room, 8}));
    // The length is asserted before the loop, which would otherwise read elements that may not
    // exist.
    ASSERT_EQ(RValue_ArrayRowLength(viewport, 0), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(RefArray_ElementPtr(viewport, i)->real, 0) << i;
    RValue_Free(viewport);
    Number(m_members, "room_set_width", {room, 1234});
    EXPECT_EQ(Room_Data(int32_t(room))->width, 1234);
    Room_InitTables();
}

} // namespace
