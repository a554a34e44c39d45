/*
 * Turns the running game's state into the byte layout of the debugger's replies, and turns the
 * handles and entry indexes that come back into game data again. The larger writers are built from
 * Debug_WriteValue and Debug_WriteSlotVariables, and append to one DebugWriter in a fixed order,
 * so the order of the calls is the wire format. A section that was not requested still writes a
 * short marker, usually a zero count, which keeps the sections after it readable. Writing an
 * array, object or pointer also changes shared state: it enters the value in the handle table
 * s_handles, where a later command can look it up.
 */
#include "devtools/Debug_Writers.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Frame.h"
#include "devtools/Debug_Link.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Tells the two families of handles apart: DebugHandles::Find refuses a handle without this bit,
// and Debug_CodeHandleTarget refuses one with it.
constexpr uint64_t kValueHandleBit = 1ull << 63;
// The most entries Debug_WriteRange lets one reply carry; a longer structure has to be asked for
// in pieces.
constexpr int32_t kRangeLimit = 50;
// Applies when a whole grid is asked for; a single requested column is sent at its full height.
constexpr int32_t kGridCellLimit = 400;

// Filled as a side effect of Debug_WriteValue, so even a reply that seems only to read the game
// can push older handles out.
DebugHandles s_handles;

// ---- the instance block -------------------------------------------------------------------------

enum class Field : uint8_t { U32, S32, F32 };
// One 4-byte value of the instance block: which built-in to read and how its number is encoded.
// The name is used for the lookup and is not sent.
struct BuiltinField {
    const char* name;
    Field type;
    int32_t index; // an array index, or ARRAY_INDEX_NONE
};

// Makes a row for a variable that is not an array. The alarms need an index, so
// Debug_WriteInstanceBuiltins builds their rows itself.
#define DEBUG_FIELD(name, type)                                                                                        \
    { name, Field::type, ARRAY_INDEX_NONE }
// The row order is the wire order, and neither names nor types are sent. These 22 rows are 88
// bytes, so adding, removing or moving one shifts the meaning of what follows.
const BuiltinField kBeforeAlarms[] = {
    DEBUG_FIELD("id", U32),
    DEBUG_FIELD("object_index", U32),
    DEBUG_FIELD("x", F32),
    DEBUG_FIELD("y", F32),
    DEBUG_FIELD("direction", F32),
    DEBUG_FIELD("friction", F32),
    DEBUG_FIELD("gravity", F32),
    DEBUG_FIELD("gravity_direction", F32),
    DEBUG_FIELD("hspeed", F32),
    DEBUG_FIELD("vspeed", F32),
    DEBUG_FIELD("speed", F32),
    DEBUG_FIELD("xprevious", F32),
    DEBUG_FIELD("yprevious", F32),
    DEBUG_FIELD("sprite_index", U32),
    DEBUG_FIELD("image_alpha", F32),
    DEBUG_FIELD("image_angle", F32),
    DEBUG_FIELD("image_blend", U32),
    DEBUG_FIELD("image_index", F32),
    DEBUG_FIELD("image_number", U32),
    DEBUG_FIELD("image_speed", F32),
    DEBUG_FIELD("image_xscale", F32),
    DEBUG_FIELD("image_yscale", F32),
};
// Continues the block directly after the alarm values, under the same rule that row order is wire
// order.
const BuiltinField kAfterAlarms[] = {
    DEBUG_FIELD("path_index", U32),       DEBUG_FIELD("path_position", F32), DEBUG_FIELD("path_positionprevious", F32),
    DEBUG_FIELD("path_endaction", U32),   DEBUG_FIELD("path_scale", F32),    DEBUG_FIELD("path_speed", F32),
    DEBUG_FIELD("path_orientation", F32), DEBUG_FIELD("xstart", F32),        DEBUG_FIELD("ystart", F32),
    DEBUG_FIELD("persistent", U32),       DEBUG_FIELD("depth", F32),         DEBUG_FIELD("visible", U32),
    DEBUG_FIELD("mask_index", S32),       DEBUG_FIELD("solid", U32),         DEBUG_FIELD("bbox_top", S32),
    DEBUG_FIELD("bbox_bottom", S32),      DEBUG_FIELD("bbox_left", S32),     DEBUG_FIELD("bbox_right", S32),
    DEBUG_FIELD("sprite_width", F32),     DEBUG_FIELD("sprite_height", F32), DEBUG_FIELD("sprite_xoffset", F32),
    DEBUG_FIELD("sprite_yoffset", F32),
};
// clang-format off
const BuiltinField kPhysics[] = {
    DEBUG_FIELD("phy_active", U32),           DEBUG_FIELD("phy_fixed_rotation", U32),
    DEBUG_FIELD("phy_angular_velocity", F32), DEBUG_FIELD("phy_linear_velocity_x", F32),
    DEBUG_FIELD("phy_linear_velocity_y", F32), DEBUG_FIELD("phy_speed_x", F32),
    DEBUG_FIELD("phy_speed_y", F32),          DEBUG_FIELD("phy_position_x", F32),
    DEBUG_FIELD("phy_position_y", F32),       DEBUG_FIELD("phy_rotation", F32),
    DEBUG_FIELD("phy_bullet", U32),           DEBUG_FIELD("phy_com_x", F32),
    DEBUG_FIELD("phy_com_y", F32),            DEBUG_FIELD("phy_dynamic", U32),
    DEBUG_FIELD("phy_kinematic", U32),        DEBUG_FIELD("phy_inertia", F32),
    DEBUG_FIELD("phy_mass", F32),             DEBUG_FIELD("phy_sleeping", U32),
};
// clang-format on
const BuiltinField kTimeline[] = {
    DEBUG_FIELD("timeline_index", U32),    DEBUG_FIELD("timeline_running", U32), DEBUG_FIELD("timeline_speed", F32),
    DEBUG_FIELD("timeline_position", F32), DEBUG_FIELD("timeline_loop", U32),
};
#undef DEBUG_FIELD

