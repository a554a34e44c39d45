// The atlas reader: pages and regions of the fixture atlas, the line rules (trimming, tuples,
// name tables, flags), region lookup, the folder of page paths, and malformed texts, which fail
// whole and free the textures made for their pages, and pages over one image, which share one
// texture made once.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using skeleton_test::FakeTextures;
using spine::Atlas;
using spine::AtlasPageEntry;
using spine::AtlasRegionEntry;

// Holds one parsed atlas for the length of a scope. Where a test has a FakeTextures it is declared
// first, so the atlas is disposed while the fake still exists. Copying is off because two copies
// would dispose the same atlas.
struct AtlasParse {
    // The length is passed along with the text, so a nul byte inside does not end it. A malformed
    // text leaves atlas null, and the tests check for that before they read it.
    AtlasParse(const std::string& text, const char* folder = "") {
        atlas = spine::Atlas_Create(text.data(), text.size(), folder, 0);
    }
    // After a failed parse this passes null, so Atlas_Dispose has to accept it.
    ~AtlasParse() { spine::Atlas_Dispose(atlas); }
    AtlasParse(const AtlasParse&) = delete;
    AtlasParse& operator=(const AtlasParse&) = delete;
    const AtlasRegionEntry* Region(const char* name) const { return spine::Atlas_FindRegion(atlas, name); }
    Atlas* atlas = nullptr;
};

TEST(SpineAtlas, ReadsTheFixturesPagesAndRegions) {
    FakeTextures textures;
    // Sizes are given by file name alone, although the pages are requested with their folder in
    // front.
    textures.sizes = {{"hero.png", 64, 64}, {"hero2.png", 32, 32}};
    AtlasParse parse(skeleton_test::ReadFixture("hero.atlas"), "images");
    ASSERT_NE(parse.atlas, nullptr);
    EXPECT_EQ(textures.created, (std::vector<std::string>{"images/hero.png", "images/hero2.png"}));

    const AtlasPageEntry* first = parse.atlas->pages;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "hero.png");
    EXPECT_EQ(first->format, 7); // RGBA8888
    EXPECT_EQ(first->minFilter, 2);
    EXPECT_EQ(first->magFilter, 2);
    EXPECT_EQ(first->uWrap, 1);
    EXPECT_EQ(first->vWrap, 1);
    // The fake numbers textures from 1000 upwards in the order they are made, so an id tells which
    // request made it.
    EXPECT_EQ(first->textureId, 1000);
    EXPECT_EQ(first->atlas, parse.atlas);
    const AtlasPageEntry* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "hero2.png");
    EXPECT_EQ(second->minFilter, 7); // "MipMap" matches MipMapLinearLinear first
    EXPECT_EQ(second->magFilter, 7);
    EXPECT_EQ(second->uWrap, 2);
    EXPECT_EQ(second->vWrap, 1);
    EXPECT_EQ(second->width, 32); // no size line: the texture's size
    EXPECT_EQ(second->next, nullptr);

    // A rotated region swaps width and height in u2 and v2 only.
    const AtlasRegionEntry* body = parse.Region("body");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->rotate);
    EXPECT_EQ(body->width, 40);
    EXPECT_EQ(body->height, 20);
    // The region lies at the origin of a 64 x 64 page and is 40 x 20 before turning. Its place on
    // the page is therefore 20 wide and 40 high, while width and height above keep the unturned
    // size.
    EXPECT_FLOAT_EQ(body->u2, 20.0f / 64.0f);
    EXPECT_FLOAT_EQ(body->v2, 40.0f / 64.0f);
    EXPECT_EQ(body->page, first);
    // Splits without pads; splits and pads; neither.
    const AtlasRegionEntry* head = parse.Region("head");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->hasSplits);
    EXPECT_FALSE(head->hasPads);
    // The original size follows the optional splits and pads lines, so a right value here shows
    // that reading splits without pads did not shift the lines after them.
    EXPECT_EQ(head->originalWidth, 16);
    // The region starts at x 24 and is 16 wide, so it ends at 40 of the page's 64.
    EXPECT_FLOAT_EQ(head->u, 24.0f / 64.0f);
    EXPECT_FLOAT_EQ(head->u2, 40.0f / 64.0f);
    const AtlasRegionEntry* arm = parse.Region("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->hasSplits);
    EXPECT_TRUE(arm->hasPads);
    EXPECT_EQ(arm->pads[1], 1);
    // Here the original size is read after both optional lines, the other path through the
    // region's lines.
    EXPECT_EQ(arm->originalWidth, 22);
    EXPECT_EQ(arm->originalHeight, 10);
    EXPECT_EQ(arm->offsetX, 1);
    EXPECT_EQ(arm->offsetY, 1);
    EXPECT_FALSE(parse.Region("cape")->hasSplits);
    const AtlasRegionEntry* capeRed = parse.Region("cape-red");
    ASSERT_NE(capeRed, nullptr);
    // Regions are linked to the page they are listed under, so this one must not point at the
    // first page.
    EXPECT_EQ(capeRed->page, second);
    EXPECT_EQ(capeRed->index, 3);
    // The divisor is 32, the height taken from the second page's texture, since that page has no
    // size line.
    EXPECT_FLOAT_EQ(capeRed->v, 16.0f / 32.0f);
}

