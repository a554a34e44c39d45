// Whole-region operations of buffers: digests, base64, files and compression.
#include "ds/Buffer_Object.h"

#include "core/Memory_Manager.h"
#include "core/Support_Base64.h"
#include "core/Support_Md5.h"
#include "ds/Digest_Sha1.h"
#include "ds/Stream_Compress.h"
#include "ds/Stream_FileAccess.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {
// Null until Buffer_InstallCodecs is called; the base64 methods test both the table and the entry
// they need before calling through it.
const BufferCodecs* s_codecs = nullptr;

// The context must be the SHA1Context that SHA1 passes along with this callback, since the cast is
// unchecked.
void FeedSha1(void* context, const uint8_t* bytes, int count) {
    SHA1_Update(static_cast<SHA1Context*>(context), bytes, static_cast<size_t>(count));
}

void FeedMd5(void* context, const uint8_t* bytes, int count) {
    MD5_Update(static_cast<MD5Context*>(context), bytes, static_cast<size_t>(count));
}

// A negative count becomes 0 here; cast straight to size_t it would turn into a huge length.
void RuntimeEncode(const uint8_t* bytes, int count, char* text) {
    Base64_Encode(bytes, count > 0 ? static_cast<size_t>(count) : 0, text);
}

void RuntimeDecode(const char* text, int capacity, uint8_t* bytes, bool terminate) {
    Base64_Decode(text, capacity, bytes, terminate);
}

const BufferCodecs kRuntimeCodecs = {RuntimeEncode, RuntimeDecode};
} // namespace

// Keeps the pointer, not a copy, so the table must stay alive while it is installed. Passing null
// turns the base64 methods off again.
void Buffer_InstallCodecs(const BufferCodecs* codecs) {
    s_codecs = codecs;
}

const BufferCodecs* Buffer_RuntimeCodecs() {
    return &kRuntimeCodecs;
}

bool IBuffer::ForEachRegionPiece(int offset, int size, RegionFeed feed, void* context) const {
    if (m_Size <= 0 || feed == nullptr) return false;
    // A negative size means the whole block, counted from the offset.
    int64_t left = size < 0 ? m_Size : size;
    int64_t at = offset;
    if (IsWrap()) {
        // The C++ remainder keeps the sign of the offset, hence the correction: with 10 bytes,
        // offset -3 becomes 7.
        at %= m_Size;
        if (at < 0) at += m_Size;
    } else {
        // Without wrapping, the offset is held on the last byte at most and the size is cut at the
        // end: with 10 bytes, offset 8 and size 5 feed the 2 bytes at 8 and 9.
        at = std::clamp<int64_t>(at, 0, m_Size - 1);
        left = std::min<int64_t>(left, m_Size - at);
    }
    // Past the end the region goes on from the data start, so a wrap buffer can be hashed
    // across its end (and more than once over).
    while (left > 0) {
        // Wrap example with 10 bytes, offset 7 and size 15: pieces of 3, 10 and 2 bytes, the last
        // two starting at 0.
        const int64_t piece = std::min<int64_t>(left, m_Size - at);
        feed(context, m_pData + at, static_cast<int>(piece));
        left -= piece;
        at = 0;
    }
    return true;
}

void IBuffer::SHA1(BufferValueOut& out, int offset, int size) {
    SHA1Context context;
    SHA1_Init(&context);
    // An empty buffer feeds nothing and the result is ignored, so the text is then the SHA-1 of no
    // bytes, whereas MD5 returns early.
    ForEachRegionPiece(offset, size, FeedSha1, &context);
    SHA1_Final(&context);
    char text[kSHA1TextSize];
    SHA1_ToText(&context, text);
    out.SetString(text, std::strlen(text));
}

void IBuffer::MD5(BufferValueOut& out, int offset, int size) {
    if (m_Size <= 0) return;
    MD5Context context;
    MD5_Init(&context);
    ForEachRegionPiece(offset, size, FeedMd5, &context);
    MD5_Final(&context);
    static const char kHex[] = "0123456789abcdef";
    char text[33];
    for (int i = 0; i < 16; ++i) {
        // High half first, so a digest byte of 0x3f gives "3f".
        text[i * 2] = kHex[context.digest[i] >> 4];
        text[i * 2 + 1] = kHex[context.digest[i] & 15];
    }
    text[32] = '\0';
    out.SetString(text, 32);
}

