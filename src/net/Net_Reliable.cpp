/*
 * Gets datagrams through a lossy network by remembering what was sent and what has arrived. A send
 * frames the payload under a fresh id, transmits it and keeps a copy in g_pending. Rely_Filter
 * examines each received datagram, records its id under the sender in g_peers, and lets an
 * acknowledgement erase the matching pending copies. Rely_Tick drives the rest: it sends the
 * collected ids back and retransmits overdue copies. Acknowledgements take the same send path as
 * data, so they too stay pending until the other side confirms them.
 */
#include "net/Net_Reliable.h"

#include "core/Console_Output.h"
#include "core/Support_Crc32.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"

#include <array>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// One sender seen by a receiving slot: the ids it sent lately, in a ring of 255 of which those
// from ackIndex up to writeIndex are not acknowledged yet.
struct RelyPeer {
    std::string ip;
    int port = 0;
    int32_t slot = -1;
    // Ids start at 1, so the zeros of a ring not yet filled match no sent id before the counter
    // wraps. Acknowledged ids stay here too, to recognise repeats.
    std::array<uint32_t, RELY_RING> ring{};
    // Equal indexes mean nothing is waiting. A completely full ring would look the same, so at
    // most 254 of the 255 places may wait.
    int32_t ackIndex = 0;
    int32_t writeIndex = 0;
    int64_t lastAck = 0;
};

// A packet sent and not acknowledged yet, with the whole datagram to send again.
struct RelyPending {
    uint32_t id = 0;
    // Kept with its header, so a resend carries the same id and the receiver can recognise it as a
    // repeat.
    std::vector<uint8_t> datagram;
    std::string ip;
    int port = 0;
    int32_t slot = -1;
    // Time of the latest transmission, not the first; each resend moves it forward.
    int64_t sentAt = 0;
};

std::list<RelyPeer> g_peers;      // in creation order
std::list<RelyPending> g_pending; // in sentAt order: appended when sent, moved to the tail when resent
// Shared by every slot and by data and acknowledgements alike.
uint32_t g_nextPacketId = 1;

// The write index may have wrapped past the end while the acknowledge index has not. With ackIndex
// 250 and writeIndex 3, the difference is -247, and adding 255 gives 8 waiting ids.
int32_t Unacknowledged(const RelyPeer& peer) {
    const int32_t count = peer.writeIndex - peer.ackIndex;
    return count < 0 ? count + RELY_RING : count;
}

RelyPeer* FindPeer(const char* ip, int port, int32_t slot) {
    for (RelyPeer& peer : g_peers) {
        if (peer.port == port && peer.slot == slot && peer.ip == ip) return &peer;
    }
    return nullptr;
}

void AddPending(int32_t slot, const char* ip, int port, std::vector<uint8_t> datagram, uint32_t id) {
    RelyPending pending;
    pending.id = id;
    pending.datagram = std::move(datagram);
    pending.ip = ip;
    pending.port = port;
    pending.slot = slot;
    pending.sentAt = Net_Now();
    g_pending.push_back(std::move(pending));
}

// The copy is queued even when the send fails, so a failed first attempt is simply repeated by the
// timer. The send must precede AddPending, which takes over the datagram's storage.
int32_t SendPacket(int32_t slot, const char* ip, int port, uint32_t kind, const uint8_t* payload, int32_t size) {
    const uint32_t id = g_nextPacketId++;
    std::vector<uint8_t> datagram(static_cast<size_t>(size) + RELY_HEADER);
    Rely_Frame(kind, id, payload, size, datagram.data());
    const int32_t sent = Rely_SendRaw(slot, ip, port, datagram.data(), static_cast<int32_t>(datagram.size()));
    AddPending(slot, ip, port, std::move(datagram), id);
    return sent;
}

