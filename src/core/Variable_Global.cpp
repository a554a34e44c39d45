// Global variables, the global scope chain, flag bytes and the save format of globals.
#include "core/Variable_Global.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Value_Serialise.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"

#include <cstring>

// Keeps the global variables of the game and answers reads, writes, deletes, saves and loads of
// them by variable id. Plain access goes to the global object's slot array or, when it has none,
// to its variable list. Scoped access first walks the pushed scopes and the global object for a
// set value; reads then try the scope link and the function-name hook, while writes create the
// variable in the head scope. Cells handed around between these functions are pointers into live
// objects, so they are used at once and not kept. Flag bytes form a separate array, saved after
// the values.
ZOObjectBase* g_GlobalObject = nullptr;

namespace {

// Owned here and replaced only by ResizeFlags and Variable_FreeFlags. The pointer and s_flagCount
// change together, so a count of 0 goes with a null pointer and the range checks also cover the
// unallocated state.
uint8_t* s_flags = nullptr;
int32_t s_flagCount = 0;

// The scope chain in front of the global object, innermost last.
constexpr int32_t kMaxScopes = 256;
// Borrowed pointers; entries at s_scopeDepth and above are stale and are not read.
ZOObjectBase* s_scopes[kMaxScopes];
int32_t s_scopeDepth = 0;

// Flags given to a cell on its first write. CONFIGURABLE matters later: without it
// Variable_Global_Delete refuses to remove the variable.
constexpr uint32_t kNewGlobalFlags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// Passes a null object because the global scope code alone selects the name table. The result may
// be null, which ScopeLinkVariable checks for and CVariableList::Find accepts.
const char* GlobalName(int32_t id) {
    return Variable_GetNameAny(nullptr, SCOPE_GLOBAL, id);
}

// Where an object keeps variable id: its slot, else its variable-list entry (by id, then by
// name); null when the object has neither.
RValue* ScopeVariable(ZOObjectBase* scope, int32_t id) {
    int32_t slot = Variable_SlotOf(id);
    if (scope->HasSlotArray() || scope->Variables() == nullptr) return scope->GetSlotRef(slot);
    CVariableList* list = scope->Variables();
    if (CVariableListNode* node = list->FindNode(id)) return &node->value;
    // A variable added under its name has a string key, which FindNode cannot match, hence the
    // second look-up by text.
    if (CVariableListNode* node = list->Find(GlobalName(id))) return &node->value;
    return nullptr;
}

// Tells a variable that exists but was never written, or was deleted, from one that holds a value.
// Undefined counts as set.
bool IsSet(const RValue* value) {
    return value != nullptr && value->kind != VALUE_UNSET;
}

// An accessor object: a value of the accessor kind, or an object value of an accessor pair.
bool IsAccessor(const RValue& value) {
    const uint32_t kind = RValue_Kind(value);
    if (kind == VALUE_ACCESSOR) return true;
    return kind == VALUE_OBJECT && value.ptr != nullptr &&
           static_cast<const ZOObjectBase*>(value.ptr)->m_objectKind == OBJECT_KIND_ACCESSOR;
}

// Reads a found value into out, through the accessor's getter for an accessor object.
bool ReadFound(const RValue& found, int32_t index, RValue& out) {
    const GlobalAccessorHooks& accessors = Core_Hooks().scriptObjects.globalAccessors;
    if (IsAccessor(found) && accessors.Get != nullptr) return accessors.Get(found, out);
    // RValue_ArrayGet is handed a non-const reference, so the const of the parameter is cast away
    // here. Without a getter hook an accessor object is read as an ordinary value.
    RValue& source = const_cast<RValue&>(found);
    return RValue_ArrayGet(out, source, index);
}

// Variable id in the objects the global object's scope link leads to (the built-ins object of
// script-object mode): its named property, else its slot; null when none of them holds it.
RValue* ScopeLinkVariable(int32_t id) {
    const char* name = GlobalName(id);
    // Caps the walk at 64 objects, so scope links that form a loop cannot hang the look-up.
    int32_t links = 64;
    for (ZOObjectBase* scope = g_GlobalObject != nullptr ? g_GlobalObject->ScopeLink() : nullptr;
         scope != nullptr && links-- > 0; scope = scope->ScopeLink()) {
        CVariableList* list = scope->Variables();
        if (CVariableListNode* node = list != nullptr && name != nullptr ? list->Find(name) : nullptr) {
            if (IsSet(&node->value)) return &node->value;
        }
        // The slot is found again by name for each linked object, since the slot number in id
        // belongs to the global object. Variable_FindSlot gives an object's own numbering, and the
        // range check guards against a slot that the object does not hold.
        const int32_t slot = name != nullptr ? Variable_FindSlot(scope, name) : -1;
        if (slot >= 0 && slot < scope->SlotCount()) {
            RValue* cell = scope->PeekSlotRef(slot);
            if (IsSet(cell)) return cell;
        }
    }
    return nullptr;
}

// Last resort of the reads: offers the name to the hook, which may fill out with a callable
// object. False when no hook is installed or the hook declines.
bool OfferFunction(int32_t id, RValue& out) {
    const GlobalFunctionHook asFunction = Core_Hooks().scriptObjects.globalFunction;
    return asFunction != nullptr && asFunction(GlobalName(id), out);
}

// Writes into a slot or list cell, keeping its flags; an unset cell gets the new-global flags.
void WriteCell(RValue& cell, int32_t index, const RValue& value) {
    // The flags are taken before the write because RValue_ArraySet may replace them along with the
    // value. Restoring them afterwards keeps, for example, a non-configurable variable
    // non-configurable after an assignment.
    uint32_t flags = cell.kind == VALUE_UNSET ? kNewGlobalFlags : cell.flags;
    RValue_ArraySet(cell, value, index);
    cell.flags = flags;
}
} // namespace

