// The main window as the window built-ins see it: full screen, caption, position and client
// size, the size limits, the mouse, the cursor kind, the window colour and the work areas of the
// monitors. Without a window (headless runs) the queries answer from the display state and the
// changes are only stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool Window_GetFullscreen();

// A null text is an empty caption.
void Window_SetCaption(const char* caption);
const char* Window_GetCaption();
void Window_ApplyCaption();

// Moves the window so that its client area starts at (x, y), keeping its size.
void Window_SetPosition(int32_t x, int32_t y);
int32_t Window_GetX();
int32_t Window_GetY();
int32_t Window_GetWidth();
int32_t Window_GetHeight();
// Both sides must be positive; a size that differs from the client size starts a display reset
// ten frames on (unless one is about to happen or further away).
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
// The size the last display reset applied.
int32_t Window_GetRequestedWidth();
int32_t Window_GetRequestedHeight();
// 0 = no limit.
void Window_SetMinWidth(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxHeight(int32_t value);

// Moves the mouse to a client point while the window is active.
void Window_MouseSet(int32_t x, int32_t y);

// The cursor kind of scripts: 0 cr_default down to -22 cr_size_all select a system cursor (at
// once while the cursor is shown); other kinds are only stored.
void Window_SetCursor(int32_t kind);
int32_t Window_GetCursor();
// The cursor table entry a kind selects, or -1 for a kind outside the table.
int32_t Window_CursorEntryFor(int32_t kind);

// Script colour; stored opaque.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();

// For every monitor: the part of the rectangle (screen coordinates) on its work area (left, top,
// right, bottom; zeros when they do not overlap), then the work area itself.
std::vector<double> Window_GetVisibleRects(double x1, double y1, double x2, double y2);
