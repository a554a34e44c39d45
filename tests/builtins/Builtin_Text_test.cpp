// Text built-ins: the draw_text family draws the text form of any value with its arguments in
// the right places; the measuring built-ins take strings only; the setters store what they may.
#include "Draw_TestSupport.h"

#include "builtins/Builtin_Direct_Draw.h"
#include "gfx/GR_Text.h"
#include "resources/Font_Main.h"

#include <functional>

namespace {

using draw_test::Drawn;

// Every drawing test here compares two recordings, one from the built-in and one from the text
// function called directly, under the same font, alignment, colour and alpha. SetUp gives these
// global settings recognisable values and TearDown puts colour and alpha back for the tests that
// follow.
class TextBuiltins : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        Font_InstallTextHooks();
        Text_SetFont(-1);
        // Both alignments differ from 0, the value an invalid setting falls back to.
        Text_SetHAlign(1);
        Text_SetVAlign(2);
        GR_Draw_SetColour(0x2040C0);
        GR_Draw_SetAlpha(0.75f);
        // Drops whatever was recorded during the setup, so the first Take of a test returns its
        // own drawing only.
        Take();
    }
    void TearDown() override {
        Text_Shutdown();
        GR_Draw_ResetColour();
        GR_Draw_SetAlpha(1.0f);
        DrawBuiltinTest::TearDown();
    }
    const BuiltinImplList m_list = Text_Builtins();
};

struct TextCase {
    const char* name;
    std::vector<RValue> args;
    // Draws the reference for the case; it runs after the built-in, once that drawing has been
    // taken.
    std::function<void()> expected;
};

TEST_F(TextBuiltins, EachVariantDrawsTheTextFormWithItsArgumentsInPlace) {
    std::vector<TextCase> cases;
    // Any value may be passed as the text. The whole number 5 becomes "5", while 2.5 in the next
    // case becomes "2.50", with two decimals. The two -1 arguments stand for a line separation and
    // a width that were not given.
    cases.push_back({"draw_text", {make_real(10.5), make_real(20.25), make_real(5)}, [] {
                         Text_Draw(10.5f, 20.25f, "5", -1, -1);
                     }});
    cases.push_back(
        {"draw_text", {make_real(10), make_real(20), make_real(2.5)}, [] { Text_Draw(10, 20, "2.50", -1, -1); }});
    // The text is handed on with its # untouched; the built-in does not split the lines itself.
    cases.push_back({"draw_text", {make_real(10), make_real(20), make_string("two#lines")}, [] {
                         Text_Draw(10, 20, "two#lines", -1, -1);
                     }});
    // Separation 30 and width 20 differ, so exchanging them would change the drawing.
    cases.push_back({"draw_text_ext",
                     {make_real(3), make_real(4), make_string("a b c d"), make_real(30), make_real(20)},
                     [] { Text_Draw(3, 4, "a b c d", 30, 20); }});
    cases.push_back({"draw_text_transformed",
                     {make_real(3), make_real(4), make_string("Ab"), make_real(2), make_real(1.5), make_real(30)},
                     [] { Text_DrawTransformed(3, 4, "Ab", -1, -1, 2, 1.5f, 30); }});
    cases.push_back({"draw_text_ext_transformed",
                     {make_real(3), make_real(4), make_string("Ab cd"), make_real(25), make_real(12), make_real(2),
                      make_real(1.5), make_real(30)},
                     [] { Text_DrawTransformed(3, 4, "Ab cd", 25, 12, 2, 1.5f, 30); }});
    // Four different corner colours reveal any change in their order, and the alpha of 0.5 must
    // replace the current 0.75 from SetUp.
    cases.push_back({"draw_text_colour",
                     {make_real(3), make_real(4), make_string("Ab"), make_real(0x0000FF), make_real(0x00FF00),
                      make_real(0xFF0000), make_real(0x808080), make_real(0.5)},
                     [] { Text_DrawColour(3, 4, "Ab", -1, -1, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.5f); }});
    // This case uses the "color" spelling, the other coloured ones "colour", so both endings are
    // looked up in the list.
    cases.push_back(
        {"draw_text_transformed_color",
         {make_real(3), make_real(4), make_string("Ab"), make_real(2), make_real(3), make_real(45), make_real(0x0000FF),
          make_real(0x00FF00), make_real(0xFF0000), make_real(0x808080), make_real(0.25)},
         [] { Text_DrawTransformedColour(3, 4, "Ab", -1, -1, 2, 3, 45, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.25f); }});
    cases.push_back(
        {"draw_text_ext_colour",
         {make_real(3), make_real(4), make_string("Ab cd"), make_real(22), make_real(10), make_real(0x0000FF),
          make_real(0x00FF00), make_real(0xFF0000), make_real(0x808080), make_real(0.5)},
         [] { Text_DrawColour(3, 4, "Ab cd", 22, 10, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.5f); }});
    // The longest form fixes the whole order: position, text, separation, width, both scales,
    // angle, four colours, alpha.
    cases.push_back({"draw_text_ext_transformed_colour",
                     {make_real(3), make_real(4), make_string("Ab cd"), make_real(22), make_real(10), make_real(2),
                      make_real(0.5), make_real(-20), make_real(0x0000FF), make_real(0x00FF00), make_real(0xFF0000),
                      make_real(0x808080), make_real(0.5)},
                     [] {
                         Text_DrawTransformedColour(3, 4, "Ab cd", 22, 10, 2, 0.5f, -20, 0xFF, 0xFF00, 0xFF0000,
                                                    0x808080, 0.5f);
                     }});
    for (TextCase& c : cases) {
        // The count is read before the arguments are moved into the call, as the vector can't be
        // relied on afterwards. The failure message needs it.
        const size_t count = c.args.size();
        RValue r = Call(m_list, c.name, std::move(c.args));
        RValue_Free(r);
        const std::vector<Drawn> drawn = Take();
        c.expected();
        const std::vector<Drawn> wanted = Take();
        // Guards against a match between two drawings that are both empty.
        ASSERT_FALSE(wanted.empty()) << c.name;
        EXPECT_TRUE(drawn == wanted) << c.name << " with " << count << " arguments";
    }
    EXPECT_TRUE(m_fatal.Messages().empty());
}

