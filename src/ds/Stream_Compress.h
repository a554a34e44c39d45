// zlib compression over byte streams. Inflate runs in fixed 16384-byte chunks through two
// buffers local to the call; every zlib allocation goes through the memory manager.
#pragma once

#include "ds/Stream_Byte.h"

constexpr int kStreamInflateOk = 0;
constexpr int kStreamInflateTooSmall = -1; // the destination took fewer bytes than produced
constexpr int kStreamInflateCorrupt = -3;  // corrupt data, a dictionary, or input ran out
constexpr int kStreamInflateNoMemory = -4;

// zlib's allocation callbacks: zero-filled memory-manager blocks; the opaque value is ignored.
void* CStream_ZAlloc(void* opaque, unsigned items, unsigned size);
void CStream_ZFree(void* opaque, void* block);

// Inflates the zlib stream at the source's position into the destination at its position.
// Bytes after the end of the zlib stream in the last chunk read are consumed and ignored.
int CStream_Inflate(CStream* source, CStream* destination);

// Reads a 32-bit length and inflates that many bytes of the source that follow it (a length
// of 0 or one past the end takes the rest of the source). Returns a new stream at position 0
// (caller deletes it with CStream::Delete), or null on any failure.
CStream* ZDecompressStream(CStream* source);

// Deflates `count` bytes into the destination at its position as one zlib stream.
// Returns 0, or a zlib error code.
int CStream_Deflate(const uint8_t* bytes, int count, CStream* destination, int level);

// The writer's side of ZDecompressStream: a new stream holding the 32-bit compressed length
// and the zlib stream of the bytes, at position 0; null on failure.
CStream* ZCompressStream(const uint8_t* bytes, int count);
