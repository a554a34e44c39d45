// Variables by slot for compiled game code: the fast path to global and instance variables.
//
// Game code names its slots with constants, for example
//
//     enum GlobalSlot : int32_t { kGlobal_score = 0, kGlobal_lives = 1 };
//     Variable_Global_Set(kGlobal_lives, make_real(3));
//     double hp = as_real(Variable_Instance_Get(self, kSelf_hp));
//
// Every access checks the slot against the object's slot count. A slot that is not one of the
// object's reports a runtime error and works on a scratch value instead, so that a wrong slot
// never touches memory outside the object.
#pragma once

#include "core/Object_Base.h"
#include "core/Value_Convert.h"
#include "core/Value_RValue.h"
#include "core/Variable_Global.h"

#include <cstdint>

// Reports the bad slot and returns the scratch value (reset to undefined).
RValue& Variable_BadSlot(const ZOObjectBase* object, int32_t slot);

// The value of an instance's slot, for reading or for an in-place update.
inline RValue& Variable_Instance_Ref(ZOObjectBase* instance, int32_t slot) {
    RValue* value = instance != nullptr ? instance->GetSlotRef(slot) : nullptr;
    return value != nullptr ? *value : Variable_BadSlot(instance, slot);
}
inline const RValue& Variable_Instance_Get(ZOObjectBase* instance, int32_t slot) {
    return Variable_Instance_Ref(instance, slot);
}
inline void Variable_Instance_Set(ZOObjectBase* instance, int32_t slot, const RValue& value) {
    RValue_Assign(Variable_Instance_Ref(instance, slot), value);
}

// The value of a global slot.
inline RValue& Variable_Global_Ref(int32_t slot) {
    return Variable_Instance_Ref(g_GlobalObject, slot);
}
inline const RValue& Variable_Global_Get(int32_t slot) {
    return Variable_Global_Ref(slot);
}
inline void Variable_Global_Set(int32_t slot, const RValue& value) {
    RValue_Assign(Variable_Global_Ref(slot), value);
}
