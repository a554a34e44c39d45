// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_net_framing && mkdir -p
// build/fuzz/corpus_net_framing && build/fuzz/fuzz/fuzz_net_framing -max_total_time=600 build/fuzz/corpus_net_framing
// fuzz/corpus/net_framing
//
// What a peer sends a socket, read the way the program reads it. The input is a byte of settings
// (bits 0-2 the cut count, bits 3-4 the size of the socket's first receive block, bits 5-6 the
// budget of arriving packets, bit 7 an idle block of another socket holding part of the budget),
// that many 16-bit piece lengths, then the stream: the stream goes into one end of a connected
// pair of sockets piece by piece, and the TCP reassembly reads the other end after each piece (a
// header may be cut anywhere). Every delivered packet must lie within what was written; a frame
// that announces too much, or that would pass the budget, must close the connection; the blocks
// may hold more than their first sizes only within the budget (the idle one only ever giving
// back), and give it all back in the end. The whole input is then handed to the data delivery as
// one datagram and to the reliable-datagram filter.
#include "Fuzz_Quiet.h"

#include "ds/Buffer_Table.h"
#include "ds/DS_Map.h"
#include "net/Net_Block.h"
#include "net/Net_Hooks.h"
#include "net/Net_Reliable.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

size_t g_written = 0; // stream bytes written so far, or the datagram's size

// A data event: its buffer holds exactly its size, which cannot pass what was written.
void CheckEvent(int32_t map_id) {
    CDS_Map* map = DS_MapFromIndex(map_id);
    if (map == nullptr) std::abort();
    RValue key = make_string("size");
    const CDS_MapEntry* size = map->Find(key);
    RValue_Free(key);
    key = make_string("buffer");
    const CDS_MapEntry* buffer = map->Find(key);
    RValue_Free(key);
    if (size == nullptr || buffer == nullptr) std::abort();
    const IBuffer* bytes = Buffer_Get(static_cast<int>(buffer->value.real));
    if (bytes == nullptr || bytes->GetSize() != static_cast<int>(size->value.real)) std::abort();
    if (size->value.real < 0 || size->value.real > static_cast<double>(g_written)) std::abort();
}

struct Setup {
    Setup() {
        DS_InstallAsyncMapService();
        NetHooks hooks = Net_Hooks();
        hooks.performEvent = &CheckEvent;
        Net_SetHooks(hooks);
        Fuzz_QuietConsoles();
    }
};

void Write(int handle, const uint8_t* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(handle, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) std::abort();
        sent += static_cast<size_t>(n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    const size_t cuts = data[0] % 8;
    // Small blocks and budgets make short inputs reach the growth and the budget.
    const int32_t bases[] = {65536, 16, 256, 4096};
    const int64_t budgets[] = {0, 64, 1024, 16384};
    const int32_t base = bases[(data[0] >> 3) & 3];
    Net_SetPendingBudget(budgets[(data[0] >> 5) & 3]);
    size_t at = 1;
    std::vector<size_t> pieces;
    for (size_t i = 0; i < cuts && at + 2 <= size; ++i, at += 2)
        pieces.push_back(data[at] | (size_t(data[at + 1]) << 8));
    const std::vector<uint8_t> stream(data + at, data + size);

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    const int bufferSize = 1 << 20;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    {
        NetWorkScope work;
        NetBlock idle;
        constexpr int32_t kIdleBase = 16;
        idle.Reset(kIdleBase);
        if ((data[0] & 0x80) != 0) {
            idle.GrowTo(kIdleBase + static_cast<int32_t>(std::min<int64_t>(Net_PendingBudget() / 2, 65536)));
            idle.SetIdle(true);
        }
        const int32_t idleSize = idle.Capacity();
        zoSocket reader(ends[1], NET_KIND_TCP, true);
        reader.recvBlock.Reset(base);
        g_written = 0;
        pieces.push_back(stream.size());
        for (size_t piece : pieces) {
            const size_t count = std::min(piece, stream.size() - g_written);
            if (count > 0) Write(ends[0], stream.data() + g_written, count);
            g_written += count;
            const NetReceive received = reader.ReceivePackets(nullptr);
            // A refused header closes the connection; nothing more is read from it.
            if (received == NetReceive::Closed && reader.handle != -1) std::abort();
            if (Net_PendingBytes() > Net_PendingBudget()) std::abort();
            if (idle.Capacity() > idleSize) std::abort();
            if (Net_PendingBytes() != std::max<int64_t>(0, reader.RecvCapacity() - base) + idle.Capacity() - kIdleBase)
                std::abort();
            if (reader.handle == -1) break;
            if (reader.receivedSize < 0 || static_cast<size_t>(reader.receivedSize) > g_written) std::abort();
            if (reader.RecvCapacity() > std::max(NET_MAX_FRAME, base)) std::abort();
        }
        if (reader.handle != -1)
            reader.handle = -1; // its end is closed with the pair below
        else
            ends[1] = -1;
        // The same bytes as one datagram, and through the reliable filter.
        g_written = stream.size();
        zoSocket datagrams(NET_KIND_UDP);
        datagrams.OnData(static_cast<int>(stream.size()), stream.data());
        const int32_t start = Rely_Filter(-1, stream.data(), static_cast<int32_t>(stream.size()), "127.0.0.1", 4000);
        if (start > static_cast<int32_t>(stream.size())) std::abort();
        if (start >= 0) datagrams.OnData(static_cast<int>(stream.size()) - start, stream.data() + start);
    }
    close(ends[0]);
    if (ends[1] != -1) close(ends[1]);
    // Every event's buffer was deleted after it: the table never fills up; the blocks gave back
    // what they held above their first size.
    if (Buffer_TableLength() > 64) std::abort();
    if (Net_PendingBytes() != 0) std::abort();
    Net_SetPendingBudget(0);
    Rely_Reset();
    Net_ResetTable();
    return 0;
}
