// Typed reading and writing of saved-game records over a buffer: the value serialisation's
// stream (s32, f64, u64 and texts through the buffer's typed writes and reads) and small record
// writers and readers of s32, u32, f32, f64, flags and texts.
//
// Every read is checked: the reader's `ok` turns false at the first read that fails (the data
// ran out or a text has no terminator), and later reads give 0 or an empty text without reading,
// so a record read from damaged data stops at its first fault.
//
// A record whose two directions are the same fields is described once, as a template over an
// archive that lists the fields in saved order (`a.S32(r.id); a.F32(r.x); a.Flag(r.visible)`):
// the writing archive writes each field, the reading archive reads into it, so a field or an
// order cannot differ between the two. Each call names the saved type and its conversion; the
// reading archive takes the field by reference to that type, so a description naming a type that
// is not the field's does not compile. What a record does beyond its fields (counts, lists,
// buffers, ids mapped on reading) stays explicit beside its description, on the record writer
// and reader the archives are made over.
#pragma once

#include "core/Memory_Manager.h"
#include "core/Value_Serialise.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Value.h"
#include "world/Collision_Shape.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class BufferValueStream final : public IValueStream {
public:
    explicit BufferValueStream(IBuffer* buffer) : m_buffer(buffer) {}
    bool WriteS32(int32_t n) override { return m_buffer->Write(eBuffer_S32, BufferNumber(n)) == kBufferOk; }
    bool WriteF64(double n) override { return m_buffer->Write(eBuffer_F64, BufferNumber(n)) == kBufferOk; }
    bool WriteU64(uint64_t n) override {
        return m_buffer->Write(eBuffer_U64, BufferInteger64(static_cast<int64_t>(n))) == kBufferOk;
    }
    bool WriteString(const char* text) override {
        return m_buffer->Write(eBuffer_String, BufferText(text != nullptr ? text : "\x04")) == kBufferOk;
    }
    bool ReadS32(int32_t& n) override {
        BufferValueOut out;
        if (m_buffer->Read(eBuffer_S32, out) != kBufferOk) return false;
        n = static_cast<int32_t>(out.number);
        return true;
    }
    bool ReadF64(double& n) override {
        BufferValueOut out;
        if (m_buffer->Read(eBuffer_F64, out) != kBufferOk) return false;
        n = out.number;
        return true;
    }
    bool ReadU64(uint64_t& n) override {
        BufferValueOut out;
        if (m_buffer->Read(eBuffer_U64, out) != kBufferOk) return false;
        n = out.kind == BufferValueOut::Kind::Int64 ? static_cast<uint64_t>(out.integer)
                                                    : static_cast<uint64_t>(out.number);
        return true;
    }
    char* ReadString() override { return m_buffer->ReadString(); }
    size_t BytesLeft() const override {
        int left = m_buffer->GetUsedSize() - m_buffer->GetPosition();
        return left > 0 ? static_cast<size_t>(left) : 0;
    }

private:
    IBuffer* m_buffer;
};

class RecordWriter {
public:
    explicit RecordWriter(IBuffer* buffer) : m_buffer(buffer) {}
    void S32(int32_t v) { m_buffer->Write(eBuffer_S32, BufferNumber(v)); }
    void U32(uint32_t v) { m_buffer->Write(eBuffer_U32, BufferInteger64(v)); }
    void S16(int16_t v) { m_buffer->Write(eBuffer_S16, BufferNumber(v)); }
    void F32(float v) { m_buffer->Write(eBuffer_F32, BufferNumber(v)); }
    void F64(double v) { m_buffer->Write(eBuffer_F64, BufferNumber(v)); }
    void Flag(bool v) { S32(v ? 1 : 0); }
    // A text and its terminator; an absent text is written as the empty text.
    void Text(const char* text) { m_buffer->Write(eBuffer_String, BufferText(text != nullptr ? text : "")); }
    void Text(const std::string& text) { Text(text.c_str()); }

private:
    IBuffer* m_buffer;
};

