// The shader built-ins: choosing shaders, uniforms and samplers, and texture stages. Each checks
// and unpacks its arguments and calls the shader code of the graphics back end.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kIllegalShader[] = "Illegal shader handle";

void ShaderBuiltin_Report(const char* message) {
    Error_ReportRuntime(message, false);
}

// The record of a shader id argument; reports a bad id.
SShader* ShaderBuiltin_Record(const DrawArgs& a) {
    SShader* shader = Shader_Data(a.Int(0));
    if (!shader) ShaderBuiltin_Report(kIllegalShader);
    return shader;
}

// What every uniform setter does first: draw what the batch holds with the shader it was made
// for, then make the wanted shader the applied one.
void ShaderBuiltin_Prepare() {
    GR_Batch_Flush();
    if (Shader_Changed()) Shader_Apply();
}

BUILTIN_ROUTINE(F_ShaderSet) {
    Shader_SetById(DrawArgs(argc, args).Int(0));
}

BUILTIN_ROUTINE(F_ShaderReset) {
    if (argc != 0) {
        ShaderBuiltin_Report("shader_set: Illegal argument count");
        return;
    }
    Shader_ResetCurrent();
}

BUILTIN_ROUTINE(F_ShaderCurrent) {
    const SShader* wanted = Shader_Wanted();
    RValue_SetReal(result, wanted ? double(wanted->index) : -1.0);
}

BUILTIN_ROUTINE(F_ShaderGetUniform) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, -1.0);
    if (const SShader* shader = ShaderBuiltin_Record(a)) RValue_SetReal(result, Shader_FindUniform(shader, a.Text(1)));
}

BUILTIN_ROUTINE(F_ShaderGetSamplerIndex) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, -1.0);
    if (const SShader* shader = ShaderBuiltin_Record(a)) RValue_SetReal(result, Shader_FindSampler(shader, a.Text(1)));
}

// The values after the handle: at most four are read; with none nothing is uploaded.
template <typename Value, typename Read, typename Set>
void ShaderBuiltin_SetValues(int argc, RValue* args, Read read, Set set) {
    const DrawArgs a(argc, args);
    ShaderBuiltin_Prepare();
    const int32_t count = a.Count() - 1;
    if (count < 1) return;
    Value values[4] = {};
    for (int32_t i = 0; i < 4 && i < count; ++i) values[i] = read(a, i + 1);
    set(a.Int(0), count > 4 ? 4 : count, values);
}

BUILTIN_ROUTINE(F_ShaderSetUniformI) {
    ShaderBuiltin_SetValues<int32_t>(
        argc, args, [](const DrawArgs& a, int i) { return a.Int(i); }, Shader_SetUniformI);
}

BUILTIN_ROUTINE(F_ShaderSetUniformF) {
    ShaderBuiltin_SetValues<float>(
        argc, args, [](const DrawArgs& a, int i) { return a.Float(i); }, Shader_SetUniformF);
}

// The array argument's first row; reports and gives false for anything but an array (checked
// before the batch is flushed, as the setters do).
bool ShaderBuiltin_ArrayArgument(const DrawArgs& a, const RValue** array) {
    const RValue* value = a.Value(1);
    if (!value || !is_array(*value)) {
        ShaderBuiltin_Report("Illegal argument type");
        return false;
    }
    *array = value;
    return true;
}

template <typename Value, typename Convert>
std::vector<Value> ShaderBuiltin_FirstRow(const RValue& array, Convert convert) {
    const int32_t length = RValue_ArrayRowLength(array, 0);
    std::vector<Value> values(size_t(length > 0 ? length : 0));
    for (int32_t i = 0; i < length; ++i) {
        const RValue* element = RefArray_ElementPtr(array, i);
        values[size_t(i)] = element ? convert(*element) : Value{};
    }
    return values;
}

BUILTIN_ROUTINE(F_ShaderSetUniformIArray) {
    const DrawArgs a(argc, args);
    const RValue* array = nullptr;
    if (!ShaderBuiltin_ArrayArgument(a, &array)) return;
    ShaderBuiltin_Prepare();
    const auto values = ShaderBuiltin_FirstRow<int32_t>(*array, [](const RValue& v) { return as_int32(v); });
    if (values.empty()) {
        ShaderBuiltin_Report("Illegal array count");
        return;
    }
    Shader_SetUniformIArray(a.Int(0), values);
}

BUILTIN_ROUTINE(F_ShaderSetUniformFArray) {
    const DrawArgs a(argc, args);
    const RValue* array = nullptr;
    if (!ShaderBuiltin_ArrayArgument(a, &array)) return;
    ShaderBuiltin_Prepare();
    const auto values = ShaderBuiltin_FirstRow<float>(*array, [](const RValue& v) { return float(as_real(v)); });
    if (values.empty()) {
        ShaderBuiltin_Report("Illegal array count");
        return;
    }
    Shader_SetUniformFArray(a.Int(0), values);
}

