// CStream: the runner's growable in-memory byte stream. Little-endian values, strings as a
// 32-bit length and their bytes, a hex text form, and views into other streams' memory.
//
// While a stream is being written, size is the allocated length (it grows ahead of the data)
// and the bytes written so far are those before the position; a stream filled from a file,
// from hex or as a view has size equal to its content. Positions are 64-bit here so that a
// position set past the end (or below 0) can never address memory outside the block: reads
// there give nothing and writes refuse. A stream holds less than 2 GiB.
#pragma once

#include <cstdint>

class CStream {
public:
    // A zero-filled block of `capacity` bytes (none for 0 or less); position 0.
    explicit CStream(int capacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Frees the stream's data (unless a view) and the stream; null is ignored.
    static void Delete(CStream* stream);
    // Unless a view: frees the data, data null, size 0. The position is kept.
    void Free();

    void SetPosition(int position); // taken unsigned, as the stream's offsets are
    int GetPosition() const { return static_cast<int>(m_Position); }
    int GetSize() const { return static_cast<int>(m_Size); }
    uint8_t* GetBuffer() const { return m_pData; }
    bool IsView() const { return m_View; }
    void SetView(bool view) { m_View = view; }
    // Takes `memory` as the data (size bytes, position 0); the view flag is left as it is, so
    // a caller lending memory sets it. Data the stream owned before is freed.
    void Attach(void* memory, int64_t size);
    // Origin 0: offset taken unsigned; 1: relative; 2: from the size. Others change nothing.
    int Seek(int offset, int16_t origin);

    // The smaller of count and the bytes left; 0 for a null destination or nothing left.
    int ReadBytes(void* destination, int count);
    // Grows the block as needed (doubling); 0 for a null source, a count of 0 or less, a
    // negative position, a view that would have to grow, or no memory.
    int WriteBytes(const void* source, int count);

    // Reads give 0 and leave the position unchanged when fewer bytes than the width remain.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);

    // A 32-bit length, then the bytes without terminator; a null text writes length 0.
    void WriteString(const char* text);
    // A new NUL-terminated memory-manager text (caller frees), or null for length 0 or when
    // the length cannot be read. A length beyond the stream's end reads what is there.
    char* ReadString();

    // Upper-case hex of the bytes before the position (a new memory-manager text), or null
    // when the position is 0.
    char* ToHex() const;
    // Replaces the content with the bytes of the text's hex pairs; pairs that are not two hex
    // digits are skipped, a last single character is ignored, an empty text changes nothing.
    void FromHex(const char* text);

    // Length 0: copies the whole source. Otherwise `length` bytes from the source's position,
    // as a view into the source's memory or as a copy; cut to what the source has left.
    // Returns the bytes taken; this stream's position ends after them.
    int64_t InitFromStream(CStream* source, int64_t length, bool asView);
    // Replaces the content with the file from offset `skip` on (save area first, then the
    // game folder); empty when the file is missing or shorter than skip. The position stays.
    void LoadFile(const char* name, int skip);

    // Rebuilds the substitution tables from the seed and maps bytes start .. start+length-1
    // (to the end for length 0 or less) through the inverse table.
    void Substitute(int seed, int start, int length);

private:
    bool Grow(int64_t needed);
    void ReleaseData();

    bool m_View = false;
    int64_t m_Size = 0;
    int64_t m_Position = 0;
    uint8_t* m_pData = nullptr;
};

// Fills the process-wide forward and inverse substitution tables from the seed.
void CStream_BuildSubstitution(int seed);
// The tables as last built (256 entries each).
const uint8_t* CStream_SubstitutionForward();
const uint8_t* CStream_SubstitutionInverse();
