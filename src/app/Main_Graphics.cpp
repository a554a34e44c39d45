// The main window and the graphics device as the start-up sequence uses them: the window takes
// the game header's size and info flags; a headless run (or one without a display) gets no window
// and draws on the recording device.
#include "app/Main_Graphics.h"

#include "core/Console_Output.h"
#include "ds/Buffer_Graphics.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_VertexBuffer.h"
#include "gfx/GR_VertexFormat.h"
#include "gfx/Image_Table.h"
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
    g_StartupConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    g_StartupConsole->Output("Font_InitTextures()\n");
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

// The compiled-in images (particle shapes, debug font) the texture steps read.
void InitBuiltInImages() {
    GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
}

void FreeTextures() {
    GR_Texture_Shutdown();
}

void FinishDevice() {
    GR_Shutdown();
}

// The buffer built-ins read scripts' vertex buffers and formats through these.
bool VertexBufferForBuffers(int id, BufferVertexSource* out) {
    const SUserVertexBuffer* buffer = VertexBuffer_Get(id);
    if (!buffer) return false;
    out->data = buffer->data;
    out->vertexCount = int(buffer->vertexCount);
    out->frozen = buffer->frozen;
    out->formatId = buffer->format;
    return true;
}

int VertexSizeForBuffers(int formatId) {
    const SVertexFormat* format = VertexFormat_Find(formatId);
    return format ? format->stride : -1;
}

const BufferVertexAccess kVertexAccess = {VertexBufferForBuffers, VertexSizeForBuffers};

} // namespace

void Main_InstallGraphicsServices(RunnerServices& services) {
    services.init[static_cast<int>(MainInitStep::BuiltInImages)] = InitBuiltInImages;
    services.Window_Create = CreateMainWindow;
    services.Main_InitGraphics = InitGraphics;
    services.Main_PumpMessages = Window_PumpEvents;
    services.GR_BeginFrame = BeginFrame;
    services.GR_EndFrame = EndFrame;
    services.GR_Clear = ClearBackBuffer;
    services.GR_GetBackBufferSize = BackBufferSize;
    services.shutdown[static_cast<int>(MainShutdownStep::VertexFormats)] = VertexFormat_DeleteAll;
    services.shutdown[static_cast<int>(MainShutdownStep::Textures)] = FreeTextures;
    services.shutdown[static_cast<int>(MainShutdownStep::GraphicsDevice)] = FinishDevice;
    services.shutdown[static_cast<int>(MainShutdownStep::MainWindow)] = Window_Destroy;
    Buffer_InstallVertexAccess(&kVertexAccess);
    Run_SetFrameHooks(BeginFrame, EndFrame);
    RunServices run = Run_Services();
    run.pumpMessages = Window_PumpEvents;
    Run_SetServices(run);
}
