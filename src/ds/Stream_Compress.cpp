/*
 * Wraps zlib to move data between CStreams. CStream_Inflate and CStream_Deflate pass bytes through
 * 16384-byte stack buffers, and every zlib allocation goes through CStream_ZAlloc and
 * CStream_ZFree. ZCompressStream writes a 4-byte compressed length followed by one zlib stream.
 * ZDecompressStream reads that layout back through a view of the source, so the compressed bytes
 * are not copied.
 */
#include "ds/Stream_Compress.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"

#include <zlib.h>

#include <cstring>

namespace {
constexpr int kChunk = 16384;
} // namespace

void* CStream_ZAlloc(void*, unsigned items, unsigned size) {
    // The product is taken in 64 bits so a large items times size cannot wrap; zero or anything
    // over 31 bits gives null, which zlib reports as out of memory.
    const uint64_t bytes = uint64_t{items} * size;
    if (bytes == 0 || bytes > 0x7FFFFFFF) return nullptr;
    return MEM_ALLOC_CLEAR(static_cast<size_t>(bytes));
}

void CStream_ZFree(void*, void* block) {
    MEM_FREE(block);
}

int CStream_Inflate(CStream* source, CStream* destination) {
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    zs.zalloc = CStream_ZAlloc;
    zs.zfree = CStream_ZFree;
    int result = inflateInit(&zs);
    // An init failure returns zlib's own code, not one of the kStreamInflate values.
    if (result != Z_OK) return result;

    unsigned char input[kChunk];
    unsigned char output[kChunk];
    result = Z_OK;
    do {
        std::memset(input, 0, sizeof(input));
        std::memset(output, 0, sizeof(output));
        const int read = source->ReadBytes(input, kChunk);
        // Input that ends before Z_STREAM_END leaves the outer loop with any other result, which
        // is reported as corrupt.
        if (read <= 0) break;
        zs.next_in = input;
        zs.avail_in = static_cast<uInt>(read);
        do {
            zs.next_out = output;
            zs.avail_out = kChunk;
            result = inflate(&zs, Z_NO_FLUSH);
            if (result == Z_NEED_DICT || result == Z_STREAM_ERROR) result = Z_DATA_ERROR;
            // Z_DATA_ERROR and Z_MEM_ERROR are returned as zlib's values, -3 and -4, the same as
            // kStreamInflateCorrupt and kStreamInflateNoMemory.
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
                inflateEnd(&zs);
                return result;
            }
            const int produced = kChunk - static_cast<int>(zs.avail_out);
            if (produced > 0 && destination->WriteBytes(output, produced) != produced) {
                inflateEnd(&zs);
                return kStreamInflateTooSmall;
            }
        } while (zs.avail_out == 0 && result != Z_STREAM_END);
    } while (result != Z_STREAM_END);
    inflateEnd(&zs);
    return result == Z_STREAM_END ? kStreamInflateOk : kStreamInflateCorrupt;
}

CStream* ZDecompressStream(CStream* source) {
    if (source == nullptr) return nullptr;
    const int length = source->ReadInt32();
    if (length < 0) return nullptr;
    // The compressed block as a view: no copy. A length of 0 (which no writer produces) or
    // one past the end takes what the source has left.
    CStream* packed = new CStream(0);
    const int64_t left = source->GetSize() - static_cast<int64_t>(source->GetPosition());
    // Zero with nothing left passes -1, which InitFromStream clamps to an empty view; inflating
    // that reads nothing and fails.
    packed->InitFromStream(source, length == 0 ? (left > 0 ? left : -1) : length, true);
    // A view ends with its position after its bytes, so it is rewound before inflating.
    packed->SetPosition(0);
    g_DebugConsole->Output("ZDecompressStream %d\n", length);
    CStream* unpacked = new CStream(0);
    if (CStream_Inflate(packed, unpacked) != kStreamInflateOk) {
        CStream::Delete(packed);
        CStream::Delete(unpacked);
        return nullptr;
    }
    g_DebugConsole->Output("Done ZDecompressStream\n");
    CStream::Delete(packed);
    unpacked->SetPosition(0);
    return unpacked;
}

int CStream_Deflate(const uint8_t* bytes, int count, CStream* destination, int level) {
    if (destination == nullptr || count < 0 || (bytes == nullptr && count > 0)) {
        return Z_STREAM_ERROR;
    }
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    zs.zalloc = CStream_ZAlloc;
    zs.zfree = CStream_ZFree;
    int result = deflateInit(&zs, level);
    if (result != Z_OK) return result;
    zs.next_in = const_cast<Bytef*>(bytes);
    zs.avail_in = static_cast<uInt>(count);
    unsigned char output[kChunk];
    do {
        zs.next_out = output;
        zs.avail_out = kChunk;
        // All input is given at once with Z_FINISH; each call fills at most one buffer, and the
        // loop runs until zlib reports the stream ended.
        result = deflate(&zs, Z_FINISH);
        if (result == Z_STREAM_ERROR) break;
        const int produced = kChunk - static_cast<int>(zs.avail_out);
        if (produced > 0 && destination->WriteBytes(output, produced) != produced) {
            result = Z_MEM_ERROR;
            break;
        }
    } while (result != Z_STREAM_END);
    deflateEnd(&zs);
    return result == Z_STREAM_END ? Z_OK : result;
}

CStream* ZCompressStream(const uint8_t* bytes, int count) {
    CStream* packed = new CStream(0);
    // A zero placeholder reserves the 4 length bytes ahead of the zlib data and is overwritten
    // once the compressed length is known: a position of 34 after deflating gives a length of 30.
    packed->WriteInt32(0);
    if (CStream_Deflate(bytes, count, packed, Z_DEFAULT_COMPRESSION) != Z_OK) {
        CStream::Delete(packed);
        return nullptr;
    }
    const int end = packed->GetPosition();
    packed->SetPosition(0);
    packed->WriteInt32(end - 4);
    packed->SetPosition(0);
    return packed;
}
