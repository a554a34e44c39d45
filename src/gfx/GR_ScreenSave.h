// Saving the screen as a PNG file: the command behind action_snapshot, and screen_save and
// screen_save_part of the Graphic family.
//
// The pixels come from the graphics back end's read-back of the current render target and go
// to its PNG writer, both reached through a back end in gfx's hooks (screenSave, which app fills
// at start-up). Without a back end nothing can be read, and nothing is written.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

struct ScreenSaveBackEnd {
    // The render target's size (the back buffer's, or the window's client size).
    void (*targetSize)(int32_t* width, int32_t* height) = nullptr;
    // A new block of width x height 32-bit pixels (blue, green, red, alpha) read from (x, y),
    // cut to the target (the cut size written back); null when nothing can be read.
    uint8_t* (*readPixels)(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                           int32_t* height) = nullptr;
    void (*freePixels)(uint8_t* pixels) = nullptr;
    // Writes red-green-blue-alpha pixels as an 8-bit RGBA PNG file (the name mapped into the
    // save area); false when it cannot be written.
    bool (*writePng)(const char* name, const uint8_t* pixels, int32_t width, int32_t height) = nullptr;
};

// The whole back buffer to a PNG file. A null or empty name is the non-fatal report "Trying to
// save screen to empty image file name."; a failed read-back writes and reports nothing.
void Command_ScreenSave(const char* name);

// The whole back buffer to a PNG file as screen_save writes it, every alpha byte 255: the picture
// the window shows, which has no transparency (the scripted screenshots). Nothing is written when
// the pixels cannot be read.
void ScreenSave_AsShown(const char* name);

// screen_save and screen_save_part.
BuiltinImplList ScreenSave_Builtins();
