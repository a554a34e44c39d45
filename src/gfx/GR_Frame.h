// Graphics start-up, the per-frame begin and end, and shutdown; they tie the device, the state
// record, the batch and the render-target stack together.
#pragma once

#include <cstdint>

struct SDL_Window;
struct STexture;

// Creates the device (recording when headless) and puts every state to its start; true when the
// device was created.
bool GR_D3D_Init(SDL_Window* window, int32_t width, int32_t height, uint32_t infoFlags, bool headless);
void GR_ResetDeviceState();
bool GR_BeginFrame();
bool GR_EndFrame(bool present);
void GR_Shutdown();
// The 1 x 1 opaque white texture untextured drawing uses.
STexture* GR_WhiteTexture();
// The number of frames ended so far; glyph caches stamp their cells with it.
int32_t GR_FrameNumber();
// Moves the frame number on by one, as the end of a frame does.
void GR_AdvanceFrameNumber();
