// The save-area and game-folder file rules, as the byte stream and buffers need them.
// The platform layer's implementation is ds's hook (Ds_Hooks().files); without it (and in tests
// that install nothing) every file is missing and every write fails.
#pragma once

struct DsFileAccess {
    // Whether the name, mapped into the save area, opens for reading.
    bool (*SaveFileExists)(const char* name);
    // The whole save-area file in a new memory-manager block (caller frees), or null.
    void* (*ReadSaveFile)(const char* name, int* size);
    // Whether the name, mapped into the game folder, opens for reading.
    bool (*BundleFileExists)(const char* name);
    // The whole game-folder file in a new memory-manager block (caller frees), or null.
    void* (*ReadBundleFile)(const char* name, int* size);
    // Writes the bytes to the save-area file of the name, creating missing folders.
    bool (*WriteSaveFile)(const char* name, const void* bytes, int length);
};

// Reads a file the way every loader here does: from the save area when it exists there,
// otherwise from the game folder. Null when neither gives bytes; *size is then 0.
void* DsFiles_ReadSaveOrBundle(const char* name, int* size);

// Reads a file from the save area only. Null when it gives no bytes; *size is then 0.
void* DsFiles_ReadSave(const char* name, int* size);

// False when no file layer is installed or the write fails.
bool DsFiles_WriteSave(const char* name, const void* bytes, int length);

// Whether the name opens for reading in the game folder (false with no file layer).
bool DsFiles_BundleFileExists(const char* name);

// Paths the player picked (a save dialog's folder) are accepted for saving even outside the
// save area: every path that begins with an accepted prefix. The file layer's routine that
// keeps them is ds's hook (Ds_Hooks().acceptSavePrefix); without it the prefix is dropped.
void DsFiles_AcceptSavePrefix(const char* prefix);
