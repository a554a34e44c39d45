// What instances and event dispatch need of objects, behind one small interface.
//
// The default implementation is a view over the object table (CObject); tests install a
// table of their own. An
// object record is handled as an opaque CObject pointer; every look-up by index is checked
// by the implementation and gives null for an index that names no object.
#pragma once

#include <cstdint>

class CObject;
class CInstance;

struct InstanceObjectSettings {
    int32_t sprite;
    int32_t mask;
    float depth;
    bool solid;
    bool visible;
    bool persistent;
    bool usesPhysics;
};

// A handler found for (object, event, sub-event): the object that owns it (the object itself
// or an ancestor) and its code-entry index.
struct EventHandlerRef {
    int32_t ownerIndex;
    int32_t codeIndex;
};

class IInstanceObjects {
public:
    virtual CObject* Lookup(int32_t objectIndex) = 0;
    virtual int32_t IndexOf(const CObject* object) = 0;
    virtual void Settings(const CObject* object, InstanceObjectSettings& out) = 0;
    virtual void AddInstance(CObject* object, CInstance* instance) = 0;
    virtual void RemoveInstance(CObject* object, CInstance* instance) = 0;
    // The parent's index, or -1 when there is none.
    virtual int32_t ParentOf(int32_t objectIndex) = 0;
    virtual const char* Name(int32_t objectIndex) = 0;
    // The handler an instance of `objectIndex` uses for (type, sub): its own, else the
    // nearest ancestor's (for collisions also a handler against an ancestor of `sub`). False
    // when there is none.
    virtual bool FindHandler(int32_t objectIndex, int32_t type, int32_t sub, EventHandlerRef& out) = 0;
    // Runs a code entry for (self, other); false on failure.
    virtual bool RunCode(int32_t codeIndex, CInstance* self, CInstance* other) = 0;
    // The object's instances and its descendants' instances, in list order.
    virtual int32_t InstanceCount(int32_t objectIndex, bool withDescendants) = 0;
    virtual CInstance* InstanceAt(int32_t objectIndex, bool withDescendants, int32_t position) = 0;

protected:
    ~IInstanceObjects() = default;
};

// Installs the table instances and dispatch use: tests install their own; null restores the
// object table (CObject), which the program keeps.
void Instance_SetObjects(IInstanceObjects* objects);
IInstanceObjects* Instance_Objects();
// The view over the object table (Object_Table.h).
IInstanceObjects* Instance_ObjectTableView();

// True when `objectIndex` is `ancestorIndex` or descends from it (cycles stop the walk).
bool Instance_ObjectIsOrDescends(int32_t objectIndex, int32_t ancestorIndex);