// The built-in variable's number for the instance, through its getter (0 when there is none).
double BuiltinNumber(CInstance* instance, const char* name, int32_t index) {
    // The lookup by name is repeated for each field of each instance written; nothing is cached.
    const RVariableRoutine* routine = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name));
    // A name without a getter reads as 0 instead of being skipped, so the field still takes its 4
    // bytes.
    if (routine == nullptr || routine->getter == nullptr) return 0.0;
    // Starts as a real 0, so a getter that leaves the value alone yields 0.
    RValue value = make_real(0);
    routine->getter(instance, index, value);
    double number = 0.0;
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        number = value.real;
        break;
    case VALUE_INT32:
        number = value.i32;
        break;
    case VALUE_INT64:
        number = static_cast<double>(value.i64);
        break;
    // A string, undefined or other non-numeric result is sent as 0.
    default:
        break;
    }
    // The getter may have returned something that holds a reference, such as a string. It is
    // released here, after the number has been copied out.
    RValue_Free(value);
    return number;
}

// Each branch writes exactly 4 bytes, which keeps the instance block at fixed offsets whatever the
// values are.
void WriteField(DebugWriter& w, CInstance* instance, const BuiltinField& field) {
    const double number = BuiltinNumber(instance, field.name, field.index);
    switch (field.type) {
    case Field::F32:
        w.F32(static_cast<float>(number));
        break;
    case Field::S32:
        w.S32(static_cast<int32_t>(static_cast<int64_t>(number)));
        break;
    case Field::U32:
        // The step through int64 matters for negative numbers: converting -1.0 straight to an
        // unsigned type is undefined in C++, while this way gives 0xFFFFFFFF.
        w.U32(static_cast<uint32_t>(static_cast<int64_t>(number)));
        break;
    }
}

// Takes the table by reference to an array so that its length N is deduced; a plain pointer would
// lose the row count.
template <size_t N>
void WriteFields(DebugWriter& w, CInstance* instance, const BuiltinField (&fields)[N]) {
    for (const BuiltinField& field : fields) WriteField(w, instance, field);
}

// ---- data structures ----------------------------------------------------------------------------

const RValue* ListItem(CDS_List* list, int32_t i) {
    return list->GetItem(i);
}

// Stands where the total, or a grid's width, would be, so a structure that does not exist differs
// from an empty one, which writes 0.
void WriteMissing(DebugWriter& w) {
    w.U32(0xFFFFFFFFu);
}

// Entries first .. first + n - 1 of a structure of `total` entries, each through `entry`.
template <typename Entry>
void WriteEntries(DebugWriter& w, int32_t total, int32_t first, Entry entry) {
    // For 120 entries and a first of 100 this gives 20, and entries 100 to 119 follow. It can be
    // negative when first lies past the end, and then the loop does not run.
    const int32_t n = Debug_WriteRange(w, total, first);
    const int32_t from = first < 0 ? 0 : first;
    for (int32_t i = 0; i < n; ++i) entry(from + i);
}

