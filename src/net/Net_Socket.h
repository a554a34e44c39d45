// zoSocket: the runner's one socket class over POSIX sockets. A TCP or UDP socket with its own
// receive block, the framing of TCP packets, the connect handshake with a server of the same
// engine, datagram sending and broadcasting, and the turning of every received packet into a
// buffer and a networking data event.
//
// Plain sockets of the network built-ins, the listening and accepted sockets of servers
// (Net_Server.h), the reliable datagrams (Net_Reliable.h) and the debugger link all use it. Main
// thread only. Sockets are non-blocking and polled once per step; only a blocking connect and
// its handshake wait (polling the program's own servers meanwhile).
//
// Framed packet on a TCP stream (32-bit little-endian words): {0xDEADC0DE, 12, n} then n bytes.
// A debugger request {0xBE11C0DE, 44, total size, command, ...} is recognised by the same
// reassembly; its size word counts the whole packet. A header that arrives in pieces waits for
// its rest; bytes that cannot begin a header are delivered as they come, as unframed data. A
// frame larger than NET_MAX_FRAME, or a debugger request smaller than NET_DEBUG_MIN_FRAME, is
// refused and closes the connection. The receive block grows only as a packet's bytes arrive,
// under the budget of Net_Block.h: a peer whose packet would take all sockets' arriving packets
// past it is dropped, and so is one whose packet cannot be given memory.
//
// Sending never waits for the peer. What the socket does not take at once waits, whole and in
// order, in the socket's send queue, which the network step sends on (Network_Process, and each
// server's processing for its clients); later sends go behind it, so a packet is never cut and
// the stream stays framed. A send answers the bytes of the whole packet once it is in the socket
// or the queue. A peer that reads too little for the queue to take another packet
// (NET_SEND_QUEUE_LIMIT) is closed with a line; a packet that finds the queue empty is always
// taken whole, so any packet can be sent to a peer that reads. A socket destroyed while bytes
// wait hands its connection to the lingering close (Net_Linger.h), which sends them on. Datagrams
// are sent or dropped at once.
//
// Failures are console lines and negative results (the socket layer's last error, in the
// Winsock numbering that scripts and texts know, from Net_LastError); nothing here raises a
// runtime error.
#pragma once

#include "net/Net_Block.h"
#include "net/Net_SendQueue.h"

#include <cstdint>

class IBuffer;
class zoServer;
struct tagIConsole;

// Socket kinds (the `type` of a socket and of the built-ins).
constexpr int32_t NET_KIND_TCP = 0;
constexpr int32_t NET_KIND_UDP = 1;
constexpr int32_t NET_KIND_BLUETOOTH = 2; // not offered: treated as TCP
constexpr int32_t NET_KIND_TCP_RAW = 3;
constexpr int32_t NET_KIND_UDP_RAW = 4;
// Kinds 1 and 4 are UDP, the others TCP.
inline bool Net_IsUdpKind(int32_t kind) {
    return kind == NET_KIND_UDP || kind == NET_KIND_UDP_RAW;
}

constexpr uint32_t NET_PACKET_MAGIC = 0xDEADC0DEu;
constexpr uint32_t NET_DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t NET_DEBUG_HEADER_WORD = 44;
constexpr int32_t NET_PACKET_HEADER = 12;
// The largest frame a peer may announce (header included), and the smallest debugger request.
constexpr int32_t NET_MAX_FRAME = 64 * 1024 * 1024;
constexpr int32_t NET_DEBUG_MIN_FRAME = 16;
static_assert(NET_MAX_FRAME <= NET_PENDING_BUDGET, "the largest frame must fit the budget of arriving packets");
// The bytes a socket's send queue may hold before a packet that would pass it closes the
// connection (a packet that finds the queue empty is taken whatever its size).
constexpr int64_t NET_SEND_QUEUE_LIMIT = 16 * 1024 * 1024;

// The handshake between a client and a server of this engine.
constexpr char NET_GREETING[] = "TV:Qrwwlr-Lgasggv"; // sent with its terminating zero
constexpr int32_t NET_GREETING_SIZE = 18;
constexpr uint32_t NET_LOGIN_WORD0 = 0x4E7A1C93u;
constexpr uint32_t NET_LOGIN_WORD1 = 0x82D65F07u;
constexpr int32_t NET_LOGIN_SIZE = 16;
constexpr uint32_t NET_REPLY_WORD0 = 0xDEAFBEADu;
constexpr uint32_t NET_REPLY_WORD1 = 0xF00DBEEBu;
constexpr int32_t NET_REPLY_SIZE = 12;
constexpr char NET_REFUSAL[] = "VT:BYE"; // sent without a zero
constexpr int32_t NET_HANDSHAKE_WAIT_MS = 5000;

