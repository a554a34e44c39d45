// The input code's mappings through its hooks (input/Input_Hooks.h), with their neutral answers.
#pragma once

#include "input/Input_Hooks.h"

#include <cstdint>

// The mappings with their neutral answers.
void Input_WindowToRoom(int32_t x, int32_t y, float* roomX, float* roomY);
void Input_WindowToRoomView(int32_t view, int32_t x, int32_t y, float* roomX, float* roomY);
int32_t Input_ViewUnder(int32_t x, int32_t y);
// The window point in GUI coordinates through the GUI inverse matrix, in float.
void Input_WindowToGui(int32_t x, int32_t y, float* guiX, float* guiY);
void Input_GuiInverseMatrix(float out[16]);
float Input_DpiX();
float Input_DpiY();
bool Input_WindowVisible();
