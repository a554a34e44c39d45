#include "gfx/Window_Helpers.h"

#include "core/Console_Output.h"
#include "gfx/GR_Display.h"
#include "gfx/Window_Main.h"

#include <SDL.h>

#include <algorithm>

namespace {

std::string g_Caption;
int32_t g_CursorKind = 0;
uint32_t g_WindowColour = 0xFF000000u;

// Cursor table entries of the kinds 0, -1, ..., -22.
constexpr int8_t kCursorEntries[23] = {0, 1, 0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 12, 13, 10, 14};

} // namespace

bool Window_GetFullscreen() {
    return g_Display.fullScreen;
}

void Window_SetCaption(const char* caption) {
    g_Caption = caption ? caption : "";
    Window_ApplyCaption();
}

const char* Window_GetCaption() {
    return g_Caption.c_str();
}

void Window_ApplyCaption() {
    // SDL takes UTF-8 titles as they are.
    if (g_Window.window) SDL_SetWindowTitle(g_Window.window, g_Caption.c_str());
}

void Window_SetPosition(int32_t x, int32_t y) {
    // SDL places the client area itself: the frame and caption sit outside it. A full-screen
    // window stays where it is (SDL keeps one that the window system made full screen in place,
    // and the runner keeps one that covers the display itself).
    if (g_Window.window && !g_Display.coveringDisplay) SDL_SetWindowPosition(g_Window.window, x, y);
}

int32_t Window_GetX() {
    int x = 0;
    if (g_Window.window) SDL_GetWindowPosition(g_Window.window, &x, nullptr);
    return x;
}

int32_t Window_GetY() {
    int y = 0;
    if (g_Window.window) SDL_GetWindowPosition(g_Window.window, nullptr, &y);
    return y;
}

// SDL reports a full-screen window at the screen's size whatever the window system granted; the
// display state keeps the size the window really has (read at every scene's begin).
int32_t Window_GetWidth() {
    if (!g_Window.window || g_Display.fullScreen) return g_Display.clientWidth;
    int width = 0;
    SDL_GetWindowSize(g_Window.window, &width, nullptr);
    return width;
}

int32_t Window_GetHeight() {
    if (!g_Window.window || g_Display.fullScreen) return g_Display.clientHeight;
    int height = 0;
    SDL_GetWindowSize(g_Window.window, nullptr, &height);
    return height;
}

void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    g_Display.requestWidth = width;
    g_Display.requestHeight = height;
    if ((width != Window_GetWidth() || height != Window_GetHeight()) && !g_Display.fullScreen &&
        g_Display.resizeCountdown != 1 && g_Display.resizeCountdown <= 10)
        g_Display.resizeCountdown = 10;
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
}

int32_t Window_GetRequestedWidth() {
    return g_Display.gameWidth;
}

int32_t Window_GetRequestedHeight() {
    return g_Display.gameHeight;
}

void Window_SetMinWidth(int32_t value) {
    Window_SetMinMax(value, g_Window.minHeight, g_Window.maxWidth, g_Window.maxHeight);
}

void Window_SetMaxWidth(int32_t value) {
    Window_SetMinMax(g_Window.minWidth, g_Window.minHeight, value, g_Window.maxHeight);
}

void Window_SetMinHeight(int32_t value) {
    Window_SetMinMax(g_Window.minWidth, value, g_Window.maxWidth, g_Window.maxHeight);
}

void Window_SetMaxHeight(int32_t value) {
    Window_SetMinMax(g_Window.minWidth, g_Window.minHeight, g_Window.maxWidth, value);
}

void Window_MouseSet(int32_t x, int32_t y) {
    if (g_Window.window && g_Display.windowActive) SDL_WarpMouseInWindow(g_Window.window, x, y);
}

int32_t Window_CursorEntryFor(int32_t kind) {
    return kind <= 0 && kind >= -22 ? kCursorEntries[-kind] : -1;
}

void Window_SetCursor(int32_t kind) {
    g_CursorKind = kind;
    const int32_t entry = Window_CursorEntryFor(kind);
    if (entry >= 0) Window_SetCursorKind(entry);
}

int32_t Window_GetCursor() {
    return g_CursorKind;
}

void Window_SetColour(uint32_t colour) {
    g_WindowColour = colour | 0xFF000000u;
}

uint32_t Window_GetColour() {
    return g_WindowColour & 0x00FFFFFFu;
}

std::vector<double> Window_GetVisibleRects(double x1, double y1, double x2, double y2) {
    std::vector<double> out;
    const int displays = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
    for (int i = 0; i < displays; ++i) {
        SDL_Rect area;
        if (SDL_GetDisplayUsableBounds(i, &area) != 0) {
            out.insert(out.end(), 8, 0.0);
            continue;
        }
        const double left = area.x, top = area.y, right = area.x + area.w, bottom = area.y + area.h;
        const double l = std::max(x1, left), t = std::max(y1, top), r = std::min(x2, right), b = std::min(y2, bottom);
        if (l < r && t < b)
            out.insert(out.end(), {l, t, r, b});
        else
            out.insert(out.end(), 4, 0.0);
        out.insert(out.end(), {left, top, right, bottom});
    }
    return out;
}
