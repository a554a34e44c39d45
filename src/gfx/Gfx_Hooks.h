// What a higher folder gives gfx at run time. app/ fills the entries at start-up, from
// Main_InstallProcessWiring: `surface` and `screen` in Main_InstallViewHooks (Main_Views.cpp),
// the overlay entries of `display` in Main_Debug.cpp, `screenSave` and `savePathMapper` in
// Main_InstallGraphicsRunHooks (Main_Graphics.cpp). Set later by the folders that own them:
// gfx's own GR_D3D_Init the batch, target, device and surface entries of `display` (start-up step
// Main_InitGraphics); input's InputScript_Install `display.sceneEnded` when RUNNER_INPUT_SCRIPT or
// RUNNER_FRAME_HASHES asks for screenshots; input's IO_InstallWindowInput `windowInput` (start-up
// step IO_Init, taken away when the run finishes); resources' Font_InstallTextHooks `textFonts`
// (each load's second pass and Main_InitGraphics); load's PageDecode_Start `texturePixelsAhead`
// (each load's first pass, at the texture chunk; emptied by PageDecode_Finish). Null entries do
// nothing or answer "none" (no camera, no room, no views, no decoded pixels ahead, no back end
// to save the screen through, the name used as the path, window reports going nowhere).
#pragma once

#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_ScreenSave.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Texture.h"
#include "gfx/Window_Main.h"

#include <string>

struct GfxHooks {
    SDisplayHooks display;
    SSurfaceHooks surface;
    SScreenHooks screen;
    STextFontHooks textFonts;
    STexturePixelsAhead texturePixelsAhead;
    ScreenSaveBackEnd screenSave;
    // Maps a file name of game code to the path it is written to (the save area); false refuses it.
    bool (*savePathMapper)(const char* name, std::string* path);
    // What the window procedure reports to (the input services).
    IWindowInput* windowInput;
};

namespace gfx_hooks_detail {
// The one table, read through Gfx_Hooks() (inline: some entries are read on hot paths).
inline constinit GfxHooks g_table{};
} // namespace gfx_hooks_detail

inline const GfxHooks& Gfx_Hooks() {
    return gfx_hooks_detail::g_table;
}
void Gfx_SetHooks(const GfxHooks& hooks);