TEST(SpineAtlas, CarriageReturnsAndBlanksAreTrimmed) {
    FakeTextures textures;
    const std::string plain = "page.png\nsize: 8,8\nformat: RGBA8888\nfilter: Nearest,Linear\nrepeat: xy\n"
                              "a\nrotate: false\nxy: 2, 4\nsize: 4, 2\norig: 4, 2\noffset: 0, 0\nindex: -1\n";
    // The same text with blanks, a tab and a carriage return before each line break. They follow
    // names, single values and the last item of tuples, so each of these has to be trimmed.
    std::string crlf;
    for (char c : plain) {
        if (c == '\n') crlf += "  \t\r";
        crlf += c;
    }
    for (const std::string& text : {plain, crlf}) {
        AtlasParse parse(text);
        ASSERT_NE(parse.atlas, nullptr);
        const AtlasPageEntry* page = parse.atlas->pages;
        EXPECT_EQ(page->name, "page.png");
        // Nearest is 1 and Linear is 2, so the pair also shows that min comes before mag.
        EXPECT_EQ(page->minFilter, 1);
        EXPECT_EQ(page->magFilter, 2);
        EXPECT_EQ(page->uWrap, 2);
        EXPECT_EQ(page->vWrap, 2);
        const AtlasRegionEntry* region = parse.Region("a");
        ASSERT_NE(region, nullptr);
        // On the 8 x 8 page, x 2 gives u = 2 / 8 and y 4 plus height 2 gives v2 = 6 / 8.
        EXPECT_FLOAT_EQ(region->u, 0.25f);
        EXPECT_FLOAT_EQ(region->v2, 0.75f);
    }
}

// One row fills three unrelated lines of the same text, so several rules are covered by each
// parse. The wrap values are 1 for no repeat and 2 for repeat.
struct ValueCase {
    const char* rotate;
    bool rotated;
    const char* repeat;
    int32_t uWrap, vWrap;
    const char* format;
    int32_t formatIndex;
};

class SpineAtlasValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SpineAtlasValues, FlagsRepeatsAndNamesFollowTheirPrefixRules) {
    const ValueCase& c = GetParam();
    FakeTextures textures;
    // A smallest atlas of one page and one region, with only the three values under test put in;
    // the other lines stay valid so that a failure points at those values.
    const std::string text = std::string("p.png\nformat: ") + c.format +
                             "\nfilter: Linear,Linear\nrepeat: " + c.repeat + "\nr\nrotate: " + c.rotate +
                             "\nxy: 0, 0\nsize: 1, 1\norig: 1, 1\noffset: 0, 0\nindex: 0\n";
    AtlasParse parse(text);
    ASSERT_NE(parse.atlas, nullptr);
    EXPECT_EQ(parse.Region("r")->rotate, c.rotated);
    EXPECT_EQ(parse.atlas->pages->uWrap, c.uWrap);
    EXPECT_EQ(parse.atlas->pages->vWrap, c.vWrap);
    EXPECT_EQ(parse.atlas->pages->format, c.formatIndex);
}

