/*
 * Carries out socket operations for callers that know sockets only by slot number and data only by
 * buffer number. Creation reserves a slot first, builds the object and then stores it in the slot,
 * giving the slot back if a later step fails. Sends look up the socket and check the byte range
 * before a zoSocket method sees the pointer. The reliable flag set through Network_SetConfig later
 * decides whether Network_SendUdp goes through the Rely_ layer or straight to the socket.
 */
#include "net/Net_Functions.h"

#include "core/Error_Runtime.h"
#include "ds/Buffer_Table.h"
#include "net/Net_Reliable.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"

#include <netinet/in.h>

namespace {

// Only reports; the callers carry on with the creation afterwards.
void ReportBluetooth(int32_t kind) {
    if (kind == NET_KIND_BLUETOOTH) Error_Runtime("Error: Bluetooth not yet implemented");
}

// The buffer's first `size` bytes, or null when the buffer does not exist or is smaller.
const uint8_t* BufferBytes(int32_t buffer, int32_t size) {
    const IBuffer* found = Buffer_Get(buffer);
    // The range runs from 0 to the buffer's size inclusive. The negative test has to be explicit,
    // since a negative size would pass the upper bound.
    if (found == nullptr || size < 0 || size > found->GetSize()) return nullptr;
    // Null means refusal to the callers, so a buffer without storage yields a pointer to a literal
    // instead, which lets a zero-length send go through.
    return found->GetData() != nullptr ? found->GetData() : reinterpret_cast<const uint8_t*>("");
}

// A script's number as a 32-bit integer (truncated; NaN and numbers out of range give -1).
int32_t WholeNumber(double value) {
    // The range test comes before the cast because converting an out-of-range double is undefined;
    // NaN fails both comparisons and takes the same exit. So 3.9 gives 3, -0.9 gives 0 and 3e9
    // gives -1.
    return value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int32_t>(value) : -1;
}

} // namespace

