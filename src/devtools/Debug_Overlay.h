// The debug overlay: what the runner draws over every frame, in window pixels, just before the
// scene ends.
//
// - Timing bars: one coloured bar per timed section of the frame ("Total" first, opened when
//   the scene begins), on a scale of 1/15 s across the window, with the frame rate above them
//   ("-debug", show_debug_overlay: mode bit 1).
// - A hidden panel at the top of the window with the runner's banner, the game's name and version
//   and "CLOSE", opened by tapping a sequence of places on a 10 x 10 grid over the window, and
//   extended by a second sequence with two toggles, for the frame rate and the audio display.
// - The audio debug displays (mode bits 4 and 5), drawn from the rows the audio system gives.
// - The frame-rate statistics, logged when the run ends.
//
// The mode word is Frame_DebugDisplay (world/Frame_Diagnostics.h): bit 0 (1) the panel, bit 1
// (2) the bars and frame rate, bit 3 (8) the extended panel, bit 4 (16) the audio sources, bit 5
// (32) the audio sync group. The small built-in font and the rectangle routine the displays use
// are Debug_Font.h. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t DEBUG_OVERLAY_PANEL = 1;
constexpr uint32_t DEBUG_OVERLAY_BARS = 2;
constexpr uint32_t DEBUG_OVERLAY_EXTENDED = 8;
constexpr uint32_t DEBUG_OVERLAY_AUDIO_SOURCES = 16;
constexpr uint32_t DEBUG_OVERLAY_AUDIO_SYNC = 32;

constexpr int32_t DEBUG_BARS_MAX = 1024;
constexpr int32_t DEBUG_BARS_OPEN_MAX = 20;
// Microseconds that span the window's width: 1,000,000 / 15 in single precision.
constexpr float DEBUG_BARS_SCALE = 1000000.0f / 15.0f;
// Frames drawn before the statistics start.
constexpr int32_t DEBUG_OVERLAY_SETTLE_FRAMES = 100;

struct DebugBar {
    uint64_t start;
    uint64_t end;     // 0 while open
    uint32_t colour;  // 0xAABBGGRR
    const char* name; // not copied: must outlive the frame
};

// A step of a tap sequence: cell column (bits 0-7), row (8-15), tolerance (16-23).
constexpr uint32_t DebugOverlay_TapStep(uint32_t column, uint32_t row, uint32_t tolerance) {
    return column | (row << 8) | (tolerance << 16);
}

struct DebugOverlayState {
    int32_t minFps = 2147483647;
    int32_t maxFps = -2147483647 - 1;
    int32_t avgFps = 30;
    float lineHeight = 15.0f;
    DebugBar bars[DEBUG_BARS_MAX] = {};
    int32_t barCount = 0;
    int32_t open[DEBUG_BARS_OPEN_MAX] = {};
    int32_t openCount = 0;
    int32_t unrecordedOpen = 0; // Begins past the limits whose End is still to come
    uint64_t frameStart = 0;
    bool frameBegun = false;
    int32_t drawnFrames = 0;
    int32_t fps = 0;
    float potentialFps = 0.0f;
    int32_t tapProgress = 0;
};
const DebugOverlayState& DebugOverlay_State();
// Back to the start-up state, statistics included (the program starts with it; tests).
void DebugOverlay_ResetState();

// Graphics start-up: the bar scale, the font texture (made when missing), the line height.
void DebugOverlay_Reset();
// A scene begins: no bars, the frame stamped, the per-frame counters cleared, then "Total".
void DebugBars_BeginFrame();
// Opens a bar (the frame begins first when it has not); a bar past the 1024th of the frame, or
// nested deeper than 20, is not recorded, and its End closes nothing.
void DebugBars_Begin(uint32_t colour, const char* name);
void DebugBars_End();
// Draws the frame's overlay at the scene's end (after the batch was flushed).
void DebugOverlay_Draw();
// Around drawing in window pixels (the overlay, and the virtual buttons).
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();
// At the end of the run, on the debug console: minimum, maximum and average frame rate.
void DebugOverlay_LogFps();
// The frame's potential frame rate: 1,000,000 / the "Total" bar's microseconds (0 without).
float DebugOverlay_PotentialFps();
// The panel's first line (the runner's banner); null for none.
void DebugOverlay_SetBanner(const char* banner);
