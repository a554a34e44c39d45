// The high-score built-ins: the table of HighScore_Table, the settings of a high-score window
// (kept for a back end that would show one; showing does nothing here) and draw_highscore,
// which draws the table with the current draw font.
#include "builtins/Builtin_HighScore.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "platform/HighScore_Table.h"
#include "platform/Platform_Hooks.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstdio>

namespace {

// Window settings shared by the setters below. HighScore_Display hands out a reference to this
// same object, and HighScore_Draw reads nothing from it.
HighScoreDisplay s_display;

// Keeps two cases apart: a value that is not a string gives no text at all, while a string whose
// text pointer is null gives a present but empty text.
std::optional<std::string> TextOrNone(const RValue& value) {
    if (RValue_Kind(value) != VALUE_STRING) return std::nullopt;
    const char* text = RValue_GetText(value);
    return std::string(text != nullptr ? text : "");
}

BUILTIN_ROUTINE(F_HighscoreShow) {
    RValue_SetReal(result, 0);
    HighScore_Show(argc >= 1 ? ZOGetInt32(args, 0) : 0);
    Platform_ClearInput();
}

BUILTIN_ROUTINE(F_HighscoreSetBackground) {
    RValue_SetReal(result, 0);
    if (argc >= 1) s_display.background = ZOGetInt32(args, 0);
}

BUILTIN_ROUTINE(F_HighscoreSetBorder) {
    RValue_SetReal(result, 0);
    if (argc >= 1) s_display.border = ZOGetBool(args, 0);
}

// The three colours change together or not at all: with fewer than three arguments the stored ones
// stay.
BUILTIN_ROUTINE(F_HighscoreSetColors) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    s_display.backColour = ZOGetUint32(args, 0);
    s_display.newColour = ZOGetUint32(args, 1);
    s_display.otherColour = ZOGetUint32(args, 2);
}

// The name changes the font only when it is a text; the style is not read.
void SetFont(const RValue& name, const RValue* args, int sizeIndex) {
    // Returning here also skips the size, so a rejected name leaves the whole font setting as it
    // was.
    if (RValue_Kind(name) != VALUE_STRING || RValue_GetText(name) == nullptr) return;
    s_display.fontName = RValue_GetText(name);
    s_display.fontSize = ZOGetInt32(args, sizeIndex);
}

BUILTIN_ROUTINE(F_HighscoreSetFont) {
    RValue_SetReal(result, 0);
    if (argc >= 2) SetFont(args[0], args, 1);
}

BUILTIN_ROUTINE(F_HighscoreSetStrings) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    // The captions are reached through HighScore_Captions, not s_display. An argument that is not
    // a string replaces an earlier caption with none.
    HighScoreCaptions& captions = HighScore_Captions();
    captions.title = TextOrNone(args[0]);
    captions.nobody = TextOrNone(args[1]);
    captions.escape = TextOrNone(args[2]);
}

// Argument 0 goes to HighScore_Show; 1 to 6 are background, border, new colour, other colour, font
// name and font size. The settings are stored before the show call, and backColour keeps its
// value.
BUILTIN_ROUTINE(F_HighscoreShowExt) {
    RValue_SetReal(result, 0);
    if (argc < 7) return;
    s_display.background = ZOGetInt32(args, 1);
    s_display.border = ZOGetBool(args, 2);
    s_display.newColour = ZOGetUint32(args, 3);
    s_display.otherColour = ZOGetUint32(args, 4);
    SetFont(args[5], args, 6);
    HighScore_Show(ZOGetInt32(args, 0));
    Platform_ClearInput();
}

BUILTIN_ROUTINE(F_HighscoreClear) {
    RValue_SetReal(result, 0);
    HighScore_Clear();
}

BUILTIN_ROUTINE(F_HighscoreAdd) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const char* name = ZOGetString(args, 0);
    HighScore_Add(name, ZOGetInt32(args, 1));
}

// Takes no arguments: the entry is the current global score under a fixed name. Unlike
// F_HighscoreAdd, it also clears the input.
BUILTIN_ROUTINE(F_HighscoreAddCurrent) {
    RValue_SetReal(result, 0);
    HighScore_Add("DEFAULT", Variable_GlobalState().score);
    Platform_ClearInput();
}

BUILTIN_ROUTINE(F_HighscoreValue) {
    RValue_SetReal(result, argc >= 1 ? HighScore_Value(ZOGetInt32(args, 0)) : 0);
}

// A place outside the table, or a row without a name, gives the empty text.
BUILTIN_ROUTINE(F_HighscoreName) {
    // A missing argument takes the same null path as a place without a name.
    const char* name = argc >= 1 ? HighScore_Name(ZOGetInt32(args, 0)) : nullptr;
    RValue_SetString(result, name != nullptr ? name : "");
}

BUILTIN_ROUTINE(F_DrawHighscore) {
    RValue_SetReal(result, 0);
    if (argc < 4) return;
    HighScore_Draw(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), ZOGetInt32(args, 3));
}

const BuiltinImpl kHighScoreBuiltins[] = {
    {"highscore_show", F_HighscoreShow},
    {"highscore_set_background", F_HighscoreSetBackground},
    {"highscore_set_border", F_HighscoreSetBorder},
    {"highscore_set_colors", F_HighscoreSetColors},
    {"highscore_set_font", F_HighscoreSetFont},
    {"highscore_set_strings", F_HighscoreSetStrings},
    {"highscore_show_ext", F_HighscoreShowExt},
    {"highscore_clear", F_HighscoreClear},
    {"highscore_add", F_HighscoreAdd},
    {"highscore_add_current", F_HighscoreAddCurrent},
    {"highscore_value", F_HighscoreValue},
    {"highscore_name", F_HighscoreName},
    {"draw_highscore", F_DrawHighscore},
};

} // namespace

// Assigns defaults in place, so references already obtained from HighScore_Display stay valid and
// see the reset values.
void HighScore_CreateForm() {
    s_display = HighScoreDisplay{};
}

HighScoreDisplay& HighScore_Display() {
    return s_display;
}

void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const PlatformHooks& hooks = Platform_Hooks();
    if (hooks.drawText == nullptr) return;
    // Integer division drops the remainder: y1 = 0 and y2 = 205 give rows 20 apart. A height under
    // 10 gives step 0, which puts every row at y1.
    const int32_t step = (y2 - y1) / 10;
    int32_t y = y1;
    // Places count from 1, and a row without a name still draws its score.
    for (int place = 1; place <= HIGHSCORE_ROWS; ++place) {
        const char* name = HighScore_Name(place);
        hooks.drawText(static_cast<float>(x1), static_cast<float>(y), name != nullptr ? name : "");
        char score[256];
        std::snprintf(score, sizeof score, "%d", HighScore_Value(place));
        // The width right-aligns the score: with x2 = 300 and a width of 40 it starts at 260.
        // Without a textWidth hook the width is 0 and the score starts at x2.
        const float width = hooks.textWidth != nullptr ? hooks.textWidth(score) : 0.0f;
        hooks.drawText(static_cast<float>(x2) - width, static_cast<float>(y), score);
        y += step;
    }
}

BuiltinImplList HighScore_Builtins() {
    return MakeBuiltinImplList(kHighScoreBuiltins);
}
