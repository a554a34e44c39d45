// The GPU state record as a whole: the push and pop of its stack, its exchange with a ds_map
// (18 render keys and 10 sampler prefixes followed by a stage 0..7), and the small drawing
// built-ins that flush the batch, evict textures and switch alpha blending.
#include "builtins/Builtin_D3D.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Map.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// Both directions use this table: F_GetState writes these names as map keys and ApplyEntry looks
// them up. Renaming one means maps filled under the old name no longer set that value. The last
// field marks settings stored as float bit patterns; a wrong flag would turn 1.0 into 1065353216
// on the way out.
const GPUStateKey kGPURenderKeys[kGPURenderKeyCount] = {
    {"blendenable", kGPUBlendEnable, false},
    {"ztestenable", kGPUZTestEnable, false},
    {"zfunc", kGPUZFunc, false},
    {"zwriteenable", kGPUZWriteEnable, false},
    {"fogenable", kGPUFogEnable, false},
    {"fogcolor", kGPUFogColour, false},
    {"fogstart", kGPUFogStart, true},
    {"fogend", kGPUFogEnd, true},
    {"cullmode", kGPUCullMode, false},
    {"srcblend", kGPUSrcBlend, false},
    {"destblend", kGPUDestBlend, false},
    {"srcblendalpha", kGPUSrcBlendAlpha, false},
    {"destblendalpha", kGPUDestBlendAlpha, false},
    {"sepalphaenable", kGPUSeparateAlphaEnable, false},
    {"colorwriteenable", kGPUColourWriteEnable, false},
    {"alphatestenable", kGPUAlphaTestEnable, false},
    {"alphatestref", kGPUAlphaTestRef, false},
    {"alphatestfunc", kGPUAlphaTestFunc, false},
};

// These are prefixes, completed by a stage digit. ApplyEntry stops at the first prefix that
// matches, which works because no name here begins with another one; a new name must keep that
// true.
const GPUStateKey kGPUSamplerKeys[kGPUSamplerKeyCount] = {
    {"magfilter", kGPUMagFilter, false}, {"minfilter", kGPUMinFilter, false}, {"mipfilter", kGPUMipFilter, false},
    {"addressu", kGPUAddressU, false},   {"addressv", kGPUAddressV, false},   {"mipmip", kGPUMinMip, true},
    {"maxmip", kGPUMaxMip, true},        {"mipbias", kGPUMipBias, true},      {"maxaniso", kGPUMaxAniso, false},
    {"mipenable", kGPUMipEnable, false},
};

namespace {

// The inverse of StateValue. Integers go through uint32_t so that a value with its top bit set,
// such as an opaque ARGB colour, reads as positive: stored -1 becomes 4294967295. Floats are
// rebuilt from their bits.
double StateNumber(int32_t value, bool isFloat) {
    if (!isFloat) return double(uint32_t(value));
    float number;
    std::memcpy(&number, &value, sizeof number);
    return number;
}

// A map value as a state value: a float's bit pattern or a 32-bit integer.
int32_t StateValue(const RValue& value, bool isFloat) {
    if (!isFloat) return ZOGetInt32(&value, 0);
    float number = ZOGetFloat(&value, 0);
    int32_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    return bits;
}

// The stage after a sampler prefix: its leading digits (0 when none); -1 when above 7.
int32_t StageAfter(const char* digits) {
    int32_t stage = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        stage = stage * 10 + (*digits - '0');
        // Testing inside the loop rejects "12" at its second digit and stops a long run of digits
        // from overflowing the integer.
        if (stage >= kGPUSamplerStages) return -1;
    }
    return stage;
}

// Render names must match the whole key, while sampler names need to match only its start. A key
// that fits neither table is ignored without a report.
void ApplyEntry(const char* key, const RValue& value) {
    for (const GPUStateKey& render : kGPURenderKeys)
        if (std::strcmp(key, render.name) == 0) {
            g_GPUState.SetRenderState(render.id, StateValue(value, render.isFloat));
            return;
        }
    for (const GPUStateKey& sampler : kGPUSamplerKeys) {
        size_t length = std::strlen(sampler.name);
        if (std::strncmp(key, sampler.name, length) != 0) continue;
        // For "addressu3" the prefix is 8 characters long, so the stage is read from "3". A bare
        // "addressu" means stage 0, and "addressu8" is dropped.
        int32_t stage = StageAfter(key + length);
        if (stage >= 0) g_GPUState.SetSamplerState(stage, sampler.id, StateValue(value, sampler.isFloat));
        return;
    }
}

