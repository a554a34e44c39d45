#include "core/Function_Args.h"
#include "core/Memory_Manager.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Json.h"
#include "ds/DS_MapSecure.h"
#include "ds/Stream_FileAccess.h"

#include "core/Function_Table.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// The secure text of the map with that id; a map that does not exist is stored empty.
std::string SecureTextOfMap(int32_t id) {
    std::string json;
    if (!JSON_MapToText(id, &json)) json = DS_SECURE_EMPTY_MAP;
    return DS_SecureEncode(json);
}

// The id of a new map from a secure text, or -1 (another machine's header, text that is not a
// JSON object).
int32_t MapFromSecureText(std::string_view secureText) {
    std::string json;
    if (!DS_SecureDecode(secureText, &json)) return -1;
    return JSON_TextToMap(json.c_str(), -1);
}

// ds_map_secure_save(map id, file name): 0 when the file was written, -1 when it was not (a
// refused name, a full disk): a save that failed must not look like one that worked.
BUILTIN_ROUTINE(F_DsMapSecureSave) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const int32_t id = ZOGetInt32(args, 0);
    const char* name = ZOGetString(args, 1);
    const std::string text = SecureTextOfMap(id);
    if (text.size() > static_cast<size_t>(INT_MAX) ||
        !DsFiles_WriteSave(name, text.data(), static_cast<int>(text.size()))) {
        RValue_SetReal(result, -1);
    }
}

// ds_map_secure_load(file name): the id of a new map, or -1.
BUILTIN_ROUTINE(F_DsMapSecureLoad) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    int size = 0;
    void* bytes = DsFiles_ReadSave(ZOGetString(args, 0), &size);
    if (bytes == nullptr) return;
    const std::string_view text(static_cast<const char*>(bytes), static_cast<size_t>(size));
    const int32_t id = MapFromSecureText(text);
    MemoryManager::Free(bytes);
    RValue_SetReal(result, id);
}

// ds_map_secure_save_buffer(map id, buffer id): what writing the text into the buffer gives
// (0, or -1 with "Illegal Buffer Index" for a buffer that does not exist).
BUILTIN_ROUTINE(F_DsMapSecureSaveBuffer) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const int32_t id = ZOGetInt32(args, 0);
    const int32_t bufferId = ZOGetInt32(args, 1);
    const std::string text = SecureTextOfMap(id);
    RValue_SetReal(result, Buffer_WriteValue(bufferId, eBuffer_Text, BufferText(text.c_str())));
}

// ds_map_secure_load_buffer(buffer id): reads the header and then the rest of the buffer from
// its position; the id of a new map, or -1 (silently for a buffer that does not exist).
BUILTIN_ROUTINE(F_DsMapSecureLoadBuffer) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    IBuffer* buffer = Buffer_Get(ZOGetInt32(args, 0));
    if (buffer == nullptr) return;
    const int size = buffer->GetSize();
    std::string text(DS_SECURE_HEADER_LENGTH, '\0');
    buffer->ReadBytes(text.data(), 1, static_cast<int>(DS_SECURE_HEADER_LENGTH));
    if (!DS_SecureHeaderMatches(text)) return;
    const int rest = size - static_cast<int>(DS_SECURE_HEADER_LENGTH);
    if (rest > 0) {
        std::vector<char> bytes(static_cast<size_t>(rest));
        const int read = buffer->ReadBytes(bytes.data(), 1, rest);
        text.append(bytes.data(), static_cast<size_t>(read > 0 ? read : 0));
    }
    RValue_SetReal(result, MapFromSecureText(text));
}

const BuiltinImpl kSecureEntries[] = {
    {"ds_map_secure_save", &F_DsMapSecureSave},
    {"ds_map_secure_load", &F_DsMapSecureLoad},
    {"ds_map_secure_save_buffer", &F_DsMapSecureSaveBuffer},
    {"ds_map_secure_load_buffer", &F_DsMapSecureLoadBuffer},
};

} // namespace

BuiltinImplList DsMapSecure_Builtins() {
    return MakeBuiltinImplList(kSecureEntries);
}
