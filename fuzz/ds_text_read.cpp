// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_ds_text_read && build/fuzz/fuzz/fuzz_ds_text_read -max_total_time=120
//
// Feeds arbitrary text to the list and map readers (the first byte picks the legacy flag),
// then writes what was read and reads that again: a list's text must come back unchanged; a
// map's text is stable from its second writing on (the first reading may keep equal keys of
// the colon form that a binary text then drops).
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "core/Memory_Manager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <typename Container>
std::string Write(const Container& container) {
    char* text = nullptr;
    container.WriteText(&text);
    std::string kept = text != nullptr ? text : "";
    MEM_FREE(text);
    return kept;
}

template <typename Container>
std::string ReadThenWrite(const std::string& text, bool legacy) {
    Container container;
    container.ReadText(text.c_str(), legacy);
    return Write(container);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool legacy = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string list1 = ReadThenWrite<CDS_List>(text, legacy);
    if (ReadThenWrite<CDS_List>(list1, false) != list1) std::abort();

    const std::string map1 = ReadThenWrite<CDS_Map>(text, legacy);
    const std::string map2 = ReadThenWrite<CDS_Map>(map1, false);
    if (ReadThenWrite<CDS_Map>(map2, false) != map2) std::abort();
    return 0;
}