void Variable_SetGlobalObject(ZOObjectBase* object) {
    g_GlobalObject = object;
    // Scopes pushed in front of the previous global object do not apply to the new one, so the
    // chain starts empty.
    s_scopeDepth = 0;
}
int32_t Variable_GlobalCount() {
    return g_GlobalObject != nullptr ? g_GlobalObject->SlotCount() : 0;
}

// Tries the sources in a fixed order: the slot, the list entry by name, the scope link, then the
// function hook. The later steps run only when the slot read gives unset and the object also has a
// list; otherwise the slot's own result is returned.
bool Variable_Global_GetValue(int32_t id, int32_t index, RValue& out) {
    if (g_GlobalObject == nullptr || !Variable_IsGameId(id)) return false;
    CVariableList* list = g_GlobalObject->Variables();
    // Without slots the list answers alone, and its rule for missing variables applies: 0, or an
    // error value when that option is on.
    if (!g_GlobalObject->HasSlotArray() && list != nullptr) return list->GetValue(id, index, out);
    RValue* slot = g_GlobalObject->GetSlotRef(Variable_SlotOf(id));
    if (slot == nullptr) return false;
    bool ok = RValue_ArrayGet(out, *slot, index);
    if (list == nullptr || out.kind != VALUE_UNSET) return ok;
    if (CVariableListNode* node = list->Find(GlobalName(id))) {
        RValue_Assign(out, node->value);
        return true;
    }
    if (RValue* linked = ScopeLinkVariable(id)) return ReadFound(*linked, index, out);
    if (OfferFunction(id, out)) return true;
    // Nothing else knew the name, so out stays unset and the result is that of the slot read.
    return ok;
}

// Unlike Variable_Global_SetScoped, this ignores pushed scopes and accessor objects: the value
// goes straight into the global object's own storage.
bool Variable_Global_SetValue(int32_t id, int32_t index, const RValue& value) {
    if (g_GlobalObject == nullptr || !Variable_IsGameId(id)) return false;
    CVariableList* list = g_GlobalObject->Variables();
    if (g_GlobalObject->HasSlotArray() || list == nullptr) {
        RValue* slot = g_GlobalObject->GetSlotRef(Variable_SlotOf(id));
        if (slot == nullptr) return false;
        WriteCell(*slot, index, value);
        return true;
    }
    return list->SetValue(id, index, value);
}

// ---- scope chain ----------------------------------------------------------------------

void Variable_Global_PushScope(ZOObjectBase* scope) {
    if (scope != nullptr && s_scopeDepth < kMaxScopes) s_scopes[s_scopeDepth++] = scope;
}
void Variable_Global_PopScope() {
    if (s_scopeDepth > 0) --s_scopeDepth;
}
ZOObjectBase* Variable_Global_ScopeHead() {
    return s_scopeDepth > 0 ? s_scopes[s_scopeDepth - 1] : g_GlobalObject;
}

