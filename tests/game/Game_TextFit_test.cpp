// The game's texts fit the places they are drawn in, measured with the game's own fonts as the
// runner lays them out (alignment, line breaks and line spacing): the spell cards' names inside
// their name images, a card's bonus line clear of its history line for every bonus a card can
// show, and each popup's texts inside its box, clear of one another and of the text field, with
// the longest name the text entry takes inside that field.
//
// While a Draw event runs here, text finds stand-ins for the game's fonts: each passes the
// measures of the real font through, and records where the glyph images of every line it is
// asked to draw would fall, from the real font's glyph records.
#include "game/menus/Menu_TestSupport.h"
#include "game/menus/Popup_TestSupport.h"

#include "Game_Code.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "gfx/GR_Text.h"
#include "gfx/Gfx_Hooks.h"
#include "resources/Font_Class.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Object_Class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Room pixels: columns [left, right), rows [top, bottom).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool Intersects(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Inside(const Box& outer) const {
        return left >= outer.left && right <= outer.right && top >= outer.top && bottom <= outer.bottom;
    }
};

std::string Describe(const Box& box) {
    std::ostringstream out;
    out << "[" << box.left << ", " << box.right << ") x [" << box.top << ", " << box.bottom << ")";
    return out.str();
}

// One line as drawn: its text, the columns its glyph images cover and the rows of its line.
struct DrawnLine {
    std::string text;
    int32_t font = -1;
    Box box;
};

std::vector<DrawnLine> s_drawn;

class MeasuringFont final : public GR_TextFont {
public:
    MeasuringFont(int32_t index, CFontVT* font) : index_(index), font_(font) {}

    int32_t GlyphShift(uint16_t character) override { return font_->GlyphShift(character); }
    int32_t TextWidth(const uint16_t* text) override { return font_->TextWidth(text); }
    int32_t TextHeight(const uint16_t* text) override { return font_->TextHeight(text); }
    void DrawText(float x, float y, const uint16_t* text, uint32_t, float) override { Record(x, y, text); }
    void DrawTextColour(float x, float y, const uint16_t* text, uint32_t, uint32_t, uint32_t, uint32_t,
                        float) override {
        Record(x, y, text);
    }
    void DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle, uint32_t,
                             float) override {
        RecordTransformed(x, y, text, xscale, yscale, angle);
    }
    void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                   uint32_t, uint32_t, uint32_t, uint32_t, float) override {
        RecordTransformed(x, y, text, xscale, yscale, angle);
    }

private:
    // The pen moves as the font draws: a character without a glyph is skipped, and the space's
    // image holds nothing.
    void Record(float x, float y, const uint16_t* text) {
        DrawnLine line;
        line.font = index_;
        double left = 1e9, right = -1e9;
        int32_t pen = 0;
        for (const uint16_t* unit = text; *unit != 0; ++unit) {
            line.text += static_cast<char>(*unit < 128 ? *unit : '?');
            const SGlyph* glyph = font_->FindGlyph(*unit);
            if (glyph == nullptr) continue;
            if (*unit != u' ') {
                left = std::min(left, double(pen + glyph->offset));
                right = std::max(right, double(pen + glyph->offset + glyph->width));
            }
            pen += glyph->shift;
        }
        if (right < left) left = right = 0;
        line.box = {x + left, y, x + right, y + double(font_->TextHeight(text))};
        s_drawn.push_back(line);
    }
    void RecordTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle) {
        EXPECT_TRUE(xscale == 1 && yscale == 1 && angle == 0) << "a turned or scaled text is not measured here";
        Record(x, y, text);
    }

    int32_t index_;
    CFontVT* font_;
};

std::vector<MeasuringFont> s_fonts;

GR_TextFont* MeasuringFontOf(int32_t index) {
    return index >= 0 && index < int32_t(s_fonts.size()) ? &s_fonts[size_t(index)] : nullptr;
}

