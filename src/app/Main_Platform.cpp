// The platform services in the program's start-up and shutdown: the save area and the high
// scores once the game's header is known, the temporary folder, the files written back at
// shutdown, the splash image, and the hooks through which the platform reaches the window.
#include "app/Main_Platform.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Paths.h"
#include "core/Console_Output.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Main.h"
#include "input/Input_State.h"
#include "platform/File_Builtins.h"
#include "platform/File_SaveArea.h"
#include "platform/File_TempDirectory.h"
#include "platform/Platform_Hooks.h"
#include "world/Variable_Global_BuiltIn.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The splash image: its file's bytes stay alive while the texture may read them.
struct Splash {
    std::vector<uint8_t> file;
    STexture* texture = nullptr;
};
Splash s_splash;

const std::vector<std::string>* CommandLineTokens() {
    return &Main_Parameters().tokens;
}

// draw_highscore writes in the current draw font, colour and alignment.
void PlatformDrawText(float x, float y, const char* text) {
    Text_Draw(x, y, text, -1, -1);
}
float PlatformTextWidth(const char* text) {
    return static_cast<float>(Text_Width(text, -1));
}

} // namespace

void Main_StartFiles(const std::string& gameFile) {
    PlatformHooks hooks = Platform_Hooks();
    hooks.headless = Main_Settings().headless;
    hooks.pumpMessages = Window_PumpEvents;
    hooks.clearInput = IO_Clear;
    hooks.leaveFullScreen = Display_LeaveFullscreen;
    hooks.drawText = PlatformDrawText;
    hooks.textWidth = PlatformTextWidth;
    hooks.parameters = CommandLineTokens;
    Platform_SetHooks(hooks);

    Run_InitWorkingDirectory(gameFile.c_str());
    const std::string gameFolder = Main_GetGameDirectory(gameFile);
    const std::string savePrefix = Main_GetSavePrefix();
    if (!LoadSave_SetUp(savePrefix.c_str(), gameFolder.c_str(), Variable_GlobalState().working_directory.c_str())) {
        g_DebugConsole->Output("No save area: files cannot be written\n");
    }
    LoadSave_InstallDsFiles();
}

bool Main_SplashLoad(const char* path, int* width, int* height) {
    Main_SplashFree();
    std::ifstream file(path, std::ios::binary);
    s_splash.file.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    STextureInfo info;
    if (!s_splash.file.empty()) {
        s_splash.texture = GR_Tex_CreateFromMemory(s_splash.file.data(), s_splash.file.size(), &info, kTexKindDefault);
    }
    if (s_splash.texture == nullptr || info.width <= 0 || info.height <= 0) {
        Main_SplashFree();
        return false;
    }
    *width = info.width;
    *height = info.height;
    return true;
}

void Main_SplashDraw(const MainSplashQuad& quad) {
    if (s_splash.texture == nullptr) return;
    GR_SetProjectionOrtho(0.0f, 0.0f, static_cast<float>(g_Display.backBufferWidth),
                          static_cast<float>(g_Display.backBufferHeight), 0.0f);
    GR_Transform_SetIdentity();
    auto* out =
        static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kPrimTriangleFan, s_splash.texture, sizeof(GR_QuadVertex), 4));
    if (out == nullptr) return;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    out[0] = {quad.left, quad.top, 0.0f, kWhite, 0.0f, 0.0f};
    out[1] = {quad.right, quad.top, 0.0f, kWhite, 1.0f, 0.0f};
    out[2] = {quad.right, quad.bottom, 0.0f, kWhite, 1.0f, 1.0f};
    out[3] = {quad.left, quad.bottom, 0.0f, kWhite, 0.0f, 1.0f};
}

void Main_SplashFree() {
    if (s_splash.texture != nullptr) {
        GR_Batch_Flush();
        GR_Batch_ForgetTexture(s_splash.texture);
        GR_Tex_Free(s_splash.texture);
    }
    s_splash = Splash{};
}