// A shortened word is enough where it begins the full one: "t" reads as true, but "yes" does not.
// For repeat, x and y each turn on their own axis, and "no" turns on neither.
INSTANTIATE_TEST_SUITE_P(Lines, SpineAtlasValues,
                         ::testing::Values(ValueCase{"true", true, "none", 1, 1, "RGBA8888", 7},
                                           ValueCase{"t", true, "x", 2, 1, "Alpha", 1},
                                           ValueCase{"", true, "y", 1, 2, "RGB888", 6},
                                           ValueCase{"false", false, "xy", 2, 2, "", 7},
                                           ValueCase{"yes", false, "no", 1, 1, "Unknown", 0}));

TEST(SpineAtlas, FindRegionTriesTheWholeNameThenThePartAfterTheLastSlash) {
    FakeTextures textures;
    // The lines of a region without its name. The leading line break ends the name put in front of
    // it, so names can be joined on directly.
    const std::string region = "\nrotate: false\nxy: 0, 0\nsize: 1, 1\norig: 1, 1\noffset: 0, 0\nindex: 0\n";
    AtlasParse parse("p.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nhead" + region + "parts/head" +
                     region + "parts/" + region);
    ASSERT_NE(parse.atlas, nullptr);
    const AtlasRegionEntry* first = parse.atlas->regions;
    // Both the whole name and the part after the slash are tried on one region before the next is
    // looked at. The earlier "head" therefore wins over the exact "parts/head" in second place.
    EXPECT_EQ(parse.Region("parts/head"), first); // "head" comes first in file order
    EXPECT_EQ(parse.Region("head"), first);
    // Nothing follows the slash here, so only the whole name can match, and that is the third
    // region.
    EXPECT_EQ(parse.Region("parts/"), first->next->next);
    // No region has this whole name; the part after the slash finds "head".
    EXPECT_EQ(parse.Region("other/head"), first);
    // Names are compared with case.
    EXPECT_EQ(parse.Region("Head"), nullptr);
    EXPECT_EQ(parse.Region("missing"), nullptr);
}

TEST(SpineAtlas, ARegionNameWithANulByteIsFoundByThePartBeforeIt) {
    FakeTextures textures;
    const std::string region = "\nrotate: false\nxy: 0, 0\nsize: 1, 1\norig: 1, 1\noffset: 0, 0\nindex: 0\n";
    // The length of 5 is given because a string made from the bare literal would stop at the nul
    // and lose the "x".
    AtlasParse parse("p.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n" + std::string("arm\0x", 5) +
                     region);
    ASSERT_NE(parse.atlas, nullptr);
    // The lookup takes a C string, so the stored name is compared only up to its nul byte.
    EXPECT_EQ(parse.Region("arm"), parse.atlas->regions);
}

TEST(SpineAtlas, PagePathsJoinTheFolderWithASeparatorOnlyWhenNeeded) {
    struct Case {
        const char* folder;
        const char* path;
    } cases[] = {{"images", "images/a.png"}, {"images/", "images/a.png"}, {"images\\", "images\\a.png"}, {"", "a.png"}};
    for (const Case& c : cases) {
        // Made anew for each case, so the list of created textures holds just this case's path.
        FakeTextures textures;
        AtlasParse parse("a.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n", c.folder);
        ASSERT_NE(parse.atlas, nullptr);
        EXPECT_EQ(textures.created, std::vector<std::string>{c.path}) << c.folder;
    }
    // The folder comes back without its last separator, which the join above puts in again.
    EXPECT_EQ(spine::Atlas_FolderOf("dir/sub/hero.atlas"), "dir/sub");
    EXPECT_EQ(spine::Atlas_FolderOf("dir\\hero.atlas"), "dir");
    // The root keeps its slash, otherwise it would look the same as a name with no folder. Joining
    // to it adds no second slash, as with "images/" above.
    EXPECT_EQ(spine::Atlas_FolderOf("/hero.atlas"), "/");
    EXPECT_EQ(spine::Atlas_FolderOf("hero.atlas"), "");
}

class SpineAtlasMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(SpineAtlasMalformed, FailsWholeAndFreesThePageTextures) {
    FakeTextures textures;
    // The page lines are valid and come first, so its texture has been made by the time the region
    // in the parameter fails.
    const std::string text = std::string("p.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n") + GetParam();
    AtlasParse parse(text);
    EXPECT_EQ(parse.atlas, nullptr);
    EXPECT_EQ(textures.created.size(), 1u);
    // Sprite release is not switched on here, yet the texture is freed: a failed parse hands no
    // atlas to a caller who could free it later.
    EXPECT_EQ(textures.freed, std::vector<int32_t>{1000});
}

// Each row breaks the region in one way: too many values in a tuple, too few, a missing colon, an
// end before the offset line, and an end right after the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, SpineAtlasMalformed,
    ::testing::Values("r\nrotate: false\nxy: 0, 0, 0\nsize: 1, 1\norig: 1, 1\noffset: 0, 0\nindex: 0\n", // 3 values
                      "r\nrotate: false\nxy: 0, 0\nsize: 1\norig: 1, 1\noffset: 0, 0\nindex: 0\n",
                      "r\nrotate false\nxy: 0, 0\nsize: 1, 1\norig: 1, 1\noffset: 0, 0\nindex: 0\n", // no colon
                      "r\nrotate: false\nxy: 0, 0\nsize: 1, 1\norig: 1, 1\n",                        // cut short
                      "r\n"));

TEST(SpineAtlas, PagesWithoutRegionsAndTheEndOfTheTextAreFine) {
    FakeTextures textures;
    AtlasParse empty("");
    // No text at all is a valid atlas without pages, as opposed to the null of a malformed one.
    ASSERT_NE(empty.atlas, nullptr);
    EXPECT_EQ(empty.atlas->pages, nullptr);
    // Covers two edges at once: the first page is closed by a blank line before it has a region,
    // and the last line ends without a line break.
    AtlasParse twoPages("a.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n\n"
                        "b.png\nsize: 4,2\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                        "r\nrotate: false\nxy: 0, 0\nsize: 4, 2\norig: 4, 2\noffset: 0, 0\nindex: 0");
    ASSERT_NE(twoPages.atlas, nullptr);
    const AtlasRegionEntry* region = twoPages.Region("r");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->page->name, "b.png"); // the line after the repeat line belongs to that page
    // The region fills its page: 4 / 4, with the width taken from the size line.
    EXPECT_FLOAT_EQ(region->u2, 1.0f);
}

TEST(SpineAtlas, TexturesAreFreedOnlyWhileASpriteReleasesItsAtlas) {
    FakeTextures textures;
    const std::string text = "a.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // This atlas's texture, id 1000, stays alive after the dispose, since freeing is off by
    // default.
    spine::Atlas_Dispose(spine::Atlas_Create(text.data(), text.size(), "", 0));
    EXPECT_TRUE(textures.freed.empty());
    // The switch is global, so it is turned off again right after the dispose; left on, it would
    // change what later tests see freed.
    spine::SpinePlatform_SetSpriteRelease(true);
    spine::Atlas_Dispose(spine::Atlas_Create(text.data(), text.size(), "", 0));
    spine::SpinePlatform_SetSpriteRelease(false);
    // Only the second atlas's texture appears, the one disposed while the switch was on.
    EXPECT_EQ(textures.freed, std::vector<int32_t>{1001});
}

