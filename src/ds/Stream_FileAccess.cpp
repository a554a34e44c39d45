#include "ds/Stream_FileAccess.h"

namespace {
const DsFileAccess* s_access = nullptr;
DsAcceptSavePrefix s_acceptPrefix = nullptr;
} // namespace

void DsFiles_Install(const DsFileAccess* access) {
    s_access = access;
}

void* DsFiles_ReadSaveOrBundle(const char* name, int* size) {
    *size = 0;
    if (s_access == nullptr || name == nullptr) return nullptr;
    void* block = nullptr;
    int length = 0;
    if (s_access->SaveFileExists != nullptr && s_access->ReadSaveFile != nullptr && s_access->SaveFileExists(name)) {
        block = s_access->ReadSaveFile(name, &length);
    } else if (s_access->BundleFileExists != nullptr && s_access->ReadBundleFile != nullptr &&
               s_access->BundleFileExists(name)) {
        block = s_access->ReadBundleFile(name, &length);
    }
    if (block == nullptr) return nullptr;
    *size = length < 0 ? 0 : length;
    return block;
}

void* DsFiles_ReadSave(const char* name, int* size) {
    *size = 0;
    if (s_access == nullptr || name == nullptr || s_access->ReadSaveFile == nullptr) return nullptr;
    int length = 0;
    void* block = s_access->ReadSaveFile(name, &length);
    if (block == nullptr) return nullptr;
    *size = length < 0 ? 0 : length;
    return block;
}

bool DsFiles_WriteSave(const char* name, const void* bytes, int length) {
    if (s_access == nullptr || s_access->WriteSaveFile == nullptr || name == nullptr) return false;
    return s_access->WriteSaveFile(name, bytes, length);
}

bool DsFiles_BundleFileExists(const char* name) {
    if (s_access == nullptr || s_access->BundleFileExists == nullptr || name == nullptr) return false;
    return s_access->BundleFileExists(name);
}

void DsFiles_InstallSavePrefixHook(DsAcceptSavePrefix accept) {
    s_acceptPrefix = accept;
}

void DsFiles_AcceptSavePrefix(const char* prefix) {
    if (s_acceptPrefix != nullptr && prefix != nullptr) s_acceptPrefix(prefix);
}