void IBuffer::Base64Encode(BufferValueOut& out, int offset, int size) {
    if (s_codecs == nullptr || s_codecs->Base64Encode == nullptr) return;
    uint8_t* block = nullptr;
    int length = 0;
    CopyRegion(&block, &length, offset, size);
    // Four characters for every started group of three bytes, plus the NUL: 4 bytes need (4 + 2) /
    // 3 * 4 + 1 = 9.
    const size_t textSize = (static_cast<size_t>(length) + 2) / 3 * 4 + 1;
    char* text = static_cast<char*>(MEM_ALLOC_CLEAR(textSize));
    if (text != nullptr) {
        static const uint8_t kNothing = 0;
        // An empty region may leave the block null; the codec then gets a valid pointer with
        // length 0.
        s_codecs->Base64Encode(block != nullptr ? block : &kNothing, length, text);
        text[textSize - 1] = '\0';
        out.SetString(text, std::strlen(text));
        MEM_FREE(text);
    }
    MEM_FREE(block);
}

bool IBuffer::Base64Decode(const char* text, int destinationOffset, int count) {
    if (text == nullptr || s_codecs == nullptr || s_codecs->Base64Decode == nullptr) return false;
    // Room for the decoded bytes and a few more: the buffer receives all of it, the decoded
    // bytes followed by zeros.
    const int64_t capacity = static_cast<int64_t>(std::strlen(text)) * 3 / 4 + 4;
    if (capacity > kBufferMaxSize) return false;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(capacity)));
    if (block == nullptr) return false;
    s_codecs->Base64Decode(text, static_cast<int>(capacity), block, false);
    // The length passed is the capacity, not the decoded count, which the codec does not return.
    CopyIn(block, static_cast<int>(capacity), 0, count, destinationOffset);
    MEM_FREE(block);
    return true;
}

bool IBuffer::Save(const char* name, int offset, int size) {
    uint8_t* block = nullptr;
    int length = 0;
    CopyRegion(&block, &length, offset, size);
    static const uint8_t kNothing = 0;
    const bool written = DsFiles_WriteSave(name, block != nullptr ? block : &kNothing, length);
    MEM_FREE(block);
    return written;
}

bool IBuffer::Load(const char* name, int sourceOffset, int count, int destinationOffset) {
    // Web addresses are refused before any file lookup; the comparison is case-sensitive and looks
    // at the start of the name only.
    if (name == nullptr || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) {
        return false;
    }
    int length = 0;
    void* file = DsFiles_ReadSaveOrBundle(name, &length);
    if (file == nullptr) return false;
    // An empty file changes nothing and still counts as loaded.
    CopyIn(file, length, sourceOffset, count, destinationOffset);
    MEM_FREE(file);
    return true;
}

IBuffer* Buffer_Compress(const IBuffer* source, int offset, int size) {
    if (source == nullptr) return nullptr;
    uint8_t* block = nullptr;
    int length = 0;
    source->CopyRegion(&block, &length, offset, size);
    // No block means there is nothing to compress.
    if (block == nullptr) return nullptr;
    CStream packed(0);
    const int status = CStream_Deflate(block, length, &packed, Z_DEFAULT_COMPRESSION);
    MEM_FREE(block);
    if (status != Z_OK) return nullptr;
    auto* result = new Buffer_Standard(packed.GetPosition(), eBuffer_Grow, 1);
    // The constructor cannot return a failure, so a size that differs from the request is taken as
    // a failed allocation, before anything is copied.
    if (result->GetSize() != packed.GetPosition()) {
        delete result;
        return nullptr;
    }
    // The bytes are copied because the stream is local and ends with this function; its position
    // is the number of compressed bytes.
    std::memcpy(result->GetData(), packed.GetBuffer(), static_cast<size_t>(packed.GetPosition()));
    return result;
}

IBuffer* Buffer_Decompress(const IBuffer* source) {
    if (source == nullptr || source->GetSize() <= 0) return nullptr;
    // The buffer's bytes are read in place through a view.
    CStream packed(0);
    packed.SetView(true);
    packed.Attach(source->GetData(), source->GetSize());
    CStream unpacked(0);
    // Any status but success drops the partial output, so callers never see half-inflated data.
    if (CStream_Inflate(&packed, &unpacked) != kStreamInflateOk) return nullptr;
    auto* result = new Buffer_Standard(unpacked.GetPosition(), eBuffer_Grow, 1);
    if (result->GetSize() != unpacked.GetPosition()) {
        delete result;
        return nullptr;
    }
    // A stream that inflates to nothing gives a valid empty buffer, whose data pointer may be
    // null, so the copy is skipped.
    if (unpacked.GetPosition() > 0) {
        std::memcpy(result->GetData(), unpacked.GetBuffer(), static_cast<size_t>(unpacked.GetPosition()));
    }
    return result;
}