// Walks the chain from its head: the pushed scopes innermost first, then the global object.
template <typename Visit>
static RValue* FirstSetInChain(int32_t id, Visit&& visit) {
    for (int32_t depth = s_scopeDepth; depth >= 0; --depth) {
        ZOObjectBase* scope = depth > 0 ? s_scopes[depth - 1] : g_GlobalObject;
        if (scope == nullptr) continue;
        RValue* found = ScopeVariable(scope, id);
        if (IsSet(found)) {
            visit(scope);
            return found;
        }
    }
    return nullptr;
}

bool Variable_Global_GetScoped(int32_t id, int32_t index, RValue& out) {
    if (!Variable_IsGameId(id)) return false;
    RValue* found = FirstSetInChain(id, [](ZOObjectBase*) {});
    if (found == nullptr) found = ScopeLinkVariable(id);
    if (found != nullptr) return ReadFound(*found, index, out);
    if (OfferFunction(id, out)) return true;
    // out is released before it is overwritten, so it must hold a valid value on entry, and a
    // failed read leaves it unset instead of holding its old content.
    RValue_Free(out);
    out = make_unset();
    return false;
}

// Assigns to the innermost variable that is already set. When there is none, the variable is
// created in the head scope: the innermost pushed scope, or the global object if none is pushed.
// Objects reached through the scope link are not searched, so a write shadows a built-in there and
// does not change it.
bool Variable_Global_SetScoped(int32_t id, int32_t index, const RValue& value) {
    if (!Variable_IsGameId(id)) return false;
    RValue* target = FirstSetInChain(id, [](ZOObjectBase*) {});
    if (target == nullptr) {
        ZOObjectBase* head = Variable_Global_ScopeHead();
        if (head == nullptr) return false;
        if (head->HasSlotArray() || head->Variables() == nullptr) {
            target = head->GetSlotRef(Variable_SlotOf(id));
        } else {
            CVariableList* list = head->Variables();
            CVariableListNode* node = list->FindNode(id);
            if (node == nullptr) {
                node = CVariableList_NewNode(id);
                if (node == nullptr) return false;
                // A new node starts with the number 0, which would count as set. Marking it unset
                // makes WriteCell give it the new-global flags.
                node->value = make_unset();
                list->Add(node);
            }
            target = &node->value;
        }
        if (target == nullptr) return false;
    }
    const GlobalAccessorHooks& accessors = Core_Hooks().scriptObjects.globalAccessors;
    // Must come before WriteCell, which would overwrite the accessor object with the value and
    // never run its setter.
    if (IsAccessor(*target) && accessors.Set != nullptr) return accessors.Set(*target, value);
    WriteCell(*target, index, value);
    return true;
}

// Removes the innermost set variable only; one of the same id further out becomes visible again. A
// list entry is taken out of its list, while a slot has a fixed place and is reset to unset.
bool Variable_Global_Delete(int32_t id) {
    if (!Variable_IsGameId(id)) return false;
    ZOObjectBase* owner = nullptr;
    RValue* found = FirstSetInChain(id, [&owner](ZOObjectBase* scope) { owner = scope; });
    if (found == nullptr) return true;
    if ((found->flags & VALUE_FLAG_CONFIGURABLE) == 0) return false;
    CVariableList* list = owner->Variables();
    if (!owner->HasSlotArray() && list != nullptr) {
        CVariableListNode* node = list->FindNode(id);
        if (node == nullptr) node = list->Find(GlobalName(id));
        // Confirms that the node is the one whose flags were checked above, as the list is
        // searched a second time here.
        if (node != nullptr && &node->value == found) {
            list->Remove(node);
            return true;
        }
    }
    RValue_Free(*found);
    *found = make_unset();
    return true;
}

// ---- flag bytes ------------------------------------------------------------------------

static bool ResizeFlags(int32_t count) {
    Variable_FreeFlags();
    if (count <= 0) return true;
    s_flags = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(size_t(count)));
    if (s_flags == nullptr) return false;
    s_flagCount = count;
    return true;
}

void Variable_InitFlags() {
    ResizeFlags(VARIABLE_FLAG_COUNT);
}

void Variable_FreeFlags() {
    MEM_FREE(s_flags);
    s_flags = nullptr;
    s_flagCount = 0;
}

uint8_t Variable_GetFlags(int32_t id) {
    int32_t slot = Variable_SlotOf(id);
    return slot >= 0 && slot < s_flagCount ? s_flags[slot] : 0;
}

