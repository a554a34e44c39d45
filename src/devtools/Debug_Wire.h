// The debugger link's wire values: a little-endian writer for replies and a bounded reader for
// requests.
//
// Every read of a request is bounded by the request's bytes: a read that does not fit fails,
// and once one has failed every later read of that reader fails too, so a short request ends
// the command that reads it without anything read past its end. Texts and byte runs the IDE
// sends are refused above a cap of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DebugWriter {
public:
    void U8(uint8_t value) { Raw(&value, 1); }
    void U16(uint16_t value) { Raw(&value, 2); }
    void U32(uint32_t value) { Raw(&value, 4); }
    void S32(int32_t value) { Raw(&value, 4); }
    void F32(float value) { Raw(&value, 4); }
    void F64(double value) { Raw(&value, 8); }
    void U64(uint64_t value) { Raw(&value, 8); }
    // {u32 length + 1, the bytes, a terminating zero}; a null text is written as "<null>".
    void Text(const char* text);
    void Text(const char* text, size_t length);
    // {u32 n, n bytes, zero bytes up to the next multiple of 4}.
    void ByteArray(const void* data, uint32_t size);
    void Raw(const void* data, size_t size);

    size_t Position() const { return m_bytes.size(); }
    // Overwrites 4 bytes written earlier (a count or a size known only at the end).
    void PatchU32(size_t at, uint32_t value);
    // A counted list: Begin writes a placeholder, End writes the count into it.
    size_t BeginCount() {
        const size_t at = Position();
        U32(0);
        return at;
    }
    void EndCount(size_t at, uint32_t count) { PatchU32(at, count); }

    const uint8_t* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }
    size_t Capacity() const { return m_bytes.capacity(); }
    // Empties the reply; the block is kept unless it grew past `keep` bytes.
    void Clear(size_t keep = 1 << 20);

private:
    std::vector<uint8_t> m_bytes;
};

class DebugReader {
public:
    DebugReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool U8(uint8_t* out) { return Read(out, 1); }
    bool U32(uint32_t* out) { return Read(out, 4); }
    bool S32(int32_t* out) { return Read(out, 4); }
    bool U64(uint64_t* out) { return Read(out, 8); }
    bool F64(double* out) { return Read(out, 8); }
    // {u32 n, n bytes}; the text ends at its first zero byte. Fails for n above `cap`.
    bool Text(std::string* out, uint32_t cap);
    // n bytes into `out`.
    bool Bytes(std::vector<uint8_t>* out, uint32_t n);
    bool Skip(size_t n);

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_ok ? m_size - m_at : 0; }
    size_t Offset() const { return m_at; }
    // A count of records of at least `recordBytes` bytes each: fails when the request cannot
    // hold that many (so a forged count never drives a long loop or a large allocation).
    bool Count(uint32_t count, size_t recordBytes);

private:
    bool Read(void* out, size_t n);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};
