// A chunk body under construction: little-endian bytes plus the places that must receive an
// image offset once the whole file is laid out. Builders never compute absolute offsets
// themselves; they name what a word points at and the writer fills it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gamefile {

// What a pointer word refers to. Resolved to an offset from the start of the image.
struct Ref {
    enum class Kind { None, Local, String, CodeSite, PageEntry };
    Kind kind = Kind::None;
    int section = -1;    // Local: index of the chunk in the writer
    uint32_t offset = 0; // Local: byte inside that chunk's body; CodeSite: byte inside the bytecode
    int index = 0;       // String: string number; CodeSite: code entry; PageEntry: TPAG entry

    static Ref Null() { return {}; }
    static Ref Local(int section, uint32_t offset) { return {Kind::Local, section, offset, 0}; }
    static Ref String(int index) { return {Kind::String, -1, 0, index}; }
    static Ref CodeSite(int entry, uint32_t byte) { return {Kind::CodeSite, -1, byte, entry}; }
    static Ref PageEntry(int index) { return {Kind::PageEntry, -1, 0, index}; }
};

class Blob {
public:
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void Raw(const void* data, size_t size);
    void Raw(const std::vector<uint8_t>& data) { Raw(data.data(), data.size()); }
    void Align(size_t alignment);

    // Reserves a word whose value is the image offset of `target` (0 for a null reference).
    void Pointer(const Ref& target);
    // Reserves a word at `at` whose value is (image offset of target) - (image offset of `at`).
    void RelativeAt(size_t at, const Ref& target);
    void PointerAt(size_t at, const Ref& target);

    void SetU32(size_t at, uint32_t value);
    uint32_t GetU32(size_t at) const;

    struct Fixup {
        size_t at;
        Ref target;
        bool relative;
    };
    const std::vector<Fixup>& Fixups() const { return fixups_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<Fixup> fixups_;
};

} // namespace gamefile
