/*
 * Answers the input code's questions about coordinates, DPI and window visibility by passing each
 * one to its entry in a shared hook table, which Input_SetHooks replaces as a whole. An entry left
 * null gets a neutral answer, so callers need no null checks.
 */
#include "input/Input_Services.h"

namespace {

constexpr float kDefaultDpi = 96.0f;

} // namespace

void Input_SetHooks(const InputHooks& hooks) {
    input_hooks_detail::g_table = hooks;
}

void Input_WindowToRoom(int32_t x, int32_t y, float* roomX, float* roomY) {
    if (Input_Hooks().windowToRoom != nullptr) {
        Input_Hooks().windowToRoom(x, y, roomX, roomY);
        return;
    }
    *roomX = static_cast<float>(x);
    *roomY = static_cast<float>(y);
}

void Input_WindowToRoomView(int32_t view, int32_t x, int32_t y, float* roomX, float* roomY) {
    if (Input_Hooks().windowToRoomView != nullptr) {
        Input_Hooks().windowToRoomView(view, x, y, roomX, roomY);
        return;
    }
    // A missing view mapping still goes through the plain room mapping, so that hook applies when
    // it is the only one set.
    Input_WindowToRoom(x, y, roomX, roomY);
}

int32_t Input_ViewUnder(int32_t x, int32_t y) {
    return Input_Hooks().viewUnder != nullptr ? Input_Hooks().viewUnder(x, y) : -1;
}

void Input_GuiInverseMatrix(float out[16]) {
    if (Input_Hooks().guiInverseMatrix != nullptr) {
        Input_Hooks().guiInverseMatrix(out);
        return;
    }
    // Indices 0, 5, 10 and 15 are the diagonal: the identity matrix, under which GUI points equal
    // window points.
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Input_WindowToGui(int32_t x, int32_t y, float* guiX, float* guiY) {
    float m[16];
    Input_GuiInverseMatrix(m);
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    *guiX = fx * m[0] + fy * m[4] + m[12];
    *guiY = fx * m[1] + fy * m[5] + m[13];
}

float Input_DpiX() {
    const float dpi = Input_Hooks().dpiX != nullptr ? Input_Hooks().dpiX() : 0.0f;
    return dpi > 0.0f ? dpi : kDefaultDpi;
}
float Input_DpiY() {
    const float dpi = Input_Hooks().dpiY != nullptr ? Input_Hooks().dpiY() : 0.0f;
    return dpi > 0.0f ? dpi : kDefaultDpi;
}

bool Input_WindowVisible() {
    return Input_Hooks().windowVisible == nullptr || Input_Hooks().windowVisible();
}
