// The timeline table: an AssetTable of timelines and their names.
//
// Adding a timeline appends a slot; deleting one empties its slot and frees its name, so an index
// never names one timeline and another's name.
#pragma once

#include "world/Object_Class.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChunkInput;

// A moment of a timeline: its time and what runs then: the event loaded from the game file,
// or a script added at run time (script index >= 0, which takes the place of the event).
struct TimeLineMoment {
    int32_t time = 0;
    CEvent event;
    int32_t script = -1;
};

// What a moment runs, as the dispatcher sees it. A script entry can never be taken for an
// event: the kind tells them apart.
enum class MomentKind : int32_t {
    None = 0,   // performs nothing
    Event = 1,  // `index` is a code-entry index
    Script = 2, // `index` is a script index
};
struct MomentEntry {
    MomentKind kind = MomentKind::None;
    int32_t index = -1;
};

// What the table keeps of a timeline: its moments, in file order as loaded; every run-time
// insertion keeps the times ascending and never adds a second moment with an existing time.
class CTimeLine {
public:
    std::vector<TimeLineMoment> moments;
    // Checks every moment's event; always true.
    bool Prepare() const;

    int32_t GetMomentCount() const { return static_cast<int32_t>(moments.size()); }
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
};

// Empties the table (start of the second chunk pass).
void TimeLine_Init();
// The timeline chunk reader: reads the chunk into checked records kept in the game data
// (input.game), keeps the chunk, and builds a timeline per present record; false with a message
// for a record that does not fit the image or a moment whose event names a code entry that does
// not exist.
bool TimeLine_Load(const ChunkInput& input, std::string* error);
// Checks every timeline's events in index order; false at the first failure.
bool TimeLine_Prepare();
// The index of the timeline TimeLine_Prepare is working on (-1 outside it), for error reports.
int32_t TimeLine_Current();

int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
// Its name, or "<undefined>" for a missing timeline.
const char* TimeLine_GetName(int32_t index);
// First existing timeline with exactly this name, or -1.
int32_t TimeLine_Find(const char* name);
CTimeLine* TimeLine_Data(int32_t index);

// timeline_add: appends an empty timeline named "__newtimeline<index>"; returns the index.
int32_t TimeLine_Add();
// timeline_delete: false unless the timeline exists; else frees it and its name, leaving the
// slot empty.
bool TimeLine_Delete(int32_t index);

// Frees the table (shutdown).
void TimeLine_Free();
