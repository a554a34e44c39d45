// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_json_parse && mkdir -p build/fuzz/corpus_json &&
// build/fuzz/fuzz/fuzz_json_parse -max_total_time=120 build/fuzz/corpus_json fuzz/corpus/json_parse
//
// Feeds arbitrary bytes to json_decode's conversion: the text is wrapped and parsed by json-c,
// and the object becomes maps and lists. A map that comes out is encoded; its text must parse
// back into an object with a member for every key and read into a new map again.
// The bytes are also read as a plain object into a new map (the secure map files' path).
#include "ds/DS_Json.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The conversions read terminated texts.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text(bytes.c_str());

    const int32_t id = JSON_DecodeToNewMap(text.c_str());
    if (id >= 0) {
        std::string once;
        if (!JSON_MapToText(id, &once)) std::abort();
        // Every key of a decoded map is a string, so each one is a member of the text.
        const JsonTree reread(json_tokener_parse(once.c_str()));
        if (!json_object_is_type(reread.get(), json_type_object)) std::abort();
        if (static_cast<int>(json_object_object_length(reread.get())) != DS_MapTable().Get(id)->Size()) std::abort();
        if (JSON_TextToMap(once.c_str(), -1) < 0) std::abort();
    }
    JSON_TextToMap(text.c_str(), -1);
    DS_MapTable().Reset();
    DS_ListTable().Reset();
    return 0;
}
