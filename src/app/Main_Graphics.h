// The start-up's window and graphics steps, on the window and device layers: the main window
// takes the game header's size and info flags; a headless run (or one without a display) gets no
// window and draws on the recording device.
#pragma once

#include <cstdint>

bool Graphics_InitBuiltInImages();
bool Graphics_CreateMainWindow();
// The device and the resource textures.
bool Graphics_Init();
void Graphics_BeginFrame();
void Graphics_EndFrame(bool present);
// The device reset at the end of the display's countdown (surfaces lost, the new size taken).
void Graphics_ResetDisplay();
void Graphics_Clear(uint32_t colour);
void Graphics_BackBufferSize(int* width, int* height);
void Graphics_FreeTextures();
// Run_EndGame, then the text state and draw colour back to their start.
void Graphics_EndGame();
bool Graphics_InitCirclePrecision();
bool Graphics_InitViewPort();
void Graphics_FinishDevice();
// The frame loop's begin and end hooks, its message pump and the display's reset countdown.
void Main_InstallGraphicsRunHooks();
