// Texture ids, page-entry ids and the page-item quads, checked vertex by vertex on the
// recording device.
#include "core/Error_Runtime.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "support/Chunk_Input_Fixture.h"
#include "support/Gfx_Test_Support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// The drawing tests queue quads through the texture and page-entry calls, flush the batch, and
// compare the vertices that reached the recording device as plain numbers. The fixture supplies
// one white 64 x 64 page and one trimmed entry on it, and a test may alter its own entry because
// the fixture object is built anew for every test. The device's record grows until it is cleared,
// so a test that draws twice clears it in between. Errors raised while resolving script values are
// collected in this list, which the reporter function below fills. The embedded-image test at the
// end needs no device and loads chunks from a game file built in memory.
std::vector<std::string> g_tPageErrors;
// Stores a copy of the text, so a test can look at it after the reporting call has returned.
void TPageCollectError(const char* message) {
    g_tPageErrors.emplace_back(message);
}

// One corner of a quad: x and y in pixels, u and v as fractions of the page.
struct Expected {
    float x, y;
    float u, v;
};

// The entry names its page by id, so freeing m_page or changing m_entry.texture is enough to make
// the entry undrawable.
class PageItemTest : public RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        // Several tests count on 7, 77, 99 and 999 naming no texture, so ids in use from earlier
        // work have to go first.
        GR_Texture_DeleteAll();
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        // The last argument is a size in bytes: 64 x 64 pixels of 4 bytes give 16384.
        m_page =
            GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        ASSERT_TRUE(GR_Texture_Exists(m_page));
        // A 20 x 12 image trimmed to 16 x 8 at (2, 3), stored at (8, 16) on the page.
        m_entry = TPageEntry{8, 16, 16, 8, 2, 3, 16, 8, 20, 12, int16_t(m_page)};
        // Alpha, corner ids and depth are global and outlive a test, so each test starts from
        // known values.
        GR_Draw_SetAlpha(1.0f);
        GR_SetCornerIds(false);
        g_GRTransform.depth = 0.0f;
        // Drops what the setup itself sent to the device, so Draws()[0] is the first draw of the
        // test.
        m_device->ClearRecord();
    }
    void TearDown() override {
        // Quads still queued may refer to the page, so they go out while the textures and the
        // device exist.
        GR_Batch_Flush();
        GR_SetCornerIds(false);
        GR_Draw_SetAlpha(1.0f);
        GR_Texture_FreeAll();
        RecordingGraphics::TearDown();
    }
    // Joins all recorded draws into one array in drawing order, so quad n starts at vertex 6n
    // however the batch was split into draws. It flushes first, because queued quads are not in
    // the record yet. It does not clear the record, so a second call returns the earlier vertices
    // again.
    std::vector<GR_QuadVertex> Drawn() {
        GR_Batch_Flush();
        std::vector<GR_QuadVertex> vertices;
        for (const RecordedDraw& draw : m_device->Draws()) {
            // The record holds raw bytes. Dividing by the vertex size gives the count, and memcpy
            // avoids reading the byte buffer through a vertex pointer.
            size_t count = draw.vertices.size() / sizeof(GR_QuadVertex);
            size_t first = vertices.size();
            vertices.resize(first + count);
            std::memcpy(vertices.data() + first, draw.vertices.data(), count * sizeof(GR_QuadVertex));
        }
        return vertices;
    }
    // Six vertices in the order TL, TR, BR, BR, BL, TL of the given corners.
    void ExpectQuad(const std::vector<GR_QuadVertex>& vertices, size_t first, const Expected corners[4],
                    uint32_t colour) {
        // Corners are numbered clockwise from the top-left. The two triangles share the diagonal
        // from 0 to 2, which is why those two corners appear twice.
        static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
        // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
        // carries on.
        ASSERT_GE(vertices.size(), first + 6);
        for (int i = 0; i < 6; ++i) {
            const GR_QuadVertex& v = vertices[first + size_t(i)];
            const Expected& e = corners[kOrder[i]];
            EXPECT_NEAR(v.x, e.x, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(v.y, e.y, 1e-4f) << "vertex " << i;
            // One texel is about 0.0156 in these units, so texture coordinates get a tighter
            // tolerance than pixel positions.
            EXPECT_NEAR(v.u, e.u, 1e-6f) << "vertex " << i;
            EXPECT_NEAR(v.v, e.v, 1e-6f) << "vertex " << i;
            EXPECT_EQ(v.colour, colour) << "vertex " << i;
            // The depth is read at the time of the check, so a test must not change it between
            // drawing and calling this.
            EXPECT_EQ(v.z, g_GRTransform.depth);
        }
    }
    int32_t m_page = -1;
    TPageEntry m_entry{};
};

