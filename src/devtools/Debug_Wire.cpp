/*
 * Encodes and decodes the debugger link's values. DebugWriter appends each value to one growing
 * byte vector, in the machine's byte order. DebugReader walks a request buffer it does not own,
 * using a cursor m_at and a flag m_ok. Every reader method checks the remaining bytes before
 * touching them and clears m_ok on the first failure, so every later call fails without reading.
 */
#include "devtools/Debug_Wire.h"

#include <cstring>

void DebugWriter::Raw(const void* data, size_t size) {
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void DebugWriter::Text(const char* text) {
    if (text == nullptr) text = "<null>";
    Text(text, std::strlen(text));
}

void DebugWriter::Text(const char* text, size_t length) {
    // The length includes the terminating zero, so "ab" goes out as 3, 'a', 'b', 0.
    U32(static_cast<uint32_t>(length + 1));
    Raw(text, length);
    U8(0);
}

void DebugWriter::ByteArray(const void* data, uint32_t size) {
    U32(size);
    Raw(data, size);
    static const uint8_t kZeros[4] = {};
    // Pads to a multiple of 4: size 5 gives (4 - 1) % 4 = 3 zero bytes, and size 8 gives (4 - 0) %
    // 4 = 0.
    Raw(kZeros, (4 - size % 4) % 4);
}

void DebugWriter::PatchU32(size_t at, uint32_t value) {
    // An offset whose four bytes have not all been written is ignored; the reply never grows here.
    if (at + 4 > m_bytes.size()) return;
    std::memcpy(m_bytes.data() + at, &value, 4);
}

void DebugWriter::Clear(size_t keep) {
    m_bytes.clear();
    // clear alone keeps the capacity, so a reply of ordinary size reuses its block; only a block
    // larger than keep is offered back.
    if (m_bytes.capacity() > keep) m_bytes.shrink_to_fit();
}

bool DebugReader::Read(void* out, size_t n) {
    // The test is m_size - m_at < n rather than m_at + n > m_size, so a huge n cannot wrap the
    // sum. On failure the output is zeroed, so a caller that ignores the result still sees defined
    // values.
    if (!m_ok || m_size - m_at < n) {
        m_ok = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, m_data + m_at, n);
    m_at += n;
    return true;
}

bool DebugReader::Skip(size_t n) {
    if (!m_ok || m_size - m_at < n) {
        m_ok = false;
        return false;
    }
    m_at += n;
    return true;
}

bool DebugReader::Count(uint32_t count, size_t recordBytes) {
    if (!m_ok) return false;
    // A record size of zero counts as one byte, so the count itself still has to fit in the
    // remaining bytes.
    if (recordBytes == 0) recordBytes = 1;
    if (static_cast<uint64_t>(count) * recordBytes > m_size - m_at) m_ok = false;
    return m_ok;
}

bool DebugReader::Text(std::string* out, uint32_t cap) {
    out->clear();
    uint32_t n = 0;
    if (!U32(&n)) return false;
    if (n > cap || m_size - m_at < n) {
        m_ok = false;
        return false;
    }
    const char* text = reinterpret_cast<const char*>(m_data + m_at);
    const void* zero = std::memchr(text, 0, n);
    // All n bytes are consumed, but only those before the first zero are kept; a text with no zero
    // keeps all n.
    out->assign(text, zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : n);
    m_at += n;
    return true;
}

bool DebugReader::Bytes(std::vector<uint8_t>* out, uint32_t n) {
    out->clear();
    if (!m_ok || m_size - m_at < n) {
        m_ok = false;
        return false;
    }
    out->assign(m_data + m_at, m_data + m_at + n);
    m_at += n;
    return true;
}
