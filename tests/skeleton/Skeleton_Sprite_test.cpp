// Skeleton sprites on the recording device: loading from files and from kind-2 records (hidden
// texts, embedded page), the lines they log, what they queue in the batch, and their queries.
#include "Skeleton_TestSupport.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "gamefile/GameFile_Sprites.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_TPage.h"
#include "resources/Sprite_Main.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Skeleton_Sprite.h"
#include "skeleton/Spine_Bounds.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using skeleton_test::ReadFixture;

// Loads skeleton sprites from the fixture files, which are written to a temporary folder for each
// test, or from records built in memory, and checks the textures they create, the text they log
// and the vertices they queue. Drawing goes through the batch to a device that only records, and
// Drawn() hands over what has been queued as plain vertices. The y direction is shared by the
// whole process and drawing can change it, so it is switched off before and after each test.
// Textures belong to the asset, which sprites and instances share.
class SkeletonSpriteTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        gfx::test::RecordingGraphics::SetUp();
        skeleton_test::WriteHeroFiles(folder.path);
        spine::Bone_SetYDown(false);
    }
    void TearDown() override {
        spine::Bone_SetYDown(false);
        gfx::test::RecordingGraphics::TearDown();
    }
    std::unique_ptr<CSkeletonSprite> LoadHero() {
        auto sprite = std::make_unique<CSkeletonSprite>();
        // EXPECT and not ASSERT, because a failing ASSERT returns from the function without a
        // value, which is not possible here. A test that goes on after a failed load still has a
        // sprite object to work with.
        EXPECT_TRUE(sprite->FromFile((folder.path + "/hero.json").c_str())) << console.debug.text;
        return sprite;
    }
    std::vector<GR_QuadVertex> Drawn() { return gfx::test::TakeDrawnQuads(m_device); }

    ConsoleCapture console;
    skeleton_test::TemporaryFolder folder;
};

TEST_F(SkeletonSpriteTest, LoadsFromItsFilesAndLogsWhatItRead) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    EXPECT_TRUE(sprite->IsValid());
    EXPECT_EQ(console.debug.text, "First region name: body, x: 0, y: 0\n"
                                  "First page name: hero.png, size: 64, 64\n"
                                  "Default skin name: default\n");
    const spine::AtlasPageEntry* page = sprite->Asset()->atlas->pages;
    ASSERT_TRUE(GR_Texture_Exists(page->textureId));
    ASSERT_TRUE(GR_Texture_Exists(page->next->textureId));
    EXPECT_EQ(page->next->width, 32); // the decoded size of a page without a size line
    // The number is copied first, because Free takes the sprite's hold on the atlas, and its pages
    // may go with it.
    const int32_t texture = page->textureId;
    sprite->Free();
    EXPECT_FALSE(GR_Texture_Exists(texture));
}

TEST_F(SkeletonSpriteTest, ASkeletonInUseOutlivesItsSprite) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    const int32_t texture = sprite->Asset()->atlas->pages->textureId;
    // The instance takes its own share in the asset. Dropping the sprite therefore leaves the
    // texture in place, and it is freed when the instance, the last holder, goes.
    auto instance = std::make_unique<CSkeletonInstance>(sprite->Asset());
    sprite.reset();
    EXPECT_TRUE(GR_Texture_Exists(texture));
    instance->Update(SkeletonPose{3, 10, 10, 1, 1, 0}, nullptr);
    // Nonzero only if Update worked out the root's world transform, so the skeleton data can still
    // be used for posing without the sprite.
    EXPECT_NE(instance->skeleton->root->a, 0.0f);
    instance.reset();
    EXPECT_FALSE(GR_Texture_Exists(texture));
}

