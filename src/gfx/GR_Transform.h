// Transform state of the back end that other graphics parts read: 3D mode, the orthographic
// flag and near and far planes of the current projection.
#pragma once

#include <cstdint>

struct SGRTransformState {
    bool mode3D = false;
    bool orthographic = true;
    float nearPlane = 1.0f;
    float farPlane = 32000.0f;
};
extern SGRTransformState g_GRTransform;