// The entry count is already in the reply by now, so a null slot must still produce a value.
void WriteUndefinedIfNull(DebugWriter& w, const RValue* value) {
    if (value != nullptr)
        Debug_WriteValue(w, *value);
    else
        Debug_WriteValue(w, make_undefined());
}

// Every set slot of an object, in slot order.
template <typename Visit>
void ForEachSetSlot(ZOObjectBase* object, Visit visit) {
    // An object keeps its variables either in an array indexed by slot or in a map from slot to
    // cell; both forms are visited in the same order.
    if (object->HasSlotArray()) {
        for (int32_t slot = 0; slot < object->SlotCount(); ++slot) {
            const RValue& value = object->Slots()[slot];
            if (RValue_Kind(value) != VALUE_UNSET) visit(slot, value);
        }
        return;
    }
    if (object->m_slotMap == nullptr) return;
    // The cells are gathered and sorted by slot because the output must not depend on the map's
    // own order. It also means visit runs after the walk of the map has ended.
    std::vector<std::pair<int32_t, RValue*>> cells;
    object->m_slotMap->ForEach([&](int32_t slot, RValue*& cell) { cells.emplace_back(slot, cell); });
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [slot, cell] : cells)
        if (cell != nullptr && RValue_Kind(*cell) != VALUE_UNSET) visit(slot, *cell);
}

// Fixed order: list, stack, map, queue, priority, grid. This is not the numbering of DebugDsKind,
// where map is 1 and stack is 2, so the enum cannot index these counts.
void WriteDsCounts(DebugWriter& w) {
    w.U32(static_cast<uint32_t>(DS_ListTable().Used()));
    w.U32(static_cast<uint32_t>(DS_StackTable().Used()));
    w.U32(static_cast<uint32_t>(DS_MapTable().Used()));
    w.U32(static_cast<uint32_t>(DS_QueueTable().Used()));
    w.U32(static_cast<uint32_t>(DS_PriorityTable().Used()));
    w.U32(static_cast<uint32_t>(DS_GridTable().Used()));
}

// Lists the instances on the current room's active chain as pairs of id and object index. Without
// a request or a room the list is a bare zero count.
void WriteInstanceList(DebugWriter& w, bool requested) {
    const size_t at = w.BeginCount();
    uint32_t count = 0;
    CRunningRoom* room = Room_Current();
    if (requested && room != nullptr) {
        for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
            w.U32(static_cast<uint32_t>(instance->id));
            w.U32(static_cast<uint32_t>(instance->object_index));
            ++count;
        }
    }
    w.EndCount(at, count);
}

void WriteRenderState(DebugWriter& w, bool requested) {
    if (!requested) {
        w.U32(0);
        return;
    }
    // The number of 32-bit words that follow: 35 render states and the three words written after
    // them. It has to change together with the array size and those writes.
    w.U32(38);
    uint8_t states[35 * 4];
    g_GPUState.WriteRenderStates(states);
    w.Raw(states, sizeof states);
    w.U32(GR_Draw_GetDeviceColour());
    w.U32(GR_Draw_GetAlphaByte());
    w.U32(g_GRTransform.mode3D ? 1 : 0);
}

void WriteTextures(DebugWriter& w, bool requested) {
    if (!requested) {
        w.U32(0);
        return;
    }
    const int32_t slots = GR_Texture_SlotCount();
    w.S32(slots);
    // With no texture slots the section ends after this one word, so it looks the same as a
    // section that was not requested.
    if (slots < 1) return;
    w.S32(g_ApplicationSurface.id);
    const size_t at = w.BeginCount();
    const std::vector<int32_t> surfaces = GR_Surface_Ids();
    for (int32_t id : surfaces) w.U32(static_cast<uint32_t>(id));
    w.EndCount(at, static_cast<uint32_t>(surfaces.size()));
}

// A running self or other is an instance, or (script-object mode) a plain object without an id.
bool IsInstance(const CInstance* instance) {
    return instance != nullptr && instance->m_objectKind == OBJECT_KIND_INSTANCE;
}

