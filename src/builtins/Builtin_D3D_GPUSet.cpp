// The gpu_set_* built-ins: each writes render or sampler values into the GPU state record,
// which the batch sends at its next flush. Every setter's result is -1; a wrong argument count
// is a non-fatal report that changes nothing.
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_D3D_Args.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_GPUState.h"

#include <cstring>
#include <string>

namespace {

// The state record keeps every value as an int32_t, so a float goes in as its bit pattern, not as
// a rounded number: 1.0f is stored as 0x3F800000. Copying the bytes avoids the undefined behaviour
// of reading a float through an int32_t pointer. Float settings have to pass through here before
// they reach the record.
int32_t FloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The false makes the report non-fatal, so control comes back here. Each caller must therefore
// return by itself before it writes any state.
void Report(const std::string& message) {
    Error_ReportRuntime(message.c_str(), false);
}

// The message of the boolean setters: "<name> - wrong number of parameters (takes a single
// true", a form feed, "alse parameter)".
std::string TrueFalseMessage(const char* name) {
    return std::string(name) + " - wrong number of parameters (takes a single true\false parameter)";
}

// --- one-argument render setters ------------------------------------------------------------------

enum class Getter { Int32, Bool };
// One row describes a whole setter, and F_SetSingle supplies the shared code. The name includes
// its "()" because it is only used as the start of a report, not for registration.
struct SingleSetter {
    int32_t id;
    // Int32 stores the number as it was read, while Bool reduces the argument to exactly 0 or 1.
    Getter getter;
    const char* name;
    bool trueFalseMessage; // else "<name> - should be passed a single parameter"
};
// Rows are picked by position: kGPUSetterBuiltins names them as F_SetSingle<0> to F_SetSingle<7>.
// Inserting or moving a row silently binds script names to the wrong setting unless those numbers
// change too, so new rows belong at the end.
constexpr SingleSetter kSingleSetters[] = {
    {kGPUBlendEnable, Getter::Int32, "gpu_set_blendenable()", true},
    {kGPUZTestEnable, Getter::Int32, "gpu_set_ztestenable()", true},
    {kGPUZFunc, Getter::Int32, "gpu_set_zfunc()", false},
    {kGPUZWriteEnable, Getter::Bool, "gpu_set_zwriteenable()", true},
    {kGPUCullMode, Getter::Int32, "gpu_set_cullmode()", false},
    {kGPUAlphaTestEnable, Getter::Bool, "gpu_set_alphatestenable()", true},
    {kGPUAlphaTestRef, Getter::Int32, "gpu_set_alphatestref()", false},
    {kGPUAlphaTestFunc, Getter::Int32, "gpu_set_alphatestfunc()", false},
};

// The row is a template argument because the built-in table holds plain function pointers, which
// cannot carry extra data. Each index thus yields its own routine with the ordinary built-in
// signature.
template <int Index>
BUILTIN_ROUTINE(F_SetSingle) {
    const SingleSetter& setter = kSingleSetters[Index];
    // Setting the result first covers both the early return and the normal end.
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Report(setter.trueFalseMessage ? TrueFalseMessage(setter.name)
                                       : std::string(setter.name) + " - should be passed a single parameter");
        return;
    }
    // The argument is converted only after the count test, since args[0] exists only when
    // something was passed.
    int32_t value = setter.getter == Getter::Bool ? (ZOGetBool(args, 0) ? 1 : 0) : ZOGetInt32(args, 0);
    g_GPUState.SetRenderState(setter.id, value);
}

