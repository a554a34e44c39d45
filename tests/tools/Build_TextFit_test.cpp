// The builder's check of the texts a game draws in fixed places: texts laid out as the runner
// draws them (alignment, '#' breaks one line apart, outlines), and a build that ends naming the
// text when one leaves its box, runs into the line below it or has a character its font lacks.
#include "Build_Game.h"
#include "Build_Text.h"
#include "Build_TextFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gamebuild;

const char* const kTextFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kTitleFace = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const char* const kEntryFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A room, and three fonts: a large bold title face, a small text face and an 18-point face for
// menu entries.
GameDescription TextGame() {
    GameDescription game;
    game.settings.game_name = "Texts";
    game.settings.texture_page_size = 512;
    game.fonts = {{.index = 0, .name = "ft_big", .face_name = "DejaVu Serif", .file = kTitleFace, .size = 24},
                  {.index = 1, .name = "ft_small", .face_name = "DejaVu Sans", .file = kTextFace, .size = 12},
                  {.index = 2, .name = "ft_entry", .face_name = "DejaVu Sans", .file = kEntryFace, .size = 18}};
    game.rooms = {{.index = 0, .name = "rm_only"}};
    return game;
}

std::vector<RasterFont> Rasterised(const GameDescription& game) {
    std::vector<RasterFont> fonts;
    for (const FontAsset& font : game.fonts) fonts.push_back(RasteriseFont(font));
    return fonts;
}

// Menu entries 20 pixels apart, closer than their font's lines: "Unpause"'s descender meets the
// top of "Retry".
TextColumnFit TightEntries(bool tight) {
    return {.what = "the menu",
            .x = 206,
            .y = 256,
            .gap = 20,
            .lines = {{"ft_entry", "Unpause"}, {"ft_entry", "Retry"}},
            .tight = tight};
}

// A title over its subtitle, both centred, `gap` pixels apart.
TextColumnFit TitleOverSubtitle(int gap) {
    return {.what = "the title card",
            .x = 320,
            .y = 192,
            .gap = gap,
            .lines = {{"ft_big", "STAGE 0", 1}, {"ft_small", "mirror", 1}},
            .box = {0, 0, 640, 480}};
}

TEST(TextFit, TextsAreLaidOutAsTheRunnerDrawsThem) {
    const GameDescription game = TextGame();
    const std::vector<RasterFont> fonts = Rasterised(game);
    const RasterFont& small = fonts[1];
    const int line = small.glyphs[0].height;
    const TextInk left = LayOutText(small, "ft_small", "Hi", 0, 0, 0, "a test");
    ASSERT_GT(left.width, 0);
    EXPECT_GE(left.left, 0) << "left-aligned ink starts at the pen";
    // Centred and right-aligned lines move left by half and by all of the text's advances.
    int advances = 0;
    for (const auto& glyph : small.glyphs) {
        if (glyph.character == 'H' || glyph.character == 'i') advances += glyph.shift;
    }
    EXPECT_EQ(LayOutText(small, "ft_small", "Hi", 1, 0, 0, "a test").left, left.left - advances / 2);
    EXPECT_EQ(LayOutText(small, "ft_small", "Hi", 2, 0, 0, "a test").left, left.left - advances);
    // '#' starts a line one glyph cell lower; "\#" is a '#' of the line.
    const TextInk two = LayOutText(small, "ft_small", "Hi#Hi", 0, 0, 0, "a test");
    EXPECT_EQ(two.top, left.top);
    EXPECT_EQ(two.height, line + left.height);
    EXPECT_EQ(LayOutText(small, "ft_small", "Hi\\#", 0, 0, 0, "a test").height, left.height);
    // Middle and bottom alignment lift the lines by half and by all of their cells.
    EXPECT_EQ(LayOutText(small, "ft_small", "Hi#Hi", 0, 1, 0, "a test").top, left.top - line);
    EXPECT_EQ(LayOutText(small, "ft_small", "Hi", 0, 2, 0, "a test").top, left.top - line);
    // An outline grows the ink by its width on every side.
    const TextInk outlined = LayOutText(small, "ft_small", "Hi", 0, 0, 1, "a test");
    EXPECT_EQ(outlined.left, left.left - 1);
    EXPECT_EQ(outlined.top, left.top - 1);
    EXPECT_EQ(outlined.width, left.width + 2);
    EXPECT_EQ(outlined.height, left.height + 2);
    EXPECT_EQ(LayOutText(small, "ft_small", "   ", 0, 0, 0, "a test").width, 0) << "spaces have no ink";
}

