/*
 * Holds the slot table and drives it: each step walks the slots to send queued bytes, advance
 * connects, run servers and read plain sockets. Network happenings are written into one shared
 * event map and handed to the performEvent hook, so outside code can run in the middle of that
 * walk and destroy what it is working on. Slots are therefore emptied before their objects are
 * retired, and a depth counter decides whether retiring deletes at once or parks the object until
 * the outermost NetWorkScope ends.
 */
#include "net/Net_Table.h"

#include "core/Support_Timer.h"
#include "ds/Async_Requests.h"
#include "net/Net_Hooks.h"
#include "net/Net_Linger.h"
#include "net/Net_Reliable.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"

#include <array>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kDefaultConnectTimeout = 50000;

std::array<NetSlot, NET_SOCKET_SLOTS> g_slots;
NetClock g_networkClock = nullptr;
bool g_packetLogging = false;
int32_t g_connectTimeout = kDefaultConnectTimeout;
bool g_nonBlockingConnect = false;
// The event map: made on the first event, cleared before each later one and kept.
int32_t g_eventMap = -1;

// The number of NetWorkScope objects alive. Above 0, the retire functions put objects into the two
// lists below instead of deleting them.
int g_workDepth = 0;
std::vector<zoSocket*> g_retiredSockets;
std::vector<zoServer*> g_retiredServers;

bool InTable(int32_t slot) {
    return slot >= 0 && slot < NET_SOCKET_SLOTS;
}

// Clearing keeps one event's keys, such as "buffer", from showing up in the next. The existence is
// checked again afterwards, so a map destroyed elsewhere is replaced by a new one.
int32_t FreshEventMap() {
    if (g_eventMap >= 0 && Async_MapExists(g_eventMap)) Async_MapClear(g_eventMap);
    if (g_eventMap < 0 || !Async_MapExists(g_eventMap)) g_eventMap = Async_MapCreate();
    return g_eventMap;
}

void Perform(int32_t map) {
    if (Net_Hooks().performEvent != nullptr) Net_Hooks().performEvent(map);
}

// The lists are swapped out before anything is deleted, so an object added meanwhile lands in the
// global lists rather than in the vector being walked, and the outer loop picks it up. Servers go
// first, while the sockets retired with them still exist.
void DeleteRetired() {
    while (!g_retiredSockets.empty() || !g_retiredServers.empty()) {
        std::vector<zoSocket*> sockets;
        std::vector<zoServer*> servers;
        sockets.swap(g_retiredSockets);
        servers.swap(g_retiredServers);
        for (zoServer* server : servers) delete server;
        for (zoSocket* socket : sockets) delete socket;
    }
}

// Takes the slot's objects out of it and retires them.
void EmptySlot(int32_t index) {
    NetSlot& slot = g_slots[static_cast<size_t>(index)];
    zoSocket* socket = slot.socket;
    zoServer* server = slot.server;
    // The pointers are copied out and the slot is blanked first, so a lookup by index no longer
    // finds these objects while they are being closed or deleted.
    slot = NetSlot{};
    Rely_DropSocket(index);
    if (server != nullptr) Net_RetireServer(server);
    if (socket != nullptr) Net_RetireSocket(socket);
}

} // namespace

// ---- services and configuration -----------------------------------------------------------------

void Net_SetClock(NetClock clock) {
    g_networkClock = clock;
}

int64_t Net_Now() {
    return g_networkClock != nullptr ? g_networkClock() : Timing_Time();
}

void Net_SetPacketLogging(bool on) {
    g_packetLogging = on;
}

bool Net_PacketLogging() {
    return g_packetLogging;
}

int32_t Net_ConnectTimeout() {
    return g_connectTimeout;
}

void Net_SetConnectTimeout(int32_t milliseconds) {
    g_connectTimeout = milliseconds;
}

bool Net_NonBlockingConnect() {
    return g_nonBlockingConnect;
}

void Net_SetNonBlockingConnect(bool on) {
    g_nonBlockingConnect = on;
}

// ---- the table ----------------------------------------------------------------------------------

