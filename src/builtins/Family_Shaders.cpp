// The shader family: choosing shaders, uniforms, samplers and texture stages.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// shader_set_uniform_i and shader_set_uniform_f take FUNCTION_ANY_ARGS, so they accept a varying
// argument count, while their array and matrix forms have fixed counts. The third field is 0 in
// every row.
const FamilyRow kShadersRows[] = {
    {"shader_set", 1, 0},
    {"shader_reset", 0, 0},
    {"shader_current", 0, 0},
    {"shader_get_uniform", 2, 0},
    {"shader_get_sampler_index", 2, 0},
    {"shader_set_uniform_i", FUNCTION_ANY_ARGS, 0},
    {"shader_set_uniform_i_array", 2, 0},
    {"shader_set_uniform_f", FUNCTION_ANY_ARGS, 0},
    {"shader_set_uniform_f_array", 2, 0},
    {"shader_set_uniform_matrix", 1, 0},
    {"shader_set_uniform_matrix_array", 2, 0},
    {"shader_is_compiled", 1, 0},
    {"shaders_are_supported", 0, 0},
    {"texture_set_stage", 2, 0},
    {"texture_get_texel_width", 1, 0},
    {"texture_get_texel_height", 1, 0},
};
} // namespace

FamilyTable Family_Shaders() {
    return MakeFamilyTable("Shaders", kShadersRows);
}
