// The d3d_model_* built-ins of version-1 games: models are created, given commands, saved to and
// loaded from files in the save area (or the game folder) and binary buffers, and drawn. An id
// that names no model is ignored; nothing here reports an error.
#include "builtins/Builtin_D3D.h"

#include "core/Console_Output.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "ds/Buffer_Table.h"
#include "gfx/GR_Model.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

CModel3D* ModelArg(int argc, RValue* args) {
    return argc > 0 ? Model3D_Get(ZOGetInt32(args, 0)) : nullptr;
}

BUILTIN_ROUTINE(F_Create) {
    RValue_SetReal(result, Model3D_Create());
}

BUILTIN_ROUTINE(F_Destroy) {
    if (argc > 0) Model3D_Destroy(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_ModelClear) {
    if (CModel3D* model = ModelArg(argc, args)) model->Clear();
}

// The path of a model file to read: the save area first, then the game folder; "" when neither
// has it.
std::string ModelFilePath(const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(name);
    return "";
}

BUILTIN_ROUTINE(F_Load) {
    CModel3D* model = ModelArg(argc, args);
    const char* name = argc > 1 ? ZOGetString(args, 1) : nullptr;
    if (!model || !name) return;
    const std::string path = ModelFilePath(name);
    if (path.empty()) {
        RValue_SetReal(result, 0.0);
        if (g_DebugConsole) g_DebugConsole->Output("d3d_model_load - unable to find file %s\n", name);
        return;
    }
    // The file was there: 1, whatever the reading gives.
    RValue_SetReal(result, 1.0);
    int size = 0;
    auto* bytes = static_cast<uint8_t*>(LoadSave_ReadFile(path.c_str(), &size));
    model->Parse(bytes, bytes ? size_t(size) : 0);
    MEM_FREE(bytes);
}

BUILTIN_ROUTINE(F_LoadBuffer) {
    if (g_DebugConsole) g_DebugConsole->Output("Calling d3d_model_load_buffer\n");
    CModel3D* model = ModelArg(argc, args);
    if (!model) return;
    IBuffer* buffer = argc > 1 ? Buffer_Get(ZOGetInt32(args, 1)) : nullptr;
    if (!buffer) {
        model->Clear();
        return;
    }
    model->Parse(buffer->GetData(), size_t(std::max(buffer->GetUsedSize(), 0)));
}

BUILTIN_ROUTINE(F_Save) {
    CModel3D* model = ModelArg(argc, args);
    const char* name = argc > 1 ? ZOGetString(args, 1) : nullptr;
    if (!model || !name) return;
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) return;
    File_CreateParentFolders(path.c_str());
    std::FILE* file = LoadSave_fopen(path.c_str(), "wb");
    if (!file) return;
    for (const std::string& line : model->TextLines(true)) std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

BUILTIN_ROUTINE(F_SaveBuffer) {
    CModel3D* model = ModelArg(argc, args);
    IBuffer* buffer = argc > 1 ? Buffer_Get(ZOGetInt32(args, 1)) : nullptr;
    if (!model || !buffer) return;
    for (const std::string& line : model->TextLines(false)) buffer->WriteString(line.c_str());
    buffer->Seek(0, 0);
}

BUILTIN_ROUTINE(F_Draw) {
    CModel3D* model = ModelArg(argc, args);
    if (!model || argc < 5) return;
    model->Draw(ZOGetFloat(args, 1), ZOGetFloat(args, 2), ZOGetFloat(args, 3), int64_t(ZOGetPtrOrInt(args, 4)));
}

// --- commands -------------------------------------------------------------------------------------------

// A command's arguments after the model id: each read as a float, or as an integer (a bool for
// the closed flag of cylinders and cones) where the command holds one.
template <int32_t Kind, int32_t Count>
BUILTIN_ROUTINE(F_AddCommand) {
    CModel3D* model = ModelArg(argc, args);
    if (!model) return;
    SModelCommand command;
    command.kind = Kind;
    if constexpr (Kind == kModelPrimBegin) {
        // The primitive kind is read as an integer and kept as a float number.
        command.values[0].number = float(argc > 1 ? ZOGetInt32(args, 1) : 0);
        model->AddCommand(command);
        return;
    }
    for (int32_t i = 0; i < Count && i + 1 < argc; ++i) {
        if (!ModelCommand_IsInteger(Kind, i))
            command.values[i].number = ZOGetFloat(args, i + 1);
        else if ((Kind == kModelCylinder || Kind == kModelCone) && i == 8)
            command.values[i].integer = ZOGetBool(args, i + 1) ? 1 : 0;
        else
            command.values[i].integer = ZOGetInt32(args, i + 1);
    }
    model->AddCommand(command);
}

const BuiltinImpl kD3DModelBuiltins[] = {
    {"d3d_model_create", F_Create},
    {"d3d_model_destroy", F_Destroy},
    {"d3d_model_clear", F_ModelClear},
    {"d3d_model_load", F_Load},
    {"d3d_model_load_buffer", F_LoadBuffer},
    {"d3d_model_save", F_Save},
    {"d3d_model_save_buffer", F_SaveBuffer},
    {"d3d_model_draw", F_Draw},
    {"d3d_model_primitive_begin", F_AddCommand<kModelPrimBegin, 1>},
    {"d3d_model_primitive_end", F_AddCommand<kModelPrimEnd, 0>},
    {"d3d_model_vertex", F_AddCommand<kModelVertex, 3>},
    {"d3d_model_vertex_color", F_AddCommand<kModelVertexColour, 5>},
    {"d3d_model_vertex_colour", F_AddCommand<kModelVertexColour, 5>},
    {"d3d_model_vertex_texture", F_AddCommand<kModelVertexTexture, 5>},
    {"d3d_model_vertex_texture_color", F_AddCommand<kModelVertexTextureColour, 7>},
    {"d3d_model_vertex_texture_colour", F_AddCommand<kModelVertexTextureColour, 7>},
    {"d3d_model_vertex_normal", F_AddCommand<kModelVertexNormal, 6>},
    {"d3d_model_vertex_normal_color", F_AddCommand<kModelVertexNormalColour, 8>},
    {"d3d_model_vertex_normal_colour", F_AddCommand<kModelVertexNormalColour, 8>},
    {"d3d_model_vertex_normal_texture", F_AddCommand<kModelVertexNormalTexture, 8>},
    {"d3d_model_vertex_normal_texture_color", F_AddCommand<kModelVertexNormalTextureColour, 10>},
    {"d3d_model_vertex_normal_texture_colour", F_AddCommand<kModelVertexNormalTextureColour, 10>},
    {"d3d_model_block", F_AddCommand<kModelBlock, 8>},
    {"d3d_model_cylinder", F_AddCommand<kModelCylinder, 10>},
    {"d3d_model_cone", F_AddCommand<kModelCone, 10>},
    {"d3d_model_ellipsoid", F_AddCommand<kModelEllipsoid, 9>},
    {"d3d_model_wall", F_AddCommand<kModelWall, 8>},
    {"d3d_model_floor", F_AddCommand<kModelFloor, 8>},
};

} // namespace

BuiltinImplList D3DModel_Builtins() {
    return MakeBuiltinImplList(kD3DModelBuiltins);
}
