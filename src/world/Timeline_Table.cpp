/*
 * Holds the game's timelines in one AssetTable and answers which moment lies at, from or up to a
 * given time. TimeLine_Load turns the records read from the chunk into CTimeLine objects,
 * TimeLine_Prepare then runs the check on their events, and GetEvent tells a caller whether a
 * moment runs a script or event code. The range searches and edits rely on ascending times, an
 * order AddScript preserves when it inserts. The table and s_current are shared by the TimeLine_
 * functions, and TimeLine_Init resets both for loading as well as for freeing.
 */
#include "world/Timeline_Table.h"

#include "core/Asset_Table.h"
#include "gamefile/Chunk_Readers.h"
#include "gamefile/Game_Data.h"

#include <memory>
#include <string>

namespace {

// A name shared by several timelines answers the first of them.
AssetTable<CTimeLine> s_timelines(AssetNameOrder::First);
// Written by TimeLine_Prepare as it walks the table; -1 means no timeline is being prepared.
int32_t s_current = -1;

} // namespace

bool CTimeLine::Prepare() const {
    for (const TimeLineMoment& moment : moments) {
        if (!moment.event.Check()) return false;
    }
    return true;
}

// The script is tested first, so a moment that has both a loaded event and a script set later
// reports the script. A moment with neither gives the default entry, kind None and index -1.
MomentEntry CTimeLine::GetEvent(int32_t i) const {
    if (i < 0 || i >= GetMomentCount()) return {};
    const TimeLineMoment& moment = moments[static_cast<size_t>(i)];
    if (moment.script >= 0) return {MomentKind::Script, moment.script};
    if (moment.event.HasCode()) return {MomentKind::Event, moment.event.CodeIndex()};
    return {};
}

int32_t CTimeLine::GetMomentTime(int32_t i) const {
    if (i < 0 || i >= GetMomentCount()) return 0;
    return moments[static_cast<size_t>(i)].time;
}

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < GetMomentCount(); ++i) {
        if (moments[static_cast<size_t>(i)].time == time) return i;
    }
    return -1;
}

// With times 10, 20, 30: x = 15 and x = 20 both give 1, and x = 31 gives 3, one past the last
// index. Callers must therefore compare the result with the count before using it as an index.
int32_t CTimeLine::FirstMomentFrom(double x) const {
    int32_t count = GetMomentCount();
    if (count == 0) return 0;
    if (x > static_cast<double>(moments.back().time)) return count;
    for (int32_t i = 0; i < count; ++i) {
        if (x <= static_cast<double>(moments[static_cast<size_t>(i)].time)) return i;
    }
    // Reached only when x is NaN, which fails both comparisons; any other x at or below the last
    // time has matched by then.
    return count;
}

// Mirror of FirstMomentFrom, searching from the end. With times 10, 20, 30: x = 15 gives 0, x = 20
// gives 1 and x = 5 gives -1.
int32_t CTimeLine::LastMomentUpTo(double x) const {
    int32_t count = GetMomentCount();
    if (count == 0 || x < static_cast<double>(moments.front().time)) return -1;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (static_cast<double>(moments[static_cast<size_t>(i)].time) <= x) return i;
    }
    return -1;
}

void CTimeLine::AddScript(int32_t time, int32_t script) {
    // Moments are usually added in ascending order, so the search runs from the end. With no
    // earlier moment (d = -1) the new one goes first: there is no time at d to compare.
    int32_t d = GetMomentCount() - 1;
    while (d >= 0 && moments[static_cast<size_t>(d)].time > time) --d;
    if (d >= 0 && moments[static_cast<size_t>(d)].time == time) return;
    TimeLineMoment moment;
    moment.time = time;
    moment.script = script;
    // d is the last moment earlier than the new one, so the insertion point is one after it. With
    // times 10, 20, 30, adding 25 stops at d = 1 and inserts at 2; adding 5 ends at d = -1 and
    // inserts at 0.
    moments.insert(moments.begin() + (d + 1), moment);
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    int32_t i = FindMoment(time);
    if (i >= 0) moments[static_cast<size_t>(i)].script = script;
}

