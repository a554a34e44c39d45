// The 3D and GPU-state built-ins: their implementation lists, the state keys of the GPU state
// maps, and what registration does for the version-2 set.
//
// Version-1 games get the legacy d3d_* family (mode switches, primitives, shapes, projections,
// the world transform and its stack, models, the d3d_light_* names, the alpha-blend switch);
// version-2 games the gpu_* state built-ins, the matrix stack and the draw_light_* family. The
// matrix_* and frustum_* built-ins and the two flushes exist in both.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <cstdint>

BuiltinImplList GPUSetter_Builtins(); // gpu_set_*
BuiltinImplList GPUGetter_Builtins(); // gpu_get_* (the state map aside)
BuiltinImplList GPUState_Builtins();  // gpu_push_state .. gpu_set_state, draw_flush, draw_texture_flush,
                                      // Ruvo_EnableAlphaBlend, draw_enable_alphablend
BuiltinImplList D3D_Builtins();       // d3d_start .. d3d_transform_vertex
BuiltinImplList D3DLight_Builtins();  // d3d_light_*, d3d_set_lighting, draw_light_*, draw_set_lighting,
                                      // draw_get_lighting
BuiltinImplList D3DModel_Builtins();  // d3d_model_*
BuiltinImplList Matrix_Builtins();    // matrix_*, frustum_*, matrix_stack_*

// What registering the version-2 set does besides adding names: the draw colour becomes opaque
// white and the matrix stack's base the identity.
void D3D_PrepareVersion2();

// The keys of the GPU state maps: 18 render-state keys and 10 sampler prefixes (each followed by
// a stage 0..7), with their state ids or settings and whether the value is a float pattern.
struct GPUStateKey {
    const char* name;
    int32_t id;
    bool isFloat;
};
constexpr int32_t kGPURenderKeyCount = 18;
constexpr int32_t kGPUSamplerKeyCount = 10;
extern const GPUStateKey kGPURenderKeys[kGPURenderKeyCount];
extern const GPUStateKey kGPUSamplerKeys[kGPUSamplerKeyCount];

// The matrix stack of version-2 games: its top index (0 when empty), and its reset to the
// identity at the base with nothing above.
int32_t Matrix_StackTop();
void Matrix_StackReset();

// Fast entries of the legacy 3D built-ins for compiled code: each does what its built-in does with
// the same arguments, read as 32-bit floats (the texture as the built-ins read a texture value).
struct D3DProjection {
    float from[3], to[3], up[3];
    float angle, aspect, znear, zfar;
};
struct D3DBox {
    float x1, y1, z1, x2, y2, z2;
};
void Direct_d3d_start();
void Direct_d3d_end();
void Direct_d3d_set_projection_ext(const D3DProjection& projection);
void Direct_d3d_draw_wall(const D3DBox& box, const RValue& texture, float hrepeat, float vrepeat);
void Direct_d3d_draw_floor(const D3DBox& box, const RValue& texture, float hrepeat, float vrepeat);