TEST_F(SkeletonSpriteTest, FilesThatCannotBeReadAreReportedAndRefused) {
    std::remove((folder.path + "/hero.json").c_str());
    EXPECT_EQ(SkeletonSprite_FromFile((folder.path + "/hero.json").c_str()), nullptr);
    EXPECT_NE(console.debug.text.find("Error: Unable to read skeleton file: " + folder.path + "/hero.json\n"),
              std::string::npos)
        << console.debug.text;
    // Without its atlas the skeleton's regions are not found.
    skeleton_test::WriteFile(folder.path + "/lone.json", ReadFixture("hero.json"));
    console.debug.text.clear();
    // The atlas is looked for under the skeleton's own base name. There is no lone.atlas, and the
    // hero.atlas in the same folder is not taken instead.
    EXPECT_EQ(SkeletonSprite_FromFile((folder.path + "/lone.json").c_str()), nullptr);
    EXPECT_EQ(console.debug.text, "Spine Error:Region not found: head-red\nError: Region not found: head-red\n");
}

TEST(SkeletonSpritePaths, SplitIntoFolderAndBaseName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* base;
    } cases[] = {{"dir/hero.json", "dir/", "hero"},   {"dir/a.b/hero.json", "dir/a.b/", "hero"},
                 {"dir\\hero.json", "dir\\", "hero"}, {"hero.json", "", "hero"},
                 {"dir.x/hero", "dir.x/", "hero"},    {"/hero.v2.json", "/", "hero.v2"}};
    // Only the last dot after the last slash, of either kind, starts the extension. In
    // "dir.x/hero" the dot belongs to the folder, so the base stays "hero"; in "/hero.v2.json"
    // only ".json" is cut off. The folder keeps its slash, so that folder and base can simply be
    // joined.
    for (const Case& c : cases) {
        std::string folder, base;
        SkeletonSprite_SplitPath(c.path, &folder, &base);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(base, c.base) << c.path;
    }
}

TEST_F(SkeletonSpriteTest, SpriteAddOfAJsonFileMakesASkeletonSprite) {
    skeleton_test::SkeletonHooksScope hooks;
    // The sprite table is set up afresh here and again at the end, so that the sprites added by
    // this test are not left in it for the next one.
    Sprite_Init();
    const int32_t added = Sprite_Add((folder.path + "/hero.json").c_str(), 1, true, false, false, true, 3, 4);
    ASSERT_GE(added, 0) << console.debug.text;
    CSprite* sprite = Sprite_Data(added);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->frame_count, SPRITE_SKELETON_FRAME_COUNT);
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_TRUE(sprite->skeleton->IsValid());
    EXPECT_EQ(sprite->origin_x, 3);
    // A skeleton that cannot be read gives -1 and leaves the table as it was.
    skeleton_test::WriteFile(folder.path + "/bad.json", "{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}]}");
    // Counted after the first, successful add, so the failed one has to leave that sprite in place
    // and add no empty entry.
    const int32_t count = Sprite_Count();
    console.debug.text.clear();
    EXPECT_EQ(Sprite_Add((folder.path + "/bad.json").c_str(), 1, true, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), count);
    // Said once, and not tried as an image.
    EXPECT_EQ(console.debug.text, "Spine Error:Parent bone not found: b\nError: Parent bone not found: b\n");
    Sprite_Init();
}

TEST_F(SkeletonSpriteTest, ASkeletonAskingForTooMuchIsRefusedAndTheGameGoesOn) {
    skeleton_test::SkeletonHooksScope hooks;
    Sprite_Init();
    // 160 KB of text whose deform keys would each hold a copy of 32,768 values: 4 GiB.
    skeleton_test::WriteFile(folder.path + "/greedy.json", skeleton_test::DeformedBoxSkeleton(32768, 32768));
    skeleton_test::WriteFile(folder.path + "/greedy.atlas", ReadFixture("hero.atlas"));
    const int32_t count = Sprite_Count();
    console.debug.text.clear();
    EXPECT_EQ(Sprite_Add((folder.path + "/greedy.json").c_str(), 1, true, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), count);
    // The atlas is read before the skeleton and may log lines of its own, so the comparison starts
    // at the error. If there is no error, find gives npos and substr throws, which fails the test
    // as well.
    EXPECT_EQ(console.debug.text.substr(console.debug.text.find("Spine Error:")),
              "Spine Error:Skeleton data too large: a\nError: Skeleton data too large: a\n");
    // The next skeleton loads as before.
    EXPECT_GE(Sprite_Add((folder.path + "/hero.json").c_str(), 1, true, false, false, true, 0, 0), 0)
        << console.debug.text;
    Sprite_Init();
}