void Net_ReleaseEventMap() {
    Async_MapDestroy(g_eventMap);
    g_eventMap = -1;
}

// Deletes parked objects whatever the work depth is, so call it only outside network work. The
// clock and the packet logging switch keep their values.
void Net_ResetTable() {
    Network_DestroyAllSockets();
    DeleteRetired();
    Net_ReleaseEventMap();
    g_connectTimeout = kDefaultConnectTimeout;
    g_nonBlockingConnect = false;
}

// Takes the lowest free index. Resetting the slot before marking it used makes sure that no
// accepted flag or pointer of an earlier user remains.
int32_t Net_AllocSlot() {
    for (int32_t i = 0; i < NET_SOCKET_SLOTS; ++i) {
        NetSlot& slot = g_slots[static_cast<size_t>(i)];
        if (slot.used) continue;
        slot = NetSlot{};
        slot.used = true;
        return i;
    }
    return -1;
}

NetSlot* Net_Slot(int32_t slot) {
    return InTable(slot) ? &g_slots[static_cast<size_t>(slot)] : nullptr;
}

zoSocket* Net_SlotSocket(int32_t slot) {
    const NetSlot* entry = Net_Slot(slot);
    return entry != nullptr && entry->used ? entry->socket : nullptr;
}

zoSocket* Net_SendingSocket(int32_t slot) {
    const NetSlot* entry = Net_Slot(slot);
    if (entry == nullptr || !entry->used) return nullptr;
    if (entry->socket != nullptr) return entry->socket;
    return entry->server != nullptr ? entry->server->listenSocket : nullptr;
}

// Outside network work the socket is already deleted when this returns, so the caller must not use
// the pointer again. Unlike Network_DestroySocket, it neither calls CloseAfterSending nor takes
// the socket out of a server's set.
int32_t Net_FreeSlotOfSocket(zoSocket* socket) {
    if (socket == nullptr) return -1;
    for (int32_t i = 0; i < NET_SOCKET_SLOTS; ++i) {
        const NetSlot& slot = g_slots[static_cast<size_t>(i)];
        if (!slot.used || slot.socket != socket) continue;
        EmptySlot(i);
        return i;
    }
    return -1;
}

void Net_PollServers() {
    for (NetSlot& slot : g_slots) {
        if (slot.used && slot.server != nullptr) slot.server->Process();
    }
}

void Network_Process() {
    // Must live through the whole walk: a socket destroyed during it is only parked, so the
    // pointers held below stay valid until the function returns.
    NetWorkScope work;
    Net_ServiceLingering();
    for (NetSlot& slot : g_slots) {
        if (!slot.used) continue;
        if (slot.socket != nullptr) {
            // What earlier sends left waiting goes first, before this step's events send more.
            slot.socket->FlushQueue();
            slot.socket->ServiceConnect();
        }
        // The work above may have freed this slot, so the flag is tested again and the pointers
        // are read anew from the slot.
        if (!slot.used) continue;
        if (slot.server != nullptr) {
            slot.server->Process();
            continue;
        }
        zoSocket* socket = slot.socket;
        // An accepted client is not read here, as it belongs to a server; a socket still
        // connecting or in its handshake has no packets to deliver yet.
        if (socket == nullptr || slot.accepted || socket->retired || socket->connecting || socket->handshaking ||
            socket->recvBlock.Empty())
            continue;
        if (Net_IsUdpKind(socket->type))
            socket->ReceiveDatagrams();
        else
            socket->ReceivePackets(nullptr);
    }
    Rely_Tick();
}