int32_t Network_CreateSocket(int32_t kind) {
    ReportBluetooth(kind);
    const int32_t slot = Net_AllocSlot();
    if (slot < 0) {
        Error_Runtime("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new zoSocket(kind);
    socket->id = slot;
    socket->recvBlock.Reset(NET_SOCKET_BLOCK);
    if (Net_IsUdpKind(kind)) socket->MakeHandle();
    // The slot holds the socket from here on, so later calls find it by number.
    Net_Slot(slot)->socket = socket;
    return slot;
}

int32_t Network_CreateSocketExt(int32_t kind, int port) {
    const int32_t slot = Network_CreateSocket(kind);
    if (slot < 0) return -1;
    zoSocket* socket = Net_SlotSocket(slot);
    // The bind is tried only when the handle exists. Either failure destroys the socket through
    // its slot, so the caller never has to clean up after a -1.
    if (!socket->MakeHandle() || socket->Bind(INADDR_ANY, port) != 0) {
        Network_DestroySocket(slot);
        return -1;
    }
    return slot;
}

int32_t Network_CreateServer(int32_t kind, int port, int32_t maxClients, bool raw) {
    // Both limits are checked before a slot is reserved, so a refused count leaves the table
    // untouched. 1014 is accepted and 1015 refused.
    if (maxClients > NET_MAX_SERVER_CLIENTS) {
        Error_Runtime("Maximum number of clients for server must be less than %d on this platform",
                      NET_MAX_SERVER_CLIENTS);
        return -1;
    }
    if (maxClients < 1) {
        Error_Runtime("Maximum number of clients for server cannot be less than 1");
        return -1;
    }
    ReportBluetooth(kind);
    const int32_t slot = Net_AllocSlot();
    if (slot < 0) {
        Error_Runtime("Cannot allocate anymore sockets");
        return -1;
    }
    auto* server = new zoServer(raw);
    if (server->Start(kind, port, maxClients, false) < 0) {
        // The slot does not refer to the server yet, so the object is deleted here and the
        // reserved slot is then reset to its default state.
        delete server;
        *Net_Slot(slot) = NetSlot{};
        return -1;
    }
    server->SetId(slot);
    Net_Slot(slot)->server = server;
    return slot;
}

// Only a socket held directly by the slot can connect; the lookup differs from the
// Net_SendingSocket used by the send functions.
int32_t Network_Connect(int32_t slot, const char* host, int port, bool raw) {
    zoSocket* socket = Net_SlotSocket(slot);
    if (socket == nullptr) {
        Error_Runtime("Illegal socket index");
        return 0;
    }
    return raw ? socket->Connect(host, port) : socket->ConnectWithHandshake(host, port);
}

int32_t Network_SendStream(int32_t slot, int32_t buffer, int32_t size, bool framed) {
    zoSocket* socket = Net_SendingSocket(slot);
    const uint8_t* bytes = BufferBytes(buffer, size);
    if (socket == nullptr || bytes == nullptr) return -1;
    return framed ? socket->SendPacket(bytes, size) : socket->Send(bytes, size);
}

int32_t Network_SendBroadcast(int32_t slot, int port, int32_t buffer, int32_t size) {
    // Separates two failures: a buffer that does not exist is a runtime error, while a size
    // outside an existing buffer is a silent -1 further down.
    if (Buffer_Get(buffer) == nullptr) {
        Error_Runtime("Illegal Buffer ID");
        return -1;
    }
    zoSocket* socket = Net_SendingSocket(slot);
    const uint8_t* bytes = BufferBytes(buffer, size);
    if (socket == nullptr || bytes == nullptr) return -1;
    const int result = socket->Broadcast(port, bytes, size);
    // Any non-negative outcome is reported as the requested size, not as the count the socket
    // returned.
    return result < 0 ? result : size;
}

int32_t Network_SendUdp(int32_t slot, const char* host, int port, int32_t buffer, int32_t size, bool raw) {
    zoSocket* socket = Net_SendingSocket(slot);
    const uint8_t* bytes = BufferBytes(buffer, size);
    if (socket == nullptr || bytes == nullptr) return -1;
    // The reliable flag is read from the slot's own socket, which may be absent although a sending
    // socket was found; the datagram then takes the ordinary path at the end.
    zoSocket* own = Net_SlotSocket(slot);
    if (!raw && own != nullptr && own->reliable) {
        // Peers are known by their dotted address, as acknowledgements come back from it.
        char ip[16];
        if (!zoSocket_ResolveToText(host, ip)) return -1;
        return Rely_Send(slot, ip, port, bytes, size);
    }
    return socket->SendTo(host, port, bytes, size, !raw);
}

std::string Network_Resolve(const char* host) {
    char text[16];
    return zoSocket_ResolveToText(host, text) ? std::string(text) : std::string();
}

int32_t Network_SetTimeout(int32_t slot, int readMs, int writeMs) {
    zoSocket* socket = Net_SendingSocket(slot);
    if (socket == nullptr) return 0;
    return socket->SetTimeouts(readMs, writeMs);
}

int32_t Network_SetConfig(int32_t parameter, double value) {
    // Converted once for all cases, though the number is a slot only for parameters 2 to 4; for
    // parameter 0 it is the time-out, and parameter 1 tests the original real.
    const int32_t slot = WholeNumber(value);
    switch (parameter) {
    case 0:
        Net_SetConnectTimeout(slot);
        return 0;
    case 1:
        Net_SetNonBlockingConnect(value > 0.5);
        return 0;
    case 2:
    case 3:
        // One statement serves both cases: 2 sets the flag and 3 clears it. A slot without a
        // socket is ignored and still gives 0.
        if (zoSocket* socket = Net_SlotSocket(slot)) socket->reliable = parameter == 2;
        return 0;
    case 4:
        if (zoSocket* socket = Net_SlotSocket(slot)) return socket->SetHardClose();
        return 0;
    default:
        Error_Runtime("network_set_config : unknown parameter");
        return -1;
    }
}