// One texel of the 64-pixel page. The entry's columns 8 to 24 become u = 0.125 to 0.375.
constexpr float kTexel = 1.0f / 64.0f;

} // namespace

// --- texture ids -------------------------------------------------------------------------------

TEST_F(PageItemTest, FreedIdIsHandedOutAgainAndInvalidIdsAnswerDefaults) {
    // With a second texture still alive, the check on AllocSlot below shows that the freed slot is
    // reused in preference to a new one after it.
    int32_t second = GR_Texture_CreateTarget(16, 16, false, false, 0);
    ASSERT_TRUE(GR_Texture_Exists(second));
    GR_Texture_Free(m_page);
    EXPECT_FALSE(GR_Texture_Exists(m_page));
    EXPECT_EQ(GR_Texture_Get(m_page), nullptr);
    // This hands out the id without putting a texture behind it, so m_page still counts as invalid
    // in the loop below.
    EXPECT_EQ(GR_Texture_AllocSlot(), m_page);
    for (int32_t id : {-1, 999, m_page}) {
        // The width is a fraction of the texture, so the default of 1 reads as a texture that is
        // covered completely.
        EXPECT_EQ(GR_Texture_GetWidth(id), 1.0f) << id;
        EXPECT_FALSE(GR_TPE_Draw(&m_entry, 0, 0)) << "entry on a freed page";
    }
    GR_Texture_Free(12345); // out of range: nothing
}

TEST_F(PageItemTest, TextureWidthIsTheCoveredPartOfThePowerOfTwoTexture) {
    std::vector<uint32_t> pixels(20 * 12, 0xFF00FF00u);
    int32_t id =
        GR_Texture_CreateFromPixels(20, 12, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
    // The sides are rounded up to powers of two, 20 to 32 and 12 to 16, so the answers are the
    // fractions 0.625 and 0.75 and not pixel counts.
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(id), 20.0f / 32.0f);
    EXPECT_FLOAT_EQ(GR_Texture_GetHeight(id), 12.0f / 16.0f);
}

TEST_F(PageItemTest, CoverageBecomesWhitePixelsWithThatAlpha) {
    // Three values to a row: 0, 64, 128 in the first and 192, 255, 7 in the second.
    const uint8_t coverage[6] = {0, 64, 128, 192, 255, 7};
    int32_t id = GR_Texture_CreateFromAlpha(3, 2, coverage);
    ASSERT_TRUE(GR_Texture_Exists(id));
    const STexture* texture = GR_Texture_Get(id);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->systemPixels, nullptr);
    // Rows of the system copy are the device texture's width (4) apart; bytes B, G, R, A.
    const uint8_t* row1 = texture->systemPixels + size_t(texture->width) * 4u;
    // Width 3 is rounded up to 4, so the second row starts at byte 16, not 12. Its first pixel has
    // blue 255 and alpha 192, the fourth coverage value.
    EXPECT_EQ(row1[0], 255);
    EXPECT_EQ(row1[3], 192);
    // Byte 7 is the alpha of the second pixel in the first row.
    EXPECT_EQ(texture->systemPixels[4 + 3], 64);
    EXPECT_EQ(GR_Texture_CreateFromAlpha(0, 2, coverage), -1);
    EXPECT_EQ(GR_Texture_CreateFromAlpha(3, 2, nullptr), -1);
}

// --- script texture values ----------------------------------------------------------------------