// Sends one acknowledgement of the peer's waiting ids, oldest first.
void FlushAcknowledgements(RelyPeer& peer, int64_t now) {
    // With nothing waiting, lastAck is left alone. After a quiet spell longer than the interval,
    // the next id is therefore acknowledged at the first tick instead of a second later.
    const int32_t count = Unacknowledged(peer);
    if (count == 0) return;
    std::vector<uint8_t> ids(static_cast<size_t>(count) * 4);
    for (int32_t i = 0; i < count; ++i)
        Net_WriteWord(ids.data() + i * 4, peer.ring[static_cast<size_t>((peer.ackIndex + i) % RELY_RING)]);
    // The result can be ignored because the acknowledgement is itself pending and will be resent.
    // At most 254 ids go out at once: 1016 bytes, or 1028 with the header.
    SendPacket(peer.slot, peer.ip.c_str(), peer.port, RELY_KIND_ACK, ids.data(), static_cast<int32_t>(ids.size()));
    // Moves only the index; the ids stay in the ring, so late repeats are still caught.
    peer.ackIndex = peer.writeIndex;
    peer.lastAck = now;
}

// True when the id is new from this sender (it joins the ring), false for a repeat.
bool Record(int32_t slot, const char* ip, int port, uint32_t id) {
    RelyPeer* peer = FindPeer(ip, port, slot);
    if (peer != nullptr) {
        // Searches all places, including those already acknowledged. An id is forgotten once 255
        // newer ones from the same sender have overwritten the ring.
        for (uint32_t seen : peer->ring) {
            if (seen != id) continue;
            g_DebugConsole->Output("Already received packet %d from %s:%d\n", static_cast<int>(id), ip, port);
            return false;
        }
    } else {
        // The list is in creation order, so the peer dropped is the one first seen longest ago,
        // however recently it was heard from. Its ring goes with it.
        if (static_cast<int32_t>(g_peers.size()) >= RELY_MAX_PEERS) g_peers.pop_front();
        RelyPeer fresh;
        fresh.ip = ip;
        fresh.port = port;
        fresh.slot = slot;
        // Starts the acknowledgement interval at the first packet, so further ids can gather
        // before the first reply.
        fresh.lastAck = Net_Now();
        g_peers.push_back(std::move(fresh));
        peer = &g_peers.back();
    }
    peer->ring[static_cast<size_t>(peer->writeIndex)] = id;
    // Wraps from 254 back to 0.
    peer->writeIndex = (peer->writeIndex + 1) % RELY_RING;
    // A full ring is acknowledged at once: one more id would overtake the oldest waiting one.
    if (Unacknowledged(*peer) >= RELY_FLUSH_AT) FlushAcknowledgements(*peer, Net_Now());
    return true;
}

// The id alone is enough to find the packet, since no two slots draw from separate counters.
bool Acknowledge(uint32_t id) {
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if (it->id != id) continue;
        g_pending.erase(it);
        return true;
    }
    return false;
}

// The text is used as the format and must take a string and then an integer.
void Discard(const char* what, const char* ip, int port) {
    g_DebugConsole->Output(what, ip, port);
}

} // namespace

void Rely_Frame(uint32_t kind, uint32_t id, const uint8_t* payload, int32_t size, uint8_t* out) {
    Net_WriteWord(out, 0);
    Net_WriteWord(out + 4, kind);
    Net_WriteWord(out + 8, id);
    if (size > 0) std::memcpy(out + RELY_HEADER, payload, static_cast<size_t>(size));
    // Computed last, because it covers the kind, id and payload written above. A 5-byte payload
    // makes a 17-byte datagram, of which the CRC covers the last 13.
    Net_WriteWord(out, CRC32_Buffer(out + 4, static_cast<size_t>(size) + RELY_HEADER - 4));
}

int32_t Rely_SendRaw(int32_t slot, const char* ip, int port, const uint8_t* data, int32_t size) {
    zoSocket* socket = Net_SlotSocket(slot);
    if (socket == nullptr) return -1;
    // Framing is off because the datagram already carries this layer's own header.
    return socket->SendTo(ip, port, data, size, false);
}

int32_t Rely_Send(int32_t slot, const char* ip, int port, const uint8_t* data, int32_t size) {
    if (size < 0 || (data == nullptr && size > 0)) return -1;
    const int32_t sent = SendPacket(slot, ip, port, RELY_KIND_DATA, data, size);
    // Callers count payload only: 112 bytes sent are reported as 100. A result from 0 to 12
    // becomes -4, which includes an empty payload sent in full.
    if (sent > RELY_HEADER) return sent - RELY_HEADER;
    return sent < 0 ? sent : -4;
}

