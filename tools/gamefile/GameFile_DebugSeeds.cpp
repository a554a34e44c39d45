// Writes the seed corpus of the debugger link's fuzz target (fuzz/debug_request.cpp): requests
// of every command against the target's small world, batches of several, watches and breakpoint
// conditions as code packets with variable, function, string and exit references, breakpoints
// followed by a run, and packets whose header lies about their size. Each seed is the target's
// flags byte (bit 0: the newer protocol, bit 1: run the first code entry afterwards) then
// requests {u8 command, u16 length, arguments} (command 0xFF: a whole packet).
//
//     debug_fuzz_seeds <folder>
#include "gamefile/GameFile_Bytecode.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
    Bytes& F64(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, sizeof v);
        return U64(bits);
    }
    Bytes& Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size() + 1));
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// The fuzz target's world: code entry 0 "main" (1 + scr_seven()), 1 "scr_seven"; every data
// structure and the buffer have id 0; the global array is the first handle a state reply gives.
constexpr uint64_t kMain = 1ull << 32;
constexpr uint64_t kSeven = 2ull << 32;
constexpr uint64_t kFirstValueHandle = (1ull << 63) | 1;

std::vector<uint8_t> Code(const std::string& text) {
    return gamefile::Assemble(text).bytes;
}

// {name; N code; V variable refs; F function refs; S strings; E exits}.
std::vector<uint8_t> Packet(const std::vector<uint8_t>& code, bool references) {
    Bytes p;
    p.Text("expr").U32(static_cast<uint32_t>(code.size())).Append(code);
    if (!references) return p.U32(0).U32(0).U32(0).U32(0).b;
    p.U32(2).Text("x").U32(1).U32(0).Text("missing").U32(2).U32(4).U32(0xFFFFFFF0u);
    p.U32(1).Text("scr_seven").U32(1).U32(0);
    p.U32(2).Text("a").Text("bc");
    p.U32(3).U32(4).U32(0).U32(0x7FFFFFFFu);
    return p.b;
}