BUILTIN_ROUTINE(F_PushState) {
    g_GPUState.Push();
}

BUILTIN_ROUTINE(F_PopState) {
    g_GPUState.Pop();
}

BUILTIN_ROUTINE(F_GetState) {
    RValue_SetReal(result, -1.0);
    // The lock is held from creation to the last entry, so other threads that take it cannot see
    // or destroy a half-filled map.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    int32_t id = CreateDsMap(0);
    CDS_Map* map = DS_MapFromIndex(id);
    if (!map) return;
    for (const GPUStateKey& render : kGPURenderKeys)
        map->AddNamedValue(render.name, StateNumber(g_GPUState.GetRenderState(render.id), render.isFloat), nullptr);
    char key[32];
    for (const GPUStateKey& sampler : kGPUSamplerKeys)
        for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) {
            // The longest prefix has 9 characters, so with one digit and the terminator a key
            // needs 11 of the 32 bytes.
            std::snprintf(key, sizeof key, "%s%d", sampler.name, stage);
            map->AddNamedValue(key, StateNumber(g_GPUState.GetSamplerState(stage, sampler.id), sampler.isFloat),
                               nullptr);
        }
    // The result already has the kind of a real from the -1 above, so replacing the number is
    // enough. The script receives a new map that it has to destroy.
    result.real = id;
}

BUILTIN_ROUTINE(F_SetState) {
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Error_ReportRuntime("gpu_set_state() - wrong number of arguments - should take ds_map", false);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    CDS_Map* map = DS_MapFromIndex(ZOGetInt32(args, 0));
    if (!map) {
        Error_ReportRuntime("gpu_set_state() - ds_map index is invalid", false);
        return;
    }
    // Only settings named in the map change; the rest keep their values. The order of visits
    // matters only when two keys mean the same setting, such as "magfilter" and "magfilter0".
    map->ForEach([](const CDS_MapEntry& entry) {
        // The map may hold unrelated entries, so keys that are not strings are passed over.
        if (RValue_Kind(entry.key) != VALUE_STRING) return;
        if (const char* key = RValue_GetText(entry.key)) ApplyEntry(key, entry.value);
    });
}

BUILTIN_ROUTINE(F_DrawFlush) {
    RValue_SetReal(result, 0.0);
    GR_Batch_Flush();
}

BUILTIN_ROUTINE(F_DrawTextureFlush) {
    RValue_SetReal(result, 0.0);
    // Pending draws are sent before the textures are evicted, because they may still refer to
    // them.
    GR_Batch_Flush();
    GR_Texture_FlushAll();
}

BUILTIN_ROUTINE(F_EnableAlphaBlend) {
    // A call without arguments does nothing and reports nothing, unlike the gpu_set_* built-ins.
    if (argc < 1) return;
    g_GPUState.SetRenderState(kGPUBlendEnable, ZOGetInt32(args, 0));
}

const BuiltinImpl kGPUStateBuiltins[] = {
    {"gpu_push_state", F_PushState},
    {"gpu_pop_state", F_PopState},
    {"gpu_get_state", F_GetState},
    {"gpu_set_state", F_SetState},
    {"draw_flush", F_DrawFlush},
    {"draw_texture_flush", F_DrawTextureFlush},
    {"Ruvo_EnableAlphaBlend", F_EnableAlphaBlend},
    {"draw_enable_alphablend", F_EnableAlphaBlend},
};

} // namespace

BuiltinImplList GPUState_Builtins() {
    return MakeBuiltinImplList(kGPUStateBuiltins);
}

// Puts drawing back to white at full opacity and resets the matrix stack. It does not touch the
// GPU state record directly.
void D3D_PrepareVersion2() {
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_SetAlpha(1.0f);
    Matrix_StackReset();
}
