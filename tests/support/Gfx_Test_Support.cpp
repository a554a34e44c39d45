#include "support/Gfx_Test_Support.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Main.h"
#include "gfx/device/gl/GL_Device.h"
#include "gfx/device/recording/Recording_Device.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

// Mesa's and SDL's drivers keep allocations for the life of the process; only those libraries
// are excused from the leak check.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libEGL_mesa.so\n"
           "leak:libgallium\nleak:libLLVM\nleak:libSDL2\nleak:libdbus\nleak:libglapi.so\n";
}

namespace gfx::test {

namespace {
// Pins every library loaded so far, so that the drivers stay mapped until the process ends and
// the leak report can name them (and the suppressions above can match them).
int PinLibrary(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
} // namespace

std::string OpenWindowOnGL(int32_t width, int32_t height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_Display = SDisplayState{};
    if (!Window_Create(width, height, 0, false)) return "no window can be made here";
    if (!GR_D3D_Init(g_Window.window, width, height, 0, false)) {
        Window_Destroy();
        return "no OpenGL 3.3 context can be made here";
    }
    PinDriverLibraries();
    return "";
}

void CloseWindowOnGL() {
    if (!g_Display.device) return;
    GR_Shutdown();
    Window_Destroy();
}

std::vector<uint8_t> ReadBackBufferBGRA(int32_t width, int32_t height) {
    GR_Batch_Flush();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4u);
    DeviceSurface* backBuffer = g_Display.device->GetBackBuffer();
    EXPECT_TRUE(g_Display.device->ReadPixels(backBuffer, 0, 0, width, height, pixels.data()));
    backBuffer->Release();
    return pixels;
}

void RecordingGraphics::SetUp() {
    g_Display = SDisplayState{};
    GR_Batch_SetMethod(kBatchMethodShared);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
    m_device = dynamic_cast<RecordingDevice*>(g_Display.device);
    ASSERT_NE(m_device, nullptr);
    GR_Batch_Flush(); // states the start-up left pending reach the device now
    GR_Batch_ResetStatistics();
    m_device->ClearRecord();
}

void RecordingGraphics::TearDown() {
    // Textures a test left behind go with their entries, before the device.
    GR_Texture_FreeAll();
    GR_Shutdown();
}

std::vector<GR_QuadVertex> TakeDrawnQuads(RecordingDevice* device) {
    GR_Batch_Flush();
    std::vector<GR_QuadVertex> out;
    for (const RecordedDraw& draw : device->Draws()) {
        const size_t count = draw.vertices.size() / sizeof(GR_QuadVertex);
        const size_t first = out.size();
        out.resize(first + count);
        std::memcpy(out.data() + first, draw.vertices.data(), count * sizeof(GR_QuadVertex));
    }
    device->ClearRecord();
    return out;
}

void PinDriverLibraries() {
    dl_iterate_phdr(PinLibrary, nullptr);
}

bool GLFixture::Open(int32_t width, int32_t height) {
    // Tests never need a display: SDL's offscreen driver gives a GL context on an EGL pbuffer.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("SDL video cannot start: ") + SDL_GetError();
        return false;
    }
    GLDevice::PrepareWindowAttributes();
    window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        reason = std::string("no OpenGL window: ") + SDL_GetError();
        return false;
    }
    PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    device = GLDevice::Create(window, parameters, &reason);
    PinDriverLibraries();
    if (!device) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

void GLFixture::Close() {
    delete device;
    device = nullptr;
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // The video subsystem stays up for the rest of the process: shutting it down unloads the
    // driver libraries, and their leftover allocations could no longer be told apart from ours.
}

DeviceMatrix PixelProjection(int32_t width, int32_t height) {
    DeviceMatrix m{};
    m.m[0][0] = 2.0f / float(width);
    m.m[1][1] = -2.0f / float(height);
    m.m[2][2] = 1.0f;
    m.m[3][0] = -1.0f - 1.0f / float(width);
    m.m[3][1] = 1.0f + 1.0f / float(height);
    m.m[3][3] = 1.0f;
    return m;
}

Pixel PixelAt(const uint8_t* bgra, int32_t width, int32_t x, int32_t y) {
    const uint8_t* p = bgra + (size_t(y) * size_t(width) + size_t(x)) * 4u;
    return Pixel{p[0], p[1], p[2], p[3]};
}

namespace {
bool g_TestCameraIs3D = false;
bool TestCameraIs3D() {
    return g_TestCameraIs3D;
}
} // namespace

ScopedActiveCamera::ScopedActiveCamera(bool version2, bool camera3D) {
    GfxHooks hooks = Gfx_Hooks();
    previousHook_ = hooks.screen.activeCameraIs3D;
    hooks.screen.activeCameraIs3D = TestCameraIs3D;
    Gfx_SetHooks(hooks);
    g_TestCameraIs3D = camera3D;
    previousVersion2_ = g_GRTransform.version2;
    g_GRTransform.version2 = version2;
}

ScopedActiveCamera::~ScopedActiveCamera() {
    GfxHooks hooks = Gfx_Hooks();
    hooks.screen.activeCameraIs3D = previousHook_;
    Gfx_SetHooks(hooks);
    g_TestCameraIs3D = false;
    g_GRTransform.version2 = previousVersion2_;
}

} // namespace gfx::test