void Variable_SetFlags(int32_t id, uint8_t flags) {
    int32_t slot = Variable_SlotOf(id);
    if (slot >= 0 && slot < s_flagCount) s_flags[slot] = flags;
}

int32_t Variable_FlagCount() {
    return s_flagCount;
}

// ---- save and load -----------------------------------------------------------------------

bool Variable_Global_Serialise(IValueStream& stream) {
    int32_t count = Variable_GlobalCount();
    if (!stream.WriteS32(count)) return false;
    for (int32_t slot = 0; slot < count; ++slot) {
        RValue* value = g_GlobalObject->GetSlotRef(slot);
        RValue unset = make_unset();
        if (!RValue_Serialise(value != nullptr ? *value : unset, stream)) return false;
    }
    if (!stream.WriteS32(s_flagCount)) return false;
    for (int32_t i = 0; i < s_flagCount; ++i)
        if (!stream.WriteS32(s_flags[i])) return false;
    return true;
}

bool Variable_Global_DeSerialise(IValueStream& stream) {
    GlobalVariablesSaved saved;
    if (!Variable_Global_ReadSaved(stream, saved)) return false;
    Variable_Global_ApplySaved(saved);
    return true;
}

bool Variable_Global_ReadSaved(IValueStream& stream, GlobalVariablesSaved& saved) {
    Variable_Global_FreeSaved(saved);
    int32_t count = 0;
    if (!stream.ReadS32(count) || count < 0) return false;
    // Every value takes at least its four-byte kind word.
    if (static_cast<size_t>(count) > stream.BytesLeft() / 4) return false;
    if (count != Variable_GlobalCount()) Error_Runtime("Save game format has changed");
    saved.values.reserve(static_cast<size_t>(count));
    for (int32_t slot = 0; slot < count; ++slot) {
        RValue value = make_undefined();
        if (!RValue_DeSerialise(value, stream)) {
            // A value that failed part way may already hold something, and it is not in the vector
            // yet, so it is released separately.
            RValue_Free(value);
            Variable_Global_FreeSaved(saved);
            return false;
        }
        // The plain copy hands what value holds over to the vector; value is not freed here, or
        // the content would be released twice.
        saved.values.push_back(value);
    }
    int32_t flagCount = 0;
    if (!stream.ReadS32(flagCount) || flagCount < 0 || static_cast<size_t>(flagCount) > stream.BytesLeft() / 4) {
        Variable_Global_FreeSaved(saved);
        return false;
    }
    saved.flags.resize(static_cast<size_t>(flagCount));
    for (int32_t i = 0; i < flagCount; ++i) {
        int32_t flag = 0;
        if (!stream.ReadS32(flag)) {
            Variable_Global_FreeSaved(saved);
            return false;
        }
        // Any nonzero word is stored as 1, so loaded flags are 0 or 1.
        saved.flags[static_cast<size_t>(i)] = flag != 0 ? 1 : 0;
    }
    return true;
}

void Variable_Global_ApplySaved(GlobalVariablesSaved& saved) {
    // The save's values go to the slots the game still has; the others are dropped.
    const int32_t current = Variable_GlobalCount();
    // When the save holds fewer values than the game has globals, the extra globals keep what they
    // have: with 8 saved and 10 current, slots 8 and 9 are untouched.
    for (size_t slot = 0; slot < saved.values.size(); ++slot) {
        RValue* target =
            static_cast<int32_t>(slot) < current ? g_GlobalObject->GetSlotRef(static_cast<int32_t>(slot)) : nullptr;
        if (target != nullptr) RValue_Assign(*target, saved.values[slot]);
    }
    const int32_t flagCount = static_cast<int32_t>(saved.flags.size());
    // Reallocates only when the length differs. If that fails the copy is skipped, since s_flags
    // is then null.
    if (flagCount == s_flagCount || ResizeFlags(flagCount)) {
        for (int32_t i = 0; i < flagCount; ++i) s_flags[i] = saved.flags[static_cast<size_t>(i)];
    }
    Variable_Global_FreeSaved(saved);
}

// Also run at the start of a read and on its failure paths. Clearing the vector does not release
// what the values hold, so each one is freed first; a second call finds nothing to do.
void Variable_Global_FreeSaved(GlobalVariablesSaved& saved) {
    for (RValue& value : saved.values) RValue_Free(value);
    saved.values.clear();
    saved.flags.clear();
}