void CTimeLine::DeleteMoment(int32_t time) {
    int32_t count = GetMomentCount();
    if (count == 0) return;
    int32_t i = 0;
    while (i < count - 1 && moments[static_cast<size_t>(i)].time < time) ++i;
    // The walk stops at the last moment at the latest, so i is a valid index, but its time may
    // still differ. With times 10, 20, 30, both 25 and 40 stop at index 2 and delete nothing.
    if (moments[static_cast<size_t>(i)].time != time) return;
    moments.erase(moments.begin() + i);
}

void CTimeLine::Clear() {
    moments.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back.
    moments.shrink_to_fit();
}

void TimeLine_Init() {
    s_timelines.Clear();
    s_current = -1;
}

bool TimeLine_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    if (!TimeLine_ReadChunk(input, &data.timelines, error)) return false;
    data.kept.push_back(input.chunk);
    // Runs only after the chunk was read, so a failed read leaves the previous table in place.
    TimeLine_Init();
    const bool has_code = data.has_code || (data.link != nullptr && data.link->function_count > 0);
    // The limit is the larger of the two counts: 5 code records and 8 linked functions allow ids
    // up to 7.
    int64_t entries = static_cast<int64_t>(data.code.size());
    if (data.link != nullptr && data.link->function_count > entries) entries = data.link->function_count;
    s_timelines.Resize(static_cast<int32_t>(data.timelines.size()));
    for (size_t i = 0; i < data.timelines.size(); ++i) {
        const TimelineRecord& record = data.timelines[i];
        // Skipping leaves an empty slot, so later timelines keep their index from the file.
        if (!record.present) continue;
        auto timeline = std::make_unique<CTimeLine>();
        timeline->moments.resize(record.moments.size());
        for (size_t m = 0; m < record.moments.size(); ++m) {
            const int32_t code = record.moments[m].event.code_id;
            // -1 is accepted as an id. Without any code the ids are not checked, and LoadFromChunk
            // is told so through has_code.
            if (has_code && (code < -1 || code >= entries)) {
                return Chunk_Refuse(error, "timeline " + std::to_string(i) + ": moment " + std::to_string(m) +
                                               " names a code entry that does not exist");
            }
            timeline->moments[m].time = record.moments[m].time;
            timeline->moments[m].event.LoadFromChunk(code, has_code);
        }
        s_timelines.Place(static_cast<int32_t>(i), std::move(timeline), record.name);
    }
    return true;
}

bool TimeLine_Prepare() {
    bool prepared = true;
    s_timelines.ForEach([&prepared](int32_t index, const CTimeLine& timeline) {
        // ForEach goes on after a failure, so this guard turns the remaining calls into no-ops. It
        // also keeps s_current on the timeline that failed, for the error report.
        if (!prepared) return;
        s_current = index;
        prepared = timeline.Prepare();
    });
    if (prepared) s_current = -1;
    return prepared;
}

int32_t TimeLine_Current() {
    return s_current;
}

int32_t TimeLine_Count() {
    return s_timelines.Count();
}

bool TimeLine_Exists(int32_t index) {
    return s_timelines.Exists(index);
}

const char* TimeLine_GetName(int32_t index) {
    return s_timelines.Name(index);
}

int32_t TimeLine_Find(const char* name) {
    return s_timelines.Find(name);
}

CTimeLine* TimeLine_Data(int32_t index) {
    return s_timelines.Data(index);
}

int32_t TimeLine_Add() {
    return s_timelines.AppendNumbered(std::make_unique<CTimeLine>(), "__newtimeline%d");
}

bool TimeLine_Delete(int32_t index) {
    return s_timelines.Delete(index);
}

void TimeLine_Free() {
    TimeLine_Init();
}
