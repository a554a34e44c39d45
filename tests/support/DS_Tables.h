// Empties the id table of every data-structure kind, so that a test starts (and leaves) with no
// structure of any kind and the next one made of each kind takes id 0.
#pragma once

#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"

inline void ResetDataStructureTables() {
    DS_MapTable().Reset();
    DS_ListTable().Reset();
    DS_StackTable().Reset();
    DS_QueueTable().Reset();
    DS_GridTable().Reset();
    DS_PriorityTable().Reset();
}
