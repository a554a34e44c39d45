// What the network_* built-ins do, on plain arguments: sockets and servers created in the socket
// table, connects, sends, name resolution and the configuration. Argument and limit failures are
// runtime errors with the texts scripts have always seen and leave the stated default result;
// failures of the network itself are console lines and negative results.
#pragma once

#include <cstdint>
#include <string>

// The receive block of the built-ins' sockets.
constexpr int32_t NET_SOCKET_BLOCK = 65536;
// The most clients a server may be started with.
constexpr int32_t NET_MAX_SERVER_CLIENTS = 1014;

// A socket of the kind in a new slot (kinds 1 and 4 get their UDP handle now): the slot, or -1.
int32_t Network_CreateSocket(int32_t kind);
// The same, its handle made at once and bound to the port of every local address: the slot, or
// -1 (the slot is freed again when the bind fails).
int32_t Network_CreateSocketExt(int32_t kind, int port);
// A started server in a new slot: the slot, or -1.
int32_t Network_CreateServer(int32_t kind, int port, int32_t maxClients, bool raw);
// Connects the slot's socket, with the engine's handshake unless raw: 0, or a negative result.
// A slot without a socket of its own: "Illegal socket index" and 0.
int32_t Network_Connect(int32_t slot, const char* host, int port, bool raw);
// `size` bytes from the start of the buffer on the slot's stream, framed or raw: bytes sent, or
// -1 (a bad slot or buffer, or a size outside the buffer).
int32_t Network_SendStream(int32_t slot, int32_t buffer, int32_t size, bool framed);
// One broadcast datagram: the size, or a negative result.
int32_t Network_SendBroadcast(int32_t slot, int port, int32_t buffer, int32_t size);
// One datagram to the host (framed, or reliable when the slot's socket has reliable datagrams
// on), or raw: bytes sent, or a negative result.
int32_t Network_SendUdp(int32_t slot, const char* host, int port, int32_t buffer, int32_t size, bool raw);
// The host's dotted IPv4 text; empty when it cannot be resolved.
std::string Network_Resolve(const char* host);
// The read and write time-outs of the slot's socket (or its server's): the option's result; 0
// for a bad slot.
int32_t Network_SetTimeout(int32_t slot, int readMs, int writeMs);
// network_set_config: 0 connect time-out, 1 non-blocking connects, 2 and 3 reliable datagrams on
// and off, 4 hard close (its result); another parameter is an error and -1.
int32_t Network_SetConfig(int32_t parameter, double value);