BUILTIN_ROUTINE(F_ShaderSetUniformMatrix) {
    const DrawArgs a(argc, args);
    ShaderBuiltin_Prepare();
    float world[16];
    std::memcpy(world, g_GRTransform.matrices[kMatrixWorld].m, sizeof world);
    Shader_SetUniformMatrix(a.Int(0), 1, world);
}

BUILTIN_ROUTINE(F_ShaderSetUniformMatrixArray) {
    const DrawArgs a(argc, args);
    const RValue* array = nullptr;
    if (!ShaderBuiltin_ArrayArgument(a, &array)) return;
    ShaderBuiltin_Prepare();
    auto values = ShaderBuiltin_FirstRow<float>(*array, [](const RValue& v) { return float(as_real(v)); });
    values.resize(values.size() / 16 * 16);
    if (values.size() < 16) {
        ShaderBuiltin_Report("Illegal array count");
        return;
    }
    Shader_SetUniformMatrix(a.Int(0), int32_t(values.size() / 16), values.data());
}

BUILTIN_ROUTINE(F_ShaderIsCompiled) {
    RValue_SetReal(result, 0.0);
    if (const SShader* shader = ShaderBuiltin_Record(DrawArgs(argc, args)))
        RValue_SetReal(result, shader->failed ? 0.0 : 1.0);
}

BUILTIN_ROUTINE(F_ShadersAreSupported) {
    RValue_SetReal(result, GR_ShadersSupported() ? 1.0 : 0.0);
}

// What a script texture value stands for on a texture stage: a texture id or a page entry with a
// valid texture gives that texture; -1 and any other small number give none. `known` is false
// for a value that names nothing (a page entry without a valid texture, or no entry at all).
STexture* ShaderBuiltin_StageTexture(int64_t value, bool* known) {
    *known = true;
    const TextureValue resolved = GR_TextureValue_Resolve(value);
    if (resolved.kind == TextureValueKind::Texture) return GR_Texture_Get(resolved.texture);
    if (resolved.kind == TextureValueKind::PageEntry) {
        if (GR_Texture_Exists(resolved.texture)) return GR_Texture_Get(resolved.texture);
        *known = false;
        return nullptr;
    }
    if (value == -1 || (value >= 0 && value < GR_Texture_SlotCount())) return nullptr;
    *known = false;
    return nullptr;
}

BUILTIN_ROUTINE(F_TextureSetStage) {
    const DrawArgs a(argc, args);
    GR_Batch_Flush();
    bool known = false;
    STexture* texture = ShaderBuiltin_StageTexture(a.Texture(1), &known);
    if (known) GR_Tex_Bind(a.Int(0), texture);
}

// 1 / the device texture's width or height, 1 when the value names none.
void ShaderBuiltin_Texel(RValue& result, int argc, RValue* args, bool width) {
    const TextureValue resolved = GR_TextureValue_Resolve(DrawArgs(argc, args).Texture(0));
    const bool named = resolved.kind == TextureValueKind::Texture || resolved.kind == TextureValueKind::PageEntry;
    const STextureEntry* entry = named ? GR_Texture_Entry(resolved.texture) : nullptr;
    RValue_SetReal(result, entry ? (width ? entry->texel_width : entry->texel_height) : 1.0);
}

BUILTIN_ROUTINE(F_TextureGetTexelWidth) {
    ShaderBuiltin_Texel(result, argc, args, true);
}

BUILTIN_ROUTINE(F_TextureGetTexelHeight) {
    ShaderBuiltin_Texel(result, argc, args, false);
}

const BuiltinImpl kShaderBuiltins[] = {
    {"shader_set", F_ShaderSet},
    {"shader_reset", F_ShaderReset},
    {"shader_current", F_ShaderCurrent},
    {"shader_get_uniform", F_ShaderGetUniform},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex},
    {"shader_set_uniform_i", F_ShaderSetUniformI},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray},
    {"shader_set_uniform_f", F_ShaderSetUniformF},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray},
    {"shader_is_compiled", F_ShaderIsCompiled},
    {"shaders_are_supported", F_ShadersAreSupported},
    {"texture_set_stage", F_TextureSetStage},
    {"texture_get_texel_width", F_TextureGetTexelWidth},
    {"texture_get_texel_height", F_TextureGetTexelHeight},
};

} // namespace

BuiltinImplList Shader_Builtins() {
    return MakeBuiltinImplList(kShaderBuiltins);
}
