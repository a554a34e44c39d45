/*
 * Walks the property names of an object as a small state machine. Step makes one raw move through
 * variable slots, then elements, then named properties; Next repeats it and filters until a name
 * may be shown. When the object is used up, Next can continue through a nested iterator on the
 * prototype, which nests again for the next one. Init must come first, and options such as
 * walkPrototypes are set after it because it resets them. The object pointers are not owned, so
 * Mark reports them to the collector.
 */
#include "scriptobjects/JS_Iterator.h"

#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"

#include <cstdio>
#include <cstring>

namespace {

const RValue* PeekSlot(const ZOObjectBase* object, int32_t index) {
    return object->PeekSlotRef(index);
}

// The element store walked in the elements phase: one with at least one slot.
ZOObjectBase* StoreOf(const ZOObjectBase* object) {
    // An empty store counts as no store, which lets the elements phase end in one step.
    ZOObjectBase* store = JS_ElementStoreOf(object);
    return store != nullptr && store->SlotCount() >= 1 ? store : nullptr;
}

} // namespace

namespace {
// Counts every constructed iterator, including those on the stack and the nested prototype ones.
int32_t s_live = 0;
} // namespace

JS_PropertyIterator::JS_PropertyIterator() {
    ++s_live;
}

JS_PropertyIterator::~JS_PropertyIterator() {
    Finish();
    --s_live;
}

int32_t JS_PropertyIterator_LiveCount() {
    return s_live;
}

// Finish runs first to release an earlier walk, and since it marks the prototypes as done, that
// flag has to be reset after it.
void JS_PropertyIterator::Init(ZOObjectBase* start, uint32_t mask) {
    Finish();
    object = start;
    attributeMask = mask;
    index = 2;
    walkPrototypes = false;
    includeInternalNames = false;
    startingObject = nullptr;
    m_prototypesDone = false;
    // Only an object with slots and a slot map starts at SLOTS; others go straight to their names.
    phase = object != nullptr && object->SlotCount() > 0 && object->m_slotMap != nullptr ? SLOTS : NAMED;
    if (object == nullptr) {
        phase = FINISHED;
        return;
    }
    // Has to run before the names are collected, so that the list includes the nodes it makes.
    JS_MakePendingNodes(object);
    if (const CVariableList* list = object->Variables()) {
        for (int32_t bucket = 0; bucket < VARIABLE_LIST_BUCKETS; ++bucket)
            for (const CVariableListNode* node = list->Bucket(bucket); node != nullptr; node = node->bucketNext)
                m_names.push_back(RValue_Copy(node->key));
    }
}

// May be called repeatedly. Marking the prototypes as done makes Next return false afterwards even
// with walkPrototypes set.
void JS_PropertyIterator::Finish() {
    for (RValue& name : m_names) RValue_Free(name);
    m_names.clear();
    m_nameCursor = 0;
    delete prototypeIterator;
    prototypeIterator = nullptr;
    m_prototypesDone = true;
    if (phase != FINISHED) phase = FINISHED;
}