// The order matters: links between servers and clients are cut first, then the socket closes, and
// the slot is emptied last because that may delete the objects.
void Network_DestroySocket(int32_t index) {
    if (!InTable(index) || !g_slots[static_cast<size_t>(index)].used) return;
    NetSlot& slot = g_slots[static_cast<size_t>(index)];
    if (slot.server != nullptr) {
        // Its clients stay in their slots as plain sockets.
        for (NetSlot& other : g_slots) {
            // Clearing accepted is what lets Network_Process read this client itself from now on.
            // It happens only when this server really had the client.
            if (other.used && other.accepted && other.socket != nullptr && slot.server->RemoveClient(other.socket))
                other.accepted = false;
        }
    }
    if (slot.socket != nullptr) {
        for (NetSlot& other : g_slots) {
            if (&other != &slot && other.used && other.server != nullptr) other.server->RemoveClient(slot.socket);
        }
        // Bytes it was given still reach the peer: "send, then destroy" delivers them.
        slot.socket->CloseAfterSending();
        // Set before EmptySlot, after which the socket may no longer exist.
        slot.socket->loginState = NET_LOGIN_CLOSED;
    }
    EmptySlot(index);
}

// The lingering connections come last, since destroying the sockets can add new ones.
void Network_DestroyAllSockets() {
    for (int32_t i = 0; i < NET_SOCKET_SLOTS; ++i) Network_DestroySocket(i);
    Net_CloseLingering();
}

int32_t Net_UsedSlotCount() {
    int32_t count = 0;
    for (const NetSlot& slot : g_slots) count += slot.used ? 1 : 0;
    return count;
}

// ---- events -------------------------------------------------------------------------------------

void Net_RaiseConnect(int32_t server_slot, int32_t client_slot, int32_t port, const char* ip, bool connected) {
    const int32_t map = FreshEventMap();
    Async_MapAddReal(map, "type", connected ? NET_EVENT_CONNECT : NET_EVENT_DISCONNECT);
    Async_MapAddReal(map, "id", server_slot);
    Async_MapAddReal(map, "socket", client_slot);
    Async_MapAddReal(map, "port", port);
    Async_MapAddString(map, "ip", ip != nullptr ? ip : "");
    Perform(map);
}

// "socket" and "id" both carry the socket's own id. Everything is read from the socket before
// Perform, because the handler may destroy it.
void Net_RaiseConnectResult(const zoSocket* socket, bool succeeded) {
    const int32_t map = FreshEventMap();
    Async_MapAddReal(map, "type", NET_EVENT_CONNECT_RESULT);
    Async_MapAddReal(map, "socket", socket->id);
    Async_MapAddReal(map, "id", socket->id);
    Async_MapAddReal(map, "succeeded", succeeded ? 1 : 0);
    Async_MapAddString(map, "ip", socket->ip);
    Async_MapAddReal(map, "port", socket->port);
    Perform(map);
}

void Net_RaiseData(const zoSocket* socket, int32_t buffer_id, int32_t size) {
    const int32_t map = FreshEventMap();
    Async_MapAddReal(map, "type", NET_EVENT_DATA);
    Async_MapAddReal(map, "id", socket->id);
    Async_MapAddReal(map, "buffer", buffer_id);
    Async_MapAddReal(map, "size", size);
    Async_MapAddString(map, "ip", socket->ip);
    Async_MapAddReal(map, "port", socket->port);
    Perform(map);
}

// ---- retiring -----------------------------------------------------------------------------------

void Net_RetireSocket(zoSocket* socket) {
    // The retired flag keeps an object from entering the list twice and so from being deleted
    // twice.
    if (socket == nullptr || socket->retired) return;
    socket->Close();
    if (g_workDepth == 0) {
        delete socket;
        return;
    }
    socket->retired = true;
    g_retiredSockets.push_back(socket);
}

void Net_RetireServer(zoServer* server) {
    if (server == nullptr || server->retired) return;
    if (g_workDepth == 0) {
        delete server;
        return;
    }
    server->retired = true;
    // The parked server lives on for a while, so its listening socket is closed now rather than at
    // deletion.
    if (server->listenSocket != nullptr) server->listenSocket->Close();
    g_retiredServers.push_back(server);
}

NetWorkScope::NetWorkScope() {
    ++g_workDepth;
}

NetWorkScope::~NetWorkScope() {
    // An inner scope going from 2 to 1 deletes nothing; the outermost, going from 1 to 0, does.
    // The count is lowered first, so whatever a destructor retires at depth 0 is deleted directly.
    if (--g_workDepth == 0) DeleteRetired();
}