TEST_F(PageItemTest, ScriptValuesAreTextureIdsOrCheckedPageEntryIds) {
    std::vector<uint8_t> image(64, 0);
    // The entry sits 8 bytes into the image because offset 0 in the table means that there is no
    // entry.
    std::memcpy(image.data() + 8, &m_entry, sizeof m_entry);
    const uint32_t offsets[] = {8, 0, 9}; // a listed entry, no entry, an odd (unusable) offset
    GR_PageEntry_SetTable(image.data(), image.size(), offsets);
    ErrorReporter previous = Error_SetReporter(TPageCollectError);
    g_tPageErrors.clear();

    // Entries are recognised by their address inside the image. m_entry has the same contents but
    // lies elsewhere, so it gets -1 below.
    TPageEntry* listed = reinterpret_cast<TPageEntry*>(image.data() + 8);
    // An id is the base plus the position in the offset table. Unusable offsets keep their
    // positions, so base + 1 and base + 2 are illegal values and do not move later ids down.
    EXPECT_EQ(GR_PageEntry_IdOf(listed), kPageEntryIdBase);
    EXPECT_EQ(GR_PageEntry_AtOffset(8), listed);
    EXPECT_EQ(GR_PageEntry_AtOffset(9), nullptr);
    EXPECT_EQ(GR_PageEntry_IdOf(&m_entry), -1) << "not in the table";

    struct Case {
        int64_t value;
        TextureValueKind kind;
    };
    // Of the two negative values tried, -1 means no texture and raises no error, while -2 is
    // illegal.
    const Case cases[] = {
        {m_page, TextureValueKind::Texture},
        {-1, TextureValueKind::None},
        {7, TextureValueKind::Illegal}, // small number that is no texture
        {kPageEntryIdBase, TextureValueKind::PageEntry},
        {kPageEntryIdBase + 1, TextureValueKind::Illegal},                         // listed slot without an entry
        {kPageEntryIdBase + 2, TextureValueKind::Illegal},                         // odd offset was left out
        {kPageEntryIdBase + 3, TextureValueKind::Illegal},                         // past the table
        {int64_t(reinterpret_cast<uintptr_t>(listed)), TextureValueKind::Illegal}, // an address is not an id
        {-2, TextureValueKind::Illegal},
    };
    for (const Case& c : cases) {
        // Emptied for each value, so the count of one message below belongs to this value alone.
        g_tPageErrors.clear();
        TextureValue value = GR_TextureValue_ResolveOrError(c.value);
        EXPECT_EQ(value.kind, c.kind) << c.value;
        if (c.kind == TextureValueKind::Illegal) {
            ASSERT_EQ(g_tPageErrors.size(), 1u) << c.value;
            EXPECT_EQ(g_tPageErrors[0], "Illegal texture supplied.");
        } else {
            EXPECT_TRUE(g_tPageErrors.empty()) << c.value;
        }
        if (c.kind == TextureValueKind::PageEntry) {
            EXPECT_EQ(value.entry, listed);
            // A page-entry value also carries the id of the page that the entry lies on.
            EXPECT_EQ(value.texture, m_page);
        }
    }
    Error_SetReporter(previous);
    // The table points into the local image, so it has to be emptied before that vector is
    // destroyed.
    GR_PageEntry_ClearTable();
}

// --- quads of page entries -----------------------------------------------------------------------

TEST_F(PageItemTest, DrawPlacesTheTrimmedRectangleWithTheDrawAlpha) {
    // 0.5 x 255 = 127.5 is cut to 127, which gives the 7F in the expected colour.
    GR_Draw_SetAlpha(0.5f);
    g_GRTransform.depth = 0.0f;
    ASSERT_TRUE(GR_TPE_Draw(&m_entry, 100, 50));
    // The trim offset is added to the position: 100 + 2 = 102 and 50 + 3 = 53. The 16 x 8 size
    // then leads to 118 and 61.
    const Expected corners[4] = {{102, 53, 8 * kTexel, 16 * kTexel},
                                 {118, 53, 24 * kTexel, 16 * kTexel},
                                 {118, 61, 24 * kTexel, 24 * kTexel},
                                 {102, 61, 8 * kTexel, 24 * kTexel}};
    std::vector<GR_QuadVertex> vertices = Drawn();
    ASSERT_EQ(vertices.size(), 6u);
    ExpectQuad(vertices, 0, corners, 0x7FFFFFFFu);
    EXPECT_EQ(m_device->Draws()[0].texture, GR_Texture_Get(m_page)->texture);
    EXPECT_EQ(m_device->Draws()[0].kind, PrimitiveKind::TriangleList);
}

