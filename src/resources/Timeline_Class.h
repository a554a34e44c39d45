// CTimeLine: the moments of one timeline, step numbers at which something happens to the
// instance that runs it.
//
// Each moment has a time and one entry: an event (the code entry of its first action, read
// from the game file) or a script added at run time. The entry is a tagged record rather than
// a tagged pointer, so a script entry can never be taken for an event. Times and entries are
// two parallel arrays of equal length; times stay in the order the game file gives and every
// run-time insertion keeps them ascending without duplicates.
#pragma once

#include <cstdint>
#include <vector>

struct TimelineRecord;

enum class MomentKind : int32_t {
    None = 0,   // performs nothing
    Event = 1,  // `index` is a code-entry index
    Script = 2, // `index` is a script index
};

struct MomentEntry {
    MomentKind kind = MomentKind::None;
    int32_t index = -1;
};

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Replaces the moments by those of a checked TMLN record, in file order (not sorted). A
    // moment without actions gets no entry. Always true.
    bool LoadFromRecord(const TimelineRecord& record);
    // The same from parallel arrays: times and the code ids of each moment's first action
    // (-1: no code).
    bool LoadFromMoments(const int32_t* times, const int32_t* codeIds, int32_t count);

    int32_t GetMomentCount() const { return static_cast<int32_t>(m_times.size()); }
    // Entry i, or an empty entry outside 0..count-1.
    MomentEntry GetEvent(int32_t i) const;
    // Time i, or 0 outside 0..count-1.
    int32_t GetMomentTime(int32_t i) const;
    // The first index whose time equals `time`, or -1.
    int32_t FindMoment(int32_t time) const;
    // 0 when empty; count when x is above the last time; else the first i with x <= time[i].
    int32_t FirstMomentFrom(double x) const;
    // -1 when empty or x is below the first time; else the last i with time[i] <= x.
    int32_t LastMomentUpTo(double x) const;
    // Inserts a script moment at its sorted place; nothing when the time already has a moment.
    void AddScript(int32_t time, int32_t script);
    // The moment at exactly `time` gets the script entry; nothing when there is none.
    void SetMomentScript(int32_t time, int32_t script);
    // Removes the moment at exactly `time`; nothing when there is none.
    void DeleteMoment(int32_t time);
    void Clear();
    // Runs the check hook on every moment's entry with the current event set to the moment;
    // false at the first failure.
    bool Prepare() const;

private:
    std::vector<MomentEntry> m_entries;
    std::vector<int32_t> m_times;
};

// The check each moment's entry passes at preparation (installed by the code table; none:
// every entry passes).
using MomentCheck = bool (*)(int32_t eventType, int32_t eventNumber, const MomentEntry& entry);
void TimeLine_SetMomentCheck(MomentCheck check);