// Returns true for each move, including those that only change phase and deliver no property;
// false means the walk is finished. Callers must check the name and value themselves.
bool JS_PropertyIterator::Step(RValue& outName, RValue& outValue) {
    switch (phase) {
    case SLOTS: {
        if (index < object->SlotCount()) {
            RValue_SetString(outName, Variable_GetNameAny(nullptr, SCOPE_SELF, index + VARIABLE_SLOT_BASE));
            const RValue* slot = PeekSlot(object, index);
            RValue_Free(outValue);
            outValue = slot != nullptr ? RValue_Copy(*slot) : make_unset();
            ++index;
        }
        // With 4 slots, the steps at index 2 and 3 deliver names, and the second also moves on to
        // elements at index 0. With 2 slots the first step delivers nothing and only changes
        // phase.
        if (index >= object->SlotCount()) {
            if (object->SlotCount() < 2) {
                phase = NAMED;
            } else {
                index = 0;
                phase = ELEMENTS;
            }
        }
        return true;
    }
    case ELEMENTS: {
        ZOObjectBase* store = StoreOf(object);
        // No property is delivered here: the value stays as the caller passed it, unset in the
        // case of Next, so the step is filtered out.
        if (store == nullptr || index >= store->SlotCount()) {
            RValue_SetString(outName, "");
            phase = NAMED;
            return true;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%d", index);
        RValue_SetString(outName, text);
        const RValue* element = PeekSlot(store, index);
        RValue_Free(outValue);
        outValue = element != nullptr ? RValue_Copy(*element) : make_unset();
        ++index;
        if (index >= store->SlotCount()) phase = NAMED;
        return true;
    }
    case NAMED: {
        if (m_nameCursor >= m_names.size()) {
            phase = FINISHED;
            return true;
        }
        const RValue& key = m_names[m_nameCursor++];
        RValue_Assign(outName, key);
        // The property as it stands now; a deleted one reads as unset and is passed over.
        const char* name = RValue_Kind(key) == VALUE_STRING ? RValue_GetText(key) : nullptr;
        const CVariableListNode* node = name != nullptr ? JS_FindNode(object, name) : nullptr;
        RValue_Free(outValue);
        outValue = node != nullptr ? RValue_Copy(node->value) : make_unset();
        return true;
    }
    default:
        return false;
    }
}

// Repeats Step until a name passes the filters, then turns to the prototype. On false, outName is
// left as it was.
bool JS_PropertyIterator::Next(RValue& outName) {
    while (phase != FINISHED) {
        RValue value = make_unset();
        RValue name = make_undefined();
        Step(name, value);
        bool skip = RValue_Kind(name) != VALUE_STRING || RValue_Kind(value) == VALUE_UNSET;
        if (!skip) {
            const char* text = RValue_GetText(name);
            // Hides internal names, which start with "[[" and have more characters after it.
            if (!includeInternalNames && text != nullptr && std::strlen(text) > 2 && text[0] == '[' && text[1] == '[')
                skip = true;
            if (attributeMask != 0 && (value.flags & attributeMask) == 0) skip = true;
        }
        RValue_Free(value);
        // Only set on prototype levels, so the object's own names skip this comparison.
        if (!skip && startingObject != nullptr) {
            // Shown only when the nearest object that has the name is this one.
            const char* text = RValue_GetText(name);
            RValue near = make_unset();
            RValue here = make_unset();
            JS_Get(startingObject, near, text != nullptr ? text : "");
            JS_Get(object, here, text != nullptr ? text : "");
            skip = RValue_Kind(near) != RValue_Kind(here) || near.i64 != here.i64;
            RValue_Free(near);
            RValue_Free(here);
        }
        if (!skip) {
            RValue_Free(outName);
            // The name is handed over without a copy, so it must not be freed on this path.
            outName = name;
            return true;
        }
        RValue_Free(name);
    }
    if (!walkPrototypes || m_prototypesDone) return false;
    if (prototypeIterator == nullptr) {
        if (object == nullptr || object->m_prototype == nullptr) {
            m_prototypesDone = true;
            return false;
        }
        prototypeIterator = new JS_PropertyIterator();
        prototypeIterator->Init(object->m_prototype, attributeMask);
        prototypeIterator->walkPrototypes = true;
        // The first object is passed down through all levels, so shadowing is judged from where
        // the walk began.
        prototypeIterator->startingObject = startingObject != nullptr ? startingObject : object;
    }
    const bool found = prototypeIterator->Next(outName);
    if (!found) {
        delete prototypeIterator;
        prototypeIterator = nullptr;
        m_prototypesDone = true;
    }
    return found;
}

// Covers the nested walk too, so objects further along the prototype chain stay alive between two
// calls of Next.
void JS_PropertyIterator::Mark(uint8_t* marks, int32_t length) const {
    if (object != nullptr) object->MarkReachable(marks, length);
    if (startingObject != nullptr) startingObject->MarkReachable(marks, length);
    for (const RValue& name : m_names) RValue_MarkReachable(name, marks, length);
    if (prototypeIterator != nullptr) prototypeIterator->Mark(marks, length);
}

void JS_Iterator_Retain(JS_PropertyIterator* iterator) {
    if (iterator != nullptr) ++iterator->references;
}

// The count starts at 0, so each holder must retain first; after two retains, the second release
// deletes the iterator.
void JS_Iterator_Release(JS_PropertyIterator* iterator) {
    if (iterator != nullptr && --iterator->references <= 0) delete iterator;
}