// Null and plain script objects both give 0, so the object kind is checked before the id is read.
uint32_t InstanceId(const CInstance* instance) {
    return IsInstance(instance) ? static_cast<uint32_t>(instance->id) : 0;
}

// The byte offset of instruction n of a buffer (0 outside it).
uint32_t OffsetOf(const VMBuffer* buffer, uint32_t instruction) {
    // The VM counts decoded instructions while the debugger addresses bytes, and this table maps
    // one to the other. A result of 0 can therefore mean the first instruction as well as no
    // position.
    if (buffer == nullptr || buffer->m_instructions == nullptr ||
        instruction >= static_cast<uint32_t>(buffer->m_instructionCount))
        return 0;
    return buffer->m_instructions[instruction].offset;
}

// Names the start of the entry, with offset 0; callers write the position inside it as a separate
// word.
uint64_t CodeHandleOf(const CCode* code) {
    return code != nullptr && code->m_index >= 0 ? Debug_CodeHandle(code->m_index, 0) : 0;
}

void WriteArguments(DebugWriter& w, const RValue* values, int32_t count) {
    // A null array or a negative count is sent as an empty list, so the loop below never reads
    // through null.
    if (values == nullptr || count < 0) count = 0;
    w.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(w, values[i]);
}

} // namespace

// ---- handles ------------------------------------------------------------------------------------

uint64_t Debug_CodeHandle(int32_t codeIndex, uint32_t offset) {
    if (codeIndex < 0) return 0;
    // Index 4 with offset 0x20 gives 0x0000000500000020. The + 1 keeps entry 0 at offset 0 from
    // becoming 0, the number that names nothing, and the cast before it makes the addition
    // unsigned.
    return (static_cast<uint64_t>(static_cast<uint32_t>(codeIndex) + 1u) << 32) | offset;
}

bool Debug_CodeHandleTarget(uint64_t handle, int32_t* codeIndex, uint32_t* offset) {
    if ((handle & kValueHandleBit) != 0) return false;
    const uint64_t entry = handle >> 32;
    // An upper half of 0 would turn into index -1 below.
    if (entry == 0 || entry > 0x7FFFFFFFull) return false;
    const auto index = static_cast<int32_t>(entry - 1);
    const auto at = static_cast<uint32_t>(handle & 0xFFFFFFFFu);
    const BytecodeHooks& hooks = Core_Hooks().bytecode;
    CodeRecordInfo info{};
    // An entry that has a compiled body is refused, as is one the bytecode hook is absent for or
    // cannot describe. The offset must also lie inside the entry's length.
    if (hooks.describe == nullptr || Code_CompiledEntry(index) != nullptr || !hooks.describe(index, &info) ||
        info.code == nullptr || info.length <= 0 || at >= static_cast<uint32_t>(info.length))
        return false;
    // The offset must start an instruction of the entry's words as they are decoded.
    VMBuffer words(info.code, info.length, 0, 0);
    // InstructionAt is asked only after this decoding step. The buffer is temporary and is rebuilt
    // for each handle checked.
    words.BuildDispatch();
    const int32_t instruction = words.InstructionAt(at);
    // The outputs are assigned after this last check, so a false result leaves the caller's
    // variables untouched.
    if (instruction < 0 || instruction >= words.m_instructionCount) return false;
    *codeIndex = index;
    *offset = at;
    return true;
}

DebugHandles& Debug_Handles() {
    return s_handles;
}

// Returns the existing handle of a pointer while its entry is still in the table, otherwise takes
// the next serial and overwrites the slot that serial falls on. A null pointer gets 0 and uses no
// slot.
uint64_t DebugHandles::Add(Kind kind, void* pointer, const RValue& value) {
    if (pointer == nullptr) return 0;
    auto known = m_serialOf.find(pointer);
    if (known != m_serialOf.end()) {
        // The kind must match too, because the same address can come back as a different kind of
        // value.
        const Entry* entry = Find(kValueHandleBit | known->second);
        if (entry != nullptr && entry->kind == kind) return kValueHandleBit | known->second;
    }
    // The table is allocated at the first value that needs a handle, and again after a Clear.
    if (m_entries.empty()) m_entries.resize(DEBUG_HANDLE_CAPACITY);
    const uint64_t serial = m_nextSerial++;
    // The table is a ring: with a capacity of 8192, serial 8193 lands on slot 1 and replaces
    // serial 1.
    Entry& entry = m_entries[serial % DEBUG_HANDLE_CAPACITY];
    // The old entry's pointer lookup and array reference must go before the slot is overwritten;
    // otherwise that array block would stay referenced with nothing left to release it.
    if (entry.kind != Kind::None) {
        m_serialOf.erase(entry.pointer);
        RValue_Free(entry.held);
        --m_count;
    }
    entry.serial = serial;
    entry.kind = kind;
    entry.pointer = pointer;
    entry.registryIndex = -1;
    entry.held = make_undefined();
    // Only arrays are kept alive by the table. The reference also keeps the stored block address
    // from being reused while the entry exists.
    if (kind == Kind::Array) entry.held = RValue_Copy(value);
    // Objects are not kept alive, so their registry index is stored for Object to check against.
    if (kind == Kind::Object) entry.registryIndex = static_cast<ZOObjectBase*>(pointer)->m_registryIndex;
    m_serialOf[pointer] = serial;
    ++m_count;
    return kValueHandleBit | serial;
}