int32_t Rely_Filter(int32_t slot, const uint8_t* datagram, int32_t length, const char* ip, int port) {
    // Must come before the CRC, which reads the first word and subtracts 4 from the length.
    if (datagram == nullptr || length < RELY_PLAIN_HEADER) {
        Discard("RELY: short packet from %s:%d, discarding!\n", ip, port);
        return -1;
    }
    if (CRC32_Buffer(datagram + 4, static_cast<size_t>(length) - 4) != Net_ReadWord(datagram)) {
        Discard("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", ip, port);
        return -1;
    }
    const uint32_t kind = datagram[4];
    // Answered before the 12-byte check, since a plain datagram has no id and may be as short as 8
    // bytes. It is neither recorded nor acknowledged.
    if (kind == RELY_KIND_PLAIN) return RELY_PLAIN_HEADER;
    if (kind != RELY_KIND_DATA && kind != RELY_KIND_ACK) {
        Discard("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", ip, port);
        return -1;
    }
    if (length < RELY_HEADER) {
        Discard("RELY: short packet from %s:%d, discarding!\n", ip, port);
        return -1;
    }
    const uint32_t id = Net_ReadWord(datagram + 8);
    if (kind == RELY_KIND_DATA) return Record(slot, ip, port, id) ? RELY_HEADER : -1;
    // The acknowledgement's own id is recorded first, so that it gets acknowledged in turn. A
    // repeat is skipped, as its ids were handled the first time.
    if (Record(slot, ip, port, id)) {
        // Whole words only: a 1028-byte datagram gives 254 ids, and up to three trailing bytes are
        // ignored.
        const int32_t count = (length - RELY_HEADER) / 4;
        for (int32_t i = 0; i < count; ++i) Acknowledge(Net_ReadWord(datagram + RELY_HEADER + i * 4));
    }
    return -1;
}

void Rely_Tick() {
    const int64_t now = Net_Now();
    for (RelyPeer& peer : g_peers) {
        if (now - peer.lastAck > RELY_ACK_US) FlushAcknowledgements(peer, now);
    }
    // Every entry due when the walk starts is sent once; it then waits at the tail.
    size_t left = g_pending.size();
    while (left-- > 0 && !g_pending.empty()) {
        RelyPending& oldest = g_pending.front();
        // The front has waited longest, so if it is not due, nothing behind it is. Exactly 3
        // seconds is not yet overdue.
        if (now - oldest.sentAt <= RELY_RESEND_US) break;
        Rely_SendRaw(oldest.slot, oldest.ip.c_str(), oldest.port, oldest.datagram.data(),
                     static_cast<int32_t>(oldest.datagram.size()));
        oldest.sentAt = now;
        // Relinks the entry at the tail without copying the datagram and keeps the list in sentAt
        // order, which the early break relies on.
        g_pending.splice(g_pending.end(), g_pending, g_pending.begin());
    }
}

void Rely_DropSocket(int32_t slot) {
    g_peers.remove_if([slot](const RelyPeer& peer) { return peer.slot == slot; });
    g_pending.remove_if([slot](const RelyPending& pending) { return pending.slot == slot; });
}

// The lists must be emptied along with the counter; otherwise an old pending packet could share
// its id with a new one and be erased by the wrong acknowledgement.
void Rely_Reset() {
    g_peers.clear();
    g_pending.clear();
    g_nextPacketId = 1;
}

// Counts unconfirmed acknowledgements as well as data packets.
int32_t Rely_PendingCount() {
    return static_cast<int32_t>(g_pending.size());
}

bool Rely_IsPending(uint32_t id) {
    for (const RelyPending& pending : g_pending) {
        if (pending.id == id) return true;
    }
    return false;
}

int32_t Rely_PeerCount() {
    return static_cast<int32_t>(g_peers.size());
}

// The id the next packet will take; reading it does not use it up.
uint32_t Rely_NextId() {
    return g_nextPacketId;
}
