// The vertex buffer family: creating, writing, freezing and submitting vertex buffers.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// Twenty-three rows, all with 0 in the third field. vertex_colour and vertex_color are both listed
// with three arguments; each floatN writer takes N + 1 arguments, so vertex_float1 takes 2 and
// vertex_float4 takes 5, as does vertex_ubyte4.
const FamilyRow kVertexRows[] = {
    {"vertex_create_buffer", 0, 0},
    {"vertex_create_buffer_ext", 1, 0},
    {"vertex_delete_buffer", 1, 0},
    {"vertex_begin", 2, 0},
    {"vertex_end", 1, 0},
    {"vertex_position", 3, 0},
    {"vertex_position_3d", 4, 0},
    {"vertex_colour", 3, 0},
    {"vertex_color", 3, 0},
    {"vertex_argb", 2, 0},
    {"vertex_texcoord", 3, 0},
    {"vertex_normal", 4, 0},
    {"vertex_float1", 2, 0},
    {"vertex_float2", 3, 0},
    {"vertex_float3", 4, 0},
    {"vertex_float4", 5, 0},
    {"vertex_ubyte4", 5, 0},
    {"vertex_submit", 3, 0},
    {"vertex_freeze", 1, 0},
    {"vertex_get_number", 1, 0},
    {"vertex_get_buffer_size", 1, 0},
    {"vertex_create_buffer_from_buffer", 2, 0},
    {"vertex_create_buffer_from_buffer_ext", 4, 0},
};
} // namespace

FamilyTable Family_Vertex() {
    return MakeFamilyTable("Vertex", kVertexRows);
}