// Kinds that are written by content give 0. A pointer handle serves as an identity: Array and
// Object both refuse it.
uint64_t DebugHandles::ForValue(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_ARRAY:
        return Add(Kind::Array, value.arr, value);
    case VALUE_OBJECT:
        return Add(Kind::Object, value.ptr, value);
    case VALUE_PTR:
        return Add(Kind::Pointer, value.ptr, value);
    default:
        return 0;
    }
}

const DebugHandles::Entry* DebugHandles::Find(uint64_t handle) const {
    if ((handle & kValueHandleBit) == 0 || m_entries.empty()) return nullptr;
    const uint64_t serial = handle & ~kValueHandleBit;
    const Entry& entry = m_entries[serial % DEBUG_HANDLE_CAPACITY];
    // Serials a multiple of 8192 apart share a slot, so the full serial is compared; a handle
    // whose entry was replaced finds nothing.
    return entry.kind != Kind::None && entry.serial == serial ? &entry : nullptr;
}

RefArray* DebugHandles::Array(uint64_t handle) const {
    const Entry* entry = Find(handle);
    return entry != nullptr && entry->kind == Kind::Array ? static_cast<RefArray*>(entry->pointer) : nullptr;
}

ZOObjectBase* DebugHandles::Object(uint64_t handle) const {
    const Entry* entry = Find(handle);
    if (entry == nullptr || entry->kind != Kind::Object) return nullptr;
    auto* object = static_cast<ZOObjectBase*>(entry->pointer);
    // The object may have been destroyed since the handle was given out. The stored pointer is
    // only compared with what the registry holds at that index, and is not dereferenced here.
    return ObjectRegistry_Get(entry->registryIndex) == object ? object : nullptr;
}

// Releases the array references, then the table itself. m_nextSerial is not reset, so a handle
// given out before the call matches no entry added after it.
void DebugHandles::Clear() {
    for (Entry& entry : m_entries) RValue_Free(entry.held);
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_serialOf.clear();
    m_count = 0;
}

// ---- values -------------------------------------------------------------------------------------

void Debug_WriteValue(DebugWriter& w, const RValue& value) {
    // The whole kind word is sent, while the switch uses RValue_Kind to choose the encoding, so
    // extra marks in the word do not affect what follows.
    w.U32(value.kind);
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        w.F64(value.real);
        break;
    case VALUE_STRING:
        w.Text(RValue_GetText(value));
        break;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
        // Contents are not followed, only named by a handle, so nested or self-referencing arrays
        // and objects cannot make this recurse.
        w.U64(s_handles.ForValue(value));
        break;
    case VALUE_INT32:
        w.S32(value.i32);
        break;
    case VALUE_INT64:
        w.U64(static_cast<uint64_t>(value.i64));
        break;
    // For the remaining kinds, such as undefined, the kind word is the whole value.
    default:
        break;
    }
}

int32_t Debug_WriteRange(DebugWriter& w, int32_t total, int32_t first) {
    w.U32(static_cast<uint32_t>(total));
    int32_t n = 0;
    if (first >= 0) {
        // With 60 entries, a first of 20 gives 40 and a first of 70 gives -10. The negative number
        // goes into the reply as it is, and callers must treat it as no entries.
        n = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(total) - first, kRangeLimit));
    } else {
        // A negative first is all or nothing: 50 entries are all sent, 51 send none. The total
        // written above still tells how many there are to ask for.
        n = total <= kRangeLimit ? total : 0;
    }
    w.U32(static_cast<uint32_t>(n));
    return n;
}

