// Shared by the files of the buffer built-ins.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

class CInstance;

// The vertex-buffer built-ins.
BUILTIN_ROUTINE(F_BUFFER_Create_From_Vertex_Buffer);
BUILTIN_ROUTINE(F_BUFFER_Create_From_Vertex_Buffer_Ext);
BUILTIN_ROUTINE(F_BUFFER_Copy_From_Vertex_Buffer);