// Winsock error numbers of the failures scripts can see (Net_LastError).
constexpr int32_t NET_ERROR_WOULD_BLOCK = 10035;
constexpr int32_t NET_ERROR_TIMED_OUT = 10060;
constexpr int32_t NET_ERROR_REFUSED = 10061;
constexpr int32_t NET_ERROR_NOT_SOCKET = 10038;
constexpr int32_t NET_ERROR_NO_BUFFERS = 10055;

// Server-side login state of an accepted client.
enum NetLoginState : int32_t {
    NET_LOGIN_NONE = 0,
    NET_LOGIN_WAITING = 1,
    NET_LOGIN_CONNECTED = 2,
    NET_LOGIN_CLOSED = 3,
};

// What the TCP reassembly found.
enum class NetReceive {
    Nothing, // no byte was read
    Read,    // bytes were read (and whole packets delivered)
    Closed,  // the connection was closed while reading (a refused header, the budget of arriving
             // packets, no memory for a packet): the caller drops it
};

class zoSocket {
public:
    // A socket of the kind without a handle yet.
    explicit zoSocket(int32_t kind);
    // Around an existing handle (an accepted client); with `withBlock` a 4096-byte receive block.
    zoSocket(int handle, int32_t kind, bool withBlock);
    ~zoSocket();
    zoSocket(const zoSocket&) = delete;
    zoSocket& operator=(const zoSocket&) = delete;

    // Makes the handle when there is none (TCP for kinds 0 and 3, UDP for 1 and 4; other kinds
    // fail with -1): TCP gets TCP_NODELAY and no lingering; non-blocking; then the time-outs.
    int Create();
    // Makes a plain handle of the socket's kind without options (the built-ins' sockets).
    bool MakeHandle();
    // Binds the IPv4 address (host order) and port; retries once with SO_REUSEADDR. The result
    // of the last bind.
    int Bind(uint32_t address, int port);
    // The local port of the handle (the one picked when 0 was bound); -1 without one.
    int32_t LocalPort() const;
    int Listen(int backlog);
    // A new handle, or -1 (with the error text on the console).
    int Accept();
    // Connects to the host (blocking up to the connect time-out unless the non-blocking
    // configuration is on). 0, or a negative result.
    int Connect(const char* host, int port);
    // Connect, then the handshake with an engine server: 0 connected (or started, when
    // non-blocking), -1 failed, or Connect's failure.
    int ConnectWithHandshake(const char* host, int port);
    // A framed packet on the stream: the bytes of the whole packet including the 12-byte header
    // (in the socket or its send queue), or -1 (no connection, a failed connection, or the queue
    // full: the connection is then closed).
    int SendPacket(const void* data, int length);
    // Raw bytes on the stream, queued the same way: their count, or -1.
    int Send(const void* data, int length);
    // Sends what waits in the send queue as far as the socket takes it, without waiting. The
    // network step does it for the sockets of the table and of servers; the owner of any other
    // socket calls it.
    void FlushQueue();
    // The bytes waiting in the send queue.
    int64_t QueuedBytes() const { return m_sendQueue.Bytes(); }
    // One datagram (the packet header in front when framed): bytes handed over, -1 for a host
    // that cannot be resolved, -2 for a failed send (also when the socket has no room for it
    // now: datagrams never wait), -3 for a short one.
    int SendTo(const char* host, int port, const void* data, int length, bool framed);
    // One datagram to 255.255.255.255 at the port: 0, -1 (no broadcast socket), -2 or -3.
    int Broadcast(int port, const void* data, int length);
    // TCP reassembly: reads whole packets and delivers each (to the server when given, else as
    // this socket's data events); unframed bytes are delivered once no more are waiting.
    NetReceive ReceivePackets(zoServer* server);
    // UDP reception: every waiting datagram, through the reliable filter when it is on.
    void ReceiveDatagrams();
    // Delivers one packet as a data event (a framed packet's payload, else all of it); the
    // buffer made for the event is deleted after it. When no memory can be had for the event's
    // copy, a TCP connection is closed and a datagram dropped, each with a line.
    void OnData(int length, const uint8_t* data);
    // Per-step progress of a non-blocking connect and its handshake.
    void ServiceConnect();
    // Stores both time-outs and sets SO_RCVTIMEO, then SO_SNDTIMEO (only when the first
    // succeeded). 0 or -1.
    int SetTimeouts(int readMs, int writeMs);
    // Closing resets the connection (lingering on, 0 seconds), and what waits in the send queue
    // is dropped with it. 0 or -1.
    int SetHardClose();
    // Bytes waiting to be read (0 on failure).
    int BytesAvailable() const;
    // Shuts the handle down and closes it, dropping what waits to be sent (the socket can
    // connect again later).
    void Close();
    // Closes the socket for its owner, who is done with it: a stream whose send queue still holds
    // bytes hands its connection to the lingering close (Net_Linger.h), which sends them on and
    // then closes it; any other stream drops what waits to be read first, so that the close lets
    // the system deliver what it holds instead of resetting the connection. The socket itself is
    // closed at once either way. A hard close drops everything.
    void CloseAfterSending();

