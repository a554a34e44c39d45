/*
 * Decodes a container's hex text into a stream, picks the value encoding from its tag, and
 * measures counts against the bytes still unread.
 */
#include "ds/DS_SlotText.h"

#include "ds/Stream_Byte.h"

namespace {
// The smallest value record: a kind word alone.
constexpr int64_t kSlotTextSmallestRecord = 4;
} // namespace

bool DS_OpenText(CStream& stream, const char* text, int32_t base, bool legacy, DsValueEncoding& encoding) {
    if (text == nullptr) return false;
    stream.FromHex(text);
    const int32_t tag = stream.ReadInt32();
    if (tag != base + 1 && tag != base + 2) return false;
    if (legacy)
        encoding = DsValueEncoding::Legacy;
    else
        encoding = tag == base + 1 ? DsValueEncoding::Previous : DsValueEncoding::Current;
    return true;
}

bool DS_TextCanHold(const CStream& stream, int32_t count, int32_t recordsPerEntry) {
    if (count < 0) return false;
    const int64_t left = static_cast<int64_t>(stream.GetSize()) - stream.GetPosition();
    // Widened before multiplying, so a huge count cannot wrap in 32 bits; 5 entries of 2 records
    // need 40 bytes.
    return static_cast<int64_t>(count) * recordsPerEntry * kSlotTextSmallestRecord <= left;
}
