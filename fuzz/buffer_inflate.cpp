// Build and run (five minutes, AddressSanitizer and UndefinedBehaviorSanitizer over the
// libraries too, with coverage of them):
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_buffer_inflate &&
//   build/fuzz/fuzz/fuzz_buffer_inflate -max_total_time=300
//
// Feeds arbitrary bytes to zlib inflation (raw, length-prefixed and through buffers), to
// buffers loaded from those bytes and read back as every data type, and to the byte
// stream's readers. Nothing may read or write outside its block, whatever the bytes.
#include "Fuzz_Quiet.h"

#include "core/Memory_Manager.h"
#include "ds/Buffer_Object.h"
#include "ds/Stream_Compress.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckInvariants(const IBuffer& buffer) {
    Check(buffer.GetPosition() >= 0);
    Check(buffer.GetUsedSize() >= 0 && buffer.GetUsedSize() <= buffer.GetSize());
}

// A little reader over the fuzz input for the parameters of each step.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int Next(int modulus) {
        const int value = at < size ? data[at++] : 0;
        return modulus > 0 ? value % modulus : value;
    }
    int32_t NextInt32() {
        int32_t value = 0;
        for (int i = 0; i < 4; ++i) value = static_cast<int32_t>(static_cast<uint32_t>(value) << 8 | Next(256));
        return value;
    }
};

void InflateStreams(const uint8_t* data, size_t size) {
    CStream source(0);
    source.SetView(true);
    source.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    CStream destination(0);
    CStream_Inflate(&source, &destination);
    Check(destination.GetPosition() <= destination.GetSize());

    source.SetPosition(0);
    CStream* unpacked = ZDecompressStream(&source);
    CStream::Delete(unpacked);
}

void ReadStream(const uint8_t* data, size_t size) {
    CStream stream(0);
    stream.WriteBytes(data, static_cast<int>(size));
    stream.SetPosition(0);
    for (int i = 0; i < 64; ++i) {
        char* text = stream.ReadString();
        if (text == nullptr) break;
        MEM_FREE(text);
        stream.ReadInt32();
        stream.ReadDouble();
        stream.ReadInt64();
    }
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    stream.FromHex(text.data());
    char* hex = stream.ToHex();
    MEM_FREE(hex);
    stream.Seek(static_cast<int>(size) - 3, 0);
    uint8_t bytes[16];
    stream.ReadBytes(bytes, sizeof(bytes));
}

void LoadAndReadBuffer(const uint8_t* data, size_t size) {
    Input input{data, size};
    const int kind = input.Next(5);
    const int alignment = 1 << input.Next(11);
    const int sourceOffset = input.NextInt32();
    const int count = input.NextInt32();
    const int destinationOffset = input.NextInt32() % 4096; // growth stays small

    IBuffer* buffer = kind == eBuffer_Fast ? static_cast<IBuffer*>(new Buffer_Fast(input.Next(64), alignment))
                                           : new Buffer_Standard(input.Next(64), kind, alignment);
    buffer->CopyIn(data, static_cast<int>(size), sourceOffset, count, destinationOffset);
    CheckInvariants(*buffer);
    buffer->Seek(0, 0);

    BufferValueOut out;
    for (int step = 0; step < 256 && input.at < size; ++step) {
        const int type = input.Next(15);
        switch (input.Next(6)) {
        case 0:
            buffer->Read(type, out);
            break;
        case 1:
            buffer->Peek(input.NextInt32(), type, out);
            break;
        case 2:
            buffer->Seek(input.Next(4), input.NextInt32() % 100000);
            break;
        case 3:
            buffer->Poke(input.NextInt32() % 100000, type, BufferNumber(input.NextInt32()));
            break;
        case 4: {
            int length = 0;
            uint8_t* block = nullptr;
            buffer->CopyRegion(&block, &length, input.NextInt32(), input.NextInt32());
            MEM_FREE(block);
            break;
        }
        default: {
            char* text = buffer->ReadString();
            MEM_FREE(text);
            break;
        }
        }
        CheckInvariants(*buffer);
    }
    BufferValueOut digest;
    buffer->SHA1(digest, sourceOffset, count % 100000);

    IBuffer* unpacked = Buffer_Decompress(buffer);
    delete unpacked;
    delete buffer;

    Buffer_Standard whole;
    whole.CopyIn(data, static_cast<int>(size), 0, -1, 0);
    IBuffer* inflated = Buffer_Decompress(&whole);
    delete inflated;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_QuietConsoles();
    if (size > (1u << 20)) return 0;
    InflateStreams(data, size);
    ReadStream(data, size);
    LoadAndReadBuffer(data, size);
    return 0;
}