TEST_F(PageItemTest, EmptyTargetWidthBecomesOnePixelAndStays) {
    m_entry.target_width = 0;
    ASSERT_TRUE(GR_TPE_Draw(&m_entry, 0, 0));
    // The draw writes the 1 back into the caller's entry, so every later draw of that entry sees
    // it too.
    EXPECT_EQ(m_entry.target_width, 1);
    std::vector<GR_QuadVertex> vertices = Drawn();
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_FLOAT_EQ(vertices[1].x - vertices[0].x, 1.0f);
}

TEST_F(PageItemTest, ExtScalesAboutTheOriginAndTurnsAnticlockwise) {
    // Origin (2, 3) is the trimmed rectangle's top-left, so the quad starts at (x, y).
    ASSERT_TRUE(GR_TPE_DrawExt(&m_entry, 2, 3, 40, 40, 2.0f, 0.5f, 0.0f, 0x0000FF, 1.0f));
    // 16 x 2 = 32 pixels across, from 40 to 72, and 8 x 0.5 = 4 down, from 40 to 44. Scaling
    // leaves the texture coordinates alone.
    const Expected plain[4] = {{40, 40, 8 * kTexel, 16 * kTexel},
                               {72, 40, 24 * kTexel, 16 * kTexel},
                               {72, 44, 24 * kTexel, 24 * kTexel},
                               {40, 44, 8 * kTexel, 24 * kTexel}};
    std::vector<GR_QuadVertex> vertices = Drawn();
    // Script colours keep red in the low byte and vertex colours keep it in the third, so 0x0000FF
    // arrives as 0xFFFF0000.
    ExpectQuad(vertices, 0, plain, 0xFFFF0000u);

    // Without this, Drawn() would return the first quad again and the indices below would refer to
    // it.
    m_device->ClearRecord();
    // A quarter turn: (px, py) -> (x + py, y - px); the quad's right edge points up.
    const float quarter = 3.14159265f / 2.0f;
    // The angle is in radians. Since y grows downwards, subtracting px from y turns the right edge
    // upwards.
    ASSERT_TRUE(GR_TPE_DrawExt(&m_entry, 2, 3, 40, 40, 1.0f, 1.0f, quarter, 0xFFFFFF, 1.0f));
    vertices = Drawn();
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_NEAR(vertices[1].x, 40.0f, 1e-4f); // top-right (16, 0) -> (40, 24)
    EXPECT_NEAR(vertices[1].y, 24.0f, 1e-4f);
    EXPECT_NEAR(vertices[2].x, 48.0f, 1e-4f); // bottom-right (16, 8) -> (48, 24)
    EXPECT_NEAR(vertices[2].y, 24.0f, 1e-4f);
}

TEST_F(PageItemTest, SmallAngleIsIgnoredByExtButNotByGeneral) {
    // Over the 16-pixel top edge this angle moves the far end by only 16 x 0.0005 = 0.008 pixels,
    // yet that is enough for the exact comparisons below to tell the two forms apart. Vertices 0
    // to 5 come from Ext and 6 to 11 from General.
    ASSERT_TRUE(GR_TPE_DrawExt(&m_entry, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1.0f));
    ASSERT_TRUE(
        GR_TPE_DrawGeneral(&m_entry, 0, 0, 20, 12, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f));
    std::vector<GR_QuadVertex> vertices = Drawn();
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_EQ(vertices[1].y, vertices[0].y) << "Ext: top edge stays level";
    EXPECT_NE(vertices[7].y, vertices[6].y) << "General: top edge turned";
}

