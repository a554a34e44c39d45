/*
 * Copies script array values into vectors of doubles and stores bytes back as array entries. Both
 * readers go through one lookup that turns an absent entry into 0, so gaps never shift later
 * entries.
 */
#include "replay/Replay_Arrays.h"

namespace game {

namespace {

double EntryOf(const RValue& array, int32_t index) {
    const RValue* element = RefArray_ElementPtr(array, index);
    return element != nullptr ? as_real(*element) : 0.0;
}

} // namespace

std::vector<double> ReplayArrays_First(const RValue& array, int32_t count) {
    std::vector<double> entries(static_cast<size_t>(count), 0.0);
    if (RValue_Kind(array) != VALUE_ARRAY) return entries;
    for (int32_t i = 0; i < count; ++i) entries[static_cast<size_t>(i)] = EntryOf(array, i);
    return entries;
}

std::vector<double> ReplayArrays_All(const RValue& array) {
    std::vector<double> entries;
    const int32_t rows = RValue_ArrayRowCount(array);
    if (rows <= 0) return entries;
    // Rows before the last count at full stride, however short they are: two rows with 10 entries
    // in the last give 32000 + 10.
    const int64_t count = static_cast<int64_t>(rows - 1) * ARRAY_ROW_STRIDE + RValue_ArrayRowLength(array, rows - 1);
    entries.reserve(static_cast<size_t>(count));
    for (int64_t t = 0; t < count; ++t) entries.push_back(EntryOf(array, static_cast<int32_t>(t)));
    return entries;
}

void ReplayArrays_Store(RValue& target, const std::vector<uint8_t>& bytes) {
    // Drops the old entries, so a shorter recording keeps no tail of a longer one. With no bytes,
    // target stays the number 0.
    RValue_Assign(target, make_real(0));
    // Written from the last entry down, the array is grown once.
    for (size_t t = bytes.size(); t-- > 0;) {
        SetElementOf(target, static_cast<int32_t>(t), Local(static_cast<double>(bytes[t])));
    }
}

} // namespace game
