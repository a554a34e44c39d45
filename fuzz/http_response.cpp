// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_http_response && mkdir -p
// build/fuzz/corpus_http_response && build/fuzz/fuzz/fuzz_http_response -max_total_time=600
// build/fuzz/corpus_http_response fuzz/corpus/http_response
//
// An HTTP answer as libcurl hands it to a transfer, through the same callbacks: the input is a
// byte of settings (bit 7: a HEAD request; bit 6: scarce memory, where the memory manager gives
// no block above 4096 bytes and header lines are cut to 1024 bytes), then a list of pieces, each
// a kind byte (even: a header line, odd: a piece of the body), a 16-bit length and the bytes. The
// record's counts must stay within its block, the block may not pass the cap by more than its
// growth (nor the ceiling of scarce memory, where a block that cannot grow fails the transfer),
// the header map gets only "Name: value" lines, and the text completion must build its map from
// whatever arrived.
#include "Fuzz_Quiet.h"

#include "core/Memory_Manager.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "net/Http_Builtins.h"
#include "net/Http_Client.h"
#include "net/Http_Response.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int64_t kCap = 1 << 20;
// A small first block, so that growth is reached often.
constexpr int32_t kBlock = 1024;
// The largest block of the memory manager in inputs that make memory scarce.
constexpr size_t kScarceCeiling = 4096;
constexpr size_t kScarceLine = 1024;
int64_t g_now = 0;

int64_t Clock() {
    return ++g_now;
}

struct Setup {
    Setup() {
        DS_InstallAsyncMapService();
        Fuzz_QuietConsoles();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    auto* record =
        new HTTP_REQ_CONTEXT_CURL("http://127.0.0.1/fuzz", kBlock, &Http_OnTextResult, nullptr, nullptr, nullptr, 0);
    const bool headOnly = size > 0 && (data[0] & 0x80) != 0;
    const bool scarce = size > 0 && (data[0] & 0x40) != 0;
    MemoryManager::SetLargeBlockCeiling(scarce ? kScarceCeiling : 0);
    HttpResponseReader reader(record, kCap, headOnly, &Clock);
    size_t at = size > 0 ? 1 : 0;
    while (at + 3 <= size) {
        const bool body = (data[at] & 1) != 0;
        size_t length = data[at + 1] | (size_t(data[at + 2]) << 8);
        at += 3;
        if (length > size - at) length = size - at;
        // The ceiling is for the data block: header lines stay small enough for the header map.
        if (scarce && !body && length > kScarceLine) length = kScarceLine;
        // An exact-size copy: a read past the piece is a read past an allocation.
        std::vector<char> piece(data + at, data + at + length);
        at += length;
        const size_t taken = body ? Http_BodyCallback(piece.data(), 1, piece.size(), &reader)
                                  : Http_HeaderCallback(piece.data(), 1, piece.size(), &reader);
        if (taken != piece.size() && taken != 0) std::abort();
        if (taken == 0 && !piece.empty() && !reader.Failed()) std::abort();
        const int32_t received = record->received.load();
        if (received < 0 || received > record->bufferSize || received > kCap) std::abort();
        if (record->bufferSize > kCap * 3 / 2 + 2 && record->bufferSize > kBlock) std::abort();
        if (scarce && record->bufferSize > int64_t{kScarceCeiling}) std::abort();
        if (record->buffer == nullptr) std::abort();
        if (reader.Failed()) break;
    }
    MemoryManager::SetLargeBlockCeiling(0);
    // The completion reads what arrived, whatever the answer was.
    int32_t map = -1;
    if (Http_OnTextResult(record, nullptr, &map) != ASYNC_EVENT_HTTP || DS_MapFromIndex(map) == nullptr) std::abort();
    DS_MapDestroy(map);
    // Header names never hold the line ends that split them.
    if (const CDS_Map* headers = DS_MapFromIndex(record->headerMap)) {
        headers->ForEach([](const CDS_MapEntry& entry) {
            for (const char* c = RValue_GetText(entry.key); c != nullptr && *c != '\0'; ++c) {
                if (*c == '\r' || *c == '\n') std::abort();
            }
        });
    }
    Async_Unlink(record);
    delete record;
    return 0;
}
