// The screen as the rest of the runner sees it: where the application surface sits in the
// window, the table of view ports that maps window points to room points and back, reading pixels
// back from the render target and from textures, writing pixels into textures, copying between
// textures, and saving pixels as PNG files.
//
// Pixel blocks are rows of 32-bit pixels in the device's memory order (bytes blue, green, red,
// alpha), top row first, width x 4 bytes per row, in memory-manager blocks the caller frees.
#pragma once

#include "gfx/device/Device_Types.h"

#include <cstdint>
#include <string>

struct STexture;

constexpr int32_t kViewPortEntries = 32;

// One view of the frame as the view update left it.
struct SViewPortEntry {
    bool used = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0; // room coordinates
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0; // window or application-surface coordinates
    float angle = 0;                                           // degrees
    int32_t surface = -1;
    int32_t camera = -1;
};

struct SScreenState {
    SViewPortEntry entries[kViewPortEntries];
    int32_t usedCount = 0;
    // The application surface: asked for, and in use.
    bool appSurfaceRequested = true;
    bool appSurfaceEnabled = true;
    // The application-surface-to-ports scale the view update computes.
    float portScaleX = 1.0f, portScaleY = 1.0f;
};
extern SScreenState g_Screen;

// What the mapping needs of the rooms, views, cameras and input (null: not there).
struct SScreenHooks {
    // The current room's size; false without a current room.
    bool (*currentRoom)(int32_t* width, int32_t* height) = nullptr;
    // Room view 0..7 is visible and draws to the screen (surface -1).
    bool (*viewDrawsToScreen)(int32_t view) = nullptr;
    // A camera's view-projection matrix (or its inverse); false for no such camera.
    bool (*cameraViewProjection)(int32_t camera, bool inverse, gfx::DeviceMatrix* out) = nullptr;
    // Window position of a mouse device 0..9.
    void (*mousePosition)(int32_t device, int32_t* x, int32_t* y) = nullptr;
    // An active camera is drawing and it is not a 2D camera (its view or projection is one that
    // the view bounds cannot describe). Null: every camera counts as 2D.
    bool (*activeCameraIs3D)() = nullptr;
};

// Version-2 mode with an active camera that is not a 2D camera: what is drawn cannot be placed
// against the view bounds, so culling and tiling over the view are left out.
bool GR_ActiveCameraIs3D();

// --- view mapping ------------------------------------------------------------------------------------
// Start-up: application surface asked for and on, no entry in use.
void GR_ViewPort_Init();
void GR_ViewPort_Set(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                     float viewY, float viewWidth, float viewHeight, float angle, int32_t surface, int32_t camera);
void GR_ViewPort_Clear(int32_t index);

void GR_GetAppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
void GR_WindowToRoom(int32_t view, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);
void GR_RoomToWindow(int32_t view, float roomX, float roomY, int32_t* windowX, int32_t* windowY);
int32_t GR_WindowToRoomAnyView(int32_t windowX, int32_t windowY);
void GR_WindowToRoomViews(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);

int32_t Window_MouseGetX();
int32_t Window_MouseGetY();
int32_t Window_ViewMouseGetX(int32_t view);
int32_t Window_ViewMouseGetY(int32_t view);
void Window_DeviceMouseRoomPos(int32_t* x, int32_t* y, int32_t device);
int32_t Window_ViewsMouseGetX(int32_t device);
int32_t Window_ViewsMouseGetY(int32_t device);
void GR_Device_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);

// --- pixels ---------------------------------------------------------------------------------------------
// A rectangle of the current render target (the back buffer, or the surface of slot 0), cut to
// the limits and to the target; the cut size is written back. Null when nothing is left.
uint8_t* GR_ReadBackBuffer(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                           int32_t* height);
// A width x height block holding the part of the rectangle that lies on the texture (the rest
// zero); null for an empty rectangle or a failed read.
uint8_t* GR_ReadTexture(STexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
uint8_t* GR_ReadTexture2(STexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Writes a width x height block (rows width x 4 bytes apart) at (x, y), cut to the texture.
bool GR_WriteTexture(const uint8_t* pixels, STexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Copies a rectangle between textures; parts outside either texture are cut off.
bool GR_CopyTexture(STexture* destination, int32_t x, int32_t y, STexture* source, int32_t sourceX, int32_t sourceY,
                    int32_t width, int32_t height);

// Writes width x height pixels given as bytes red, green, blue, alpha as an 8-bit RGBA PNG file;
// missing folders are made. False (with a log line naming the stage) when it cannot be written.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
// The same PNG encoding into memory.
bool GR_EncodePNG(const uint8_t* rgba, int32_t width, int32_t height, std::string* out);