TEST(TextFit, TextsThatFitPass) {
    GameDescription game = TextGame();
    game.text_columns = {TitleOverSubtitle(40),
                         TightEntries(true),
                         // A descender over a capital far to its right: the lines' rows overlap,
                         // their inks do not.
                         {.what = "two far apart",
                          .x = 100,
                          .gap = 20,
                          .lines = {{"ft_big", "g"}, {.font = "ft_big", .text = "T", .dx = 100}}}};
    game.text_boxes = {{.what = "the corner",
                        .font = "ft_small",
                        .texts = {"Score: 0", "Score: 999,999"},
                        .x = 10,
                        .y = 10,
                        .box = {10, 10, 200, 40}}};
    // Two lines one clear row apart.
    const std::vector<RasterFont> fonts = Rasterised(game);
    const int gap = LayOutText(fonts[1], "ft_small", "x", 0, 0, 0, "").height + 1;
    game.text_columns.push_back({.what = "one row apart", .gap = gap, .lines = {{"ft_small", "x"}, {"ft_small", "x"}}});
    CheckTextsFit(game, fonts);
    BuildGame(game);
}

TEST(TextFit, ATextThatDoesNotFitEndsTheBuildNamingIt) {
    const struct {
        const char* what;
        void (*spoil)(GameDescription&);
        const char* message;
    } cases[] = {
        {"a subtitle drawn across the title", [](GameDescription& g) { g.text_columns = {TitleOverSubtitle(20)}; },
         "the text \"mirror\" in ft_small, 20 pixels below \"STAGE 0\" in ft_big, runs into it in the title card"},
        {"entries whose descenders meet the next entry",
         [](GameDescription& g) { g.text_columns = {TightEntries(false)}; },
         "the text \"Retry\" in ft_entry, 20 pixels below \"Unpause\" in ft_entry, runs into it in the menu"},
        {"a subtitle reaching across the title's baseline in a tight column",
         [](GameDescription& g) {
             g.text_columns = {TitleOverSubtitle(20)};
             g.text_columns[0].tight = true;
         },
         "the text \"mirror\" in ft_small, 20 pixels below \"STAGE 0\" in ft_big, reaches across its baseline in the "
         "title card"},
        {"lines that touch only through their outlines",
         [](GameDescription& g) {
             const RasterFont small = RasteriseFont(g.fonts[1]);
             const TextInk ink = LayOutText(small, "ft_small", "x", 0, 0, 0, "");
             // Without outlines one clear row stays between the two; each outline takes one.
             const int gap = ink.height + 1;
             g.text_columns = {{.what = "the outlined pair",
                                .gap = gap,
                                .lines = {{"ft_small", "x", 0, 0, 1}, {"ft_small", "x", 0, 0, 1}}}};
         },
         "runs into it in the outlined pair"},
        {"a line wider than its box",
         [](GameDescription& g) {
             g.text_boxes = {{.what = "the narrow box",
                              .font = "ft_small",
                              .texts = {"fits", "this one is far too wide"},
                              .x = 10,
                              .y = 10,
                              .box = {10, 10, 60, 40}}};
         },
         "the text \"this one is far too wide\" in ft_small does not fit the narrow box: drawn at \\(10, 10\\)"},
        {"a column leaving its box",
         [](GameDescription& g) {
             g.text_columns = {TitleOverSubtitle(40)};
             g.text_columns[0].box = {0, 0, 640, 230};
         },
         "the text \"mirror\" in ft_small does not fit the title card"},
        {"a character the font lacks",
         [](GameDescription& g) {
             g.text_boxes = {{.what = "the greeting", .font = "ft_small", .texts = {"日本"}, .box = {0, 0, 640, 480}}};
         },
         "the text \"日本\" of the greeting has a character that ft_small has no glyph for \\(U\\+65E5\\)"},
        {"a font that does not exist",
         [](GameDescription& g) {
             g.text_boxes = {{.what = "the greeting", .font = "ft_none", .texts = {"Hi"}, .box = {0, 0, 640, 480}}};
         },
         "the text place \"the greeting\" names the font \"ft_none\", which does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDescription game = TextGame();
        c.spoil(game);
        EXPECT_EXIT(BuildGame(game), testing::ExitedWithCode(1), c.message);
    }
}

} // namespace
