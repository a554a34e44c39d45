// The main window and the graphics device as the start-up sequence uses them: the window takes
// the game header's size and info flags; a headless run (or one without a display) gets no window
// and draws on the recording device.
#include "app/Main_Graphics.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/Window_Main.h"
#include "resources/Sprite_Draw.h"
#include "gamefile/Game_Load.h"
#include "app/Main_CommandLine.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
// The drawing back ends, backgrounds and fonts the start-up and shutdown steps run.
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Text.h"
#include "platform/Platform_SaveArea.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Resource_Files.h"

namespace {

bool Headless() {
    return Main_Settings().headless;
}

bool CreateMainWindow() {
    const GameData& game = Game_Data();
    return Window_Create(game.header.width, game.header.height, game.header.info_flags, Headless());
}

bool InitGraphics() {
    const GameData& game = Game_Data();
    g_StartupConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(g_Window.window, game.header.width, game.header.height, game.header.info_flags,
                     Headless() || g_Window.window == nullptr)) {
        return false;
    }
    g_StartupConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    g_StartupConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    g_StartupConsole->Output("Font_InitTextures()\n");
    Font_InitTextures();
    return true;
}

void BeginFrame() {
    // A game that freezes while inactive asks the step whether the window has the focus.
    Step_SetMainWindowActive(g_Display.windowActive);
    GR_BeginFrame();
}

void EndFrame(bool present) {
    GR_EndFrame(present);
}

void ClearBackBuffer(uint32_t colour) {
    GR_Clear(colour, 1.0f, gfx::kClearTarget);
}

void BackBufferSize(int* width, int* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
}

void FreeTextures() {
    GR_Texture_Shutdown();
}

void FinishDevice() {
    GR_Shutdown();
}

// The game's end also puts the text state and the draw colour back to their start.
void EndGame() {
    Run_EndGame();
    Text_ResetDrawState();
}

// Files game code names: the save area first, then the game's folder.
bool ReadResourceFile(const char* name, std::vector<uint8_t>* data) {
    int size = 0;
    void* bytes = SaveArea_FileExists(name) ? SaveArea_ReadFile(name, &size) : SaveArea_ReadGameFile(name, &size);
    if (!bytes) return false;
    data->assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    MEM_FREE(bytes);
    return true;
}

} // namespace

void Main_InstallGraphicsServices(RunnerServices& services) {
    services.Window_Create = CreateMainWindow;
    services.Main_InitGraphics = InitGraphics;
    services.Main_PumpMessages = Window_PumpEvents;
    services.GR_BeginFrame = BeginFrame;
    services.GR_EndFrame = EndFrame;
    services.GR_Clear = ClearBackBuffer;
    services.GR_GetBackBufferSize = BackBufferSize;
    services.Run_EndGame = EndGame;
    services.init[static_cast<int>(MainInitStep::CirclePrecision)] = GR_Draw_InitCirclePrecision;
    services.init[static_cast<int>(MainInitStep::ViewPort)] = GR_ViewPort_Init;
    services.shutdown[static_cast<int>(MainShutdownStep::Backgrounds)] = Background_Shutdown;
    services.shutdown[static_cast<int>(MainShutdownStep::Fonts)] = Font_Shutdown;
    services.shutdown[static_cast<int>(MainShutdownStep::TextDrawing)] = Text_Shutdown;
    services.shutdown[static_cast<int>(MainShutdownStep::Textures)] = FreeTextures;
    services.shutdown[static_cast<int>(MainShutdownStep::GraphicsDevice)] = FinishDevice;
    services.shutdown[static_cast<int>(MainShutdownStep::MainWindow)] = Window_Destroy;
    Resource_SetFileReader(ReadResourceFile);
    GR_SetSavePathMapper(SaveArea_MapName);
    Run_SetFrameHooks(BeginFrame, EndFrame);
    RunServices run = Run_Services();
    run.pumpMessages = Window_PumpEvents;
    Run_SetServices(run);
}
