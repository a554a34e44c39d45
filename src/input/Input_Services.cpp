#include "input/Input_Services.h"

namespace {

InputHooks s_services{};

constexpr float kDefaultDpi = 96.0f;

} // namespace

const InputHooks& Input_Hooks() {
    return s_services;
}
void Input_SetHooks(const InputHooks& hooks) {
    s_services = hooks;
}

void Input_WindowToRoom(int32_t x, int32_t y, float* roomX, float* roomY) {
    if (s_services.windowToRoom != nullptr) {
        s_services.windowToRoom(x, y, roomX, roomY);
        return;
    }
    *roomX = static_cast<float>(x);
    *roomY = static_cast<float>(y);
}

void Input_WindowToRoomView(int32_t view, int32_t x, int32_t y, float* roomX, float* roomY) {
    if (s_services.windowToRoomView != nullptr) {
        s_services.windowToRoomView(view, x, y, roomX, roomY);
        return;
    }
    Input_WindowToRoom(x, y, roomX, roomY);
}

int32_t Input_ViewUnder(int32_t x, int32_t y) {
    return s_services.viewUnder != nullptr ? s_services.viewUnder(x, y) : -1;
}

void Input_GuiInverseMatrix(float out[16]) {
    if (s_services.guiInverseMatrix != nullptr) {
        s_services.guiInverseMatrix(out);
        return;
    }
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
    const float dpi = s_services.dpiX != nullptr ? s_services.dpiX() : 0.0f;
    return dpi > 0.0f ? dpi : kDefaultDpi;
}
float Input_DpiY() {
    const float dpi = s_services.dpiY != nullptr ? s_services.dpiY() : 0.0f;
    return dpi > 0.0f ? dpi : kDefaultDpi;
}

bool Input_WindowVisible() {
    return s_services.windowVisible == nullptr || s_services.windowVisible();
}
