// Helpers shared by the graphics tests: an OpenGL device on SDL's offscreen driver (or none,
// and the test skips), pixel projections and vertex builders.
#pragma once

#include "gfx/GR_PageItem.h"
#include "gfx/device/Device_Interface.h"
#include "gfx/device/recording/Recording_Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace gfx::test {

// A hidden window with an OpenGL 3.3 core device on it; `device` is null (and `reason` says
// why) when no context can be made on this machine.
struct GLFixture {
    SDL_Window* window = nullptr;
    GfxDevice* device = nullptr;
    std::string reason;
    bool Open(int32_t width, int32_t height);
    void Close();
};

// The program's main window with the OpenGL device on it, made as the start-up makes them, on SDL's
// offscreen driver unless SDL_VIDEODRIVER names another, the display state reset first: "" when
// both are made, else why the test is skipped (nothing is then left open).
std::string OpenWindowOnGL(int32_t width, int32_t height);
// Shuts the device and the window down; nothing when no device was made.
void CloseWindowOnGL();
// What the batch holds drawn, then the top-left width x height pixels of the main device's back
// buffer as B, G, R, A bytes (a failed read is a test failure, and leaves them 0).
std::vector<uint8_t> ReadBackBufferBGRA(int32_t width, int32_t height);

// Graphics started headless on the recording device (state record, batch, white texture), and
// shut down again at the end of the test, texture table included.
// For its lifetime, version-2 mode is `version2` and the active camera is a 3D one when
// `camera3D` (gfx's screen hook answers it); both are given back at the end.
class ScopedActiveCamera {
public:
    ScopedActiveCamera(bool version2, bool camera3D);
    ~ScopedActiveCamera();
    ScopedActiveCamera(const ScopedActiveCamera&) = delete;
    ScopedActiveCamera& operator=(const ScopedActiveCamera&) = delete;

private:
    bool (*previousHook_)() = nullptr;
    bool previousVersion2_ = false;
};

class RecordingGraphics : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    RecordingDevice* m_device = nullptr;
};

// Draws what the batch holds, then hands back every textured (24-byte) vertex the device drew,
// in order, and empties the device's record.
std::vector<GR_QuadVertex> TakeDrawnQuads(RecordingDevice* device);

// Keeps the graphics driver libraries loaded until the process ends (call after making a GL
// context), so that the leak check can tell their allocations from ours.
void PinDriverLibraries();

// Orthographic projection mapping pixel (0,0) to the top-left corner of a width x height
// target, with the half-pixel correction the drawing code applies.
DeviceMatrix PixelProjection(int32_t width, int32_t height);

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// B, G, R, A of the pixel at (x, y) of a read-back image `width` pixels wide.
struct Pixel {
    int b, g, r, a;
};
Pixel PixelAt(const uint8_t* bgra, int32_t width, int32_t x, int32_t y);

} // namespace gfx::test