// Turns one mode number into a pair of blend factors. Mode 1 gives 5 and 2, mode 2 gives 5 and 4,
// mode 3 gives 1 and 4. Mode 0 and any unlisted number keep the starting pair 5 and 6, so an
// unknown mode is not reported.
BUILTIN_ROUTINE(F_GPUSetBlendMode) {
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Report("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    int32_t source = 5, destination = 6;
    switch (ZOGetInt32(args, 0)) {
    case 1:
        destination = 2;
        break;
    case 2:
        destination = 4;
        break;
    case 3:
        source = 1;
        destination = 4;
        break;
    default:
        break;
    }
    // The alpha factors receive the same pair as the colour factors, so values from an earlier
    // gpu_set_blendmode_ext_sepalpha do not linger in the record.
    g_GPUState.SetRenderState(kGPUSrcBlend, source);
    g_GPUState.SetRenderState(kGPUDestBlend, destination);
    g_GPUState.SetRenderState(kGPUSrcBlendAlpha, source);
    g_GPUState.SetRenderState(kGPUDestBlendAlpha, destination);
    // Clears the flag that F_SetBlendModeExtSepAlpha sets to 1.
    g_GPUState.SetRenderState(kGPUSeparateAlphaEnable, 0);
}

// --- setters of several values, also given as one array ---------------------------------------

// The values of a setter that takes `count` arguments or one array whose first row holds exactly
// `count` values (at least `count` when `atLeast`); null after the report otherwise.
const RValue* SetterValues(int argc, const RValue* args, int32_t count, bool atLeast, const char* countMessage,
                           const char* arrayMessage) {
    // The full argument count is tested first, and then args itself serves as the row. The
    // single-array form is unambiguous only because every caller asks for more than one value.
    if (argc == count) return args;
    if (argc != 1) {
        Report(countMessage);
        return nullptr;
    }
    int32_t length = 0;
    const RValue* row = Builtin_FirstRow(args[0], &length);
    // A null row is refused before its length is looked at. With count 2 and atLeast set, an array
    // of three values passes and the third is ignored; with count 4 and an exact match, five
    // values are refused.
    if (!row || (atLeast ? length < count : length != count)) {
        Report(arrayMessage);
        return nullptr;
    }
    // Both forms come back as a pointer to consecutive values, so callers read v[0] to v[count -
    // 1] without knowing which form was used.
    return row;
}

// All four values are read before the first write. The enable value is stored as given, and any
// nonzero number lets the other three through.
BUILTIN_ROUTINE(F_SetFog) {
    RValue_SetReal(result, -1.0);
    const RValue* v = SetterValues(
        argc, args, 4, false, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
        "gpu_set_fog() - invalid array (must be 4 values)");
    if (!v) return;
    int32_t enable = ZOGetInt32(v, 0);
    int32_t colour = ZOGetInt32(v, 1);
    float start = ZOGetFloat(v, 2);
    float end = ZOGetFloat(v, 3);
    g_GPUState.SetRenderState(kGPUFogEnable, enable);
    if (enable == 0) return; // colour, start and end keep what they were
    // The record holds the fog colour in ARGB order with alpha fixed at 255, so the script's
    // colour is converted first. The outer cast keeps the 32 bits unchanged, though the stored
    // number can be negative.
    g_GPUState.SetRenderState(kGPUFogColour, int32_t(GR_Colour_ToARGB(uint32_t(colour), 255)));
    // Start and end are float settings, which kGPURenderKeys marks as such, so they are stored as
    // bit patterns.
    g_GPUState.SetRenderState(kGPUFogStart, FloatBits(start));
    g_GPUState.SetRenderState(kGPUFogEnd, FloatBits(end));
}

// Writes all five blend settings together, so the alpha factors and the separate flag always match
// the latest call to either of its two callers.
void SetBlendFactors(int32_t source, int32_t destination, int32_t sourceAlpha, int32_t destinationAlpha,
                     int32_t separate) {
    g_GPUState.SetRenderState(kGPUSrcBlend, source);
    g_GPUState.SetRenderState(kGPUDestBlend, destination);
    g_GPUState.SetRenderState(kGPUSrcBlendAlpha, sourceAlpha);
    g_GPUState.SetRenderState(kGPUDestBlendAlpha, destinationAlpha);
    g_GPUState.SetRenderState(kGPUSeparateAlphaEnable, separate);
}

BUILTIN_ROUTINE(F_GPUSetBlendModeExt) {
    RValue_SetReal(result, -1.0);
    // This is the one caller that passes atLeast as true: an array longer than two values is
    // accepted here and its first two are used.
    const RValue* v = SetterValues(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                                   "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (!v) return;
    int32_t source = ZOGetInt32(v, 0), destination = ZOGetInt32(v, 1);
    // The pair is passed twice and the flag is 0, which leaves the record as gpu_set_blendmode
    // would for the same factors.
    SetBlendFactors(source, destination, source, destination, 0);
}

BUILTIN_ROUTINE(F_SetBlendModeExtSepAlpha) {
    RValue_SetReal(result, -1.0);
    const RValue* v =
        SetterValues(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                     "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (!v) return;
    int32_t source = ZOGetInt32(v, 0), destination = ZOGetInt32(v, 1);
    int32_t sourceAlpha = ZOGetInt32(v, 2), destinationAlpha = ZOGetInt32(v, 3);
    // The 1 turns on separate alpha factors, even when both pairs happen to be equal.
    SetBlendFactors(source, destination, sourceAlpha, destinationAlpha, 1);
}

BUILTIN_ROUTINE(F_GPUSetColourWriteEnable) {
    RValue_SetReal(result, -1.0);
    const RValue* v =
        SetterValues(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                     "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (!v) return;
    // Packs four switches into one mask, with argument i in bit i. Arguments (1, 0, 1, 1) give 1 +
    // 4 + 8 = 13, and four zeros give 0. Any nonzero value counts as on, negative ones included.
    int32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (ZOGetInt32(v, i) != 0) mask |= 1 << i;
    g_GPUState.SetRenderState(kGPUColourWriteEnable, mask);
}

// --- sampler setters ------------------------------------------------------------------------------

enum class SamplerValue { Filter, Repeat, Int32, Float, Anisotropy };
// One row serves two built-ins: F_SetSamplerAll for the form that covers every stage and
// F_SetSamplerStage for the _ext form. The value kind selects the conversion in
// SamplerSetterValue.
struct SamplerSetter {
    SamplerValue value;
    int32_t settings[2];    // the second -1 when one setting
    const char* message;    // wrong count of the form for every stage
    const char* extMessage; // wrong count of the _ext form
};
// The rows must stay in the order of SamplerSetterIndex, whose enumerators are used as subscripts
// here.
constexpr SamplerSetter kSamplerSetters[] = {
    {SamplerValue::Filter,
     {kGPUMagFilter, kGPUMinFilter},
     "gpu_set_texfilter() - should be passed a single parameter",
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    {SamplerValue::Repeat,
     {kGPUAddressU, kGPUAddressV},
     "gpu_set_texrepeat() - should be passed a single parameter",
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    {SamplerValue::Int32,
     {kGPUMipFilter, -1},
     "gpu_set_texmipfilter() - should be passed a single parameter",
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
    {SamplerValue::Float,
     {kGPUMipBias, -1},
     "gpu_set_texmipbias() - should be passed a single parameter",
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    {SamplerValue::Float,
     {kGPUMinMip, -1},
     "gpu_set_texminmip() - should be passed a single parameter",
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
    {SamplerValue::Float,
     {kGPUMaxMip, -1},
     "gpu_set_texmaxmip() - should be passed a single parameter",
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
    {SamplerValue::Anisotropy,
     {kGPUMaxAniso, -1},
     "gpu_set_texmaxaniso() - should be passed a single parameter",
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
    {SamplerValue::Int32,
     {kGPUMipEnable, -1},
     "gpu_set_texmipenable() - should be passed a single parameter",
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,enable)"},
};
// Names the positions in kSamplerSetters. Nothing checks the match, so a row and its enumerator
// have to be added at the same place in both lists.
enum SamplerSetterIndex {
    kSetFilter,
    kSetRepeat,
    kSetMipFilter,
    kSetMipBias,
    kSetMinMip,
    kSetMaxMip,
    kSetMaxAniso,
    kSetMipEnable
};

// The value a sampler setter stores, read from argument `index`; false when it is refused.
bool SamplerSetterValue(const SamplerSetter& setter, const RValue* args, int index, int32_t* out) {
    // Only the Anisotropy kind can refuse a value; the others accept whatever the conversion
    // gives.
    switch (setter.value) {
    case SamplerValue::Filter:
        *out = ZOGetBool(args, index) ? 1 : 0;
        return true;
    case SamplerValue::Repeat:
        *out = ZOGetBool(args, index) ? 0 : 1; // 0 wraps, 1 clamps
        return true;
    case SamplerValue::Int32:
        *out = ZOGetInt32(args, index);
        return true;
    case SamplerValue::Float:
        *out = FloatBits(ZOGetFloat(args, index));
        return true;
    case SamplerValue::Anisotropy:
        *out = ZOGetInt32(args, index);
        // Both ends are allowed: 1 and 16 pass, 0 and 17 are refused. The output has already been
        // written by then, so a caller must not use it after false. The refusal goes to the debug
        // console, when there is one, and not through Report.
        if (*out >= 1 && *out <= 16) return true;
        if (g_DebugConsole) g_DebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
        return false;
    }
    return false;
}

// Writes one value to both settings of a row, or to one when the second is -1. That is how a
// single filter argument sets the magnifying and minifying filters alike.
void StoreSampler(const SamplerSetter& setter, int32_t stage, int32_t value) {
    for (int32_t setting : setter.settings)
        if (setting >= 0) g_GPUState.SetSamplerState(stage, setting, value);
}

template <int Index>
BUILTIN_ROUTINE(F_SetSamplerAll) {
    const SamplerSetter& setter = kSamplerSetters[Index];
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Report(setter.message);
        return;
    }
    int32_t value = 0;
    // The value is checked once before the loop, so a refused one leaves all stages untouched.
    if (!SamplerSetterValue(setter, args, 0, &value)) return;
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) StoreSampler(setter, stage, value);
}

template <int Index>
BUILTIN_ROUTINE(F_SetSamplerStage) {
    const SamplerSetter& setter = kSamplerSetters[Index];
    RValue_SetReal(result, -1.0);
    if (argc != 2) {
        Report(setter.extMessage);
        return;
    }
    // Both arguments are read before the stage is tested; a stage outside 0..7 (negative ones
    // included, read unsigned) does nothing.
    uint32_t stage = uint32_t(ZOGetInt32(args, 0));
    int32_t value = 0;
    // The value is judged before the stage, so an anisotropy out of range prints its message even
    // when the stage is out of range as well.
    if (!SamplerSetterValue(setter, args, 1, &value)) return;
    if (stage >= uint32_t(kGPUSamplerStages)) return;
    StoreSampler(setter, int32_t(stage), value);
}

// Several script names share a routine: the color and colour spellings, and texfilter beside
// tex_filter. A behaviour change in one therefore reaches its alias too. The numbers given to
// F_SetSingle are row positions in kSingleSetters, not positions in this list.
const BuiltinImpl kGPUSetterBuiltins[] = {
    {"gpu_set_blendenable", F_SetSingle<0>},
    {"gpu_set_ztestenable", F_SetSingle<1>},
    {"gpu_set_zfunc", F_SetSingle<2>},
    {"gpu_set_zwriteenable", F_SetSingle<3>},
    {"gpu_set_fog", F_SetFog},
    {"gpu_set_cullmode", F_SetSingle<4>},
    {"gpu_set_blendmode", F_GPUSetBlendMode},
    {"gpu_set_blendmode_ext", F_GPUSetBlendModeExt},
    {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha},
    {"gpu_set_colorwriteenable", F_GPUSetColourWriteEnable},
    {"gpu_set_colourwriteenable", F_GPUSetColourWriteEnable},
    {"gpu_set_alphatestenable", F_SetSingle<5>},
    {"gpu_set_alphatestref", F_SetSingle<6>},
    {"gpu_set_alphatestfunc", F_SetSingle<7>},
    {"gpu_set_texfilter", F_SetSamplerAll<kSetFilter>},
    {"gpu_set_tex_filter", F_SetSamplerAll<kSetFilter>},
    {"gpu_set_texfilter_ext", F_SetSamplerStage<kSetFilter>},
    {"gpu_set_tex_filter_ext", F_SetSamplerStage<kSetFilter>},
    {"gpu_set_texrepeat", F_SetSamplerAll<kSetRepeat>},
    {"gpu_set_tex_repeat", F_SetSamplerAll<kSetRepeat>},
    {"gpu_set_texrepeat_ext", F_SetSamplerStage<kSetRepeat>},
    {"gpu_set_tex_repeat_ext", F_SetSamplerStage<kSetRepeat>},
    {"gpu_set_tex_mip_filter", F_SetSamplerAll<kSetMipFilter>},
    {"gpu_set_tex_mip_filter_ext", F_SetSamplerStage<kSetMipFilter>},
    {"gpu_set_tex_mip_bias", F_SetSamplerAll<kSetMipBias>},
    {"gpu_set_tex_mip_bias_ext", F_SetSamplerStage<kSetMipBias>},
    {"gpu_set_tex_min_mip", F_SetSamplerAll<kSetMinMip>},
    {"gpu_set_tex_min_mip_ext", F_SetSamplerStage<kSetMinMip>},
    {"gpu_set_tex_max_mip", F_SetSamplerAll<kSetMaxMip>},
    {"gpu_set_tex_max_mip_ext", F_SetSamplerStage<kSetMaxMip>},
    {"gpu_set_tex_max_aniso", F_SetSamplerAll<kSetMaxAniso>},
    {"gpu_set_tex_max_aniso_ext", F_SetSamplerStage<kSetMaxAniso>},
    {"gpu_set_tex_mip_enable", F_SetSamplerAll<kSetMipEnable>},
    {"gpu_set_tex_mip_enable_ext", F_SetSamplerStage<kSetMipEnable>},
};

} // namespace

// The table and its routines are local to this file, so this list is how they reach the rest of
// the program.
BuiltinImplList GPUSetter_Builtins() {
    return MakeBuiltinImplList(kGPUSetterBuiltins);
}
