// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_json_parse && mkdir -p build/fuzz/corpus_json && build/fuzz/fuzz/fuzz_json_parse -max_total_time=120 build/fuzz/corpus_json fuzz/corpus/json_parse
//
// Feeds arbitrary bytes to the JSON reader. A text that parses is written, parsed again and
// written again: the two written texts must be equal. Then the bytes go through json_decode's
// wrapping into maps and lists, whose JSON text must parse, and the containers are dropped.
#include "ds/DS_Json.h"
#include "ds/DS_JsonText.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is a read past the allocation.
    const std::vector<char> bytes(data, data + size);
    const std::string_view text(bytes.data(), bytes.size());

    JsonNode tree;
    JsonParseError error;
    if (Json_Parse(text, &tree, &error)) {
        const std::string once = Json_ToText(tree);
        JsonNode again;
        if (!Json_Parse(once, &again)) std::abort();
        if (Json_ToText(again) != once) std::abort();
    } else if (error.offset > size) {
        std::abort();
    }

    // json_decode reads a terminated text.
    const std::string terminated(text.substr(0, text.find('\0')));
    const int32_t id = JSON_DecodeToNewMap(terminated.c_str());
    if (id >= 0) {
        std::string encoded;
        if (!JSON_MapToText(id, &encoded)) std::abort();
        JsonNode reread;
        if (!Json_Parse(encoded, &reread) || reread.kind != JsonKind::Object) std::abort();
    }
    DS_MapTable().Reset();
    DS_ListTable().Reset();
    return 0;
}