// A kind-2 record's data block as the game-file writer stores it.
struct ChunkBlock {
    // The block starts with six words of 4 bytes, 24 in all. The sprite gets words 1 to 5 as its
    // values, and its data begins right after them. Its data pointer leads into this object's own
    // bytes, so the block has to outlive the loading and must not be copied: a copy would still
    // point into the first one.
    ChunkBlock(bool scramble, int32_t pageWidth, int32_t pageHeight) {
        const std::string png = skeleton_test::PagePng(64, 64);
        bytes =
            gamefile::SkeletonKindData(ReadFixture("hero.json"), ReadFixture("hero.atlas"),
                                       std::vector<uint8_t>(png.begin(), png.end()), pageWidth, pageHeight, scramble);
        sprite.kind = SPRITE_KIND_SKELETON;
        sprite.name = "spr_hero";
        sprite.skeleton_data = bytes.data() + 24;
        sprite.skeleton_data_bytes = bytes.size() - 24;
        // Copied byte by byte, since a byte buffer need not be aligned for 4-byte values.
        for (int i = 0; i < 5; ++i) std::memcpy(&sprite.skeleton_values[i], bytes.data() + 4 + 4 * i, 4);
    }
    std::vector<uint8_t> bytes;
    CSprite sprite;
};

TEST_F(SkeletonSpriteTest, AKindTwoRecordUnhidesItsTextsIntoCopies) {
    ChunkBlock block(true, 128, 96);
    // A copy to compare with after loading: the texts have to be unhidden elsewhere and not in
    // place, or reading the same record a second time would scramble them.
    const std::vector<uint8_t> before = block.bytes;
    EXPECT_NE(std::string(block.bytes.begin() + 24, block.bytes.begin() + 25), "{"); // stored hidden
    std::unique_ptr<CSkeletonSprite> skeleton(SkeletonSprite_FromChunk(&block.sprite));
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->Data(), nullptr) << console.debug.text;
    EXPECT_TRUE(skeleton->IsValid());
    EXPECT_EQ(skeleton->Data()->animations.size(), 2u);
    EXPECT_EQ(block.bytes, before); // the game file image stays as it was
    // Every page is the embedded image, at the page size the record states.
    const spine::AtlasPageEntry* page = skeleton->Asset()->atlas->pages;
    EXPECT_TRUE(GR_Texture_Exists(page->textureId));
    EXPECT_TRUE(GR_Texture_Exists(page->next->textureId));
    // The embedded image is 64 x 64, so 128 x 96 can only have come from the record.
    EXPECT_EQ(page->width, 128);
    EXPECT_EQ(page->next->height, 96);
    // The embedded page is shared state that is set for the loading alone. If it stayed, the next
    // atlas read from files could be given this record's image.
    EXPECT_FALSE(spine::SpinePlatform_HasEmbeddedPage());
    EXPECT_EQ(console.debug.text, "");
}

// The textures that exist now.
int32_t LiveTextures() {
    int32_t live = 0;
    for (int32_t id = 0; id < GR_Texture_SlotCount(); ++id) live += GR_Texture_Exists(id) ? 1 : 0;
    return live;
}

TEST_F(SkeletonSpriteTest, ARecordsPagesAreOneTextureOfItsImage) {
    // Counted before loading, because the device may already hold textures of its own; only the
    // difference says what the record created.
    const int32_t before = LiveTextures();
    ChunkBlock block(true, 128, 96);
    std::unique_ptr<CSkeletonSprite> skeleton(SkeletonSprite_FromChunk(&block.sprite));
    ASSERT_NE(skeleton, nullptr);
    const spine::AtlasPageEntry* page = skeleton->Asset()->atlas->pages;
    ASSERT_NE(page->next, nullptr);
    // The image is decoded once for both pages of the fixture atlas.
    EXPECT_EQ(LiveTextures(), before + 1);
    EXPECT_EQ(page->next->textureId, page->textureId);
    EXPECT_EQ(page->next->width, 128);
    // Two pages name the same texture, so releasing the skeleton has to free it once and bring the
    // count back to where it began.
    skeleton.reset();
    EXPECT_EQ(LiveTextures(), before);
}

