// zoServer: listens on a port and serves many peers with one poll per step. For TCP it accepts
// connections, greets each new client with the engine's handshake (unless it is a raw server),
// checks the login answer, reads each client's framed packets and notices when a client goes
// away; for UDP it receives datagrams on its one socket. Every connect, disconnect and packet
// becomes a networking event (Net_Table.h).
//
// With the debugger flag the same class carries the debugger link: its clients take no slot in
// the socket table, and their connects, disconnects and debugger requests go to the hooks of
// NetDebuggerHooks instead of becoming events.
//
// Main thread only. A server that is destroyed while its own processing raises an event is
// retired (Net_Table.h): processing stops and it is deleted once the step's network work ends.
#pragma once

#include "net/Net_Socket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The sockets a server watches: up to 1024, each in the first free place; the listening socket
// is the first member.
class SocketSet {
public:
    static constexpr int32_t CAPACITY = 1024;

    // Puts the socket in the first free place unless it is held already or the set is full.
    void Add(zoSocket* socket);
    // False when the socket is not held; otherwise frees its place.
    bool Remove(zoSocket* socket);
    bool Contains(const zoSocket* socket) const;
    void Clear();
    int32_t Count() const { return m_count; }
    zoSocket* At(int32_t place) const { return m_places[static_cast<size_t>(place)]; }

private:
    std::array<zoSocket*, CAPACITY> m_places{};
    int32_t m_count = 0;
};

// What the debugger link is told of its clients (all may be null).
struct NetDebuggerHooks {
    void (*connected)(zoServer* server, zoSocket* client);
    void (*disconnected)(zoServer* server, zoSocket* client);
    // A whole debugger request, also written at the start of the client's rewound packet buffer.
    void (*packet)(zoServer* server, zoSocket* client, const uint8_t* data, int length);
};

class zoServer {
public:
    static constexpr int32_t DEFAULT_MAX_CLIENTS = 1014;
    static constexpr int32_t CLIENT_BUFFER_SIZE = 0x20000;
    static constexpr int32_t LISTEN_BACKLOG = 5;

    explicit zoServer(bool raw);
    ~zoServer();
    zoServer(const zoServer&) = delete;
    zoServer& operator=(const zoServer&) = delete;

    // Opens the listening (TCP, kinds 0 and 3) or receiving (UDP, kinds 1 and 4) socket on the
    // port of every local address. 0, or a negative result (nothing is kept).
    int Start(int32_t kind, int port, int32_t maxClients, bool debugger);
    // The server's slot, also the listening socket's id.
    void SetId(int32_t slot);
    // One poll of the server's sockets: accepts, logins, packets, disconnects (TCP) or
    // datagrams (UDP). Nothing before Start.
    void Process();
    // One received packet of a client (the login answer, a debugger request or data).
    void OnData(zoSocket* client, const uint8_t* data, int length);
    // Takes the socket out of the watched set; true (and one client fewer) when it was there.
    bool RemoveClient(zoSocket* socket);

    // The port the server listens on (the one bound when 0 was asked for); -1 before Start.
    int32_t Port() const;
    void SetDebuggerHooks(const NetDebuggerHooks& hooks) { m_debugger = hooks; }

    zoSocket* listenSocket = nullptr;
    SocketSet members;
    std::vector<uint8_t> recvBlock;
    int32_t id = -1;
    bool raw = false;
    int32_t type = NET_KIND_TCP;
    int32_t maxClients = DEFAULT_MAX_CLIENTS;
    int32_t clientCount = 0;
    bool retired = false; // see Net_Table.h

private:
    void ProcessTcp();
    void ServiceClients();
    void ProcessUdp();
    void AcceptClient();
    // A client whose connection ended (or that sent a refused frame).
    void DropClient(zoSocket* client);
    // Sends "VT:BYE" to a client that cannot be served, then closes and deletes it.
    void RefuseClient(zoSocket* client);

    NetDebuggerHooks m_debugger{};
    int32_t m_port = -1;
};
