// The timeline table: timelines by index next to a table of their names.
//
// Both tables always have the same length: adding a timeline appends to both, and deleting one
// empties its slot in both, so an index never names one timeline and another's name.
#pragma once

#include "world/Object_Class.h"

#include <cstdint>
#include <vector>

struct GameData;

// A moment of a timeline: its time and the event run then (a code entry index).
struct TimeLineMoment {
    int32_t time = 0;
    CEvent event;
};

// What the table keeps of a timeline: its moments in file order.
class CTimeLine {
public:
    std::vector<TimeLineMoment> moments;
    // Checks every moment's event; always true.
    bool Prepare() const;
};

// Empties both tables (start of the second chunk pass).
void TimeLine_Init();
// Builds a timeline per present record of `data`; false with a message for a moment whose
// event names a code entry that does not exist.
bool TimeLine_Load(GameData& data);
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
// slot empty in both tables.
bool TimeLine_Delete(int32_t index);

// Frees both tables (shutdown).
void TimeLine_Free();
