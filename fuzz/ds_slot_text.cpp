// cmake --preset fuzz && cmake --build --preset fuzz -j4 --target fuzz_ds_slot_text &&
// build/fuzz/fuzz/fuzz_ds_slot_text -max_total_time=120
//
// Feeds arbitrary records to the stack, queue and priority text readers. The first byte picks
// the container and the legacy flag; the rest is the binary record, turned into its hex text
// (so the fuzzer works on record bytes, not on hex digits). Whatever the bytes, reading must
// stay inside the text and allocate in proportion to it. A text that is taken writes out a
// text that is taken again, and the written text settles after two passes.
#include "Fuzz_Quiet.h"

#include "core/Memory_Manager.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string HexOf(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 15]);
    }
    return hex;
}

template <typename Container>
std::string Written(const Container& container) {
    char* text = container.WriteText();
    std::string kept = text != nullptr ? text : "";
    MEM_FREE(text);
    return kept;
}

// Reads `hex` into a new container and writes it out again; false when the text is refused.
template <typename Container>
bool Rewrite(const std::string& hex, bool legacy, std::string& written) {
    Container container;
    if (!container.ReadText(hex.c_str(), legacy)) return false;
    written = Written(container);
    return true;
}

template <typename Container>
void RoundTrip(const std::string& hex, bool legacy) {
    std::string first, second, third;
    if (!Rewrite<Container>(hex, legacy, first)) return;
    // The first passes may normalise the values: an older or legacy record can give a kind the
    // writer has no payload for (written as a bare kind word, read back as undefined). A text
    // written by the writer is always taken back, and after two passes nothing changes.
    if (!Rewrite<Container>(first, false, second)) std::abort();
    if (!Rewrite<Container>(second, false, third)) std::abort();
    if (third != second) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    // Unsupported kinds are logged once per value; the fuzzer would drown in the lines.
    Fuzz_QuietConsoles();
    const uint8_t selector = data[0];
    const std::string hex = HexOf(data + 1, size - 1);
    const bool legacy = (selector & 4) != 0;
    switch (selector & 3) {
    case 0:
        RoundTrip<CDS_Stack>(hex, legacy);
        break;
    case 1:
        RoundTrip<CDS_Queue>(hex, legacy);
        break;
    default:
        RoundTrip<CDS_Priority>(hex, legacy);
        break;
    }
    return 0;
}
