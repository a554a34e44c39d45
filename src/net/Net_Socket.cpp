// zoSocket: handles, options, TCP reassembly, UDP reception and delivery. Sending is in
// Net_SocketSend.cpp, the connect and handshake paths in Net_SocketConnect.cpp.
#include "net/Net_Socket.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "ds/Buffer_Table.h"
#include "net/Net_Reliable.h"
#include "net/Net_Server.h"
#include "net/Net_Table.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int32_t kAcceptedBlock = 4096;
constexpr int32_t kDatagramBlock = 65536;

void CloseHandle(int& handle) {
    if (handle == -1) return;
    shutdown(handle, SHUT_RDWR);
    close(handle);
    handle = -1;
}

} // namespace

zoSocket::zoSocket(int32_t kind) : type(kind) {
    Net_SetLastError(0);
}

zoSocket::zoSocket(int existing, int32_t kind, bool withBlock) : handle(existing), type(kind) {
    Net_SetLastError(0);
    if (withBlock) recvBlock.Reset(kAcceptedBlock);
}

zoSocket::~zoSocket() {
    delete packetBuffer;
    CloseHandle(handle);
    CloseHandle(broadcastHandle);
}

void zoSocket::MakePacketBuffer(int32_t size) {
    if (packetBuffer == nullptr) packetBuffer = new Buffer_Standard(size, eBuffer_Grow, 1);
}

int zoSocket::Create() {
    const bool tcp = type == NET_KIND_TCP || type == NET_KIND_TCP_RAW;
    if (handle == -1) {
        if (!tcp && !Net_IsUdpKind(type)) return -1;
        handle = socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, tcp ? IPPROTO_TCP : IPPROTO_UDP);
        if (handle < 0) {
            Net_RecordErrno();
            handle = -1;
            g_DebugConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (tcp) {
        const int on = 1;
        int result = setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (result != 0) {
            Net_RecordErrno();
            g_DebugConsole->Output("Error (0x%8x): Could not set socket option\n",
                                   static_cast<unsigned>(Net_LastError()));
            return result;
        }
        const linger off{0, 0};
        result = setsockopt(handle, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        if (result != 0) {
            Net_RecordErrno();
            g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n",
                                   static_cast<unsigned>(Net_LastError()));
            return result;
        }
    }
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0) {
        Net_RecordErrno();
        g_DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    }
    return SetTimeouts(readTimeout, writeTimeout);
}

bool zoSocket::MakeHandle() {
    if (handle != -1) return true;
    const bool udp = Net_IsUdpKind(type);
    handle = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, udp ? IPPROTO_UDP : IPPROTO_TCP);
    if (handle >= 0) return true;
    Net_RecordErrno();
    handle = -1;
    return false;
}

int zoSocket::Bind(uint32_t address, int portNumber) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(portNumber));
    local.sin_addr.s_addr = htonl(address);
    int result = bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    if (result == 0) return 0;
    Net_RecordErrno();
    g_DebugConsole->Output("Error (0x%8x): Can't bind port\n", static_cast<unsigned>(Net_LastError()));
    g_DebugConsole->Output("Setting SO_REUSEADDR and retrying...");
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    result = bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    if (result != 0) {
        Net_RecordErrno();
        g_DebugConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n",
                               static_cast<unsigned>(Net_LastError()));
    }
    return result;
}

int32_t zoSocket::LocalPort() const {
    if (handle == -1) return -1;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
    return ntohs(local.sin_port);
}

int zoSocket::Listen(int backlog) {
    const int result = listen(handle, backlog);
    if (result != 0) {
        Net_RecordErrno();
        g_DebugConsole->Output("Error: Can't listen to socket\n");
    }
    return result;
}

int zoSocket::Accept() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int accepted = accept4(handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (accepted < 0) {
        Net_RecordErrno();
        zoSocket_ReportError();
        return -1;
    }
    peerAddress = ntohl(peer.sin_addr.s_addr);
    return accepted;
}

int zoSocket::SetTimeouts(int readMs, int writeMs) {
    readTimeout = readMs;
    writeTimeout = writeMs;
    auto asTime = [](int ms) {
        timeval time{};
        if (ms > 0) {
            time.tv_sec = ms / 1000;
            time.tv_usec = (ms % 1000) * 1000;
        }
        return time;
    };
    const timeval read = asTime(readMs);
    int result = setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &read, sizeof read);
    if (result == 0) {
        const timeval write = asTime(writeMs);
        result = setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &write, sizeof write);
    }
    if (result != 0) Net_RecordErrno();
    return result;
}

