// Built-ins of the high-score table and of the splash screen settings.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>
#include <string>

// The settings of a high-score window (highscore_set_* and highscore_show_ext).
struct HighScoreDisplay {
    int32_t background = -1;
    bool border = true;
    uint32_t backColour = 0xF0FBFF;
    uint32_t newColour = 255;
    uint32_t otherColour = 0;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
};
HighScoreDisplay& HighScore_Display();
// The start-up's score form: a new window record of the defaults for each pass.
void HighScore_CreateForm();

// Draws the ten rows from (x1, y1), (y2 - y1) / 10 apart: names left-aligned at x1, scores
// right-aligned at x2, through the platform's text hooks.
void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

BuiltinImplList HighScore_Builtins();

// The splash settings a back end would show with (splash_set_*, show_image, show_video,
// show_text). Showing shows nothing on this platform and succeeds.
struct SplashSettings {
    std::string caption;
    bool hasCaption = false;
    bool fullScreen = false;
    int32_t width = 640;
    int32_t height = 480;
    bool adapt = true;
    bool border = true;
    bool top = true;
    uint32_t colour = 0;
    bool main = true;
    double scale = -1;
    bool cursor = true;
    bool interrupt = true;
    bool stopKey = true;
    bool stopMouse = true;
};
SplashSettings& Splash_Settings();
// The start-up's load form: the splash settings of the defaults for each pass.
void Splash_CreateForm();
// show_video and action_show_video: the splash settings take the full-screen choice and the
// back end plays the file; false when it answers that the file could not be shown.
bool Splash_ShowVideo(const char* file, bool fullScreen, bool loop);

BuiltinImplList Splash_Builtins();
