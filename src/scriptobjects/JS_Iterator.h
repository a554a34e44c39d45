// JS_PropertyIterator walks the property names of a script object: its variable slots (objects
// whose slots live in a slot map, from slot 2), the elements of its element store, then its
// named properties, and on request the same for each prototype, hiding names a nearer object
// shadows. for-in, the Object functions, the JSON conversion and the debugger use it.
//
// The named properties are walked over a list of their names taken when the walk starts (in
// bucket order of the name hash): a property deleted before its turn is passed over, one added
// later is not visited, and the walk never follows a node the loop body may have freed.
// Iterator values (kind 14) count references; the last one released deletes the iterator.
#pragma once

#include "core/Object_Base.h"
#include "core/Value_RValue.h"

#include <cstdint>
#include <vector>

class JS_PropertyIterator {
public:
    enum Phase : uint32_t { SLOTS = 0, ELEMENTS = 1, NAMED = 2, FINISHED = 3 };

    JS_PropertyIterator();
    ~JS_PropertyIterator();
    JS_PropertyIterator(const JS_PropertyIterator&) = delete;
    JS_PropertyIterator& operator=(const JS_PropertyIterator&) = delete;

    // Starts the walk; `mask` 0 passes every property, else those sharing a bit with it.
    void Init(ZOObjectBase* object, uint32_t mask);
    // The next name (a string value) in out: false at the end.
    bool Next(RValue& outName);
    // One raw step of the current phase.
    bool Step(RValue& outName, RValue& outValue);
    // Ends the walk early: the names and the prototype walk are let go.
    void Finish();
    // Marks what the walk holds for the collector.
    void Mark(uint8_t* marks, int32_t length) const;

    ZOObjectBase* object = nullptr;
    uint32_t phase = FINISHED;
    int32_t index = 2;
    uint32_t attributeMask = 0;
    bool walkPrototypes = false;
    bool includeInternalNames = false;
    ZOObjectBase* startingObject = nullptr;
    JS_PropertyIterator* prototypeIterator = nullptr;
    int32_t references = 0;

private:
    std::vector<RValue> m_names; // keys of the named properties, owned
    size_t m_nameCursor = 0;
    bool m_prototypesDone = false;
};

// Iterators alive (for the memory report and the tests).
int32_t JS_PropertyIterator_LiveCount();

// Value hooks of kind-14 values: a copy takes a reference, a release drops one.
void JS_Iterator_Retain(JS_PropertyIterator* iterator);
void JS_Iterator_Release(JS_PropertyIterator* iterator);