int zoSocket::SetHardClose() {
    const linger hard{1, 0};
    const int result = setsockopt(handle, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    if (result != 0) {
        Net_RecordErrno();
        g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", static_cast<unsigned>(Net_LastError()));
    }
    hardClose = hardClose || result == 0;
    return result;
}

int zoSocket::BytesAvailable() const {
    if (handle == -1) return 0;
    int available = 0;
    if (ioctl(handle, FIONREAD, &available) != 0) return 0;
    return available;
}

void zoSocket::Close() {
    CloseHandle(handle);
    // The option went with the handle: a later connection closes normally.
    hardClose = false;
    m_sendQueue.Clear();
    expectedSize = 0;
    receivedSize = 0;
    recvBlock.Shrink();
}

// ---- reception ----------------------------------------------------------------------------------

void zoSocket::RefuseFrame(uint32_t word0, uint32_t size) {
    g_DebugConsole->Output("Error: refused a packet of %u bytes (header 0x%08x) from %s, closing the connection\n",
                           size, word0, ip);
    Close();
}

void zoSocket::NoMemoryFor(int32_t size) {
    if (Net_IsUdpKind(type)) {
        g_DebugConsole->Output("Error: no memory for a packet of %d bytes from %s, dropping it\n", size, ip);
        return;
    }
    g_DebugConsole->Output("Error: no memory for a packet of %d bytes from %s, closing the connection\n", size, ip);
    Close();
}

// True when the bytes could still become a packet or debugger header: they match the start of
// its magic and header-size words (what follows is the size, any value).
bool zoSocket::IsHeaderPrefix(const uint8_t* bytes, int count) {
    uint8_t packet[8];
    uint8_t debug[8];
    Net_WriteWord(packet, NET_PACKET_MAGIC);
    Net_WriteWord(packet + 4, NET_PACKET_HEADER);
    Net_WriteWord(debug, NET_DEBUG_MAGIC);
    Net_WriteWord(debug + 4, NET_DEBUG_HEADER_WORD);
    const size_t compared = static_cast<size_t>(std::min(count, 8));
    return std::memcmp(bytes, packet, compared) == 0 || std::memcmp(bytes, debug, compared) == 0;
}

// A header may arrive in pieces: while the bytes so far can still start a header they wait for
// the rest; bytes that cannot are unframed data. The size a header announces reserves nothing:
// the block grows as the packet's bytes arrive.
zoSocket::Header zoSocket::ReadHeader() {
    if (recvBlock.Empty()) return Header::Missing;
    if (RecvCapacity() < NET_PACKET_HEADER && recvBlock.GrowTo(NET_PACKET_HEADER) != NetGrow::Grown)
        return Header::Missing;
    const ssize_t n = recv(handle, recvBlock.Data() + receivedSize,
                           static_cast<size_t>(NET_PACKET_HEADER - receivedSize), MSG_DONTWAIT);
    if (n <= 0) return Header::Missing;
    // A packet has begun: the block's bytes matter until it is delivered.
    recvBlock.SetIdle(false);
    receivedSize += static_cast<int32_t>(n);
    if (receivedSize < NET_PACKET_HEADER) {
        if (IsHeaderPrefix(recvBlock.Data(), receivedSize)) return Header::Partial;
        expectedSize = -1;
        return Header::Read;
    }
    expectedSize = -1;
    const uint32_t word0 = Net_ReadWord(recvBlock.Data());
    const uint32_t word1 = Net_ReadWord(recvBlock.Data() + 4);
    const uint32_t size = Net_ReadWord(recvBlock.Data() + 8);
    if (word0 == NET_PACKET_MAGIC && word1 == NET_PACKET_HEADER) {
        if (size > static_cast<uint32_t>(NET_MAX_FRAME - NET_PACKET_HEADER)) {
            RefuseFrame(word0, size);
            return Header::Bad;
        }
        expectedSize = static_cast<int32_t>(size) + NET_PACKET_HEADER;
    } else if (word0 == NET_DEBUG_MAGIC && word1 == NET_DEBUG_HEADER_WORD) {
        if (size < static_cast<uint32_t>(NET_DEBUG_MIN_FRAME) || size > static_cast<uint32_t>(NET_MAX_FRAME)) {
            RefuseFrame(word0, size);
            return Header::Bad;
        }
        expectedSize = static_cast<int32_t>(size);
    }
    return Header::Read;
}

void zoSocket::Deliver(zoServer* server, int length) {
    // The counts start over before the packet goes out: its event may use this socket again.
    expectedSize = 0;
    receivedSize = 0;
    if (server != nullptr)
        server->OnData(this, recvBlock.Data(), length);
    else
        OnData(length, recvBlock.Data());
    // The block keeps its size for the next packet, but what it grew by may now be taken back
    // for another socket's packet.
    if (!retired && expectedSize == 0 && receivedSize == 0) recvBlock.SetIdle(true);
}

bool zoSocket::GrowForPacket(zoServer* server, int available) {
    const bool framed = expectedSize > 0;
    const int64_t limit = framed ? expectedSize : NET_MAX_FRAME;
    const int32_t capacity = RecvCapacity();
    // Room for every byte that has arrived, and at least double: the copying of a big packet
    // stays linear in its size.
    const int64_t wanted = std::max<int64_t>(2ll * capacity, static_cast<int64_t>(receivedSize) + available);
    const auto size = static_cast<int32_t>(std::min(limit, std::max<int64_t>(wanted, NET_PACKET_HEADER)));
    const NetGrow grown = capacity < limit ? recvBlock.GrowTo(size) : NetGrow::OverBudget;
    if (grown == NetGrow::Grown) return true;
    if (!framed) {
        // Unframed bytes have no end to wait for: a block that cannot grow goes out as it is.
        Deliver(server, receivedSize);
        return true;
    }
    if (grown == NetGrow::NoMemory) {
        NoMemoryFor(expectedSize);
        return false;
    }
    g_DebugConsole->Output("Error: a packet of %d bytes from %s would take the packets arriving from all peers past "
                           "%lld bytes, closing the connection\n",
                           expectedSize, ip, static_cast<long long>(Net_PendingBudget()));
    Close();
    return false;
}

NetReceive zoSocket::ReceivePackets(zoServer* server) {
    bool anything = false;
    while (!retired && handle != -1) {
        if (expectedSize == 0) {
            const Header header = ReadHeader();
            if (header == Header::Bad) return NetReceive::Closed;
            if (header == Header::Missing) break;
            anything = true;
            if (header == Header::Partial) break;
        }
        const bool framed = expectedSize > 0;
        if (framed && receivedSize >= expectedSize) {
            Deliver(server, expectedSize);
            continue;
        }
        if (receivedSize >= RecvCapacity()) {
            // The block is full and its packet not whole: it grows only for bytes that wait.
            const int available = BytesAvailable();
            if (available <= 0) break;
            if (!GrowForPacket(server, available)) return NetReceive::Closed;
            continue;
        }
        // Reads go straight to the socket (a read that finds nothing waiting ends the loop), so a
        // packet costs two reads: its header and its payload.
        const int32_t end = framed ? std::min(expectedSize, RecvCapacity()) : RecvCapacity();
        const ssize_t n =
            recv(handle, recvBlock.Data() + receivedSize, static_cast<size_t>(end - receivedSize), MSG_DONTWAIT);
        if (n <= 0) break;
        receivedSize += static_cast<int32_t>(n);
        anything = true;
    }
    if (!retired && expectedSize < 0 && receivedSize > 0) Deliver(server, receivedSize);
    // A connection closed while it was read (a refused or unaffordable packet) is over.
    if (!retired && handle == -1) return NetReceive::Closed;
    return anything ? NetReceive::Read : NetReceive::Nothing;
}

void zoSocket::ReceiveDatagrams() {
    if (recvBlock.Empty() && !recvBlock.Reset(kDatagramBlock)) return;
    recvBlock.SetIdle(false);
    while (!retired && handle != -1) {
        const int available = BytesAvailable();
        // A datagram is at most 64 KB: the block never grows past that.
        if (available > RecvCapacity()) recvBlock.GrowTo(RecvCapacity() + kNetDatagramGrowth);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(handle, recvBlock.Data(), static_cast<size_t>(RecvCapacity()), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) break;
        // An empty datagram is taken off the queue (it would hold back the ones behind it) and
        // delivers nothing.
        if (n == 0) continue;
        Net_FormatAddress(ntohl(from.sin_addr.s_addr), ip);
        port = ntohs(from.sin_port);
        if (!reliable) {
            OnData(static_cast<int>(n), recvBlock.Data());
            continue;
        }
        const int32_t start = Rely_Filter(id, recvBlock.Data(), static_cast<int32_t>(n), ip, port);
        if (start >= 0) OnData(static_cast<int>(n) - start, recvBlock.Data() + start);
    }
    if (!retired) recvBlock.SetIdle(true);
}

void zoSocket::OnData(int length, const uint8_t* data) {
    if (length < 0 || (data == nullptr && length > 0)) return;
    if (Net_PacketLogging()) {
        g_DebugConsole->Output("RCV : ");
        zoSocket_HexDump(g_DebugConsole, data, length);
    }
    const uint8_t* payload = data;
    int32_t size = length;
    if (length >= NET_PACKET_HEADER && Net_ReadWord(data) == NET_PACKET_MAGIC &&
        Net_ReadWord(data + 4) == NET_PACKET_HEADER) {
        const uint32_t announced = Net_ReadWord(data + 8);
        size = static_cast<int32_t>(std::min<uint32_t>(announced, static_cast<uint32_t>(length - NET_PACKET_HEADER)));
        payload = data + NET_PACKET_HEADER;
    }
    // The event's buffer lies over a block of our own: after the event it is deleted only when
    // the id still names it (the script may have deleted it and made another in its slot).
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(std::max(size, 1))));
    if (block == nullptr) {
        NoMemoryFor(size);
        return;
    }
    if (size > 0) std::memcpy(block, payload, static_cast<size_t>(size));
    const int bufferId = Buffer_CreateFromMemory(block, size, false);
    const uint64_t serial = Buffer_Serial(bufferId);
    Net_RaiseData(this, bufferId, size);
    if (serial != 0 && Buffer_Serial(bufferId) == serial) Buffer_Delete(bufferId);
    MEM_FREE(block);
}
