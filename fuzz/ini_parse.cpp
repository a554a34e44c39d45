// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_ini_parse && build/fuzz/fuzz/fuzz_ini_parse
// -max_total_time=120
//
// Feeds arbitrary bytes to the ini parser, then reads back every key it found, writes the
// text, parses that again and checks the round trip keeps every section and key (in reverse
// order, as writing and reading reverses lists). Values holding a quote, CR or LF are not
// escaped when written, so the round trip is only checked for files without them.
#include "platform/Platform_Ini.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is a read past the allocation.
    const std::vector<char> bytes(data, data + size);
    IniFile ini;
    ini.OpenFromString(std::string_view(bytes.data(), bytes.size()));

    bool plain = true;
    size_t keys = 0;
    for (const IniSection& section : ini.Sections()) {
        if (section.name.find_first_of("]") != std::string::npos) std::abort();
        for (const IniKey& key : section.keys) {
            ++keys;
            (void)ini.ReadString(section.name, key.name, nullptr);
            (void)ini.ReadInt(section.name, key.name, 0);
            const std::string all = section.name + key.name + key.value;
            if (all.find_first_of("\"\r\n=[]#;' \t\xEF") != std::string::npos) plain = false;
            if (key.name.empty() || key.value.empty()) plain = false;
        }
        if (section.name.empty()) plain = false;
    }
    const std::string text = ini.Write();
    if (static_cast<size_t>(ini.TextLength()) != text.size()) std::abort();

    if (plain) {
        IniFile again;
        again.OpenFromString(text);
        size_t again_keys = 0;
        for (const IniSection& section : again.Sections()) again_keys += section.keys.size();
        if (again_keys != keys || again.Sections().size() != ini.Sections().size()) std::abort();
        IniFile third;
        third.OpenFromString(again.Write());
        if (third.Write() != text) std::abort();
    }

    ini.WriteString("A", "k", "v");
    (void)ini.DeleteKey("A", "k");
    (void)ini.DeleteSection("A");
    return 0;
}
