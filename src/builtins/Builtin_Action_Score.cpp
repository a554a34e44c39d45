// The action library's score, lives, health and caption actions, and its drawing actions.
#include "builtins/Builtin_Action_Internal.h"

#include "builtins/Builtins_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "resources/Sprite_Main.h"
#include "world/Room_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstdio>

namespace {

// The colour given to both sprite draws in this file.
constexpr uint32_t WHITE = 0xFFFFFF;

// Returns a reference, so assignments through G() change the shared state itself.
GlobalVariableState& G() {
    return Variable_GlobalState();
}

void ScoreSetTruth(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

// Operation 1: less, 2: more, anything else: equal.
bool Compare(double value, double number, int32_t operation) {
    // Equality is exact. Score and lives are whole numbers, but health can hold fractions, so 99.5
    // does not equal 100.
    if (operation == 1) return value < number;
    if (operation == 2) return value > number;
    return value == number;
}

// Adds as unsigned so that an overflow wraps instead of being undefined: 2147483647 plus 1 becomes
// -2147483648. With the flag set, -1 on 3 lives gives 2.
int32_t RelativeInteger(int32_t value, int32_t current) {
    return Event_ActionRelative() ? static_cast<int32_t>(static_cast<uint32_t>(current) + static_cast<uint32_t>(value))
                                  : value;
}

// Health-bar colours by index: the back colour (index 0 draws no back) and the bar's colours at
// its minimum, middle and maximum.
struct HealthColours {
    // The back and the bar are looked up by separate indexes, so a row is not one colour scheme.
    // From row 1 on, a row's back colour is the bar colour of the next row: index 2 as back and
    // index 3 as bar are both 0x808080.
    uint32_t back, minimum, middle, maximum;
};
// clang-format off
constexpr HealthColours kHealthColours[] = {
    {0, 0xFF, 0xFFFF, 0xFF00},          {0, 0, 0x808080, 0xFFFFFF},
    {0x808080, 0, 0, 0},                {0xC0C0C0, 0x808080, 0x808080, 0x808080},
    {0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0}, {0x80, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    {0x8000, 0x80, 0x80, 0x80},         {0x8080, 0x8000, 0x8000, 0x8000},
    {0x800000, 0x8080, 0x8080, 0x8080}, {0x800080, 0x800000, 0x800000, 0x800000},
    {0x808000, 0x800080, 0x800080, 0x800080}, {0xFF, 0x808000, 0x808000, 0x808000},
    {0xFF00, 0xFF, 0xFF, 0xFF},         {0xFFFF, 0xFF00, 0xFF00, 0xFF00},
    {0xFF0000, 0xFFFF, 0xFFFF, 0xFFFF}, {0xFF00FF, 0xFF0000, 0xFF0000, 0xFF0000},
    {0xFFFF00, 0xFF00FF, 0xFF00FF, 0xFF00FF}, {0, 0xFFFF00, 0xFFFF00, 0xFFFF00},
};
// clang-format on
constexpr int32_t HEALTH_COLOUR_COUNT = static_cast<int32_t>(sizeof kHealthColours / sizeof kHealthColours[0]);

// An index below 0 or past the last row gives zero for all four colours instead of reading outside
// the table.
HealthColours ColoursAt(int32_t index) {
    return index >= 0 && index < HEALTH_COLOUR_COUNT ? kHealthColours[index] : HealthColours{0, 0, 0, 0};
}

// The caption's text form (with the '#' rule) followed directly by the value.
void DrawCaptionAndValue(CInstance* self, const RValue* args, int32_t value) {
    if (Builtins_Hooks().actions.drawText == nullptr) return Action_NotImplemented();
    const float x = Action_RelativeX(self, ZOGetFloat(args, 0)), y = Action_RelativeY(self, ZOGetFloat(args, 1));
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    // The '#' rule touches only the caption, since the number is appended afterwards. No space is
    // put between them: "Lives: " and 3 give "Lives: 3". The joined string is a temporary that
    // ends with this statement, so the hook must not keep the pointer.
    Builtins_Hooks().actions.drawText(x, y, (Action_Text(args[2], true) + number).c_str());
}

// ---- score, lives, health --------------------------------------------------------------------------

BUILTIN_ROUTINE(F_SetScore) {
    // Unlike lives and health, a change of score performs no event.
    if (argc >= 1) G().score = RelativeInteger(ZOGetInt32(args, 0), G().score);
}

BUILTIN_ROUTINE(F_IfScore) {
    RValue_SetReal(result, 0.0);
    // The first argument is the number to compare with, the second the operation: a score of 50
    // against 100 with operation 1 gives 1.
    if (argc >= 2) ScoreSetTruth(result, Compare(G().score, ZOGetReal(args, 0), ZOGetInt32(args, 1)));
}

BUILTIN_ROUTINE(F_DrawScore) {
    // DrawCaptionAndValue reads three arguments without a count of its own, so the check has to be
    // made here.
    if (argc >= 3) DrawCaptionAndValue(self, args, G().score);
}

// The high-score table in a 200 x 200 box around the room's centre (halves by shifting).
BUILTIN_ROUTINE(F_ActionHighscoreShow) {
    if (Builtins_Hooks().actions.drawHighscore == nullptr) return Action_NotImplemented();
    CRunningRoom* room = Room_Current();
    const int32_t w = room != nullptr ? room->width : 0, h = room != nullptr ? room->height : 0;
    // A 640 x 480 room gives 220, 140 to 420, 340. With no current room both sizes are 0 and the
    // box runs from -100 to 100.
    Builtins_Hooks().actions.drawHighscore((w >> 1) - 100, (h >> 1) - 100, (w >> 1) + 100, (h >> 1) + 100);
}

BUILTIN_ROUTINE(F_ActionHighscoreClear) {
    if (Builtins_Hooks().actions.clearHighscore == nullptr) return Action_NotImplemented();
    Builtins_Hooks().actions.clearHighscore();
}

// Running out (from above 0 to 0 or below) performs the "no more lives" event on every instance.
BUILTIN_ROUTINE(F_SetLife) {
    if (argc < 1) return;
    // The old count is kept because the event depends on the crossing, not on the new value alone:
    // 1 to 0 performs it, 0 to -1 does not. The new count is stored first, so the event's code
    // already sees it.
    const int32_t before = G().lives;
    G().lives = RelativeInteger(ZOGetInt32(args, 0), before);
    if (before > 0 && G().lives <= 0) Event_PerformAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
}

BUILTIN_ROUTINE(F_IfLife) {
    RValue_SetReal(result, 0.0);
    if (argc >= 2) ScoreSetTruth(result, Compare(G().lives, ZOGetReal(args, 0), ZOGetInt32(args, 1)));
}

BUILTIN_ROUTINE(F_DrawLife) {
    if (argc >= 3) DrawCaptionAndValue(self, args, G().lives);
}

// Frame 0 of the sprite once per life, left to right one sprite width apart.
BUILTIN_ROUTINE(F_DrawLifeImages) {
    if (argc < 3) return;
    const float x = Action_RelativeX(self, ZOGetFloat(args, 0)), y = Action_RelativeY(self, ZOGetFloat(args, 1));
    CSprite* sprite = Sprite_Data(ZOGetInt32(args, 2));
    // A missing sprite is skipped silently here, whereas F_DrawSprite reports it.
    if (sprite == nullptr) return;
    // Three lives with a 16 pixel wide sprite at x 100 draw at 100, 116 and 132. A count of zero
    // or below draws nothing.
    for (int32_t i = 0; i < G().lives; ++i)
        sprite->Draw(0, x + static_cast<float>(i * sprite->width), y, 1.0f, 1.0f, 0.0f, WHITE, 1.0f);
}

BUILTIN_ROUTINE(F_SetHealth) {
    if (argc < 1) return;
    const double before = G().health;
    const double value = ZOGetReal(args, 0);
    // Summed as doubles in place, because Action_Relative would round the result to float. Nothing
    // is clamped: 10 with a relative -25 stores -15.
    G().health = Event_ActionRelative() ? before + value : value;
    // The same crossing rule as for lives: going from 10 to -15 performs the event, and a further
    // loss from there does not.
    if (before > 0 && G().health <= 0) Event_PerformAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
}

BUILTIN_ROUTINE(F_IfHealth) {
    RValue_SetReal(result, 0.0);
    if (argc >= 2) ScoreSetTruth(result, Compare(G().health, ZOGetReal(args, 0), ZOGetInt32(args, 1)));
}

BUILTIN_ROUTINE(F_DrawHealth) {
    if (argc < 6) return;
    if (Builtins_Hooks().actions.drawHealthbar == nullptr) return Action_NotImplemented();
    const ActionBox box = Action_ReadBox(self, args);
    // Only the back colour is used from this lookup, and only the other three from the next one.
    const HealthColours back = ColoursAt(ZOGetInt32(args, 4));
    const HealthColours bar = ColoursAt(ZOGetInt32(args, 5));
    // Argument 4 serves twice, as the back's colour index and as the switch for drawing a back at
    // all. Index 0 therefore turns the back off, and its table colour is not needed.
    Builtins_Hooks().actions.drawHealthbar(box.x1, box.y1, box.x2, box.y2, G().health, back.back, bar.minimum,
                                           bar.middle, bar.maximum, 0, ZOGetBool(args, 4), true);
}

void SetCaption(RefString*& field, const RValue* args, int index) {
    const char* text = ZOGetString(args, index);
    RefString_Unref(field);
    // A null text is stored as an empty caption.
    field = RefString::Init(text != nullptr ? text : "");
}

// The arguments come in pairs, a show flag followed by its caption, for score, lives and health in
// that order.
BUILTIN_ROUTINE(F_SetCaption) {
    if (argc < 6) return;
    // Set on every call, even when all three show flags are off.
    G().show_score_set = 1;
    G().show_score = ZOGetBool(args, 0);
    SetCaption(G().caption_score, args, 1);
    G().show_lives = ZOGetBool(args, 2);
    SetCaption(G().caption_lives, args, 3);
    G().show_health = ZOGetBool(args, 4);
    SetCaption(G().caption_health, args, 5);
}

// ---- drawing -------------------------------------------------------------------------------------

template <bool HashNewlines>
BUILTIN_ROUTINE(F_DrawValue) {
    // The value comes first, so the place is in arguments 1 and 2, not 0 and 1 as in the score and
    // lives captions. The count is checked before the hook, so a call with too few arguments does
    // nothing, even when the service is missing.
    if (argc < 3) return;
    if (Builtins_Hooks().actions.drawText == nullptr) return Action_NotImplemented();
    const float x = Action_RelativeX(self, ZOGetFloat(args, 1)), y = Action_RelativeY(self, ZOGetFloat(args, 2));
    Builtins_Hooks().actions.drawText(x, y, Action_Text(args[0], HashNewlines).c_str());
}

BUILTIN_ROUTINE(F_DrawTextTransformed) {
    if (argc < 6) return;
    if (Builtins_Hooks().actions.drawTextTransformed == nullptr) return Action_NotImplemented();
    const float x = Action_RelativeX(self, ZOGetFloat(args, 1)), y = Action_RelativeY(self, ZOGetFloat(args, 2));
    // The relative flag moves only the place; the last three arguments are passed on as given.
    Builtins_Hooks().actions.drawTextTransformed(x, y, Action_Text(args[0], true).c_str(), ZOGetFloat(args, 3),
                                                 ZOGetFloat(args, 4), ZOGetFloat(args, 5));
}

// A subimage below 0 draws self's current frame.
BUILTIN_ROUTINE(F_DrawSprite) {
    if (argc < 4) return;
    CSprite* sprite = Sprite_Data(ZOGetInt32(args, 0));
    const float x = Action_RelativeX(self, ZOGetFloat(args, 1)), y = Action_RelativeY(self, ZOGetFloat(args, 2));
    int32_t subimage = ZOGetInt32(args, 3);
    if (sprite == nullptr) {
        Error_ReportRuntime("Trying to draw a non-existing sprite.", false);
        return;
    }
    // The frame position is cut to a whole number, so an image_index of 2.75 draws frame 2.
    if (subimage < 0 && self != nullptr) subimage = static_cast<int32_t>(self->image_index);
    sprite->Draw(subimage, x, y, 1.0f, 1.0f, 0.0f, WHITE, 1.0f);
}

BUILTIN_ROUTINE(F_DrawBackground) {
    if (argc < 4) return;
    if (Builtins_Hooks().actions.drawBackground == nullptr) return Action_NotImplemented();
    const int32_t background = ZOGetInt32(args, 0);
    const float x = Action_RelativeX(self, ZOGetFloat(args, 1)), y = Action_RelativeY(self, ZOGetFloat(args, 2));
    // The hook itself tells whether the background exists, by its return value, so there is no
    // lookup beforehand as there is for sprites.
    if (!Builtins_Hooks().actions.drawBackground(background, x, y, ZOGetReal(args, 3) > 0.0)) {
        Error_ReportRuntime("Trying to draw a non-existing background.", false);
    }
}

BUILTIN_ROUTINE(F_DrawRectangle) {
    if (argc < 5) return;
    if (Builtins_Hooks().actions.drawRectangle == nullptr) return Action_NotImplemented();
    const ActionBox b = Action_ReadBox(self, args);
    // Any value above 0 passes true; 0 and negative values pass false.
    Builtins_Hooks().actions.drawRectangle(b.x1, b.y1, b.x2, b.y2, ZOGetReal(args, 4) > 0.0);
}

// Corners top-left, top-right, bottom-right, bottom-left: colour 1 on the left (horizontal) or
// the top (vertical), colour 2 on the other side.
template <bool Horizontal>
BUILTIN_ROUTINE(F_DrawGradient) {
    if (argc < 6) return;
    if (Builtins_Hooks().actions.drawRectangleColour == nullptr) return Action_NotImplemented();
    const ActionBox b = Action_ReadBox(self, args);
    // The colours are read as signed integers and converted, which keeps their bits.
    const uint32_t c1 = static_cast<uint32_t>(ZOGetInt32(args, 4)), c2 = static_cast<uint32_t>(ZOGetInt32(args, 5));
    if (Horizontal) {
        // With colours 0xFF and 0xFF00 the corners get 0xFF, 0xFF00, 0xFF00, 0xFF here and 0xFF,
        // 0xFF, 0xFF00, 0xFF00 in the vertical case. Swapping the order of the four would turn or
        // skew the gradient.
        Builtins_Hooks().actions.drawRectangleColour(b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false);
    } else {
        Builtins_Hooks().actions.drawRectangleColour(b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false);
    }
}

BUILTIN_ROUTINE(F_DrawEllipse) {
    if (argc < 5) return;
    if (Builtins_Hooks().actions.drawEllipse == nullptr) return Action_NotImplemented();
    const ActionBox b = Action_ReadBox(self, args);
    Builtins_Hooks().actions.drawEllipse(b.x1, b.y1, b.x2, b.y2, ZOGetBool(args, 4));
}

BUILTIN_ROUTINE(F_DrawEllipseGradient) {
    if (argc < 6) return;
    if (Builtins_Hooks().actions.drawEllipseColour == nullptr) return Action_NotImplemented();
    const ActionBox b = Action_ReadBox(self, args);
    Builtins_Hooks().actions.drawEllipseColour(b.x1, b.y1, b.x2, b.y2, static_cast<uint32_t>(ZOGetInt32(args, 4)),
                                               static_cast<uint32_t>(ZOGetInt32(args, 5)), false);
}

BUILTIN_ROUTINE(F_DrawLine) {
    if (argc < 4) return;
    if (Builtins_Hooks().actions.drawLine == nullptr) return Action_NotImplemented();
    const ActionBox b = Action_ReadBox(self, args);
    // Action_ReadBox does not sort its corners, so the two points arrive in the order given and a
    // line may run in any direction.
    Builtins_Hooks().actions.drawLine(b.x1, b.y1, b.x2, b.y2);
}

BUILTIN_ROUTINE(F_DrawArrow) {
    if (argc < 5) return;
    if (Builtins_Hooks().actions.drawArrow == nullptr) return Action_NotImplemented();
    const ActionBox b = Action_ReadBox(self, args);
    // The order of the two points matters for an arrow, and ReadBox keeps it. The last argument is
    // not changed by the relative flag.
    Builtins_Hooks().actions.drawArrow(b.x1, b.y1, b.x2, b.y2, ZOGetFloat(args, 4));
}

BUILTIN_ROUTINE(F_Colour) {
    if (argc < 1) return;
    if (Builtins_Hooks().actions.setDrawColour == nullptr) return Action_NotImplemented();
    Builtins_Hooks().actions.setDrawColour(static_cast<uint32_t>(ZOGetInt32(args, 0)));
}

BUILTIN_ROUTINE(F_Font) {
    if (argc < 2) return;
    // Both hooks are checked before either is called, so the font is not changed when the
    // alignment could not be set as well.
    if (Builtins_Hooks().actions.setFont == nullptr || Builtins_Hooks().actions.setHAlign == nullptr)
        return Action_NotImplemented();
    Builtins_Hooks().actions.setFont(ZOGetInt32(args, 0));
    Builtins_Hooks().actions.setHAlign(ZOGetInt32(args, 1));
}

// Two templates fill two entries each: F_DrawValue<false> leaves '#' alone for
// action_draw_variable, while <true> applies the rule for action_draw_text. Both spellings of the
// colour action share one routine.
const BuiltinImpl kActionScoreBuiltins[] = {
    {"action_draw_variable", F_DrawValue<false>},
    {"action_set_score", F_SetScore},
    {"action_if_score", F_IfScore},
    {"action_draw_score", F_DrawScore},
    {"action_highscore_show", F_ActionHighscoreShow},
    {"action_highscore_clear", F_ActionHighscoreClear},
    {"action_set_life", F_SetLife},
    {"action_if_life", F_IfLife},
    {"action_draw_life", F_DrawLife},
    {"action_draw_life_images", F_DrawLifeImages},
    {"action_set_health", F_SetHealth},
    {"action_if_health", F_IfHealth},
    {"action_draw_health", F_DrawHealth},
    {"action_set_caption", F_SetCaption},
    {"action_draw_sprite", F_DrawSprite},
    {"action_draw_background", F_DrawBackground},
    {"action_draw_text", F_DrawValue<true>},
    {"action_draw_text_transformed", F_DrawTextTransformed},
    {"action_draw_rectangle", F_DrawRectangle},
    {"action_draw_gradient_hor", F_DrawGradient<true>},
    {"action_draw_gradient_vert", F_DrawGradient<false>},
    {"action_draw_ellipse", F_DrawEllipse},
    {"action_draw_ellipse_gradient", F_DrawEllipseGradient},
    {"action_draw_line", F_DrawLine},
    {"action_draw_arrow", F_DrawArrow},
    {"action_color", F_Colour},
    {"action_colour", F_Colour},
    {"action_font", F_Font},
};

} // namespace

// Gives the registration code access to the table, which is local to this file like the routines
// it names.
BuiltinImplList ActionScore_Builtins() {
    return MakeBuiltinImplList(kActionScoreBuiltins);
}