void Debug_WriteSlotVariables(DebugWriter& w, ZOObjectBase* object, bool requested, int32_t base) {
    const size_t at = w.BeginCount();
    uint32_t count = 0;
    if (requested && object != nullptr) {
        ForEachSetSlot(object, [&](int32_t slot, const RValue& value) {
            // The base keeps variable groups apart in one number space: callers here use 0 for
            // globals, 100000 for instance variables and 200000 for locals. Slot 7 of an instance
            // is sent as 100007.
            w.S32(base + slot);
            Debug_WriteValue(w, value);
            ++count;
        });
    }
    w.EndCount(at, count);
}

void Debug_WriteGlobalVariables(DebugWriter& w, bool requested) {
    Debug_WriteSlotVariables(w, Variable_GlobalObject(), requested, 0);
}

// Writes a fixed-size block of 4-byte fields followed by the counted slot variables. The instance
// must not be null.
void Debug_WriteInstanceBuiltins(DebugWriter& w, CInstance* instance) {
    WriteFields(w, instance, kBeforeAlarms);
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm)
        WriteField(w, instance, {"alarm", Field::U32, alarm});
    WriteFields(w, instance, kAfterAlarms);
    if (instance->physics_object != nullptr) {
        WriteFields(w, instance, kPhysics);
    } else {
        // Without a physics body the same 18 words are sent as zeros, so the timeline fields stay
        // at the same offset. A zero word reads as 0 for integer and float fields alike.
        for (size_t i = 0; i < std::size(kPhysics); ++i) w.U32(0);
    }
    WriteFields(w, instance, kTimeline);
    Debug_WriteSlotVariables(w, instance, true, 100000);
}

// ---- data structures ----------------------------------------------------------------------------

void Debug_WriteDataStructure(DebugWriter& w, uint32_t kind, int32_t id, int32_t first) {
    switch (kind) {
    case DEBUG_DS_LIST: {
        CDS_List* list = DS_ListTable().Get(id);
        if (list == nullptr) return WriteMissing(w);
        WriteEntries(w, list->Size(), first, [&](int32_t i) { WriteUndefinedIfNull(w, ListItem(list, i)); });
        return;
    }
    case DEBUG_DS_STACK: {
        CDS_Stack* stack = DS_StackTable().Get(id);
        if (stack == nullptr) return WriteMissing(w);
        const int32_t count = stack->Size();
        // Counts down from the last slot: with 3 entries, entry 0 is Slot(2) and entry 2 is
        // Slot(0).
        WriteEntries(w, count, first, [&](int32_t i) { WriteUndefinedIfNull(w, stack->Slot(count - 1 - i)); });
        return;
    }
    case DEBUG_DS_QUEUE: {
        CDS_Queue* queue = DS_QueueTable().Get(id);
        if (queue == nullptr) return WriteMissing(w);
        // Entry 0 is the one at the head, wherever that is in storage: with the head at 4, entry 2
        // is Slot(6).
        WriteEntries(w, queue->Size(), first,
                     [&](int32_t i) { WriteUndefinedIfNull(w, queue->Slot(queue->HeadIndex() + i)); });
        return;
    }
    case DEBUG_DS_PRIORITY: {
        CDS_Priority* priority = DS_PriorityTable().Get(id);
        if (priority == nullptr) return WriteMissing(w);
        WriteEntries(w, priority->Size(), first, [&](int32_t i) {
            WriteUndefinedIfNull(w, priority->ValueSlot(i));
            const RValue* p = priority->PrioritySlot(i);
            // The priority is a bare f64 without a kind word, unlike the value before it. One that
            // is not stored as a real is sent as 0.
            w.F64(p != nullptr && RValue_Kind(*p) == VALUE_REAL ? p->real : 0.0);
        });
        return;
    }
    case DEBUG_DS_MAP: {
        // Held until the listing is done, so the size and the walk agree against other threads
        // that take this lock.
        std::lock_guard<std::recursive_mutex> lock(DsMutex());
        CDS_Map* map = DS_MapTable().Get(id);
        if (map == nullptr) return WriteMissing(w);
        const int32_t total = map->Size();
        const int32_t n = Debug_WriteRange(w, total, first);
        if (n <= 0) return;
        const int32_t skip = first < 0 ? 0 : first;
        int32_t seen = 0, written = 0;
        map->ForEach([&](const CDS_MapEntry& entry) {
            // A map has no positions, so entries are numbered by the order of the walk. For a
            // first of 100 in a map of 120, the first 100 are passed over and 20 written; the
            // callback cannot end the walk, so later entries are just ignored.
            if (seen++ < skip || written >= n) return;
            Debug_WriteValue(w, entry.key);
            Debug_WriteValue(w, entry.value);
            ++written;
        });
        for (int32_t missing = written; missing < n; ++missing)
            g_DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", total, first, n);
        return;
    }
    case DEBUG_DS_GRID: {
        CDS_Grid* grid = DS_GridTable().Get(id);
        if (grid == nullptr) return WriteMissing(w);
        const int32_t width = grid->Width(), height = grid->Height();
        // A grid has its own header of width, height and number of columns sent, in place of the
        // total and count of the other kinds.
        w.U32(static_cast<uint32_t>(width));
        w.U32(static_cast<uint32_t>(height));
        int32_t columns = 0, from = 0;
        if (first < 0) {
            // The product is taken in 64 bits so large dimensions cannot overflow. A 20 by 20 grid
            // has 400 cells and is sent whole; 21 by 20 has 420 and sends no columns.
            columns = static_cast<int64_t>(width) * height > kGridCellLimit ? 0 : width;
        } else if (first < width) {
            // A column outside the grid holds nothing.
            columns = 1;
            from = first;
        }
        w.U32(static_cast<uint32_t>(columns));
        // Cells go out column by column, so the reader needs the height to split them.
        for (int32_t x = from; x < from + columns; ++x)
            for (int32_t y = 0; y < height; ++y) Debug_WriteValue(w, grid->Cell(x, y));
        return;
    }
    default:
        return;
    }
}

