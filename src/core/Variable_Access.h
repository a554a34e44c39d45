// Reading and writing variables of instances: one instance directly, or a scope (all
// instances, an object's instances, an instance id).
//
// The variable code does not know how instances are kept. The instance module implements
// IInstanceDirectory and installs it; every instance is a ZOObjectBase whose slots hold its
// instance variables.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

class ZOObjectBase;

// Called for each instance of a walk; returning false stops the walk.
using InstanceVisitor = bool (*)(ZOObjectBase* instance, void* context);

class IInstanceDirectory {
public:
    virtual ~IInstanceDirectory() = default;
    // The instance with this id (deactivated and marked ones included), or null.
    virtual ZOObjectBase* FindInstance(int32_t id) = 0;
    // Marked for deletion (destroyed, waiting for the room to remove it).
    virtual bool IsMarked(ZOObjectBase* instance) = 0;
    virtual bool IsDeactivated(ZOObjectBase* instance) = 0;
    // The index of the instance's object.
    virtual int32_t ObjectIndexOf(ZOObjectBase* instance) = 0;
    // Walks the current room's active instance list in order.
    virtual void ForEachActive(InstanceVisitor visit, void* context) = 0;
    // Walks the object's instances and its descendants' in creation order (nothing for an
    // object that does not exist): `parent.x` reads the first of them.
    virtual void ForEachOfObject(int32_t objectIndex, InstanceVisitor visit, void* context) = 0;
    // Walks the instance module's two further instance lists.
    virtual void ForEachFurther(InstanceVisitor visit, void* context) = 0;
    // True when `objectIndex` is `ancestorIndex` or one of its parents is.
    virtual bool IsObjectOrDescendant(int32_t objectIndex, int32_t ancestorIndex) = 0;
    // The object's name, or null when there is no such object.
    virtual const char* ObjectName(int32_t objectIndex) = 0;
};

// The directory the scoped accesses use is core's hook `variables.instanceDirectory` (null: no
// instances anywhere).

// Direct access to one instance. Ids below 10000 go to the built-in variable's getter and
// setter (a read-only one refuses writes); game ids to the instance's slot, or to its variable
// list when it has no slots. Ids that name nothing are refused (false).
bool Variable_GetValue_Direct(ZOObjectBase* instance, int32_t id, int32_t index, RValue& out);
bool Variable_SetValue_Direct(ZOObjectBase* instance, int32_t id, int32_t index, const RValue& value);

// Scoped reads: SCOPE_ALL (first active instance), an instance id or an object index (first
// instance of the object). A scope with no instance sets g_VariableInstanceNotFound; false.
bool Variable_GetValue(int32_t scope, int32_t id, int32_t index, RValue& out);
bool Variable_GetValue_Object(int32_t objectIndex, int32_t id, int32_t index, RValue& out);
bool Variable_GetValue_Instance(int32_t instanceId, int32_t id, int32_t index, RValue& out);
// The same for an instance-variable slot (no built-in ids).
bool Variable_GetSlot(int32_t scope, int32_t slot, int32_t index, RValue& out);
bool Variable_GetSlot_Object(int32_t objectIndex, int32_t slot, int32_t index, RValue& out);
bool Variable_GetSlot_Instance(int32_t instanceId, int32_t slot, int32_t index, RValue& out);

// Scoped write into every matching instance; the result of the last write. A scope without
// instances reports "Unable to find any instance for object index ..." and gives false.
bool Variable_SetValue(int32_t scope, int32_t id, int32_t index, const RValue& value);

// The object name a scope stands for, for messages ("<unknown_object>" when none).
const char* Variable_ScopeObjectName(int32_t scope);

// Every scope code at once, for callers that hold self and other: SCOPE_SELF and SCOPE_OTHER
// read those instances, SCOPE_GLOBAL the globals, SCOPE_BUILTIN the global or self as the
// variable's flag byte says, SCOPE_NOONE nothing (not-found flag set, false); the rest as
// Variable_GetValue / Variable_SetValue.
bool Variable_GetValue_Scoped(ZOObjectBase* self, ZOObjectBase* other, int32_t scope, int32_t id, int32_t index,
                              RValue& out);
bool Variable_SetValue_Scoped(ZOObjectBase* self, ZOObjectBase* other, int32_t scope, int32_t id, int32_t index,
                              const RValue& value);