TEST_F(TextBuiltins, MeasuringTakesStringsAndLeavesThemUnchanged) {
    RValue text = make_string("one#two#three");
    std::vector<RValue> args;
    // The call uses up its arguments, so it gets a copy and the original stays available for the
    // comparison below and for the later calls.
    args.push_back(RValue_Copy(text));
    EXPECT_EQ(CallNumber(m_list, "string_width", std::move(args)), Text_Width("one#two#three", -1));
    EXPECT_STREQ(RValue_GetText(text), "one#two#three");
    const double m = Text_Height("M", -1, -1);
    ASSERT_GT(m, 0);
    std::vector<RValue> ext;
    ext.push_back(RValue_Copy(text));
    ext.push_back(make_real(20));
    ext.push_back(make_real(-1));
    // Three lines are one line's height plus two separations of 20, hence m + 40. The width of -1
    // sets no limit.
    EXPECT_EQ(CallNumber(m_list, "string_height_ext", std::move(ext)), m + 40);
    RValue_Free(text);
    for (const char* name : {"string_width", "string_height"}) {
        std::vector<RValue> empty;
        empty.push_back(make_string(""));
        EXPECT_EQ(CallNumber(m_list, name, std::move(empty)), 0) << name;
    }
    EXPECT_TRUE(m_fatal.Messages().empty());
    // Unlike draw_text, measuring does not turn a number into text: the 5 raises a fatal error
    // that names the argument.
    Run(m_list, "string_width", {5});
    // Must be an assertion that stops the test, because the next check reads the first message.
    ASSERT_EQ(m_fatal.Messages().size(), 1u);
    EXPECT_NE(m_fatal.Messages()[0].find("string_width argument 1 incorrect type"), std::string::npos)
        << m_fatal.Messages()[0];
}

TEST_F(TextBuiltins, SettersStoreOnlyWhatTheyMay) {
    const struct {
        const char* name;
        double value;
        // The getter that reads back the setting the named built-in writes.
        int32_t (*read)();
        int32_t stored;
    } cases[] = {
        {"draw_set_halign", 2, Text_GetHAlign, 2}, {"draw_set_halign", 3, Text_GetHAlign, 0},
        {"draw_set_valign", 1, Text_GetVAlign, 1}, {"draw_set_valign", -1, Text_GetVAlign, 0},
        {"draw_set_font", -5, Text_GetFont, -1},   {"draw_set_font", 7, Text_GetFont, -1},
    };
    // Rows run in order on the same state. Alignment 3 comes after a stored 2 and reads 0, so an
    // invalid value resets the setting and does not keep the previous one. Fonts -5 and 7 both
    // read back as -1.
    for (const auto& c : cases) {
        Run(m_list, c.name, {c.value});
        EXPECT_EQ(c.read(), c.stored) << c.name << "(" << c.value << ")";
    }
    // The direct setters write the same settings as the built-ins, and a negative font is again
    // stored as -1.
    Direct_draw_set_halign(1);
    Direct_draw_set_valign(2);
    Direct_draw_set_font(-3);
    EXPECT_EQ(Text_GetHAlign(), 1);
    EXPECT_EQ(Text_GetVAlign(), 2);
    EXPECT_EQ(Text_GetFont(), -1);
}

} // namespace
