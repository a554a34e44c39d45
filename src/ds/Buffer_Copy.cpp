// Copies between buffers and memory blocks with the wrap rules of either side, and Fill.
#include "ds/Buffer_Object.h"

#include "core/Memory_Manager.h"
#include "ds/Buffer_Encode.h"

#include <algorithm>
#include <cstring>

namespace {
int64_t PositiveMod(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// A copy request after clamping: where it starts on each side and how much it moves.
struct CopyPlan {
    int64_t sourceOffset;
    int64_t destinationOffset;
    int64_t count;
    bool sourceWraps;
};

// The source side: a wrapping source starts inside its block and may be read around its end
// (any number of times); a plain source is cut at its end.
CopyPlan PlanSource(int sourceLength, int sourceOffset, int count, bool sourceWraps) {
    CopyPlan plan{};
    plan.count = count < 0 ? sourceLength : count;
    if (sourceWraps) {
        plan.sourceOffset = PositiveMod(sourceOffset, sourceLength);
        plan.sourceWraps = plan.sourceOffset + plan.count > sourceLength;
    } else {
        plan.sourceOffset = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        plan.count = std::min<int64_t>(plan.count, sourceLength - plan.sourceOffset);
    }
    return plan;
}

// The destination side without growth; false when nothing can be copied.
bool PlanFixedDestination(CopyPlan& plan, int64_t destinationSize, int destinationOffset, bool destinationWraps) {
    if (destinationSize <= 0) return false;
    if (destinationWraps) {
        plan.destinationOffset = PositiveMod(destinationOffset, destinationSize);
        return true;
    }
    plan.destinationOffset = std::max(destinationOffset, 0);
    if (plan.destinationOffset >= destinationSize) return false;
    plan.count = std::min(plan.count, destinationSize - plan.destinationOffset);
    return true;
}

// Copies in pieces that never pass the end of a wrapping side. `used` (may be null) is the
// buffer whose used size each piece raises. Returns the destination offset after the copy.
int64_t CopyPieces(uint8_t* destination, int64_t destinationSize, const uint8_t* source, int64_t sourceLength,
                   CopyPlan plan, bool destinationWraps, void (*raise)(void*, int64_t), void* used) {
    int64_t from = plan.sourceOffset;
    int64_t to = plan.destinationOffset;
    if (destinationWraps && to >= destinationSize) to = PositiveMod(to, destinationSize);
    int64_t left = plan.count;
    while (left > 0) {
        int64_t piece = left;
        if (plan.sourceWraps) piece = std::min(piece, sourceLength - from);
        if (destinationWraps) piece = std::min(piece, destinationSize - to);
        std::memmove(destination + to, source + from, static_cast<size_t>(piece));
        if (raise != nullptr) raise(used, to + piece);
        left -= piece;
        from += piece;
        to += piece;
        if (plan.sourceWraps && from == sourceLength) from = 0;
        if (destinationWraps && to == destinationSize) to = 0;
    }
    if (destinationWraps && destinationSize > 0) to = PositiveMod(to, destinationSize);
    return to;
}
} // namespace

int Buffer_CopyMemoryIn(IBuffer* destination, const void* source, int sourceLength, int sourceOffset, int count,
                        int destinationOffset, bool allowGrowth, bool destinationWraps, bool sourceWraps) {
    if (destination == nullptr || source == nullptr || sourceLength <= 0) return -1;
    CopyPlan plan = PlanSource(sourceLength, sourceOffset, count, sourceWraps);
    if (!allowGrowth) {
        if (!PlanFixedDestination(plan, destination->m_Size, destinationOffset, destinationWraps)) {
            return -1;
        }
    } else {
        plan.destinationOffset = std::max(destinationOffset, 0);
        const int64_t end = plan.destinationOffset + plan.count;
        if (end > destination->m_Size) {
            if (end > kBufferMaxSize) return -1;
            destination->Resize(static_cast<int>(end));
            if (destination->m_Size < end) return -1;
        }
    }
    // Declared inside this friend of IBuffer, so it may raise the used size.
    auto raise = [](void* buffer, int64_t end) { static_cast<IBuffer*>(buffer)->RaiseUsedSize(end); };
    const int64_t after =
        CopyPieces(destination->m_pData, destination->m_Size, static_cast<const uint8_t*>(source), sourceLength, plan,
                   destinationWraps && destination->m_Size > 0, raise, destination);
    return static_cast<int>(std::min<int64_t>(after, INT32_MAX));
}

int Memory_CopyWrapped(void* destination, int destinationLength, const void* source, int sourceLength, int sourceOffset,
                       int count, int destinationOffset, bool destinationWraps, bool sourceWraps) {
    if (destination == nullptr || source == nullptr || sourceLength <= 0) return -1;
    CopyPlan plan = PlanSource(sourceLength, sourceOffset, count, sourceWraps);
    if (!PlanFixedDestination(plan, destinationLength, destinationOffset, destinationWraps)) {
        return -1;
    }
    return static_cast<int>(CopyPieces(static_cast<uint8_t*>(destination), destinationLength,
                                       static_cast<const uint8_t*>(source), sourceLength, plan, destinationWraps,
                                       nullptr, nullptr));
}

void IBuffer::CopyTo(int sourceOffset, int count, IBuffer* destination, int destinationOffset) {
    if (destination == nullptr) return;
    const bool growth = destination->m_Type == eBuffer_Grow || destination->m_Size == 0;
    const bool destinationWraps = destination->m_Type == eBuffer_Wrap;
    if (destination != this) {
        Buffer_CopyMemoryIn(destination, m_pData, m_Size, sourceOffset, count, destinationOffset, growth,
                            destinationWraps, IsWrap());
        return;
    }
    // Copying within one buffer: growth would free the source block, so copy from a snapshot.
    if (m_Size <= 0) return;
    auto* snapshot = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(m_Size)));
    if (snapshot == nullptr) return;
    std::memcpy(snapshot, m_pData, static_cast<size_t>(m_Size));
    Buffer_CopyMemoryIn(this, snapshot, m_Size, sourceOffset, count, destinationOffset, growth, destinationWraps,
                        IsWrap());
    MEM_FREE(snapshot);
}