// Performs the instance's Draw event with the measuring fonts in place and gives the lines it
// drew; the call log holds its other drawing calls.
std::vector<DrawnLine> MeasuredDraw(CInstance* instance) {
    s_fonts.clear();
    for (int32_t index = 0; index < Font_Count(); ++index) s_fonts.emplace_back(index, Font_Data(index));
    STextFontHooks hooks;
    hooks.fontData = MeasuringFontOf;
    GfxHooks gfx = Gfx_Hooks();
    gfx.textFonts = hooks;
    Gfx_SetHooks(gfx);
    s_drawn.clear();
    Harness_CallLog().clear();
    Event_Perform(instance, instance, EVENT_DRAW, 0);
    Font_InstallTextHooks();
    return s_drawn;
}

// The numbers of a logged call's arguments: "name(1, 2, 3)" gives {1, 2, 3}.
std::vector<double> Arguments(const std::string& call) {
    std::vector<double> numbers;
    std::istringstream list(call.substr(call.find('(') + 1));
    std::string item;
    while (std::getline(list, item, ',')) numbers.push_back(std::strtod(item.c_str(), nullptr));
    return numbers;
}

// The rectangles of draw_rectangle_colour calls in the log: filled ones as the pixels they cover
// (both corners included), with their first corner colour.
struct Rectangle {
    Box box;
    double colour = 0;
    bool outline = false;
};
std::vector<Rectangle> DrawnRectangles() {
    std::vector<Rectangle> rectangles;
    for (const std::string& call : CallsStartingWith("draw_rectangle_colour(")) {
        const std::vector<double> a = Arguments(call);
        if (a.size() < 9) continue;
        rectangles.push_back({{a[0], a[1], a[2] + 1, a[3] + 1}, a[4], a[8] != 0});
    }
    return rectangles;
}

