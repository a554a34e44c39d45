#include "net/Net_Linger.h"

#include "core/Console_Output.h"
#include "net/Net_SendQueue.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What the peer sends is read and dropped in pieces of this size, at most this many a call, so
// that a peer flooding the connection costs a bounded time per step.
constexpr size_t kLingerDrainPiece = 16384;
constexpr int kLingerDrainPieces = 64;

struct Lingering {
    int handle = -1;
    NetSendQueue queue;
    int64_t lastProgress = 0; // the network clock when a byte last went out (or the linger began)
    bool peerDone = false;    // the peer sent its end: nothing more to read
    char ip[16] = {};
};

std::vector<std::unique_ptr<Lingering>> g_lingering;
int32_t g_lingerCapacity = 0; // 0: NET_LINGER_CAPACITY

void CloseLingeringHandle(int handle) {
    shutdown(handle, SHUT_RDWR);
    close(handle);
}

// What the peer sends is dropped; false when the connection failed.
bool DrainPeer(Lingering& entry) {
    if (entry.peerDone) return true;
    const NetInput input = Net_DropInput(entry.handle);
    entry.peerDone = input == NetInput::Ended;
    return input != NetInput::Failed;
}

// One step of the connection: true when it is over and closed.
bool StepLingering(Lingering& entry, int64_t now) {
    const int64_t before = entry.queue.Bytes();
    const NetFlush flushed = entry.queue.Flush(entry.handle);
    if (flushed == NetFlush::Failed || !DrainPeer(entry)) {
        g_DebugConsole->Output("Error: the connection to %s failed after its socket was destroyed, dropping the %lld "
                               "bytes still to be sent\n",
                               entry.ip, static_cast<long long>(entry.queue.Bytes()));
        CloseLingeringHandle(entry.handle);
        return true;
    }
    if (flushed == NetFlush::Done) {
        // What the operating system took is still delivered after the close.
        CloseLingeringHandle(entry.handle);
        return true;
    }
    if (entry.queue.Bytes() < before) {
        entry.lastProgress = now;
        return false;
    }
    if (now - entry.lastProgress <= static_cast<int64_t>(NET_LINGER_IDLE_MS) * 1000) return false;
    g_DebugConsole->Output("Error: %s took no byte for %d ms after its socket was destroyed, dropping the %lld bytes "
                           "still to be sent\n",
                           entry.ip, NET_LINGER_IDLE_MS, static_cast<long long>(entry.queue.Bytes()));
    CloseLingeringHandle(entry.handle);
    return true;
}

} // namespace

NetInput Net_DropInput(int handle) {
    uint8_t piece[kLingerDrainPiece];
    for (int pieces = 0; pieces < kLingerDrainPieces; ++pieces) {
        const ssize_t n = recv(handle, piece, sizeof piece, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) return NetInput::Ended;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return NetInput::Waiting;
        Net_RecordErrno();
        return NetInput::Failed;
    }
    return NetInput::Waiting;
}

bool Net_Linger(int handle, NetSendQueue& queue, const char* ip) {
    if (Net_LingeringCount() >= Net_LingerCapacity()) {
        g_DebugConsole->Output(
            "Error: %d destroyed sockets are still sending, dropping the %lld bytes still to be sent "
            "to %s\n",
            Net_LingeringCount(), static_cast<long long>(queue.Bytes()), ip);
        return false;
    }
    auto entry = std::make_unique<Lingering>();
    entry->handle = handle;
    queue.MoveTo(entry->queue);
    entry->lastProgress = Net_Now();
    std::strncpy(entry->ip, ip, sizeof entry->ip - 1);
    g_lingering.push_back(std::move(entry));
    return true;
}

void Net_ServiceLingering() {
    const int64_t now = Net_Now();
    for (size_t i = 0; i < g_lingering.size();) {
        if (!StepLingering(*g_lingering[i], now)) {
            ++i;
            continue;
        }
        std::swap(g_lingering[i], g_lingering.back());
        g_lingering.pop_back();
    }
}

void Net_CloseLingering() {
    for (const std::unique_ptr<Lingering>& entry : g_lingering) {
        // No waiting: what the operating system takes now is still delivered after the close.
        entry->queue.Flush(entry->handle);
        DrainPeer(*entry);
        if (entry->queue.Bytes() > 0)
            g_DebugConsole->Output("Error: dropping the %lld bytes still to be sent to %s as the network closes\n",
                                   static_cast<long long>(entry->queue.Bytes()), entry->ip);
        CloseLingeringHandle(entry->handle);
    }
    g_lingering.clear();
}

int32_t Net_LingeringCount() {
    return static_cast<int32_t>(g_lingering.size());
}

int64_t Net_LingeringBytes() {
    int64_t bytes = 0;
    for (const std::unique_ptr<Lingering>& entry : g_lingering) bytes += entry->queue.Bytes();
    return bytes;
}

int32_t Net_LingerCapacity() {
    return g_lingerCapacity > 0 ? g_lingerCapacity : NET_LINGER_CAPACITY;
}

void Net_SetLingerCapacity(int32_t connections) {
    g_lingerCapacity = connections > 0 ? connections : 0;
}