TEST_F(SkeletonSpriteTest, ThousandsOfPagesOverOneImageFileDecodeItOnce) {
    std::string text;
    // Each round adds a page that names the same image and holds one region, from r0 to r1999.
    for (int32_t i = 0; i < 2000; ++i)
        text += "hero.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nr" + std::to_string(i) +
                "\nrotate: false\nxy: 0, 0\nsize: 16, 16\norig: 16, 16\noffset: 0, 0\nindex: -1\n\n";
    skeleton_test::WriteFile(folder.path + "/many.atlas", text);
    const int32_t before = LiveTextures();
    spine::Atlas* atlas = spine::Atlas_CreateFromFile((folder.path + "/many.atlas").c_str(), 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(LiveTextures(), before + 1);
    const int32_t texture = atlas->pages->textureId;
    EXPECT_TRUE(GR_Texture_Exists(texture));
    int32_t pages = 0;
    for (const spine::AtlasPageEntry* page = atlas->pages; page != nullptr; page = page->next, ++pages) {
        EXPECT_EQ(page->textureId, texture);
        EXPECT_EQ(page->width, 64); // the decoded size
    }
    EXPECT_EQ(pages, 2000);
    // This switch is shared by everything that disposes of an atlas, so it is on for this one call
    // and off again straight after.
    spine::SpinePlatform_SetSpriteRelease(true);
    spine::Atlas_Dispose(atlas);
    spine::SpinePlatform_SetSpriteRelease(false);
    EXPECT_EQ(LiveTextures(), before);
}

TEST_F(SkeletonSpriteTest, ARecordThatDoesNotUnhideToASkeletonDrawsNothing) {
    ChunkBlock block(false, 64, 64); // stored by a tool without this runner's key
    std::unique_ptr<CSkeletonSprite> skeleton(SkeletonSprite_FromChunk(&block.sprite));
    // There is an object even though its data could not be read: callers can go on drawing it, and
    // nothing is queued. They have to ask IsValid, not just test for null.
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->Data(), nullptr);
    EXPECT_FALSE(skeleton->IsValid());
    EXPECT_EQ(console.debug.text, "Skeleton sprite spr_hero: its skeleton data could not be read\n");
    skeleton->Draw(nullptr, nullptr, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    skeleton->DrawSpriteFrame(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(SkeletonSpriteTest, DrawingQueuesRegionsAndMeshesInDrawOrder) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    sprite->Draw(nullptr, nullptr, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    const std::vector<GR_QuadVertex> drawn = Drawn();
    // cape (mesh, 2 triangles), body (region), arm (mesh, 2 triangles), head (region), and the
    // region "walk" shows on "extra" at its start.
    ASSERT_EQ(drawn.size(), 30u);
    EXPECT_EQ(drawn[0].colour >> 24, 0xC0u); // the cape slot's alpha
    EXPECT_EQ(drawn[6].colour, 0xFFFFFFFFu); // white on white at alpha 1
    for (const GR_QuadVertex& vertex : drawn) EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    // Colours come in with red in the lowest byte, so 0x000080 is a red of 128, and vertices carry
    // red in bits 16 to 23, below the alpha. An alpha of 0.5 gives 127.5, cut down to 127 or 0x7F,
    // hence 0x7F800000.
    sprite->Draw(nullptr, nullptr, 0, 100, 100, 1, 1, 0, 0x000080, 0.5f, nullptr);
    const std::vector<GR_QuadVertex> faded = Drawn();
    // Five pieces of two triangles make 5 * 2 * 3 = 30 vertices, so vertex 6 is the first one of
    // the body.
    ASSERT_EQ(faded.size(), 30u);
    EXPECT_EQ(faded[6].colour, 0x7F800000u); // alpha 127, red 128, no green or blue
}

TEST_F(SkeletonSpriteTest, ARegionIsTwoTrianglesOverItsCorners) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    CSkeletonInstance instance(sprite->Asset());
    spine::Bone_SetYDown(true);
    instance.Update(SkeletonPose{0, 50, 60, 1, 1, 0}, nullptr);
    const spine::Slot* body = spine::Skeleton_FindSlot(instance.skeleton, "body");
    const auto* region = static_cast<const spine::RegionAttachment*>(body->attachment);
    float corners[8];
    spine::RegionAttachment_ComputeWorldVertices(region, body->bone, corners);
    // The colour is passed on as it is, already packed. An odd value like this one would show any
    // change to its bytes.
    CSkeletonSprite::DrawRegion(body, 0x12345678u);
    const std::vector<GR_QuadVertex> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    // The two triangles are 1-2-3 and 3-0-1, which share the side between corners 3 and 1. Each
    // corner takes two places in the arrays: the fourth vertex, corner 3, is read from places 6
    // and 7.
    const int order[6] = {1, 2, 3, 3, 0, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(drawn[i].x, corners[order[i] * 2]) << i;
        EXPECT_FLOAT_EQ(drawn[i].y, corners[order[i] * 2 + 1]) << i;
        EXPECT_FLOAT_EQ(drawn[i].u, region->uvs[order[i] * 2]) << i;
        EXPECT_EQ(drawn[i].colour, 0x12345678u);
    }
}

// A slot on a root bone showing a mesh of `triangles` triangles over three vertices.
struct MeshSlot {
    // The triangles all use the same three points, so their number can be chosen freely while the
    // mesh keeps 3 vertices and 6 world values. The transforms are worked out before drawing,
    // which places the points by the bone. The slot only points at the mesh held here, so this
    // object has to live until the drawing is done.
    explicit MeshSlot(size_t triangles) {
        built.Bone("root");
        built.Slot("s", "root");
        skeleton = std::make_unique<skeleton_test::SkeletonOf>(built.data);
        mesh.vertices = {0, 0, 10, 0, 0, 10};
        mesh.worldLength = 6;
        mesh.uvs = {0, 0, 1, 0, 0, 1};
        for (size_t i = 0; i < triangles; ++i) mesh.triangles.insert(mesh.triangles.end(), {0, 1, 2});
        spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
        spine::Slot_SetAttachment(&(*skeleton)->slots[0], &mesh);
    }
    const spine::Slot* Slot() const { return &(*skeleton)->slots[0]; }
    skeleton_test::BuiltData built;
    std::unique_ptr<skeleton_test::SkeletonOf> skeleton;
    spine::MeshAttachment mesh{"mesh"};
};

TEST_F(SkeletonSpriteTest, AMeshQueuesOneVertexPerTriangleCornerInOneReservation) {
    MeshSlot three(3);
    CSkeletonSprite::DrawMesh(three.Slot(), 0xFFFFFFFFu);
    // Sends what is queued to the device, where it can be counted as draws: 3 triangles of 3
    // corners make one draw of 9 vertices. The draws are looked at before Drawn() takes them.
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].vertexCount, 9);
    const std::vector<GR_QuadVertex> drawn = Drawn();
    EXPECT_FLOAT_EQ(drawn[1].x, 10.0f);
    EXPECT_FLOAT_EQ(drawn[2].v, 1.0f);
}

