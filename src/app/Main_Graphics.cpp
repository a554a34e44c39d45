#include "app/Main_Graphics.h"

#include "core/Console_Output.h"
#include "gfx/GR_Display.h"
#include "gfx/Image_Table.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/Window_Main.h"
#include "resources/Sprite_Draw.h"
#include "gamefile/Game_Load.h"
#include "app/Main_CommandLine.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"

namespace {

bool Headless() {
    return Main_Settings().headless;
}

} // namespace

bool Graphics_CreateMainWindow() {
    const GameData& game = Game_Data();
    return Window_Create(game.header.width, game.header.height, game.header.info_flags, Headless());
}

bool Graphics_Init() {
    const GameData& game = Game_Data();
    g_StartupConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(g_Window.window, game.header.width, game.header.height, game.header.info_flags,
                     Headless() || g_Window.window == nullptr)) {
        return false;
    }
    g_StartupConsole->Output("Background_InitTextures()\n");
    g_StartupConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    g_StartupConsole->Output("Font_InitTextures()\n");
    return true;
}

void Graphics_BeginFrame() {
    // A game that freezes while inactive asks the step whether the window has the focus.
    Step_SetMainWindowActive(g_Display.windowActive);
    GR_BeginFrame();
}

void Graphics_EndFrame(bool present) {
    GR_EndFrame(present);
}

void Graphics_Clear(uint32_t colour) {
    GR_Clear(colour, 1.0f, gfx::kClearTarget);
}

void Graphics_BackBufferSize(int* width, int* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
}

// The compiled-in images (particle shapes, debug font) the texture steps read.
bool Graphics_InitBuiltInImages() {
    GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
    return true;
}

void Graphics_FreeTextures() {
    GR_Texture_Shutdown();
}

void Graphics_FinishDevice() {
    GR_Shutdown();
}

void Main_InstallGraphicsRunHooks() {
    Run_SetFrameHooks(Graphics_BeginFrame, Graphics_EndFrame);
    RunServices run = Run_Services();
    run.pumpMessages = Window_PumpEvents;
    Run_SetServices(run);
}
