// Transform state of the back end: view, projection and world matrices with their products,
// the world-matrix stack, the viewport, the view area of the current view, the 2D depth and the
// 3D mode, and the projections that views, surfaces and the 3D built-ins use.
#pragma once

#include "gfx/device/Device_Types.h"

#include <cstdint>

// Matrix indices: 0 view, 1 projection, 2 world, 3 world-view, 4 world-view-projection.
enum GRMatrixIndex : int32_t {
    kMatrixView = 0,
    kMatrixProjection = 1,
    kMatrixWorld = 2,
    kMatrixWorldView = 3,
    kMatrixWorldViewProjection = 4,
};

struct SGRTransformState {
    gfx::DeviceMatrix matrices[5];
    bool halfPixelOffset = true;
    float drawOffsetX = 0.0f, drawOffsetY = 0.0f; // primitive drawing offsets (1.0 while the offset is on)
    bool mode3D = false;
    bool perspective = true;
    bool orthographic = true;             // read by the fog range
    bool projectionIsOrthographic = true; // read by surfaces, views and cameras
    bool version2 = false;                // the runner's version-2 mode
    float nearPlane = 1.0f;
    float farPlane = 32000.0f;
    float depth = 0.0f; // z of 2D drawing
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0, viewAngle = 0;
    int32_t viewBox[4] = {};    // left, top, right, bottom
    int32_t viewBounds[4] = {}; // min x, min y, max x, max y
    bool viewChanged = true;
    gfx::Viewport viewport{-1, -1, -1, -1, 0.0f, 1.0f};
    int32_t screenWidth = 640, screenHeight = 480;
    gfx::DeviceMatrix stack[51];
    int32_t stackTop = -1;
};
extern SGRTransformState g_GRTransform;

// Puts the transform state back to its start values.
void GR_Transform_ResetState();

void GR_Matrix_Get(int32_t index, gfx::DeviceMatrix* out);
void GR_Matrix_Set(int32_t index, const gfx::DeviceMatrix& matrix);
// Inverts in place by cofactors; false (matrix unchanged) when the determinant is 0.
bool GR_Matrix_Inverse(gfx::DeviceMatrix* matrix);

void GR_3D_SetEnabled(bool on);
void GR_SetPerspectiveFlag(bool on);
void GR_SetDepth(float depth);

void GR_SetViewLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                      float upY, float upZ);
void GR_SetProjectionExt(const float eye[3], const float target[3], const float up[3], float angle, float aspect,
                         float nearPlane, float farPlane);
void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle);
void GR_SetViewProjection(float x, float y, float width, float height, float angle);
void GR_SetViewArea(float x, float y, float width, float height, float angle);
void GR_ComputeViewBounds();
void GR_MarkViewChanged();

void GR_Transform_SetIdentity();
void GR_Transform_SetTranslation(float x, float y, float z);
void GR_Transform_SetScaling(float x, float y, float z);
void GR_Transform_SetRotationX(float angle);
void GR_Transform_SetRotationY(float angle);
void GR_Transform_SetRotationZ(float angle);
void GR_Transform_SetRotationAxis(float x, float y, float z, float angle);
void GR_Transform_AddTranslation(float x, float y, float z);
void GR_Transform_AddScaling(float x, float y, float z);
void GR_Transform_AddRotationX(float angle);
void GR_Transform_AddRotationY(float angle);
void GR_Transform_AddRotationZ(float angle);
void GR_Transform_AddRotationAxis(float x, float y, float z, float angle);
void GR_Transform_Vertex(float* x, float* y, float* z);

void GR_Transform_StackClear();
bool GR_Transform_StackEmpty();
bool GR_Transform_StackPush();
bool GR_Transform_StackPop();
bool GR_Transform_StackTop();
bool GR_Transform_StackDiscard();

void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void GR_SetScreenSize(int32_t width, int32_t height);
void GR_GetScreenSize(int32_t* width, int32_t* height);