TEST_F(SkeletonSpriteTest, AMeshLargerThanTheBatchGoesInWholeTriangles) {
    // 100 triangles more than a single batch can hold, so the mesh has to be split.
    const size_t triangles = size_t(GR_Batch_MaxVertices()) / 3 + 100;
    MeshSlot big(triangles);
    CSkeletonSprite::DrawMesh(big.Slot(), 0xFFFFFFFFu);
    GR_Batch_Flush();
    // Reserved a batch's worth at a time; every triangle arrives whole.
    int64_t total = 0;
    for (const gfx::RecordedDraw& draw : m_device->Draws()) {
        // A split inside a triangle would leave a count that 3 does not divide, and the corners
        // after it would be joined into the wrong triangles.
        EXPECT_EQ(draw.vertexCount % 3, 0);
        total += draw.vertexCount;
    }
    EXPECT_EQ(total, int64_t(triangles) * 3);
    // The draws were read straight from the device and not taken through Drawn(), so the record is
    // emptied by hand.
    m_device->ClearRecord();
}

TEST_F(SkeletonSpriteTest, TheListQueriesNameAnimationsSkinsAndSlots) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    auto texts = [](CDS_List& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.Size(); ++i) out.push_back(RValue_GetText(*list.GetItem(i)));
        return out;
    };
    CDS_List animations, skins, slots;
    sprite->AnimationList(&animations);
    sprite->SkinList(&skins);
    EXPECT_EQ(texts(animations), (std::vector<std::string>{"walk", "idle"}));
    EXPECT_EQ(texts(skins), (std::vector<std::string>{"red", "default"}));
    sprite->SlotData(&slots);
    ASSERT_EQ(slots.Size(), 7);
    std::vector<std::string> described;
    for (int i = 0; i < slots.Size(); ++i) {
        // The list holds the numbers of maps, one for each slot. They belong to the caller, so
        // each is destroyed once it has been read.
        const int32_t id = int32_t(slots.GetItem(i)->real);
        CDS_Map* map = DS_MapFromIndex(id);
        ASSERT_NE(map, nullptr);
        auto text = [map](const char* key) {
            // The key is a string value made for this one lookup and has to be freed after it.
            RValue name = make_string(key);
            const CDS_MapEntry* entry = map->Find(name);
            RValue_Free(name);
            // A missing key reads as "?", so it shows up in the comparison instead of passing for
            // an empty text.
            return entry != nullptr ? std::string(RValue_GetText(entry->value)) : std::string("?");
        };
        described.push_back(text("name") + " " + text("bone") + " " + text("attachment"));
        DS_MapDestroy(id);
    }
    EXPECT_EQ(described.front(), "tail root tail");
    EXPECT_EQ(described.back(), "extra root (none)");
    sprite->AnimationList(nullptr); // nothing without a list
}