class RecordReader {
public:
    explicit RecordReader(IBuffer* buffer) : m_buffer(buffer) {}
    bool ok = true;
    int32_t S32() { return static_cast<int32_t>(Number(eBuffer_S32)); }
    int16_t S16() { return static_cast<int16_t>(Number(eBuffer_S16)); }
    uint32_t U32() {
        BufferValueOut out;
        if (!Read(eBuffer_U32, out)) return 0;
        return out.kind == BufferValueOut::Kind::Int64 ? static_cast<uint32_t>(out.integer)
                                                       : static_cast<uint32_t>(out.number);
    }
    float F32() { return static_cast<float>(Number(eBuffer_F32)); }
    double F64() { return Number(eBuffer_F64); }
    bool Flag() { return S32() != 0; }
    std::string Text() {
        if (!ok) return std::string();
        char* text = m_buffer->ReadString();
        if (text == nullptr) {
            ok = false;
            return std::string();
        }
        std::string copy(text);
        MEM_FREE(text);
        return copy;
    }
    // A count that `size` bytes per element must fit in what is left; false (and the reader
    // failed) for a negative count or one the data cannot hold.
    bool Count(int32_t count, int64_t bytesEach) {
        if (!ok) return false;
        const int64_t left = static_cast<int64_t>(m_buffer->GetUsedSize()) - m_buffer->GetPosition();
        if (count < 0 || static_cast<int64_t>(count) * bytesEach > left) ok = false;
        return ok;
    }

private:
    bool Read(int type, BufferValueOut& out) {
        if (!ok) return false;
        ok = m_buffer->Read(type, out) == kBufferOk;
        return ok;
    }
    double Number(int type) {
        BufferValueOut out;
        return Read(type, out) ? out.number : 0.0;
    }
    IBuffer* m_buffer;
};

// The text an absent text is saved as: the one-character text of the byte 4, as the buffer's
// string writer writes an absent text.
constexpr const char* kSavedAbsentText = "\x04";

// A record's description takes `const Record` when it is written and `Record` (or its staged
// form) when it is read: `RecordOf<T, Record...>` admits either.
template <typename T, typename... Records>
concept RecordOf = (std::same_as<std::remove_const_t<T>, Records> || ...);

class RecordWriteArchive {
public:
    explicit RecordWriteArchive(RecordWriter& writer) : m_w(writer) {}
    void S32(int32_t v) { m_w.S32(v); }
    void U32(uint32_t v) { m_w.U32(v); }
    void F32(float v) { m_w.F32(v); }
    void F64(double v) { m_w.F64(v); }
    void Flag(bool v) { m_w.Flag(v); }
    void Text(const std::string& v) { m_w.Text(v); }
    // An unsigned word saved as the s32 of the same bits.
    void S32Bits(uint32_t v) { m_w.S32(static_cast<int32_t>(v)); }
    // A float saved as a whole s32, truncated; it reads back as that whole number.
    void S32Truncated(float v) { m_w.S32(Collision_Truncate(v)); }
    // A text that may be absent (see kSavedAbsentText).
    void OptionalText(const char* v) { m_w.Text(v != nullptr ? v : kSavedAbsentText); }

private:
    RecordWriter& m_w;
};

class RecordReadArchive {
public:
    explicit RecordReadArchive(RecordReader& reader) : m_r(reader) {}
    void S32(int32_t& v) { v = m_r.S32(); }
    void U32(uint32_t& v) { v = m_r.U32(); }
    void F32(float& v) { v = m_r.F32(); }
    void F64(double& v) { v = m_r.F64(); }
    // Set when the saved s32 is not 0; the field is a bool or a byte flag.
    template <typename Field>
    void Flag(Field& v) {
        v = m_r.Flag();
    }
    void Text(std::string& v) { v = m_r.Text(); }
    void S32Bits(uint32_t& v) { v = static_cast<uint32_t>(m_r.S32()); }
    void S32Truncated(float& v) { v = static_cast<float>(m_r.S32()); }
    void OptionalText(std::optional<std::string>& v) {
        std::string text = m_r.Text();
        if (!m_r.ok || text == kSavedAbsentText) {
            v.reset();
        } else {
            v = std::move(text);
        }
    }
    // The reader's state, for what a record reads beside its fields.
    bool Ok() const { return m_r.ok; }
    void Fail() { m_r.ok = false; }
    bool Count(int32_t count, int64_t bytesEach) { return m_r.Count(count, bytesEach); }

private:
    RecordReader& m_r;
};
