// The vertex-format and vertex-buffer built-ins.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList VertexFormat_Builtins(); // vertex_format_*
BuiltinImplList Vertex_Builtins();       // vertex_create_buffer .. vertex_create_buffer_from_buffer_ext

// Release mode: with `checked` false the writers, vertex_submit and vertex_freeze are replaced
// in the function table by forms that skip the argument checks and messages (they still ignore
// ids that name no buffer in the right state); true puts the checked forms back.
void Vertex_SetChecked(bool checked);