TEST(SpineAtlas, AnAtlasFileIsReadThroughTheResourceFiles) {
    FakeTextures textures;
    skeleton_test::TemporaryFolder folder;
    // The atlas lies in a subfolder, so the page path can only come out right if the folder is
    // taken from the atlas file's own path.
    skeleton_test::WriteFile(folder.path + "/art/hero.atlas", skeleton_test::ReadFixture("hero.atlas"));
    Atlas* atlas = spine::Atlas_CreateFromFile((folder.path + "/art/hero.atlas").c_str(), 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(textures.created.front(), folder.path + "/art/hero.png");
    spine::Atlas_Dispose(atlas);
    // A file that cannot be read gives null, like a malformed text.
    EXPECT_EQ(spine::Atlas_CreateFromFile((folder.path + "/missing.atlas").c_str(), 0), nullptr);
}

// --- pages over one image ------------------------------------------------------------------------

// `count` pages named by `name(i)`, each with one region r<i> of 16 x 8 at the origin.
std::string PagesText(int32_t count, const std::function<std::string(int32_t)>& name) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        // The index in the region name keeps regions apart even when pages share a name. The blank
        // line at the end closes the page, so the next name is read as a page and not as another
        // region.
        text += name(i) + "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nr" + std::to_string(i) +
                "\nrotate: false\nxy: 0, 0\nsize: 16, 8\norig: 16, 8\noffset: 0, 0\nindex: -1\n\n";
    }
    return text;
}

TEST(SpineAtlasPages, ThousandsOfPageLinesOverOneImageMakeOneTexture) {
    FakeTextures textures;
    textures.sizes = {{"same.png", 64, 32}};
    const std::string text = PagesText(3000, [](int32_t) { return std::string("same.png"); });
    Atlas* atlas = spine::Atlas_Create(text.data(), text.size(), "art", 0);
    ASSERT_NE(atlas, nullptr);
    // One request for 3000 page lines: later pages find the image by its name instead of asking
    // for it again.
    EXPECT_EQ(textures.created, std::vector<std::string>{"art/same.png"});
    int32_t pages = 0;
    for (const AtlasPageEntry* page = atlas->pages; page != nullptr; page = page->next, ++pages) {
        EXPECT_EQ(page->textureId, 1000);
        // There are no size lines, so pages that made no texture themselves must be given the
        // shared image's size as well as its id.
        EXPECT_EQ(page->width, 64);
        EXPECT_EQ(page->height, 32);
    }
    EXPECT_EQ(pages, 3000);
    // Every region lies on its own page, which has the image's texture and size.
    const AtlasRegionEntry* last = spine::Atlas_FindRegion(atlas, "r2999");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->page->textureId, 1000);
    // 16 / 64 across and 8 / 32 down, computed on the last page, which only shares the texture.
    EXPECT_FLOAT_EQ(last->u2, 0.25f);
    EXPECT_FLOAT_EQ(last->v2, 0.25f);
    // The texture is freed once, with the page that made it.
    spine::SpinePlatform_SetSpriteRelease(true);
    // Disposing walks 3000 pages with the same id, but only the page that made the texture may
    // free it.
    spine::Atlas_Dispose(atlas);
    spine::SpinePlatform_SetSpriteRelease(false);
    EXPECT_EQ(textures.freed, std::vector<int32_t>{1000});
}

