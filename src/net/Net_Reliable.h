// Reliable datagrams on a UDP socket (network_set_config 2). Datagrams sent with
// network_send_udp carry a 12-byte header {CRC-32 of bytes 4 to the end, kind, packet id} (all
// little-endian; only the kind's low byte is read: 0 plain, 1 reliable data, 2 acknowledgement).
// The receiver checks the CRC, drops ids it has seen, and acknowledges the ids it received about
// once a second (at once when 254 wait); the sender keeps every packet until its id is
// acknowledged and sends it again whenever 3 seconds pass without one. Acknowledgements are
// reliable packets themselves. Console messages of this layer begin "RELY:".
//
// The CRC is the runner's byte-range CRC-32 (reflected, 0xEDB88320, started at 0xFFFFFFFF, not
// inverted). Packet ids come from one process-wide counter starting at 1.
//
// Peers (one per ip, port and receiving slot) and pending packets belong to their socket's slot:
// destroying the slot drops them, so a slot used again never resends an old socket's packets.
// At most RELY_MAX_PEERS peers are kept; beyond that the oldest is forgotten.
//
// Main thread only; the timers run at the end of each step's network work.
#pragma once

#include <cstdint>

constexpr int32_t RELY_HEADER = 12;
constexpr int32_t RELY_PLAIN_HEADER = 8;
constexpr uint32_t RELY_KIND_PLAIN = 0;
constexpr uint32_t RELY_KIND_DATA = 1;
constexpr uint32_t RELY_KIND_ACK = 2;
// Ids a peer's ring keeps, and the count of waiting ids that flushes at once.
constexpr int32_t RELY_RING = 255;
constexpr int32_t RELY_FLUSH_AT = RELY_RING - 1;
constexpr int64_t RELY_RESEND_US = 3000000;
constexpr int64_t RELY_ACK_US = 1000000;
constexpr int32_t RELY_MAX_PEERS = 4096;

// Sends `size` bytes as a reliable data packet from the slot's socket: the payload bytes sent,
// the send's negative result, or -4 when at most the header went out. The packet is kept until
// acknowledged either way.
int32_t Rely_Send(int32_t slot, const char* ip, int port, const uint8_t* data, int32_t size);
// Checks one received datagram: where its payload starts, or -1 when it is consumed (an
// acknowledgement) or dropped (short, CRC mismatch, repeated id, unknown kind).
int32_t Rely_Filter(int32_t slot, const uint8_t* datagram, int32_t length, const char* ip, int port);
// The timers: acknowledgement flushes, then resends.
void Rely_Tick();
// The raw datagram send of the layer (and of network_send_udp_raw): the send's result; -1
// without a socket in the slot.
int32_t Rely_SendRaw(int32_t slot, const char* ip, int port, const uint8_t* data, int32_t size);
// Forgets the peers and pending packets of a slot (its socket is being destroyed).
void Rely_DropSocket(int32_t slot);
// Forgets everything and starts the ids at 1 again (shutdown and tests).
void Rely_Reset();

// Inspection (tests and benchmarks).
int32_t Rely_PendingCount();
bool Rely_IsPending(uint32_t id);
int32_t Rely_PeerCount();
uint32_t Rely_NextId();
// Builds a datagram of the layer's format (CRC filled in) into `out` (size + 12 bytes).
void Rely_Frame(uint32_t kind, uint32_t id, const uint8_t* payload, int32_t size, uint8_t* out);