class TextsFit : public TitleRoomSuite {
protected:
    void SetUp() override {
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
    }
    void TearDown() override {
        for (CInstance* instance : created_) Command_InstanceDestroy(instance);
        for (int32_t object : {kObject_obj_cutin_pello, kObject_obj_text_spell}) {
            for (CInstance* instance : game->Instances(object)) Command_InstanceDestroy(instance);
        }
        game->Run(1);
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
    CInstance* Make(int32_t object, float x, float y) {
        CInstance* instance = game->Create(object, x, y);
        if (instance != nullptr) created_.push_back(instance);
        return instance;
    }

    std::vector<CInstance*> created_;
};

// The names are pictures drawn at build time: each sprite's box (its pixels that are not fully
// transparent) keeps a clear pixel at the image's top, bottom and left edges, so nothing of the
// name is cut, ends at the origin (the card's x), and is tall enough to read.
TEST_F(TextsFit, EverySpellCardNameFitsItsNameImageWhole) {
    const int32_t names[] = {kSprite_spell_nam1, kSprite_spell_nam2, kSprite_spell_nam3, kSprite_spell_nam4,
                             kSprite_spell_nam5, kSprite_spell_nam6, kSprite_spell_nam7};
    for (int32_t index : names) {
        SCOPED_TRACE(Sprite_GetName(index));
        const CSprite* sprite = Sprite_Data(index);
        ASSERT_NE(sprite, nullptr);
        const Sprite_Rect& ink = sprite->bbox;
        EXPECT_GE(ink.left, 1) << "the name runs into the image's left edge";
        EXPECT_GE(ink.top, 1) << "the name runs into the image's top edge";
        EXPECT_LE(ink.bottom, sprite->height - 2) << "the name runs into the image's bottom edge";
        EXPECT_LE(ink.right, sprite->origin_x) << "the name ends past the card's x";
        EXPECT_GE(ink.right, sprite->origin_x - 2) << "the name ends short of the card's x";
        EXPECT_GE(ink.bottom - ink.top + 1, 11) << "the name is too small to read";
    }
}

// A card shows "Bonus: " and its bonus, and 85 pixels to the right its history line. The bonus
// starts at 6900000 and falls by 1110 a counted step while above 0, so it shows 6900000 - 1110 k
// down to 240, then -870 (the step below 1110); a failed card shows 0. Every one of them keeps
// clear of the history line, and both lines stay inside the play field.
TEST_F(TextsFit, TheBonusLineKeepsClearOfTheHistoryLineForEveryBonusACardShows) {
    const Box field = {95, 15, 545, 465};
    std::vector<double> bonuses = {-870, 0};
    for (double bonus = 6900000; bonus > 0; bonus -= 1110) bonuses.push_back(bonus);
    ASSERT_EQ(bonuses.back(), 240);
    const int32_t cards[] = {kObject_obj_stg0_card1, kObject_obj_stg0_card2, kObject_obj_stg0_card3,
                             kObject_obj_stg0_card4, kObject_obj_stg0_card5, kObject_obj_stg0_card6,
                             kObject_obj_stg0_card7};
    double closest = 1e9;
    std::string closestText;
    for (int32_t object : cards) {
        CInstance* card = Make(object, 528, 80);
        ASSERT_NE(card, nullptr);
        // Every card draws the same two lines; the first shows every bonus, the others the full one.
        const size_t count = object == kObject_obj_stg0_card1 ? bonuses.size() : 1;
        for (size_t i = 0; i < count; ++i) {
            const double bonus = object == kObject_obj_stg0_card1 ? bonuses[i] : 6900000;
            Variable_Instance_Set(card, kSelf_bonusSc, make_real(bonus));
            const std::vector<DrawnLine> lines = MeasuredDraw(card);
            ASSERT_EQ(lines.size(), 2u) << "object " << object << ", bonus " << bonus;
            const DrawnLine& bonusLine = lines[0];
            const DrawnLine& history = lines[1];
            ASSERT_EQ(bonusLine.text.rfind("Bonus: ", 0), 0u) << bonusLine.text;
            ASSERT_EQ(history.text, "History: MASTER");
            EXPECT_EQ(bonusLine.font, kFont_ft_bonus2);
            ASSERT_TRUE(bonusLine.box.Inside(field)) << bonusLine.text << " at " << Describe(bonusLine.box);
            ASSERT_TRUE(history.box.Inside(field)) << history.text << " at " << Describe(history.box);
            const double gap = history.box.left - bonusLine.box.right;
            if (gap < closest) {
                closest = gap;
                closestText = bonusLine.text + " at " + Describe(bonusLine.box) + ", " + history.text + " at " +
                              Describe(history.box);
            }
        }
    }
    // The two lines read as two texts: at least a space of their font apart.
    EXPECT_GE(closest, Font_Data(kFont_ft_bonus2)->GlyphShift(u' ')) << "the closest lines: " << closestText;
}

// The longest name the text entry takes: characters are appended while the name measures less
// than 218 pixels in ft_spell, so the widest one is filled up to just below 218 and ends in the
// character that reaches furthest right.
std::string WidestTypedName() {
    CFontVT* font = Font_Data(kFont_ft_spell);
    std::string typeable = " [";
    for (char c = '0'; c <= '9'; ++c) typeable += c;
    for (char c = 'a'; c <= 'z'; ++c) typeable += {c, static_cast<char>(c - 'a' + 'A')};
    char widest = ' ', narrowest = ' ', reaching = ' ';
    for (char c : typeable) {
        const SGlyph* glyph = font->FindGlyph(static_cast<uint8_t>(c));
        if (glyph == nullptr) continue;
        if (glyph->shift > font->GlyphShift(static_cast<uint8_t>(widest))) widest = c;
        if (glyph->shift < font->GlyphShift(static_cast<uint8_t>(narrowest))) narrowest = c;
        const SGlyph* best = font->FindGlyph(static_cast<uint8_t>(reaching));
        if (glyph->offset + glyph->width > best->offset + best->width) reaching = c;
    }
    std::string name;
    int32_t width = 0;
    for (char fill : {widest, narrowest}) {
        const int32_t shift = font->GlyphShift(static_cast<uint8_t>(fill));
        while (width + shift < 218) {
            name += fill;
            width += shift;
        }
    }
    return name + reaching;
}

struct PopupCase {
    const char* what;
    int32_t object;
    bool typed;         // a text popup: the widest name in its field
    double errorFlag;   // 1: the error line shown
    double confirmFlag; // the key capture popup: 1 asks about `key`
    const char* key;
};

// Each popup fully open: its texts inside the box (the filled gradient rectangle, drawn first)
// from the column the texts start in, as far from the right edge as that column is from the
// left one; none over another; none over the white text field but the typed name, which stays
// inside the field's outline.
TEST_F(TextsFit, EveryPopupsTextsStayInsideItsBoxApartFromOneAnother) {
    const std::string widest = WidestTypedName();
    const PopupCase cases[] = {
        {"replay load, an error and the widest name", kObject_obj_popup_replay, true, 1, 0, ""},
        {"replay save, an error and the widest name", kObject_obj_popup_replaySave, true, 1, 0, ""},
        {"replay name entry, an error and the widest name", kObject_obj_popup_replayName, true, 1, 0, ""},
        {"key capture waiting after a refused key", kObject_obj_popup_keyConfig, false, 1, 0, ""},
        {"key capture asking about its longest key name", kObject_obj_popup_keyConfig, false, 0, 1, "Right Arrow"},
        {"retry", kObject_obj_popup_retry, false, 0, 0, ""},
        {"stage practice", kObject_obj_popup_stageprac, false, 0, 0, ""},
    };
    constexpr double kTextColumn = 200;
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* popup = Make(c.object, 320, 240);
        ASSERT_NE(popup, nullptr);
        Variable_Instance_Set(popup, kSelf_timer, make_real(10));
        Variable_Instance_Set(popup, kSelf_errorFlag, make_real(c.errorFlag));
        if (c.object == kObject_obj_popup_keyConfig) {
            Variable_Instance_Set(popup, kSelf_confirmFlag, make_real(c.confirmFlag));
            ::game::SetSelf(popup, kSelf_key, c.key);
        }
        if (c.typed) ::game::SetSelf(popup, kSelf_str, widest.c_str());
        const std::vector<DrawnLine> lines = MeasuredDraw(popup);
        const std::vector<Rectangle> rectangles = DrawnRectangles();
        ASSERT_GE(lines.size(), 2u);
        ASSERT_FALSE(rectangles.empty());
        const Box& box = rectangles.front().box;
        const double margin = kTextColumn - box.left;
        const Box inside = {kTextColumn, box.top + 1, box.right - 1 - margin, box.bottom - 1};
        const Rectangle* textField = nullptr;
        for (const Rectangle& r : rectangles) {
            if (!r.outline && r.colour == 16777215) textField = &r;
        }
        EXPECT_EQ(textField != nullptr, c.typed) << "the white text field";
        for (size_t i = 0; i < lines.size(); ++i) {
            const DrawnLine& line = lines[i];
            EXPECT_EQ(line.font, i == 0 ? kFont_ft_hud : kFont_ft_spell) << line.text;
            EXPECT_TRUE(line.box.Inside(inside))
                << '"' << line.text << "\" at " << Describe(line.box) << " is not inside " << Describe(inside);
            for (size_t j = i + 1; j < lines.size(); ++j) {
                EXPECT_FALSE(line.box.Intersects(lines[j].box))
                    << '"' << line.text << "\" at " << Describe(line.box) << " runs into \"" << lines[j].text
                    << "\" at " << Describe(lines[j].box);
            }
            if (textField == nullptr) continue;
            const Box& field = textField->box;
            const Box within = {field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
            if (line.text == widest) {
                EXPECT_TRUE(line.box.Inside(within))
                    << "the typed name at " << Describe(line.box) << " is not inside " << Describe(within);
            } else {
                EXPECT_FALSE(line.box.Intersects(field)) << '"' << line.text << "\" runs into the text field";
            }
        }
        if (c.typed) {
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const DrawnLine& l) { return l.text == widest; }),
                      1);
        }
        Command_InstanceDestroy(popup);
        created_.clear();
    }
}

} // namespace
