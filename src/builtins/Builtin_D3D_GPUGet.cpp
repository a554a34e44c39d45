// The gpu_get_* built-ins: each reads the wanted values of the GPU state record. A getter first
// sets its initial result; a wrong argument count (or an _ext stage outside 0..7) reports
// non-fatally and leaves that result. Integer states come back as their unsigned 32-bit value,
// float states as the float their bits hold, switches as 1 or 0.
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_D3D_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/GR_GPUState.h"

#include <cstring>
#include <string>

namespace {

// Going through uint32_t keeps the bit pattern positive: a stored -1 comes out as 4294967295,
// where a direct conversion would give -1.
double Unsigned(int32_t value) {
    return double(uint32_t(value));
}

double FloatOf(int32_t bits) {
    float value;
    // The bits are copied, not converted: 0x3F800000 becomes 1.0. A cast of the integer would give
    // its numeric value instead, and reading it through a float pointer would break the aliasing
    // rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double Render(int32_t id) {
    return Unsigned(g_GPUState.GetRenderState(id));
}

double Switch(int32_t id) {
    return g_GPUState.GetRenderState(id) != 0 ? 1.0 : 0.0;
}

// --- render getters without arguments ------------------------------------------------------------

// The blend mode the four factors make, or -1 when they make none.
double BlendMode() {
    int32_t source = g_GPUState.GetRenderState(kGPUSrcBlend), destination = g_GPUState.GetRenderState(kGPUDestBlend);
    // A single mode can describe the state only when colour and alpha use the same factors. If
    // either alpha factor differs from its colour counterpart, the answer is -1 without a look at
    // the table.
    if (source != g_GPUState.GetRenderState(kGPUSrcBlendAlpha) ||
        destination != g_GPUState.GetRenderState(kGPUDestBlendAlpha))
        return -1.0;
    struct Pair {
        int32_t source, destination, mode;
    };
    // Each row is source, destination and the mode they make. Source 5 with destination 6 gives
    // mode 0, and source 5 with destination 2 gives mode 1; a pair such as 1 and 1 matches no row
    // and ends in -1.
    static constexpr Pair kModes[] = {{1, 4, 3}, {5, 2, 1}, {5, 4, 2}, {5, 6, 0}};
    for (const Pair& pair : kModes)
        if (pair.source == source && pair.destination == destination) return pair.mode;
    return -1.0;
}

// One row describes one getter that takes no arguments: the result it starts with and the function
// that reads the real value. The readers are lambdas without captures, which convert to plain
// function pointers.
struct RenderGetter {
    const char* name; // for the message
    double initial;
    double (*read)();
};
// The rows must stand in the order of RenderGetterIndex, because F_GetRender uses the enumerator
// as the index. A row inserted here without its enumerator would make the later getters read the
// wrong state.
constexpr RenderGetter kRenderGetters[] = {
    {"gpu_get_blendenable", 0, [] { return Switch(kGPUBlendEnable); }},
    {"gpu_get_ztestenable", 0, [] { return Switch(kGPUZTestEnable); }},
    {"gpu_get_zfunc", 0, [] { return Render(kGPUZFunc); }},
    {"gpu_get_zwriteenable", 0, [] { return Switch(kGPUZWriteEnable); }},
    {"gpu_get_cullmode", 0, [] { return Render(kGPUCullMode); }},
    {"gpu_get_blendmode", -1, BlendMode},
    {"gpu_get_blendmode_src", 0, [] { return Render(kGPUSrcBlend); }},
    {"gpu_get_blendmode_dest", 0, [] { return Render(kGPUDestBlend); }},
    {"gpu_get_blendmode_srcalpha", 0, [] { return Render(kGPUSrcBlendAlpha); }},
    {"gpu_get_blendmode_destalpha", 0, [] { return Render(kGPUDestBlendAlpha); }},
    {"gpu_get_alphatestenable", 0, [] { return Switch(kGPUAlphaTestEnable); }},
    {"gpu_get_alphatestref", 0, [] { return Render(kGPUAlphaTestRef); }},
    {"gpu_get_alphatestfunc", 0, [] { return Render(kGPUAlphaTestFunc); }},
};
// Positions in kRenderGetters, usable as template arguments: kZFunc is 2 and selects the third
// row.
enum RenderGetterIndex {
    kBlendEnable,
    kZTestEnable,
    kZFunc,
    kZWriteEnable,
    kCullMode,
    kBlendModeGetter,
    kBlendSource,
    kBlendDestination,
    kBlendSourceAlpha,
    kBlendDestinationAlpha,
    kAlphaTestEnable,
    kAlphaTestRef,
    kAlphaTestFunc,
};

// Returns true when the getter may go on. Otherwise it builds a message such as "gpu_get_zfunc() -
// shouldn't take any arguments", reports it as non-fatal and returns false, so the caller must
// leave its initial result in place.
bool NoArguments(int argc, const char* name, const char* noun) {
    if (argc == 0) return true;
    Error_ReportRuntime((std::string(name) + "() - shouldn't take any " + noun).c_str(), false);
    return false;
}

template <int Index>
BUILTIN_ROUTINE(F_GetRender) {
    const RenderGetter& getter = kRenderGetters[Index];
    RValue_SetReal(result, getter.initial);
    // Writing the number alone is enough, since RValue_SetReal has just made the result a real.
    if (NoArguments(argc, getter.name, "arguments")) result.real = getter.read();
}

// --- render getters giving arrays -----------------------------------------------------------------

BUILTIN_ROUTINE(F_GetFog) {
    // Scripts index this array by position: the switch as 1 or 0, the colour as an unsigned
    // number, then the start and end distances decoded from their float bits.
    const double values[4] = {Switch(kGPUFogEnable), Render(kGPUFogColour),
                              FloatOf(g_GPUState.GetRenderState(kGPUFogStart)),
                              FloatOf(g_GPUState.GetRenderState(kGPUFogEnd))};
    RValue_SetRealArray(result, 4, values);
}

// Count is 2 for the shared form and 4 for the one with separate alpha factors. It selects both
// the name in the message and the length of the returned array.
template <int Count>
BUILTIN_ROUTINE(F_GetBlendFactors) {
    RValue_SetReal(result, -1.0);
    if (!NoArguments(argc, Count == 2 ? "gpu_get_blendmode_ext" : "gpu_get_blendmode_ext_sepalpha", "arguments"))
        return;
    // The colour factors come first, so the two-element form is simply the front of the same list.
    // With Count 2 the alpha factors are read but not stored.
    const double values[4] = {Render(kGPUSrcBlend), Render(kGPUDestBlend), Render(kGPUSrcBlendAlpha),
                              Render(kGPUDestBlendAlpha)};
    RValue_SetRealArray(result, Count, values);
}

BUILTIN_ROUTINE(F_GetColourWriteEnable) {
    RValue_SetReal(result, 0.0);
    if (!NoArguments(argc, "gpu_get_colorwriteenable_r", "arguments")) return;
    int32_t mask = g_GPUState.GetRenderState(kGPUColourWriteEnable);
    double values[4];
    // Bit i of the mask becomes element i, lowest bit first: a mask of 5 gives 1, 0, 1, 0.
    for (int i = 0; i < 4; ++i) values[i] = (mask >> i) & 1 ? 1.0 : 0.0;
    RValue_SetRealArray(result, 4, values);
}

// --- sampler getters --------------------------------------------------------------------------------

enum class SamplerRead { Linear, Wrap, Number, Float };
// Describes a sampler getter for both of its forms. The plain form builds its message from name
// and noun, while the _ext form uses extMessage whole; both share the setting, the way of reading
// it and the initial result.
struct SamplerGetter {
    int32_t setting;
    SamplerRead read;
    double initial;
    const char* name;       // message of the form for stage 0
    const char* noun;       // "arguments" or "parameters"
    const char* extMessage; // message of the _ext form
};
// Rows follow the order of SamplerGetterIndex and must be changed together with it. The initial
// result differs by row: filter and repeat start at 0, the others at -1, which is what a refused
// call returns.
constexpr SamplerGetter kSamplerGetters[] = {
    {kGPUMagFilter, SamplerRead::Linear, 0, "gpu_get_texfilter", "arguments",
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {kGPUAddressU, SamplerRead::Wrap, 0, "gpu_get_texrepeat", "arguments",
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {kGPUMipFilter, SamplerRead::Number, -1, "gpu_get_texmipfilter", "arguments",
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {kGPUMipBias, SamplerRead::Float, -1, "gpu_get_texmipbias", "parameters",
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {kGPUMinMip, SamplerRead::Float, -1, "gpu_get_texminmip", "parameters",
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {kGPUMaxMip, SamplerRead::Float, -1, "gpu_get_texmaxmip", "parameters",
     "gpu_get_texmaxmip_ext() - should take stage index"},
    {kGPUMaxAniso, SamplerRead::Number, -1, "gpu_get_texmaxaniso", "parameters",
     "gpu_get_texmaxaniso_ext() - should take stage index"},
    {kGPUMipEnable, SamplerRead::Number, -1, "gpu_get_texmipenable", "parameters",
     "gpu_get_texmipenable_ext() - should take stage index"},
};
enum SamplerGetterIndex { kFilter, kRepeat, kMipFilter, kMipBias, kMinMip, kMaxMip, kMaxAniso, kMipEnable };

// Reads one setting of one stage and turns the stored integer into the number a script expects.
// The stage must already be in range, as no check is made here.
double ReadSampler(const SamplerGetter& getter, int32_t stage) {
    int32_t value = g_GPUState.GetSamplerState(stage, getter.setting);
    switch (getter.read) {
    case SamplerRead::Linear:
        // Only the stored value 1 counts as filtering on; any other value gives 0.
        return value == 1 ? 1.0 : 0.0;
    case SamplerRead::Wrap:
        // The sense is the reverse of a switch: a stored 0 means repeat is on and gives 1.
        return value == 0 ? 1.0 : 0.0;
    case SamplerRead::Number:
        return Unsigned(value);
    case SamplerRead::Float:
        return FloatOf(value);
    }
    // Reached only if the read kind is none of the four cases above.
    return 0.0;
}

// The form without a stage always reads stage 0, so what it returns says nothing about the
// settings of the other stages.
template <int Index>
BUILTIN_ROUTINE(F_GetSampler) {
    const SamplerGetter& getter = kSamplerGetters[Index];
    RValue_SetReal(result, getter.initial);
    if (NoArguments(argc, getter.name, getter.noun)) result.real = ReadSampler(getter, 0);
}

template <int Index>
BUILTIN_ROUTINE(F_GetSamplerStage) {
    const SamplerGetter& getter = kSamplerGetters[Index];
    RValue_SetReal(result, getter.initial);
    if (argc != 1) {
        Error_ReportRuntime(getter.extMessage, false);
        return;
    }
    // Making the stage unsigned lets one comparison cover both ends of the range: -1 becomes
    // 4294967295 and fails it just as 8 does. A stage that fails leaves the initial result in
    // place.
    uint32_t stage = uint32_t(ZOGetInt32(args, 0));
    if (stage < uint32_t(kGPUSamplerStages)) result.real = ReadSampler(getter, int32_t(stage));
}

// Alternative spellings share one instantiation, so messages carry the name from the getter
// tables: a wrong call of gpu_get_tex_filter is reported as gpu_get_texfilter(). The plain and
// _ext entries of a setting must use the same index.
const BuiltinImpl kGPUGetterBuiltins[] = {
    {"gpu_get_blendenable", F_GetRender<kBlendEnable>},
    {"gpu_get_ztestenable", F_GetRender<kZTestEnable>},
    {"gpu_get_zfunc", F_GetRender<kZFunc>},
    {"gpu_get_zwriteenable", F_GetRender<kZWriteEnable>},
    {"gpu_get_fog", F_GetFog},
    {"gpu_get_cullmode", F_GetRender<kCullMode>},
    {"gpu_get_blendmode", F_GetRender<kBlendModeGetter>},
    {"gpu_get_blendmode_ext", F_GetBlendFactors<2>},
    {"gpu_get_blendmode_ext_sepalpha", F_GetBlendFactors<4>},
    {"gpu_get_blendmode_src", F_GetRender<kBlendSource>},
    {"gpu_get_blendmode_dest", F_GetRender<kBlendDestination>},
    {"gpu_get_blendmode_srcalpha", F_GetRender<kBlendSourceAlpha>},
    {"gpu_get_blendmode_destalpha", F_GetRender<kBlendDestinationAlpha>},
    {"gpu_get_colorwriteenable", F_GetColourWriteEnable},
    {"gpu_get_colourwriteenable", F_GetColourWriteEnable},
    {"gpu_get_alphatestenable", F_GetRender<kAlphaTestEnable>},
    {"gpu_get_alphatestref", F_GetRender<kAlphaTestRef>},
    {"gpu_get_alphatestfunc", F_GetRender<kAlphaTestFunc>},
    {"gpu_get_texfilter", F_GetSampler<kFilter>},
    {"gpu_get_tex_filter", F_GetSampler<kFilter>},
    {"gpu_get_texfilter_ext", F_GetSamplerStage<kFilter>},
    {"gpu_get_tex_filter_ext", F_GetSamplerStage<kFilter>},
    {"gpu_get_texrepeat", F_GetSampler<kRepeat>},
    {"gpu_get_tex_repeat", F_GetSampler<kRepeat>},
    {"gpu_get_texrepeat_ext", F_GetSamplerStage<kRepeat>},
    {"gpu_get_tex_repeat_ext", F_GetSamplerStage<kRepeat>},
    {"gpu_get_tex_mip_filter", F_GetSampler<kMipFilter>},
    {"gpu_get_tex_mip_filter_ext", F_GetSamplerStage<kMipFilter>},
    {"gpu_get_tex_mip_bias", F_GetSampler<kMipBias>},
    {"gpu_get_tex_mip_bias_ext", F_GetSamplerStage<kMipBias>},
    {"gpu_get_tex_min_mip", F_GetSampler<kMinMip>},
    {"gpu_get_tex_min_mip_ext", F_GetSamplerStage<kMinMip>},
    {"gpu_get_tex_max_mip", F_GetSampler<kMaxMip>},
    {"gpu_get_tex_max_mip_ext", F_GetSamplerStage<kMaxMip>},
    {"gpu_get_tex_max_aniso", F_GetSampler<kMaxAniso>},
    {"gpu_get_tex_max_aniso_ext", F_GetSamplerStage<kMaxAniso>},
    {"gpu_get_tex_mip_enable", F_GetSampler<kMipEnable>},
    {"gpu_get_tex_mip_enable_ext", F_GetSamplerStage<kMipEnable>},
};

} // namespace

BuiltinImplList GPUGetter_Builtins() {
    return MakeBuiltinImplList(kGPUGetterBuiltins);
}
