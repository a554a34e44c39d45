/*
 * Runs a listening TCP socket or a receiving UDP socket and turns what arrives into events or
 * debugger hook calls. Each Process call polls a snapshot of the watched set without waiting;
 * ready sockets are accepted or read, and their bytes come back through zoServer::OnData, which
 * settles the login before passing data on. Events and hooks may retire the server or a client in
 * the middle of a pass, so the loops test the retired flags again after each call that can raise
 * one. Start must succeed before Process does anything.
 */
#include "net/Net_Server.h"

#include "core/Console_Output.h"
#include "ds/Buffer_Object.h"
#include "net/Net_Table.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr int32_t kServerBlock = 65536;

bool IsTcpKind(int32_t kind) {
    return kind == NET_KIND_TCP || kind == NET_KIND_TCP_RAW;
}

// The sockets of a set that have a handle, with one poll entry each.
struct PollSnapshot {
    // Both vectors share one index: entries[i] is the poll entry of sockets[i]. The copy keeps the
    // pass steady while accepts and drops change the set.
    std::vector<zoSocket*> sockets;
    std::vector<pollfd> entries;

    explicit PollSnapshot(const SocketSet& set) {
        // Removal leaves gaps, so empty places are skipped, and the scan stops once Count()
        // sockets are found.
        for (int32_t place = 0; place < SocketSet::CAPACITY && static_cast<int32_t>(sockets.size()) < set.Count();
             ++place) {
            zoSocket* socket = set.At(place);
            if (socket == nullptr) continue;
            sockets.push_back(socket);
            // A closed member (handle -1) gets an entry too, which keeps the indexes paired; poll
            // ignores negative descriptors and Ready rejects them.
            entries.push_back({socket->handle, POLLIN, 0});
        }
    }
    // Polls without waiting; the number ready (0 on failure, after the error text).
    int Poll() {
        if (entries.empty()) return 0;
        const int ready = poll(entries.data(), entries.size(), 0);
        if (ready < 0) {
            Net_SetLastError(Net_ErrorFromErrno(errno));
            zoSocket_ReportError();
            return 0;
        }
        return ready;
    }
    bool Ready(size_t index) const {
        // POLLHUP and POLLERR are reported without being asked for, and count as ready so that the
        // read which follows discovers the lost connection.
        return entries[index].fd >= 0 && (entries[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
};

} // namespace

// ---- the set ------------------------------------------------------------------------------------

void SocketSet::Add(zoSocket* socket) {
    // Refusing duplicates keeps a socket in one place at most, which is why Remove may stop at its
    // first match.
    if (socket == nullptr || m_count >= CAPACITY || Contains(socket)) return;
    for (zoSocket*& place : m_places) {
        if (place != nullptr) continue;
        place = socket;
        ++m_count;
        return;
    }
}

bool SocketSet::Remove(zoSocket* socket) {
    if (socket == nullptr) return false;
    for (zoSocket*& place : m_places) {
        if (place != socket) continue;
        place = nullptr;
        --m_count;
        return true;
    }
    return false;
}

bool SocketSet::Contains(const zoSocket* socket) const {
    if (socket == nullptr) return false;
    for (const zoSocket* place : m_places) {
        if (place == socket) return true;
    }
    return false;
}

void SocketSet::Clear() {
    m_places.fill(nullptr);
    m_count = 0;
}

// ---- the server ---------------------------------------------------------------------------------

zoServer::zoServer(bool rawServer) : raw(rawServer) {
    recvBlock.resize(kServerBlock);
}

zoServer::~zoServer() {
    // Debugger clients belong to the server; other clients to their table slots.
    for (int32_t place = 0; place < SocketSet::CAPACITY; ++place) {
        zoSocket* member = members.At(place);
        // The listening socket is a member as well and has debuggerLink set on a debugger server,
        // so it is left out here and deleted once below.
        if (member != nullptr && member != listenSocket && member->debuggerLink) delete member;
    }
    delete listenSocket;
}

int zoServer::Start(int32_t kind, int portNumber, int32_t maximum, bool debugger) {
    maxClients = maximum;
    type = kind;
    if (!IsTcpKind(kind) && !Net_IsUdpKind(kind)) return -1;
    auto* socket = new zoSocket(kind);
    socket->debuggerLink = debugger;
    socket->Create();
    // Only a missing handle stops the start; Create can also return an error for an option while
    // the handle is open.
    if (socket->handle == -1) {
        g_DebugConsole->Output("Error: Can't open main server socket\n");
        delete socket;
        return -1;
    }
    // The debugger link reads the game's memory and patches its code: it listens on this machine
    // only.
    int result = socket->Bind(debugger ? INADDR_LOOPBACK : INADDR_ANY, portNumber);
    if (result != 0) {
        g_DebugConsole->Output("cannot bind port ");
        delete socket;
        return result;
    }
    if (IsTcpKind(kind)) {
        result = socket->Listen(LISTEN_BACKLOG);
        if (result != 0) {
            g_DebugConsole->Output("cannot listen on selected port");
            delete socket;
            return result;
        }
    } else {
        socket->MakePacketBuffer(CLIENT_BUFFER_SIZE);
    }
    // The socket is stored only after bind and listen have succeeded; the failure paths above
    // delete it themselves.
    listenSocket = socket;
    // Asking the system gives the real port when 0 was requested.
    m_port = socket->LocalPort();
    socket->port = m_port;
    members.Clear();
    members.Add(socket);
    return 0;
}

void zoServer::SetId(int32_t slot) {
    id = slot;
    // Start does not copy id to the socket it makes, so the socket gets the id only when this runs
    // after Start.
    if (listenSocket != nullptr) listenSocket->id = slot;
}

int32_t zoServer::Port() const {
    return listenSocket != nullptr ? m_port : -1;
}

bool zoServer::RemoveClient(zoSocket* socket) {
    // The count falls only when the socket was really held, so a second call for the same client
    // changes nothing.
    if (!members.Remove(socket)) return false;
    --clientCount;
    return true;
}

void zoServer::Process() {
    if (listenSocket == nullptr || retired) return;
    NetWorkScope work;
    if (IsTcpKind(type))
        ProcessTcp();
    else
        ProcessUdp();
}

// Clients that have no slot of their own (the debugger's) send on here; a client whose connection
// was closed outside the reading (a send queue that overflowed) is dropped like one whose peer
// left.
void zoServer::ServiceClients() {
    // Walking the live set works here because DropClient only empties places and never shifts the
    // others.
    for (int32_t place = 0; place < SocketSet::CAPACITY && !retired; ++place) {
        zoSocket* client = members.At(place);
        if (client == nullptr || client == listenSocket || client->retired) continue;
        client->FlushQueue();
        if (client->handle == -1) DropClient(client);
    }
}

void zoServer::ProcessTcp() {
    // This comes before the snapshot so that clients dropped here are not polled.
    ServiceClients();
    if (retired) return;
    PollSnapshot snapshot(members);
    if (snapshot.Poll() == 0) return;
    for (size_t i = 0; i < snapshot.sockets.size(); ++i) {
        if (retired) return;
        zoSocket* socket = snapshot.sockets[i];
        // Handling an earlier socket may have retired this one or taken it out of the set since
        // the snapshot.
        if (!snapshot.Ready(i) || socket->retired || !members.Contains(socket)) continue;
        if (socket == listenSocket) {
            // One connection is accepted per pass; further ones stay in the backlog until the next
            // Process.
            AcceptClient();
            continue;
        }
        const NetReceive received = socket->ReceivePackets(this);
        if (retired) return;
        if (socket->retired) continue;
        // A ready client that yields nothing has reached its end or failed. If a peer sends a
        // packet and closes, this pass returns Read and a later one, finding Nothing, drops it.
        if (received != NetReceive::Read) DropClient(socket);
    }
}

void zoServer::DropClient(zoSocket* client) {
    g_DebugConsole->Output("Client(%d) Disconnected: %s\n", client->id, client->ip);
    // Port, address and login state are copied first because the event goes out after the client
    // is closed and its slot released.
    const int32_t keptPort = client->port;
    char keptIp[sizeof client->ip];
    std::copy(std::begin(client->ip), std::end(client->ip), keptIp);
    const int32_t keptState = client->loginState;
    // The hook runs while the client is still a member and not yet closed.
    if (client->debuggerLink && m_debugger.disconnected != nullptr) m_debugger.disconnected(this, client);
    if (members.Remove(client)) --clientCount;
    client->Close();
    client->loginState = NET_LOGIN_CLOSED;
    if (client->debuggerLink) {
        Net_RetireSocket(client);
        return;
    }
    const int32_t slot = Net_FreeSlotOfSocket(client);
    // A client found in no slot has no owner in the table, so it is retired here.
    if (slot < 0) Net_RetireSocket(client);
    // Only clients that got as far as a connect event raise a disconnect. It comes last because
    // the event may retire this server.
    if (keptState >= NET_LOGIN_CONNECTED) Net_RaiseConnect(id, slot, keptPort, keptIp, false);
}

// Works on a client that is not yet counted, watched or in a slot, so there is nothing to undo but
// the socket itself. Its ip text is not filled in yet either, hence the local address.
void zoServer::RefuseClient(zoSocket* client) {
    char address[16];
    Net_FormatAddress(client->peerAddress, address);
    g_DebugConsole->Output("Client Refused: %s\n", address);
    if (client->Send(NET_REFUSAL, static_cast<int>(sizeof NET_REFUSAL) - 1) < static_cast<int>(sizeof NET_REFUSAL) - 1)
        g_DebugConsole->Output("send error");
    client->Close();
    delete client;
}

void zoServer::AcceptClient() {
    const int handle = listenSocket->Accept();
    if (handle < 0) return;
    // Accepted sockets are polled like the listening one: non-blocking, no send delay.
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags >= 0) fcntl(handle, F_SETFL, flags | O_NONBLOCK);
    if (IsTcpKind(type)) {
        const int on = 1;
        setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    auto* client = new zoSocket(handle, type, true);
    // Accept left the peer's address in the listening socket, where the next accept overwrites it.
    client->peerAddress = listenSocket->peerAddress;
    if (clientCount >= maxClients) {
        RefuseClient(client);
        return;
    }
    int32_t slot = -1;
    if (listenSocket->debuggerLink) {
        client->debuggerLink = true;
    } else {
        // Debugger clients skip this and keep slot -1; the others are owned by the table slot they
        // get here.
        slot = Net_AllocSlot();
        if (slot < 0) {
            RefuseClient(client);
            return;
        }
        NetSlot* entry = Net_Slot(slot);
        entry->accepted = true;
        entry->socket = client;
        entry->server = nullptr;
    }
    ++clientCount;
    members.Add(client);
    Net_FormatAddress(client->peerAddress, client->ip);
    g_DebugConsole->Output("Client(%d) Connected: %s\n", slot, client->ip);
    // This is the server's own port, not the peer's, and connect and disconnect events carry it.
    client->port = m_port;
    client->id = slot;
    if (client->debuggerLink) client->MakePacketBuffer(CLIENT_BUFFER_SIZE);
    if (!raw) {
        // The connect event waits until OnData has seen a valid login answer; a raw server has no
        // handshake and raises it below at once.
        client->loginState = NET_LOGIN_WAITING;
        if (client->Send(NET_GREETING, NET_GREETING_SIZE) < NET_GREETING_SIZE) {
            RemoveClient(client);
            g_DebugConsole->Output("send error");
        }
        return;
    }
    client->loginState = NET_LOGIN_CONNECTED;
    if (client->debuggerLink) {
        if (m_debugger.connected != nullptr) m_debugger.connected(this, client);
    } else {
        Net_RaiseConnect(id, slot, client->port, client->ip, true);
    }
}

void zoServer::ProcessUdp() {
    PollSnapshot snapshot(members);
    if (snapshot.Poll() == 0) return;
    for (size_t i = 0; i < snapshot.sockets.size(); ++i) {
        zoSocket* socket = snapshot.sockets[i];
        if (!snapshot.Ready(i)) continue;
        while (!retired && !socket->retired && socket->handle != -1) {
            // recvfrom cuts off a datagram larger than the block, so the block grows by one step
            // before the read.
            if (socket->BytesAvailable() > static_cast<int>(recvBlock.size()))
                recvBlock.resize(recvBlock.size() + kNetDatagramGrowth);
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = recvfrom(socket->handle, recvBlock.data(), recvBlock.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
            // Any error ends the draining, including the usual one that nothing more waits.
            if (n < 0) break;
            if (n == 0) continue; // an empty datagram is taken off the queue and delivers nothing
            // All peers share this socket and OnData receives no sender, so the address is stored
            // in the socket before each delivery.
            Net_FormatAddress(ntohl(from.sin_addr.s_addr), socket->ip);
            socket->port = ntohs(from.sin_port);
            OnData(socket, recvBlock.data(), static_cast<int>(n));
        }
        if (retired) return;
    }
}

void zoServer::OnData(zoSocket* client, const uint8_t* data, int length) {
    if (client == nullptr || length < 0) return;
    const bool udp = Net_IsUdpKind(type);
    if (!udp && client->loginState == NET_LOGIN_WAITING) {
        // The length test guards the three word reads; bytes after the twelfth are not examined.
        if (length >= 12 && Net_ReadWord(data) == NET_LOGIN_WORD0 && Net_ReadWord(data + 4) == NET_LOGIN_WORD1 &&
            Net_ReadWord(data + 8) == static_cast<uint32_t>(NET_LOGIN_SIZE)) {
            uint8_t reply[NET_REPLY_SIZE];
            Net_WriteWord(reply, NET_REPLY_WORD0);
            Net_WriteWord(reply + 4, NET_REPLY_WORD1);
            Net_WriteWord(reply + 8, NET_REPLY_SIZE);
            // The reply goes out before the event, so it precedes anything the event's handler
            // sends to this client.
            client->Send(reply, NET_REPLY_SIZE);
            client->loginState = NET_LOGIN_CONNECTED;
            if (client->debuggerLink) {
                if (m_debugger.connected != nullptr) m_debugger.connected(this, client);
            } else {
                Net_RaiseConnect(id, client->id, client->port, client->ip, true);
            }
            return;
        }
        g_DebugConsole->Output("ERROR: login failed\n");
        // No connect event was raised for this client, so its removal raises no disconnect.
        RemoveClient(client);
        client->Close();
        client->loginState = NET_LOGIN_CLOSED;
        if (client->debuggerLink || Net_FreeSlotOfSocket(client) < 0) Net_RetireSocket(client);
        return;
    }
    // UDP has no login and always passes. Bytes from a TCP client in another state, such as
    // NET_LOGIN_CLOSED, are dropped.
    if (udp || client->loginState == NET_LOGIN_CONNECTED) {
        if (client->debuggerLink && length >= 8 && Net_ReadWord(data) == NET_DEBUG_MAGIC &&
            Net_ReadWord(data + 4) == NET_DEBUG_HEADER_WORD) {
            if (client->packetBuffer != nullptr) {
                // Rewinding makes each request start at offset 0, over the previous one.
                client->packetBuffer->Seek(0, 0);
                client->packetBuffer->WriteBytes(data, 1, length);
            }
            if (m_debugger.packet != nullptr) m_debugger.packet(this, client, data, length);
            return;
        }
        // The socket's own OnData strips a packet header if there is one and raises the data
        // event.
        client->OnData(length, data);
    }
}
