// Binary form of values, as saved into buffers (game saves, ds containers).
//
// A value is its kind word as s32 (marks included), then by the kind (marks masked
// off): number and bool an f64; string the text and a zero byte; array the row count,
// then per row its length and its elements; ptr and int64 a u64; int32 an s32; other
// kinds nothing more. A marked number (a ds_map or ds_list id) keeps its number.
//
// Reading checks every count against the bytes left and the nesting depth, and fails
// cleanly (false, the value left undefined) on truncated or malformed input.
#pragma once

#include "core/Value_RValue.h"

#include <cstddef>
#include <cstdint>

// The typed stream values are written to and read from: the buffer data types s32 (6),
// f64 (9), string (11) and u64 (12), little-endian. Buffers implement it.
class IValueStream {
public:
    virtual ~IValueStream() = default;
    virtual bool WriteS32(int32_t n) = 0;
    virtual bool WriteF64(double n) = 0;
    virtual bool WriteU64(uint64_t n) = 0;
    // The text and a zero byte; a null text is written as the one-byte text 0x04.
    virtual bool WriteString(const char* text) = 0;
    virtual bool ReadS32(int32_t& n) = 0;
    virtual bool ReadF64(double& n) = 0;
    virtual bool ReadU64(uint64_t& n) = 0;
    // A new memory-manager copy of the next zero-terminated text; null when none is left.
    virtual char* ReadString() = 0;
    // Bytes left to read (an upper bound on what the rest of the input can hold).
    virtual size_t BytesLeft() const = 0;
};

// A stream over a growing block it owns (writing), or over given bytes (reading).
class ValueByteStream final : public IValueStream {
public:
    ValueByteStream() = default;
    ValueByteStream(const void* data, size_t size);
    ~ValueByteStream() override;
    ValueByteStream(const ValueByteStream&) = delete;
    ValueByteStream& operator=(const ValueByteStream&) = delete;

    bool WriteS32(int32_t n) override;
    bool WriteF64(double n) override;
    bool WriteU64(uint64_t n) override;
    bool WriteString(const char* text) override;
    bool ReadS32(int32_t& n) override;
    bool ReadF64(double& n) override;
    bool ReadU64(uint64_t& n) override;
    char* ReadString() override;
    size_t BytesLeft() const override { return size_ - position_; }

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    bool WriteBytes(const void* bytes, size_t length);
    bool ReadBytes(void* bytes, size_t length);

    uint8_t* owned_ = nullptr; // the written block (memory manager)
    size_t capacity_ = 0;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0; // read position
};

// Deepest array nesting a read accepts.
constexpr int VALUE_SERIALISE_MAX_DEPTH = 256;

// Writes the value. An array met again inside itself is written as an array with no
// rows, so the output is finite. False when the stream refused a write.
bool RValue_Serialise(const RValue& value, IValueStream& stream);
// Releases the value and reads one value into it. False on truncated or malformed input
// (unknown kind, counts the input cannot hold, nesting too deep); the value is then
// left undefined.
bool RValue_DeSerialise(RValue& value, IValueStream& stream);
