// The light built-ins of both version modes: d3d_light_* in version 1 and draw_light_* in
// version 2 share their functions; the light getters exist in version 2 only. Each light keeps
// a copy of its parameters, which the getters read back.
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_D3D_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/GR_Light.h"

namespace {

// The light index of argument 0, read unsigned; -1 after the report when above 7.
int32_t LightIndex(int argc, RValue* args) {
    // A call without arguments addresses light 0. The cast lets one comparison refuse both ends:
    // -1 becomes 4294967295 and fails the test just as 8 does.
    uint32_t index = argc > 0 ? uint32_t(ZOGetInt32(args, 0)) : 0;
    if (index < uint32_t(kLightCount)) return int32_t(index);
    Error_ReportRuntime("Light index out of range - must be between 0 and 7 (inclusive)", false);
    return -1;
}

BUILTIN_ROUTINE(F_DefineAmbient) {
    Light_SetAmbient(D3D_IntArg(argc, args, 0));
}

BUILTIN_ROUTINE(F_DefineDirection) {
    int32_t index = LightIndex(argc, args);
    // LightIndex has already reported the bad index, so the call ends with no light changed.
    if (index < 0) return;
    Light_SetDirectional(index, D3D_FloatArg(argc, args, 1), D3D_FloatArg(argc, args, 2), D3D_FloatArg(argc, args, 3),
                         uint32_t(D3D_IntArg(argc, args, 4)));
}

// Unlike the directional form, a fourth float follows the three coordinates, which moves the
// colour from argument 4 to argument 5.
BUILTIN_ROUTINE(F_DefinePoint) {
    int32_t index = LightIndex(argc, args);
    if (index < 0) return;
    Light_SetPoint(index, D3D_FloatArg(argc, args, 1), D3D_FloatArg(argc, args, 2), D3D_FloatArg(argc, args, 3),
                   D3D_FloatArg(argc, args, 4), uint32_t(D3D_IntArg(argc, args, 5)));
}

BUILTIN_ROUTINE(F_Enable) {
    int32_t index = LightIndex(argc, args);
    if (index < 0) return;
    // A missing second argument counts as false, so giving the index alone switches that light
    // off.
    Light_SetEnabled(index, argc > 1 && ZOGetBool(args, 1));
}

BUILTIN_ROUTINE(F_SetLighting) {
    Light_SetLighting(argc > 0 && ZOGetBool(args, 0));
}

BUILTIN_ROUTINE(F_GetAmbient) {
    // Going through unsigned keeps a value with its top bit set positive: 0xFF000000 reads back as
    // 4278190080, not -16777216.
    RValue_SetReal(result, double(uint32_t(g_Lights.ambient)));
}

BUILTIN_ROUTINE(F_GetLight) {
    // The count must be exactly one, which also guarantees that argument 0 exists for the read
    // below. On either error the result is left as it came in.
    if (argc != 1) {
        Error_ReportRuntime("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    uint32_t index = uint32_t(ZOGetInt32(args, 0));
    if (index >= uint32_t(kLightCount)) {
        Error_ReportRuntime("draw_light_get() - light index out of range", false);
        return;
    }
    const SLightEntry& light = g_Lights.lights[index];
    // Both arrays must hold at least four floats, since place[3] is read whichever one is chosen.
    const float* place = light.type == kLightPoint ? light.position : light.direction;
    // Scripts rely on this order: enabled at 0, type at 1, the four floats at 2 to 5, the packed
    // colour at 6.
    const double values[7] = {
        light.enabled, double(light.type), place[0], place[1], place[2], place[3], double(Light_PackedColour(light))};
    RValue_SetRealArray(result, 7, values);
}

BUILTIN_ROUTINE(F_GetLighting) {
    RValue_SetReal(result, g_Lights.lighting ? 1.0 : 0.0);
}

const BuiltinImpl kD3DLightBuiltins[] = {
    {"d3d_light_define_ambient", F_DefineAmbient},
    {"d3d_light_define_direction", F_DefineDirection},
    {"d3d_light_define_point", F_DefinePoint},
    {"d3d_light_enable", F_Enable},
    {"d3d_set_lighting", F_SetLighting},
    {"draw_light_define_ambient", F_DefineAmbient},
    {"draw_light_define_direction", F_DefineDirection},
    {"draw_light_define_point", F_DefinePoint},
    {"draw_light_enable", F_Enable},
    {"draw_set_lighting", F_SetLighting},
    {"draw_light_get_ambient", F_GetAmbient},
    {"draw_light_get", F_GetLight},
    {"draw_get_lighting", F_GetLighting},
};

} // namespace

// The routines above are local to this file, so other code reaches them through this list.
BuiltinImplList D3DLight_Builtins() {
    return MakeBuiltinImplList(kD3DLightBuiltins);
}
