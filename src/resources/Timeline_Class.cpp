// Moments of a timeline: look-ups by index and time, sorted insertion and removal.
#include "resources/Timeline_Class.h"

#include "world/Chunk_Records.h"

#include <cstddef>

namespace {

// The event type that Prepare hands to the check hook for every moment.
constexpr int32_t TIMELINE_EVENT_TYPE = 100000;
// One hook shared by all timelines, set through TimeLine_SetMomentCheck.
MomentCheck g_momentCheck = nullptr;

// A negative code id gives the default entry (None, index -1), so that moment performs nothing.
MomentEntry EventEntry(int32_t codeId) {
    if (codeId < 0) return {};
    return {MomentKind::Event, codeId};
}

} // namespace

void TimeLine_SetMomentCheck(MomentCheck check) { g_momentCheck = check; }

CTimeLine::~CTimeLine() { Clear(); }

// Every record moment keeps its time, even one with no actions, so the count always equals
// record.moments.size().
bool CTimeLine::LoadFromRecord(const TimelineRecord& record) {
    Clear();
    m_times.reserve(record.moments.size());
    m_entries.reserve(record.moments.size());
    for (const TimelineMomentRecord& moment : record.moments) {
        m_times.push_back(moment.time);
        m_entries.push_back(moment.event.action_count > 0 ? EventEntry(moment.event.code_id) : MomentEntry{});
    }
    return true;
}

// A count of zero or less leaves the timeline empty. Both arrays must hold count values, and
// duplicate or unsorted times are kept as given.
bool CTimeLine::LoadFromMoments(const int32_t* times, const int32_t* codeIds, int32_t count) {
    Clear();
    for (int32_t i = 0; i < count; ++i) {
        m_times.push_back(times[i]);
        m_entries.push_back(EventEntry(codeIds[i]));
    }
    return true;
}

MomentEntry CTimeLine::GetEvent(int32_t i) const {
    if (i < 0 || i >= GetMomentCount()) return {};
    return m_entries[static_cast<size_t>(i)];
}

int32_t CTimeLine::GetMomentTime(int32_t i) const {
    if (i < 0 || i >= GetMomentCount()) return 0;
    return m_times[static_cast<size_t>(i)];
}

// A linear scan, so when file data holds duplicate times the earliest index wins.
int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < GetMomentCount(); ++i) {
        if (m_times[static_cast<size_t>(i)] == time) return i;
    }
    return -1;
}

// Relies on ascending times. With times {10, 20, 30}: x = 15 gives 1, x = 20 gives 1 and x = 31
// gives 3, which the early test returns without scanning.
int32_t CTimeLine::FirstMomentFrom(double x) const {
    int32_t count = GetMomentCount();
    if (count == 0) return 0;
    if (x > static_cast<double>(m_times.back())) return count;
    for (int32_t i = 0; i < count; ++i) {
        if (x <= static_cast<double>(m_times[static_cast<size_t>(i)])) return i;
    }
    return count;
}

// With times {10, 20, 30}: x = 25 gives 1, x = 30 gives 2 and x = 5 gives -1.
int32_t CTimeLine::LastMomentUpTo(double x) const {
    int32_t count = GetMomentCount();
    if (count == 0 || x < static_cast<double>(m_times.front())) return -1;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (static_cast<double>(m_times[static_cast<size_t>(i)]) <= x) return i;
    }
    return -1;
}

void CTimeLine::AddScript(int32_t time, int32_t script) {
    // Moments are usually added in ascending order, so the search runs from the end. With no
    // earlier moment (d = -1) the new one goes first: there is no time at d to compare.
    int32_t d = GetMomentCount() - 1;
    while (d >= 0 && static_cast<double>(m_times[static_cast<size_t>(d)]) > static_cast<double>(time)) --d;
    // An existing moment keeps its entry here, unlike in SetMomentScript. With times {10, 30},
    // adding 20 stops d at 0 and inserts at index 1.
    if (d >= 0 && m_times[static_cast<size_t>(d)] == time) return;
    m_times.insert(m_times.begin() + (d + 1), time);
    m_entries.insert(m_entries.begin() + (d + 1), MomentEntry{MomentKind::Script, script});
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    int32_t i = FindMoment(time);
    if (i < 0) return;
    m_entries[static_cast<size_t>(i)] = MomentEntry{MomentKind::Script, script};
}

void CTimeLine::DeleteMoment(int32_t time) {
    int32_t count = GetMomentCount();
    if (count == 0) return;
    // The scan stops at the first time not below `time`, or at the last index. With times {10, 20,
    // 30}, deleting 25 stops at 30, which differs, so nothing is removed.
    int32_t i = 0;
    while (i < count - 1 && m_times[static_cast<size_t>(i)] < time) ++i;
    if (m_times[static_cast<size_t>(i)] != time) return;
    m_times.erase(m_times.begin() + i);
    m_entries.erase(m_entries.begin() + i);
}

void CTimeLine::Clear() {
    m_times.clear();
    // shrink_to_fit gives the storage back as well as emptying the vector.
    m_times.shrink_to_fit();
    m_entries.clear();
    m_entries.shrink_to_fit();
}

bool CTimeLine::Prepare() const {
    for (int32_t i = 0; i < GetMomentCount(); ++i) {
        // With no hook installed every moment passes. Otherwise moments are checked in index order
        // and the first refusal ends the loop.
        if (g_momentCheck != nullptr &&
            !g_momentCheck(TIMELINE_EVENT_TYPE, m_times[static_cast<size_t>(i)], m_entries[static_cast<size_t>(i)])) {
            return false;
        }
    }
    return true;
}
