// The socket table and the per-step network work.
//
// Scripts name sockets and servers by their slot in one process-wide table of 1024 slots; a slot
// holds a socket, a server, or a client a server accepted. Once per step Network_Process drives
// every slot (connect progress, server work, reception on plain sockets) and then the reliable
// datagram timers. What happens on the network reaches the game as the networking event (other
// event 68) with async_load naming one kept map of the event's values; these events are raised
// directly by the reception code, not through the pending request list.
//
// Deletion during reception: a script's network_destroy inside a networking event, or a failed
// login, may destroy the very socket or server whose data is being delivered. While network work
// is running (NetWorkScope) such objects are retired instead of deleted: they leave their slot
// and their server's set at once and are closed, code up the stack sees `retired` and stops
// reading them, and they are deleted when the outermost network work returns.
#pragma once

#include <cstdint>

class zoServer;
class zoSocket;

constexpr int32_t NET_SOCKET_SLOTS = 1024;

// Networking event types (the map's "type").
enum NetEventType : int32_t {
    NET_EVENT_CONNECT = 1,
    NET_EVENT_DISCONNECT = 2,
    NET_EVENT_DATA = 3,
    NET_EVENT_CONNECT_RESULT = 4,
};

struct NetSlot {
    bool used = false;
    bool accepted = false; // the slot holds a client accepted by a server
    zoSocket* socket = nullptr;
    zoServer* server = nullptr;
};

// ---- services of the program --------------------------------------------------------------------

// The microsecond clock of connect and handshake time-outs and of the reliable datagram timers:
// tests install a hand-driven one; null restores the runner's clock, which the program keeps.
using NetClock = int64_t (*)();
void Net_SetClock(NetClock clock);
int64_t Net_Now();
// "-networkdebug": every framed packet sent ("WRI : ") and every packet received ("RCV : ") is
// written to the debug console with a hex dump.
void Net_SetPacketLogging(bool on);
bool Net_PacketLogging();

// ---- configuration (network_set_config) -------------------------------------------------------

// Milliseconds of blocking connects, non-blocking connects and handshake waits (50000 at start).
int32_t Net_ConnectTimeout();
void Net_SetConnectTimeout(int32_t milliseconds);
bool Net_NonBlockingConnect();
void Net_SetNonBlockingConnect(bool on);

// ---- the table ----------------------------------------------------------------------------------

// Destroys whatever the table holds, empties every slot and restores the configuration and the
// event map (the registration of the built-ins, and tests).
void Net_ResetTable();
// The first free slot, made used (not accepted, empty); -1 when none is free.
int32_t Net_AllocSlot();
// The slot, or null for an index outside 0..1023.
NetSlot* Net_Slot(int32_t slot);
// The slot's own socket (none for a free slot or a server).
zoSocket* Net_SlotSocket(int32_t slot);
// The socket a slot sends from: its own socket, or its server's listening socket.
zoSocket* Net_SendingSocket(int32_t slot);
// Frees the used slot whose socket is this one, retiring its socket and server; the index, or -1.
int32_t Net_FreeSlotOfSocket(zoSocket* socket);
// Every used slot with a server gets one zoServer::Process (a blocking handshake's wait).
void Net_PollServers();
// The step's network work: the lingering connections of destroyed sockets (Net_Linger.h), every
// used slot in index order (a socket first sends on what its send queue holds), then the reliable
// datagram timers.
void Network_Process();
// Frees one slot: a server's accepted clients stay in their slots as plain sockets; a socket
// leaves every server's set and is closed, what waits in its send queue going on in a lingering
// close. An index outside the table or a free slot does nothing.
void Network_DestroySocket(int32_t slot);
// Every slot, then every lingering connection after one last attempt to send (shutdown).
void Network_DestroyAllSockets();
// Destroys the kept event map (shutdown).
void Net_ReleaseEventMap();
// Used slots (tests and benchmarks).
int32_t Net_UsedSlotCount();

// ---- events -------------------------------------------------------------------------------------

// Type 1 (connected) or 2 (disconnected): "type", "id" server slot, "socket" client slot, "port",
// "ip".
void Net_RaiseConnect(int32_t server_slot, int32_t client_slot, int32_t port, const char* ip, bool connected);
// Type 4: "type", "socket", "id", "succeeded", "ip", "port" (of the socket).
void Net_RaiseConnectResult(const zoSocket* socket, bool succeeded);
// Type 3: "type", "id", "buffer", "size", "ip", "port" (of the receiving socket).
void Net_RaiseData(const zoSocket* socket, int32_t buffer_id, int32_t size);

// ---- retiring -----------------------------------------------------------------------------------

// Deletes the object now, or, while network work runs, marks it retired and deletes it when the
// outermost work returns.
void Net_RetireSocket(zoSocket* socket);
void Net_RetireServer(zoServer* server);

// Network work that may raise events: while one is alive, destroyed sockets and servers are
// retired; the last one to end deletes them.
class NetWorkScope {
public:
    NetWorkScope();
    ~NetWorkScope();
    NetWorkScope(const NetWorkScope&) = delete;
    NetWorkScope& operator=(const NetWorkScope&) = delete;
};
