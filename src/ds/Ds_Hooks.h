// What a higher folder gives ds at run time. app/ fills `surfaces` and `vertices` at start-up
// (Main_InstallGraphicsRunHooks, from Main_InstallProcessWiring). Set later by the folders that
// own them: `files` and `acceptSavePrefix` by platform's LoadSave_InstallDsFiles (from
// Main_StartFiles) at each load's first pass, after the header; `jsonObjectConverter` by
// scriptobjects' JS_SetScriptObjectMode at each load, set in script-object mode and taken away
// without it. Null entries: no surface and no vertex buffer exists, every file is missing and
// every write fails, a picked save prefix is dropped, script objects have no JSON form.
#pragma once

#include "ds/Buffer_Graphics.h"
#include "ds/Stream_FileAccess.h"

struct RValue;
struct json_object;

struct DsHooks {
    // The graphics layer's surfaces and script vertex buffers (the tables outlive their use).
    const BufferSurfaceAccess* surfaces;
    const BufferVertexAccess* vertices;
    // The save-area and game-folder file rules (the table outlives its use).
    const DsFileAccess* files;
    // Keeps a path the player picked (a save dialog's folder) as accepted for saving.
    void (*acceptSavePrefix)(const char* prefix);
    // The JSON form of a value of the script-object kind (6).
    bool (*jsonObjectConverter)(const RValue& value, json_object** out, int depth);
};

namespace ds_hooks_detail {
// The one table, read through Ds_Hooks() (inline: some entries are read on hot paths).
inline constinit DsHooks g_table{};
} // namespace ds_hooks_detail

inline const DsHooks& Ds_Hooks() {
    return ds_hooks_detail::g_table;
}
void Ds_SetHooks(const DsHooks& hooks);
