// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_ds_text_read && build/fuzz/fuzz/fuzz_ds_text_read
// -max_total_time=120
//
// Feeds arbitrary text to the list and map readers (the first byte picks the legacy flag),
// then writes what was read and reads that again. A list's text is stable from its second
// writing on (an older text may hold kinds, like null, that the current one writes without a
// payload and reads back as undefined). A map's text keeps its length from its second writing
// on (the first reading may also keep equal keys of the colon form that a binary text then
// drops); its order may change, as array keys hash by their block's address.
#include "core/Memory_Manager.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"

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
    const std::string list2 = ReadThenWrite<CDS_List>(list1, false);
    if (ReadThenWrite<CDS_List>(list2, false) != list2) std::abort();

    const std::string map1 = ReadThenWrite<CDS_Map>(text, legacy);
    const std::string map2 = ReadThenWrite<CDS_Map>(map1, false);
    if (ReadThenWrite<CDS_Map>(map2, false).size() != map2.size()) std::abort();
    return 0;
}