    int handle = -1;
    int broadcastHandle = -1;
    int32_t type = NET_KIND_TCP;
    uint32_t peerAddress = 0; // filled by the last Accept (host order)
    int32_t loginState = NET_LOGIN_NONE;
    bool debuggerLink = false;
    bool connecting = false;
    bool handshakeWanted = false;
    bool handshaking = false;
    bool reliable = false;
    bool hardClose = false;     // SetHardClose succeeded
    int32_t handshakeState = 0; // 0 start, 1 waiting for the greeting, 3 waiting for the reply
    int64_t handshakeStart = 0;
    int64_t connectStart = 0;
    IBuffer* packetBuffer = nullptr; // owned; UDP listening and debugger sockets
    NetBlock recvBlock;
    int32_t id = -1;  // the slot in the socket table
    char ip[16] = {}; // dotted IPv4 text of the peer
    int32_t port = 0;
    int32_t readTimeout = 120;
    int32_t writeTimeout = 120;
    // 0 no packet begun (received bytes are a header's first part), -1 unframed data, above 0
    // the whole packet's size.
    int32_t expectedSize = 0;
    int32_t receivedSize = 0;

    // Set when the socket was destroyed while code up the stack still uses it (Net_Table.h):
    // reading stops and the object is deleted once that code returns.
    bool retired = false;

    int32_t RecvCapacity() const { return recvBlock.Capacity(); }
    // Gives the socket a packet buffer (growable, alignment 1) of the size when it has none.
    void MakePacketBuffer(int32_t size);

private:
    enum class Header { Missing, Partial, Read, Bad };
    static bool IsHeaderPrefix(const uint8_t* bytes, int count);
    Header ReadHeader();
    // Reads what is waiting into the receive block at `offset`, at most `wanted` bytes and no
    // more than fit; the bytes read.
    int ReadInto(int offset, int wanted);
    // Waits for `wanted` bytes at the start of the receive block, polling the program's own
    // servers, up to the time-out. The bytes now in the block.
    int WaitData(int timeoutMs, int wanted);
    // One step of the non-blocking handshake: 1 waits, 2 connected, 0 failed (closed).
    int HandshakeStep();
    // The bytes of `head` then `body` onto the stream behind what waits in the queue: the
    // socket takes what it can now, the queue the rest. Their count, or -1.
    int StreamOut(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength);
    // Hands the bytes to the socket until it takes no more: the count it took, or -1 when the
    // connection failed.
    int64_t SendNow(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength);
    void Deliver(zoServer* server, int length);
    // Grows the receive block for the packet arriving in it, `available` more bytes waiting;
    // false when the connection was closed instead (the budget, no memory). Unframed data that
    // cannot grow is delivered as it is.
    bool GrowForPacket(zoServer* server, int available);
    // A refused frame header: a console line, then the connection is closed.
    void RefuseFrame(uint32_t word0, uint32_t size);
    // No memory for a packet of `size` bytes: a console line, then a TCP connection is closed
    // (a datagram is only dropped).
    void NoMemoryFor(int32_t size);

    NetSendQueue m_sendQueue; // each send's bytes the socket did not take
};

// ---- the socket layer ---------------------------------------------------------------------------

// The last failure's Winsock number (0 when none since the last reset); a POSIX errno is mapped.
int32_t Net_LastError();
void Net_SetLastError(int32_t code);
// The Winsock number of a POSIX errno (the errno itself when it has none).
int32_t Net_ErrorFromErrno(int error);
// Records errno's Winsock number as the last failure.
void Net_RecordErrno();
// How much a socket's datagram buffer grows by when a datagram does not fit.
constexpr int32_t kNetDatagramGrowth = 32768;
// Writes the text of the last failure (the Winsock table) to the debug console; codes without a
// text write nothing.
void zoSocket_ReportError();
// The text of a Winsock number, or null.
const char* Net_ErrorText(int32_t code);

// The host's IPv4 address (host order); "localhost" is 127.0.0.1, a dotted address is taken as
// it is. False when it cannot be resolved (the resolver's code becomes the last error).
bool zoSocket_ResolveAddress(const char* host, uint32_t* address);
// "%d.%d.%d.%d" of the host's address into `text` (16 bytes); false when unresolved.
bool zoSocket_ResolveToText(const char* host, char* text);
void Net_FormatAddress(uint32_t address, char* text);
// Per 16 bytes: "%08x :: ", " %02x" per byte, a tab, " %c" per byte (letters and digits as
// they are, others '.'), a line end.
void zoSocket_HexDump(tagIConsole* console, const uint8_t* data, int length);

// Little-endian words of packet headers.
uint32_t Net_ReadWord(const uint8_t* bytes);
void Net_WriteWord(uint8_t* bytes, uint32_t value);
