// Render targets: which texture record each render-target slot draws into, a stack of eight
// saved target sets, clears of the current targets (directly, or drawn when the driver
// workaround asks for it), and reads of the back buffer.
#pragma once

#include <cstdint>

struct STexture;

constexpr int32_t kTargetStackFrames = 8;
constexpr int32_t kTargetSlots = 4;

bool GR_Target_Push();
bool GR_Target_Pop();
void GR_Target_PopAll();
bool GR_Target_Set(int32_t slot, STexture* record);
// The record of a slot (null: the device's own target) and the stack depth.
STexture* GR_Target_Current(int32_t slot);
int32_t GR_Target_Depth();
// True while the record is saved in any frame of the stack.
bool GR_Target_IsSaved(const STexture* record);
// Forgets the record as a current target (it is being freed or evicted).
void GR_Target_Forget(const STexture* record);
// The scene end's rule: one frame saved is popped; more are dropped without restoring.
void GR_Target_SceneEnd();

// Clears the current targets. Colour is a script colour 0x00BBGGRR with alpha in the top byte;
// flags 1 colour, 2 depth, 4 stencil.
void GR_Clear(uint32_t colour, float depth, uint32_t flags);
// One pixel of the current render target (the surface of slot 0, else the back buffer over the
// screen) as a script colour with alpha in the top byte; 0 outside it or when it cannot be read.
uint32_t GR_ScreenGetPixel(int32_t x, int32_t y);
