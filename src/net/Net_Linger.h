// Lingering close: a stream connection whose socket was destroyed while bytes still waited in its
// send queue keeps sending them, so that "send a last packet, then destroy the socket" delivers
// the packet however slowly the peer reads.
//
// The connection leaves its socket: the socket's slot is free at once and nothing of the
// connection reaches scripts any more (no events; what the peer sends is read and dropped, so
// that the peer never waits on us and the close is not turned into a reset). Each network step
// sends on what waits, without waiting. The connection is closed, with what waits in the
// operating system still delivered after it, once the queue is empty; it is closed dropping the
// rest, with a line, when the peer takes no byte for NET_LINGER_IDLE_MS (on the network clock),
// when the connection fails (a peer that closed answers our bytes with a reset), or at shutdown
// after one last attempt. At most Net_LingerCapacity connections linger at once: one more is
// closed at once, dropping its bytes with a line. The queue holds no more than it held in its
// socket, which its limit (NET_SEND_QUEUE_LIMIT) bounded.
//
// Main thread only.
#pragma once

#include <cstdint>

class NetSendQueue;

// How long a lingering connection may take no byte before it is closed (milliseconds).
constexpr int32_t NET_LINGER_IDLE_MS = 5000;
// The most connections lingering at once (as many as the socket table holds).
constexpr int32_t NET_LINGER_CAPACITY = 1024;

// What a stream's reading side did when its input was dropped.
enum class NetInput {
    Waiting, // nothing more waits now
    Ended,   // the peer sent its end: nothing more will come
    Failed,  // the connection failed (errno is the last error)
};
// Reads and drops what waits on the stream handle, a bounded amount a call. A stream closed with
// unread bytes is reset, and what the operating system still held to send is lost with it.
NetInput Net_DropInput(int handle);

// Takes the connected stream handle and what waits in `queue` (left empty): true when the
// connection now lingers. False when none may linger any more (a line; nothing is taken).
bool Net_Linger(int handle, NetSendQueue& queue, const char* ip);
// One step of every lingering connection (the network step).
void Net_ServiceLingering();
// One last attempt to send without waiting, then every lingering connection is closed and what
// still waits dropped (shutdown, and the reset of the socket table).
void Net_CloseLingering();

int32_t Net_LingeringCount();
// The bytes that lingering connections still hold.
int64_t Net_LingeringBytes();
// The most that may linger (NET_LINGER_CAPACITY unless a test set another; 0 restores it).
int32_t Net_LingerCapacity();
void Net_SetLingerCapacity(int32_t connections);