// The second index is used by grids alone, as the row. The other kinds check the index against the
// current size, so an entry removed since the listing is refused if it now lies past the end.
bool Debug_SetDataStructureEntry(uint32_t kind, int32_t id, int32_t index, int32_t second, const RValue& value) {
    RValue* entry = nullptr;
    switch (kind) {
    case DEBUG_DS_LIST: {
        CDS_List* list = DS_ListTable().Get(id);
        if (list == nullptr || index < 0 || index >= list->Size()) return false;
        entry = list->GetItem(index);
        break;
    }
    case DEBUG_DS_STACK: {
        CDS_Stack* stack = DS_StackTable().Get(id);
        if (stack == nullptr || index < 0 || index >= stack->Size()) return false;
        // The same reversal as in the listing, so entry 0 is again the last slot. Slot returns a
        // pointer to const, hence the cast.
        entry = const_cast<RValue*>(stack->Slot(stack->Size() - 1 - index));
        break;
    }
    case DEBUG_DS_QUEUE: {
        CDS_Queue* queue = DS_QueueTable().Get(id);
        if (queue == nullptr || index < 0 || index >= queue->Size()) return false;
        entry = const_cast<RValue*>(queue->Slot(queue->HeadIndex() + index));
        break;
    }
    case DEBUG_DS_PRIORITY: {
        CDS_Priority* priority = DS_PriorityTable().Get(id);
        if (priority == nullptr || index < 0 || index >= priority->Size()) return false;
        // Replaces the value and leaves its priority as it was.
        entry = const_cast<RValue*>(priority->ValueSlot(index));
        break;
    }
    case DEBUG_DS_MAP: {
        std::lock_guard<std::recursive_mutex> lock(DsMutex());
        CDS_Map* map = DS_MapTable().Get(id);
        if (map == nullptr || index < 0 || index >= map->Size()) return false;
        int32_t seen = 0;
        bool written = false;
        map->ForEach([&](const CDS_MapEntry& found) {
            // Finds the entry by its place in the walk, as the listing numbers it. The number fits
            // only while the map has not changed in between.
            if (seen++ != index) return;
            // The key is left alone, so changing the value in the middle of the walk does not
            // disturb the map's structure.
            RValue_Assign(const_cast<CDS_MapEntry&>(found).value, value);
            written = true;
        });
        return written;
    }
    case DEBUG_DS_GRID: {
        CDS_Grid* grid = DS_GridTable().Get(id);
        if (grid == nullptr || !grid->Contains(index, second)) return false;
        // Cells are set through the grid itself, so this case returns without reaching the shared
        // assignment below.
        grid->SetCell(index, second, value);
        return true;
    }
    default:
        return false;
    }
    if (entry == nullptr) return false;
    RValue_Assign(*entry, value);
    return true;
}

