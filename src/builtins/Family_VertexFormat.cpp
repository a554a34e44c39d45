// The vertex format family.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// Both spellings, colour and color, textcoord and texcoord, have rows of their own, so each name
// is registered separately. Only the custom attribute and the delete take arguments.
const FamilyRow kVertexFormatRows[] = {
    {"vertex_format_begin", 0, 0},           {"vertex_format_add_position", 0, 0},
    {"vertex_format_add_position_3d", 0, 0}, {"vertex_format_add_normal", 0, 0},
    {"vertex_format_add_colour", 0, 0},      {"vertex_format_add_color", 0, 0},
    {"vertex_format_add_textcoord", 0, 0},   {"vertex_format_add_texcoord", 0, 0},
    {"vertex_format_add_custom", 2, 0},      {"vertex_format_end", 0, 0},
    {"vertex_format_delete", 1, 0},
};
} // namespace

FamilyTable Family_VertexFormat() {
    return MakeFamilyTable("VertexFormat", kVertexFormatRows);
}