void IBuffer::Fill(int offset, int size, int type, const BufferValueIn& value, int stride, bool zeroGaps) {
    if (m_Size <= 0 || type < 1 || type > 13 || type == eBuffer_F16) return;
    BufferEncodedValue encoded;
    if (!Buffer_EncodeValue(type, value, false, encoded)) return;
    const uint8_t* valueBytes = encoded.data;
    int64_t length = encoded.width;
    if (length == 0) return;

    int64_t start = offset;
    int64_t region = size < 0 ? m_Size : size;
    if (IsWrap()) {
        start = PositiveMod(start, m_Size);
    } else {
        if (start < 0 || start >= m_Size) return;
        region = std::min<int64_t>(region, m_Size - start);
    }
    const int64_t end = start + region;

    static const uint8_t kZeros[256] = {};
    auto store = [&](int64_t at, const uint8_t* from, int64_t count) {
        StoreWrapped(at, from, count);
        RaiseUsedSize(IsWrap() ? std::min<int64_t>(PositiveMod(at, m_Size) + count, m_Size) : at + count);
    };
    auto zero = [&](int64_t at, int64_t count) {
        if (!zeroGaps) return;
        while (count > 0) {
            const int64_t piece = std::min<int64_t>(count, sizeof(kZeros));
            store(at, kZeros, piece);
            at += piece;
            count -= piece;
        }
    };

    if (stride > 0) {
        length = std::min<int64_t>(length, stride);
        for (int64_t at = start; at < end; at += stride) {
            int64_t gapStart = at;
            if (at + length <= end) {
                store(at, valueBytes, length);
                gapStart = at + length;
            }
            zero(gapStart, std::min<int64_t>(at + stride, end) - gapStart);
        }
        return;
    }
    // Alignment mode: values on multiples of the alignment counted from the data start. A
    // tail too short for a value ends the fill and is zeroed like stride mode's tail.
    int64_t at = start;
    while (at < end) {
        const int64_t phase = (IsWrap() ? PositiveMod(at, m_Size) : at) % m_Alignment;
        if (phase == 0) {
            if (at + length > end) {
                zero(at, end - at);
                return;
            }
            store(at, valueBytes, length);
            at += length;
            continue;
        }
        const int64_t next = std::min(at + (m_Alignment - phase), end);
        zero(at, next - at);
        at = next;
    }
}