struct Seed {
    std::string name;
    Bytes bytes;
    Seed& Request(uint8_t command, const Bytes& arguments) {
        bytes.U8(command)
            .U8(static_cast<uint8_t>(arguments.b.size()))
            .U8(static_cast<uint8_t>(arguments.b.size() >> 8));
        bytes.Append(arguments.b);
        return *this;
    }
};

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    auto add = [&](const char* name, uint8_t flags) -> Seed& {
        seeds.push_back({name, {}});
        seeds.back().bytes.U8(flags);
        return seeds.back();
    };
    const std::vector<uint8_t> fortyTwo = Code("push.d 42\nconv.d.v\nret.v");
    const std::vector<uint8_t> loop = Code("top:\nb top");

    add("batch_empty", 1).Request(19, Bytes().U32(0));
    add("update", 1).Request(1, Bytes().U32(5).U32(3)).Request(1, Bytes().U32(6).U32(0));
    add("update_old", 0).Request(1, Bytes().U32(5).U32(1));
    add("state_and_arrays", 1)
        .Request(11, Bytes().U32(0x7F))
        .Request(12, Bytes().U32(2).U64(kFirstValueHandle).U32(0xFFFFFFFFu).U64(kFirstValueHandle).U32(5))
        .Request(12, Bytes().U32(1).U64(kFirstValueHandle).U32(0x7FFFFFFFu));
    add("data_structures", 1)
        .Request(13,
                 Bytes().U32(3).U32(0).U32(0).U32(0xFFFFFFFFu).U32(0).U32(0).U32(100).U32(5).U32(0).U32(0xFFFFFFFFu))
        .Request(13, Bytes()
                         .U32(5)
                         .U32(5)
                         .U32(0)
                         .U32(29)
                         .U32(5)
                         .U32(0)
                         .U32(30)
                         .U32(1)
                         .U32(0)
                         .U32(0)
                         .U32(2)
                         .U32(0)
                         .U32(0)
                         .U32(3)
                         .U32(0)
                         .U32(0))
        .Request(13, Bytes().U32(2).U32(4).U32(0).U32(0xFFFFFFFFu).U32(9).U32(0).U32(0));
    add("buffers", 1).Request(16, Bytes().U32(4).U32(0).U32(0).U32(0).U32(2).U32(0).U32(0xFFFFFFFFu).U32(7).U32(0));
    add("set_entries", 1)
        .Request(17, Bytes().U32(0).U32(0).U32(5).U32(0).U32(1).Text("hi"))
        .Request(17, Bytes().U32(5).U32(0).U32(3).U32(4).U32(0).F64(2.5))
        .Request(17, Bytes().U32(1).U32(0).U32(1).U32(0).U32(0).F64(-1))
        .Request(17, Bytes().U32(5).U32(0).U32(30).U32(0).U32(0).F64(1))
        .Request(13, Bytes().U32(1).U32(0).U32(0).U32(0));
    add("watches", 1)
        .Request(10, Bytes()
                         .U32(3)
                         .U32(1)
                         .Append(Packet(fortyTwo, false))
                         .U32(2)
                         .Append(Packet(fortyTwo, true))
                         .U32(3)
                         .Append(Packet(loop, false)));
    add("breakpoint_run", 3)
        .Request(9, Bytes().U32(2).U64(kMain | 16).U32(1).U32(0).U64(kSeven).U32(1).U32(0))
        .Request(6, Bytes().U32(0));
    add("breakpoint_condition", 3)
        .Request(9, Bytes()
                        .U32(1)
                        .U64(kMain | 16)
                        .U32(1)
                        .U32(static_cast<uint32_t>(Packet(fortyTwo, true).size()))
                        .Append(Packet(fortyTwo, true)))
        .Request(9, Bytes().U32(1).U64(kMain | 12).U32(1).U32(0))
        .Request(9, Bytes().U32(1).U64(kMain | 12).U32(0).U32(0));
    add("step_over_run", 3).Request(6, Bytes().U32(1));
    // A watch with a string literal ("boss" == "boss"): its pushes marked to read the packet's
    // own string table, and one marked push naming an entry past the table's end.
    {
        const std::vector<uint8_t> compare =
            Code("push.s \"boss\"\nconv.s.v\npush.s \"boss\"\nconv.s.v\nset.v.v eq\nret.v");
        Bytes literal;
        literal.Text("name == \"boss\"").U32(static_cast<uint32_t>(compare.size())).Append(compare);
        literal.U32(0).U32(0).U32(1).Text("boss").U32(2).U32(4).U32(16);
        Bytes pastEnd;
        pastEnd.Text("past").U32(static_cast<uint32_t>(compare.size())).Append(compare);
        pastEnd.U32(0).U32(0).U32(0).U32(1).U32(16);
        add("watch_strings", 1).Request(10, Bytes().U32(2).U32(1).Append(literal.b).U32(2).Append(pastEnd.b));
    }
    // Code that holds the breakpoint word itself, as a watch.
    add("watch_break_word", 1).Request(10, Bytes().U32(1).U32(4).Append(Packet({0x00, 0x00, 0xFF, 0xFF}, false)));
    add("commands", 1)
        .Request(2, Bytes())
        .Request(3, Bytes())
        .Request(15, Bytes())
        .Request(4, Bytes())
        .Request(14, Bytes())
        .Request(5, Bytes().U32(1))
        .Request(7, Bytes().U32(2).U32(100000).U32(0xFFFFFFFFu))
        .Request(8, Bytes().U32(2).U64(kFirstValueHandle).U64(kMain))
        .Request(18, Bytes().U32(2).U32(0).U32(1).U32(0).U32(0));
    add("batch", 1)
        .Request(19, Bytes()
                         .U32(5)
                         .U32(1)
                         .U32(9)
                         .U32(1)
                         .U32(11)
                         .U32(8)
                         .U32(12)
                         .U32(1)
                         .U64(kFirstValueHandle)
                         .U32(0)
                         .U32(13)
                         .U32(1)
                         .U32(0)
                         .U32(0)
                         .U32(110)
                         .U32(16)
                         .U32(1)
                         .U32(0)
                         .U32(1));
    {
        Bytes lying;
        lying.U32(0xBE11C0DEu).U32(44).U32(0xFFFFFFF0u).U32(19).U32(2).U32(11);
        add("raw_header", 1).Request(0xFF, lying).Request(0xFF, Bytes().U32(0xBE11C0DEu).U32(44));
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const Seed& seed : Seeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(seed.bytes.b.data(), 1, seed.bytes.b.size(), file) != seed.bytes.b.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