TEST_F(PageItemTest, PartIsClippedToTheTrimmedRectangle) {
    // left and top are measured in the untrimmed 20 x 12 image. For the part at (4, 5) the source
    // starts at 8 + (4 - 2) = 10 and 16 + (5 - 3) = 18, and the position stays at (10, 20). The
    // part at 18 begins where the trimmed columns end, 2 + 16, so nothing of it is left.
    struct Case {
        const char* what;
        float left, top, width, height;
        bool drawn;
        Expected corners[4];
    };
    // Entry: trimmed rectangle (2, 3) 16 x 8 inside a 20 x 12 image; source at (8, 16), scale 1.
    // clang-format off
    const Case cases[] = {
        {"inside", 4, 5, 6, 4, true, {{10, 20, 10 * kTexel, 18 * kTexel}, {16, 20, 16 * kTexel, 18 * kTexel},
                                       {16, 24, 16 * kTexel, 22 * kTexel}, {10, 24, 10 * kTexel, 22 * kTexel}}},
        // Starts 2 left of and 3 above the trimmed part: the position moves by (2, 3).
        {"over the border", 0, 0, 20, 12, true, {{12, 23, 8 * kTexel, 16 * kTexel}, {28, 23, 24 * kTexel, 16 * kTexel},
                                                  {28, 31, 24 * kTexel, 24 * kTexel}, {12, 31, 8 * kTexel, 24 * kTexel}}},
        {"wholly in the border", 18, 0, 2, 12, false, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        m_device->ClearRecord();
        // The result is true even when clipping leaves nothing. False is kept for an entry or
        // texture that cannot be used.
        ASSERT_TRUE(GR_TPE_DrawPart(&m_entry, c.left, c.top, c.width, c.height, 10, 20, 1, 1, 0, 0xFFFFFF, 1.0f))
            << c.what;
        std::vector<GR_QuadVertex> vertices = Drawn();
        if (!c.drawn) {
            EXPECT_TRUE(vertices.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(vertices.size(), 6u) << c.what;
        SCOPED_TRACE(c.what);
        ExpectQuad(vertices, 0, c.corners, 0xFFFFFFFFu);
    }
}

TEST_F(PageItemTest, GeneralTakesOneColourPerCornerWithRoundedAlpha) {
    // The part matches the trimmed rectangle exactly, so nothing is clipped. The colours are given
    // for top-left, top-right, bottom-right and bottom-left.
    ASSERT_TRUE(GR_TPE_DrawGeneral(&m_entry, 2, 3, 16, 8, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0.5f));
    std::vector<GR_QuadVertex> vertices = Drawn();
    ASSERT_EQ(vertices.size(), 6u);
    // 0.5 x 255 = 127.5 rounds to 128 here (the plain forms truncate to 127).
    const uint32_t expected[6] = {0x80FF0000u, 0x8000FF00u, 0x800000FFu, 0x800000FFu, 0x80563412u, 0x80FF0000u};
    // Each colour has red and blue swapped, so 0x123456 becomes 0x563412 below the alpha. The
    // shared corners give equal values at 0 and 5 and at 2 and 3.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(vertices[size_t(i)].colour, expected[i]) << i;
}

TEST_F(PageItemTest, CornerIdsMarkTheBlueAndRedLowBits) {
    // The setting is global. TearDown switches it off again, even when an ASSERT ends the test
    // early.
    GR_SetCornerIds(true);
    ASSERT_TRUE(GR_TPE_DrawExt(&m_entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f));
    ASSERT_TRUE(GR_Texture_DrawExt(m_page, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f));
    std::vector<GR_QuadVertex> vertices = Drawn();
    ASSERT_EQ(vertices.size(), 12u);
    // The low bit of blue is the low bit of the corner number and the low bit of red is the high
    // one: top-left 0, top-right 1, bottom-right 2, bottom-left 3. White has both bits set, so
    // bottom-left looks unchanged.
    const uint32_t coded[6] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFEFFFEu};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(vertices[size_t(i)].colour, coded[i]) << i;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(vertices[size_t(i)].colour, 0xFFFFFFFFu) << "texture Ext has no codes";
}

TEST_F(PageItemTest, TiledEntryCoversTheViewRowByRow) {
    // Tiles are spaced by the untrimmed size, so the 16 x 8 rectangle repeats every 32 pixels with
    // gaps between.
    m_entry.untrimmed_width = 32;
    m_entry.untrimmed_height = 32;
    // The number of tiles depends on the view, which is global, so it is fixed before drawing.
    g_GRTransform.viewBox[0] = 0;
    g_GRTransform.viewBox[1] = 0;
    g_GRTransform.viewBox[2] = 64;
    g_GRTransform.viewBox[3] = 64;
    ASSERT_TRUE(GR_TPE_DrawTiled(&m_entry, 0, 0, 10, 20, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1.0f));
    std::vector<GR_QuadVertex> vertices = Drawn();
    // Start -22 across and -12 down; int((64 + 31) / 32 + 2) = 4 columns and rows.
    ASSERT_EQ(vertices.size(), 4u * 4u * 6u);
    // Tile 0: bottom-left, top-left, top-right, top-right, bottom-right, bottom-left.
    const float left = -22 + 2, top = -12 + 3;
    const Expected order[6] = {
        {left, top + 8, 8 * kTexel, 24 * kTexel},       {left, top, 8 * kTexel, 16 * kTexel},
        {left + 16, top, 24 * kTexel, 16 * kTexel},     {left + 16, top, 24 * kTexel, 16 * kTexel},
        {left + 16, top + 8, 24 * kTexel, 24 * kTexel}, {left, top + 8, 8 * kTexel, 24 * kTexel}};
    // Tiles start at the bottom-left corner and not the top-left, so ExpectQuad does not fit here.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(vertices[size_t(i)].x, order[i].x) << i;
        EXPECT_FLOAT_EQ(vertices[size_t(i)].y, order[i].y) << i;
        EXPECT_FLOAT_EQ(vertices[size_t(i)].u, order[i].u) << i;
        EXPECT_FLOAT_EQ(vertices[size_t(i)].v, order[i].v) << i;
    }
    // Vertex 6 is the bottom-left corner of the second tile, at -20 + 32 = 12.
    EXPECT_FLOAT_EQ(vertices[6].x, left + 32) << "second tile: next column of the first row";
    EXPECT_FLOAT_EQ(vertices[4 * 6].y, top + 8 + 32) << "fifth tile: first column of the second row";

    m_device->ClearRecord();
    // A negative scale is refused outright, with nothing queued.
    EXPECT_FALSE(GR_TPE_DrawTiled(&m_entry, 0, 0, 10, 20, -1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1.0f));
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(PageItemTest, ATiledEntryIsDrawnOnceUnderAnActiveCameraThatIsNot2DInVersion2Mode) {
    m_entry.untrimmed_width = 32;
    m_entry.untrimmed_height = 32;
    g_GRTransform.viewBox[0] = 0;
    g_GRTransform.viewBox[1] = 0;
    g_GRTransform.viewBox[2] = 64;
    g_GRTransform.viewBox[3] = 64;
    // Only version 2 together with a 3D camera reduces the 96 vertices to a single quad. Either
    // condition alone still tiles.
    struct Case {
        bool version2, camera3D;
        size_t vertices;
    };
    const Case cases[] = {
        {false, false, 4 * 4 * 6}, {true, false, 4 * 4 * 6}, {false, true, 4 * 4 * 6}, {true, true, 6}};
    for (const Case& c : cases) {
        // Local to the loop body, so it is destroyed before the next case sets up its own camera.
        ScopedActiveCamera camera(c.version2, c.camera3D);
        m_device->ClearRecord();
        ASSERT_TRUE(GR_TPE_DrawTiled(&m_entry, 0, 0, 10, 20, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1.0f));
        std::vector<GR_QuadVertex> vertices = Drawn();
        ASSERT_EQ(vertices.size(), c.vertices) << "version 2: " << c.version2 << ", 3D camera: " << c.camera3D;
        // Drawn once, the entry stands at its own place: the trimmed image's top-left at (10 + 2, 20 + 3).
        if (c.vertices == 6) {
            // Taking the smallest x and y finds the top-left corner without relying on the vertex
            // order.
            float left = vertices[0].x, top = vertices[0].y;
            for (const GR_QuadVertex& vertex : vertices) {
                left = std::min(left, vertex.x);
                top = std::min(top, vertex.y);
            }
            EXPECT_FLOAT_EQ(left, 12.0f);
            EXPECT_FLOAT_EQ(top, 23.0f);
        }
    }
}

TEST_F(PageItemTest, TiledTextureAnchorsBeforeTheAreaAndDrawsFans) {
    // 64 x 64 page at scale 0.5: 32-pixel tiles over an area 0..70 x 0..30 from x = 45, y = 5.
    ASSERT_TRUE(GR_Texture_DrawTiled(m_page, 0, 0, 45, 5, 0.5f, 0.5f, true, true, 0, 0, 70, 30, 0xFFFFFF, 1.0f));
    // Each tile is a draw of its own with four vertices, so the draws are examined directly and
    // Drawn() with its six-vertex quads is not used. Three columns and two rows make six, as the
    // next anchors, 77 and 37, lie beyond the area's 70 and 30.
    GR_Batch_Flush();
    const auto& draws = m_device->Draws();
    // Anchors across: 45 % 32 = 13 -> -19, 13, 45; down: 5 -> -27, 5.
    ASSERT_EQ(draws.size(), 6u);
    for (const RecordedDraw& draw : draws) EXPECT_EQ(draw.kind, PrimitiveKind::TriangleFan);
    GR_QuadVertex first;
    std::memcpy(&first, draws[0].vertices.data(), sizeof first);
    EXPECT_FLOAT_EQ(first.x, -19.0f);
    EXPECT_FLOAT_EQ(first.y, -27.0f);
    GR_QuadVertex last[4];
    // The last tile starts at (45, 5), and vertex 2 of the fan is its bottom-right corner.
    std::memcpy(last, draws[5].vertices.data(), sizeof last);
    EXPECT_FLOAT_EQ(last[2].x, 45.0f + 32.0f);
    EXPECT_FLOAT_EQ(last[2].y, 5.0f + 32.0f);
    EXPECT_FLOAT_EQ(last[2].u, 1.0f);
}

TEST_F(PageItemTest, RefusedWithoutAnEntryOrValidTexture) {
    EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0));
    EXPECT_FALSE(GR_TPE_DrawExt(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_Draw(77, 0, 0));
    EXPECT_FALSE(GR_Texture_DrawPart(-1, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 1));
    // Here the entry itself exists but its page does not, which is refused in the same way as a
    // missing entry.
    m_entry.texture = 99;
    EXPECT_FALSE(GR_TPE_DrawPart(&m_entry, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_TRUE(Drawn().empty());
}

// --- embedded images -------------------------------------------------------------------------------

TEST(EmbeddedImages, FindByExactOrPartialNameAndRejectOtherVersions) {
    for (uint32_t version : {1u, 2u}) {
        gamefile::Writer writer;
        writer.Header({});
        // The x values serve only to tell the entries apart. Each image below gives an index into
        // this list, so 1 leads to x = 2 and 0 to x = 1, while -1 leads to no entry.
        writer.PageEntries({{.x = 1}, {.x = 2}});
        writer.EmbeddedImages({{"shape_disk", 1}, {"shape_square", 0}, {"none", -1}}, version);
        std::vector<uint8_t> image = writer.Build();
        // Position of the embedded-image chunk, counted from 0 after the header and the page
        // entries.
        int embi = 2;
        std::string error;
        bool loaded = EmbeddedImage_Load(
            Chunk_InputOver(image, "EMBI", writer.BodyOffset(embi), image.size() - writer.BodyOffset(embi)), &error);
        if (version != 1) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(EmbeddedImage_Count(), 0);
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(EmbeddedImage_Count(), 3);
        const SEmbeddedImage* disk = EmbeddedImage_Find("shape_disk", false);
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(disk->entry->x, 2);
        // An exact search needs the whole name. Only the partial search finds "square" inside
        // "shape_square".
        EXPECT_EQ(EmbeddedImage_Find("square", false), nullptr);
        const SEmbeddedImage* square = EmbeddedImage_Find("square", true);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->entry->x, 1);
        // The image is found by name although it has no entry, so a caller must check both
        // pointers.
        EXPECT_EQ(EmbeddedImage_Find("none", false)->entry, nullptr);
        EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
        // A count reaching past the chunk is refused whole.
        EXPECT_FALSE(EmbeddedImage_Load(Chunk_InputOver(image, "EMBI", writer.BodyOffset(embi), 16), &error));
        EXPECT_EQ(EmbeddedImage_Count(), 0);
    }
}
