// Shared by the files of the buffer built-ins.
#pragma once

#include "core/Value_RValue.h"

class CInstance;

// The vertex-buffer built-ins.
void F_BUFFER_Create_From_Vertex_Buffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BUFFER_Create_From_Vertex_Buffer_Ext(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BUFFER_Copy_From_Vertex_Buffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
