// Typed reading and writing of saved-game records over a buffer: the value serialisation's
// stream (s32, f64, u64 and texts through the buffer's typed writes and reads) and small record
// writers and readers of s32, u32, f32, f64, flags and texts.
//
// Every read is checked: the reader's `ok` turns false at the first read that fails (the data
// ran out or a text has no terminator), and later reads give 0 or an empty text without reading,
// so a record read from damaged data stops at its first fault.
#pragma once

#include "core/Memory_Manager.h"
#include "core/Value_Serialise.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Value.h"

#include <cstdint>
#include <string>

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