TEST(SpineAtlasPages, EachImageIsMadeOnceInTheOrderFirstNamed) {
    FakeTextures textures;
    // The repeats are not next to each other, so comparing a page with just the one before it
    // would not be enough.
    const std::string names[] = {"a.png", "b.png", "a.png", "c.png", "b.png"};
    const std::string text = PagesText(5, [&names](int32_t i) { return names[i]; });
    AtlasParse parse(text);
    ASSERT_NE(parse.atlas, nullptr);
    EXPECT_EQ(textures.created, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    std::vector<int32_t> ids;
    for (const AtlasPageEntry* page = parse.atlas->pages; page != nullptr; page = page->next)
        ids.push_back(page->textureId);
    // The third and fifth pages take the ids of the first and second, and "c.png" gets the next
    // new one.
    EXPECT_EQ(ids, (std::vector<int32_t>{1000, 1001, 1000, 1002, 1001}));
    // A text that fails after them frees each texture once.
    const std::string failing =
        text + "d.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nr\nrotate: false\nxy: 0\n";
    EXPECT_EQ(spine::Atlas_Create(failing.data(), failing.size(), "", 0), nullptr);
    // Sharing holds within one atlas only: the second parse makes a, b, c and d anew as 1003 to
    // 1006. The first atlas is still alive, and its 1000 to 1002 are left alone.
    EXPECT_EQ(textures.freed, (std::vector<int32_t>{1003, 1004, 1005, 1006}));
}

// Texture hooks under which no image can be had: each request is counted, none makes a texture.
int32_t g_atlasMissingImageRequests = 0;
// Leaves the page entry as it is, so the id and size checked afterwards are those the reader set.
void AtlasTest_MissingImage(AtlasPageEntry*, const char*) {
    ++g_atlasMissingImageRequests;
}
void AtlasTest_FreeNothing(AtlasPageEntry*) {}

TEST(SpineAtlasPages, AnImageThatGaveNoTextureIsNotTriedAgain) {
    // The counter is global and would keep its count if the test were repeated in the same run.
    g_atlasMissingImageRequests = 0;
    // Setting the hooks returns the former ones, which are kept to be put back after the parse.
    const spine::SpineTextureHooks saved =
        spine::SpinePlatform_SetTextureHooks({AtlasTest_MissingImage, AtlasTest_FreeNothing});
    AtlasParse parse("gone.png\nsize: 8,4\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n\n"
                     "gone.png\nsize: 16,2\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
    // Put back before the first ASSERT, which leaves the test at once on failure and would let
    // these hooks stay in force for later tests.
    spine::SpinePlatform_SetTextureHooks(saved);
    ASSERT_NE(parse.atlas, nullptr);
    // The second page has the same name, so the failed request must be remembered just as a
    // successful one is.
    EXPECT_EQ(g_atlasMissingImageRequests, 1);
    // Each page keeps its own size line and no texture.
    const AtlasPageEntry* second = parse.atlas->pages->next;
    ASSERT_NE(second, nullptr);
    // -1 marks a page without a texture.
    EXPECT_EQ(second->textureId, -1);
    EXPECT_EQ(second->width, 16);
    EXPECT_EQ(second->height, 2);
    EXPECT_EQ(parse.atlas->pages->width, 8);
}

TEST(SpineAtlasPages, WithAnEmbeddedImageEveryPageIsThatOneTexture) {
    FakeTextures textures;
    const uint8_t image[4] = {1, 2, 3, 4};
    // The embedded image is global state that takes the place of page files; it has to be set
    // before the parse and cleared after it.
    spine::SpinePlatform_SetEmbeddedPage(image, sizeof image, 64, 64);
    // Four different names, so sharing by name cannot explain a single texture here.
    const std::string text = PagesText(4, [](int32_t i) { return "page" + std::to_string(i) + ".png"; });
    AtlasParse parse(text);
    // Cleared before the ASSERT, so a failure cannot leave the image set for other tests.
    spine::SpinePlatform_ClearEmbeddedPage();
    ASSERT_NE(parse.atlas, nullptr);
    // The one request carries the first page's name; the later names are not asked for.
    EXPECT_EQ(textures.created, std::vector<std::string>{"page0.png"});
    for (const AtlasPageEntry* page = parse.atlas->pages; page != nullptr; page = page->next)
        EXPECT_EQ(page->textureId, 1000) << page->name;
}

} // namespace
