/*
 * Forwards file requests to the hook table and turns a missing table, routine or name into a plain
 * failure result. The table is fetched anew at each use, so hooks installed later take effect at
 * once. Blocks returned by the read routines pass to the caller, who frees them.
 */
#include "ds/Stream_FileAccess.h"

#include "ds/Ds_Hooks.h"

namespace {
const DsFileAccess* Files() {
    return Ds_Hooks().files;
}
} // namespace

void* DsFiles_ReadSaveOrBundle(const char* name, int* size) {
    *size = 0;
    if (Files() == nullptr || name == nullptr) return nullptr;
    void* block = nullptr;
    int length = 0;
    // The choice rests on existence, not on a successful read: a save file that exists but gives
    // null is not replaced by the game folder's copy. If either save routine is missing, the game
    // folder is tried.
    if (Files()->SaveFileExists != nullptr && Files()->ReadSaveFile != nullptr && Files()->SaveFileExists(name)) {
        block = Files()->ReadSaveFile(name, &length);
    } else if (Files()->BundleFileExists != nullptr && Files()->ReadBundleFile != nullptr &&
               Files()->BundleFileExists(name)) {
        block = Files()->ReadBundleFile(name, &length);
    }
    if (block == nullptr) return nullptr;
    *size = length < 0 ? 0 : length;
    return block;
}

void* DsFiles_ReadSave(const char* name, int* size) {
    *size = 0;
    if (Files() == nullptr || name == nullptr || Files()->ReadSaveFile == nullptr) return nullptr;
    int length = 0;
    void* block = Files()->ReadSaveFile(name, &length);
    if (block == nullptr) return nullptr;
    *size = length < 0 ? 0 : length;
    return block;
}

bool DsFiles_WriteSave(const char* name, const void* bytes, int length) {
    if (Files() == nullptr || Files()->WriteSaveFile == nullptr || name == nullptr) return false;
    return Files()->WriteSaveFile(name, bytes, length);
}

bool DsFiles_BundleFileExists(const char* name) {
    if (Files() == nullptr || Files()->BundleFileExists == nullptr || name == nullptr) return false;
    return Files()->BundleFileExists(name);
}

void DsFiles_AcceptSavePrefix(const char* prefix) {
    // The hook sits beside the file table, so it works without one.
    if (Ds_Hooks().acceptSavePrefix != nullptr && prefix != nullptr) Ds_Hooks().acceptSavePrefix(prefix);
}