// ---- summaries ----------------------------------------------------------------------------------

void Debug_WriteGlobals(DebugWriter& w, int32_t flags) {
    // The flags choose what the variable and instance lists contain, not whether they are present;
    // the structure counts between them are always written.
    Debug_WriteGlobalVariables(w, (flags & DEBUG_STATE_GLOBALS) != 0);
    WriteDsCounts(w);
    WriteInstanceList(w, (flags & DEBUG_STATE_INSTANCES) != 0);
}

void Debug_WriteCallStack(DebugWriter& w, const VMFrame* frame, bool requested) {
    if (!requested || frame == nullptr) {
        // Takes the place of the argument count, so a call stack that was not sent differs from
        // one with no arguments and no calls.
        w.U32(0xFFFFFFFFu);
        return;
    }
    // The arguments of the code now running come first; those of its callers follow inside their
    // own records.
    WriteArguments(w, g_pArgumentValues, g_ArgumentCount);
    const size_t at = w.BeginCount();
    uint32_t count = 0;
    // Walks the records from the back of the list, and stops at the first one that has neither
    // code nor a buffer.
    for (auto call = frame->calls.rbegin(); call != frame->calls.rend(); ++call) {
        if (call->code == nullptr && call->buffer == nullptr) break;
        w.U64(CodeHandleOf(call->code));
        // The position of the call the record returns from.
        w.U32(call->ip > 0 ? OffsetOf(call->buffer, call->ip - 1) : 0);
        w.U32(InstanceId(call->self));
        w.U32(InstanceId(call->other));
        // Saved arguments are found by index when that index lies on the VM stack, and through the
        // savedArgs pointer otherwise.
        const RValue* arguments = call->savedArgIndex >= 0 && call->savedArgIndex < frame->capacity
                                      ? frame->stack + call->savedArgIndex
                                      : call->savedArgs;
        WriteArguments(w, arguments, call->savedArgCount);
        Debug_WriteSlotVariables(w, call->locals, requested, 200000);
        ++count;
    }
    w.EndCount(at, count);
}

// The frame part comes first and is the only part that depends on a running frame; the game-wide
// sections after it are written in either case.
void Debug_WriteBreakState(DebugWriter& w, int32_t flags) {
    const VMFrame* frame = g_pCurrentVMFrame;
    if (frame != nullptr) {
        w.U64(CodeHandleOf(frame->code));
        // Once the frame has run past its last instruction there is no position to give, and 0 is
        // sent.
        w.U32(frame->current < frame->count ? OffsetOf(frame->buffer, frame->current) : 0);
        w.U32(InstanceId(frame->self));
        w.U32(InstanceId(frame->other));
        Debug_WriteSlotVariables(w, frame->locals, (flags & DEBUG_STATE_LOCALS) != 0, 200000);
        // The word written next says whether an instance block follows. A self that is a plain
        // script object has no built-ins to read, so it gives 0 even when requested.
        if ((flags & DEBUG_STATE_SELF) != 0 && IsInstance(frame->self)) {
            w.U32(1);
            Debug_WriteInstanceBuiltins(w, frame->self);
        } else {
            w.U32(0);
        }
        Debug_WriteCallStack(w, frame, (flags & DEBUG_STATE_CALL_STACK) != 0);
    } else {
        // Takes the place of the code handle and means that no frame fields follow. A frame
        // without a code entry writes 0 there instead, so the two cases differ.
        w.U64(0xFFFFFFFFFFFFFFFFull);
    }
    Debug_WriteGlobalVariables(w, (flags & DEBUG_STATE_GLOBALS) != 0);
    // This call and Debug_WritePendingText also get the writer, so their places in the sequence
    // belong to the reply's layout.
    Debug_FlushOutput(w);
    WriteDsCounts(w);
    WriteInstanceList(w, (flags & DEBUG_STATE_INSTANCES) != 0);
    WriteRenderState(w, (flags & DEBUG_STATE_RENDER) != 0);
    WriteTextures(w, (flags & DEBUG_STATE_TEXTURES) != 0);
    Debug_WritePendingText(w);
}