TEST_F(SkeletonSpriteTest, DrawingAtATimeWithoutTheAnimationShowsTheSetupPose) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    // Four pieces of 6 vertices: "idle" does not show the region that "walk" puts on "extra", so
    // there are 24 and not 30.
    sprite->DrawTime("idle", "red", 0.25f, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 24u);
    sprite->DrawTime("no such animation", nullptr, 0.25f, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<GR_QuadVertex> setup = Drawn();
    ASSERT_EQ(setup.size(), 24u);
    // The setup pose drawn by a temporary instance that never animates.
    CSkeletonInstance reference(sprite->Asset());
    // A new instance starts with "walk", which would show the extra region. With the track
    // cleared, Update has nothing to apply and leaves the setup pose.
    reference.ClearTrack(0);
    // Set by hand because Update and DrawSkeleton are called directly here; TearDown puts it back.
    spine::Bone_SetYDown(true);
    reference.Update(SkeletonPose{0, 0, 0, 1, 1, 0}, nullptr);
    CSkeletonSprite::DrawSkeleton(reference.skeleton, 0xFFFFFF, 1);
    const std::vector<GR_QuadVertex> expected = Drawn();
    ASSERT_EQ(expected.size(), setup.size());
    for (size_t i = 0; i < setup.size(); ++i) EXPECT_FLOAT_EQ(setup[i].x, expected[i].x) << i;
}

TEST_F(SkeletonSpriteTest, TheCollisionDrawingOutlinesTheBoxAndThePolygons) {
    std::unique_ptr<CSkeletonSprite> sprite = LoadHero();
    sprite->DrawCollision(nullptr, 0, 100, 100, 1, 1, 0);
    GR_Batch_Flush();
    int32_t lines = 0;
    // A line has two vertices, so each draw counts for half its vertices. The box has four sides
    // and so does the hitbox, 8 in all.
    for (const gfx::RecordedDraw& draw : m_device->Draws())
        if (draw.kind == gfx::PrimitiveKind::LineList) lines += draw.vertexCount / 2;
    EXPECT_EQ(lines, 8); // the box and the hitbox's four edges
    m_device->ClearRecord();
}

} // namespace
