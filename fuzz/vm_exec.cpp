// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_vm_exec
// build/fuzz/fuzz/fuzz_vm_exec -max_total_time=300 fuzz/corpus/vm_exec
//
// Runs arbitrary bytes as the bytecode of a code entry, with a step limit. The first byte picks
// the numbering (bit 0: the older one, converted first as the loader does), whether the code
// is also dumped (bit 1) and whether script-object mode is off (bit 2; on by default, with the
// library installed, the standard objects built and the compiler's internal functions
// registered after the two built-ins, from function id 2). The code is also script 0, so calls
// of script id 100000 recurse into it; two built-ins (one of fixed argument count, one
// variadic), a global object, a self instance and a string table are there to be used.
// Whatever the bytes, the run must end in its error report or normally, reading and writing
// nothing outside the code or the stack, and leave nothing behind: the objects a run made are
// collected after it.
#include "Fuzz_Quiet.h"
#include "core/Core_Hooks.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"
#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Debug.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Garbage.h"
#include "core/vm/VM_Opcodes.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Setup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> s_code;
const char* const kStrings[] = {"", "text", nullptr, "more text"};

int32_t CodeCount() {
    return 1;
}
bool Describe(int32_t index, CodeRecordInfo* out) {
    if (index != 0) return false;
    *out = CodeRecordInfo{};
    out->name = "vtl_fuzz";
    out->code = s_code.data();
    out->length = static_cast<int32_t>(s_code.size());
    out->localCount = 4;
    out->argCount = 0;
    return true;
}

// Registered with two arguments, it reads those two whatever the call gives (a shorter call is
// padded with undefined values, a longer one's extra values are not read).
void Fixed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_Assign(result, RValue_Kind(args[1]) != VALUE_UNDEFINED ? args[1] : args[0]);
}
void Variadic(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_SetReal(result, argc);
}

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_QuietConsolesAndErrors();
    g_ErrorState.headless = true;
    Function_Add("fixed", &Fixed, 2, 0);
    Function_Add("variadic", &Variadic, -1, 0);
    Builtin_RegisterTable(Family_ScriptInternals(), BuiltinContext{}, Builtin_RunnerBinder());
    // A store of gigabytes is no finding: arrays stop growing at a million elements here.
    JS_Array_SetCapacityLimit(1 << 20);
    VM_Init();
}

// Drops everything a run of script-object mode made: the global object's properties and the
// library's roots go, and the collector frees what nothing holds any more.
void CollectScriptObjects(ZOObjectBase* global) {
    if (CVariableList* list = global->Variables()) list->Clear();
    for (int32_t i = 0; i < global->SlotCount(); ++i) RValue_Free(*global->GetSlotRef(i));
    global->m_prototype = nullptr;
    JS_ResetExceptions();
    JS_ClearRoots();
    JS_ClearInstanceAccessors();
    VM_CollectGarbage(nullptr);
    JS_SetScriptObjectMode(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetUpOnce();
    const uint8_t flags = data[0];
    s_code.assign(data + 1, data + size);
    if ((flags & 1) != 0) Code_RemapOpcodes(s_code.data(), static_cast<uint32_t>(s_code.size()));

    BytecodeHooks hooks{};
    hooks.codeCount = &CodeCount;
    hooks.describe = &Describe;
    hooks.strings = kStrings;
    hooks.stringCount = 4;
    hooks.localCount = 2;
    CoreHooks core = Core_Hooks();
    core.bytecode = hooks;
    Core_SetHooks(core);
    VM_ResetStringCache();
    const bool scriptObjects = (flags & 4) == 0;
    JS_SetScriptObjectMode(scriptObjects);
    ZOObjectBase* global = ZOObjectBase_Create(4, VALUE_UNSET, true);
    Variable_SetGlobalObject(global);
    if (scriptObjects) JS_InitStandardObjects();
    ZOObjectBase* self = ZOObjectBase_Create(4, VALUE_UNSET, true);
    self->m_objectKind = OBJECT_KIND_INSTANCE;
    const ScriptRecord script{"scr_fuzz", 0};
    Script_LoadRecords(&script, 1);
    Script_Prepare();

    CCode code(0, 0);
    if ((flags & 2) != 0 && code.m_pCode != nullptr) VM_DumpCode("vtl_fuzz", *code.m_pCode, &Fuzz_QuietConsole());
    VM_SetStepLimit(2000);
    RValue result = make_undefined();
    CInstance* instance = reinterpret_cast<CInstance*>(self);
    VM::Exec(&code, instance, instance, &result, nullptr, 0, nullptr, nullptr);
    RValue_Free(result);
    Error_ResetState();
    if (scriptObjects) CollectScriptObjects(global);

    Script_Free();
    Variable_SetGlobalObject(nullptr);
    self->m_objectKind = OBJECT_KIND_PLAIN;
    ZOObjectBase_Release(self);
    ZOObjectBase_Release(global);
    core = Core_Hooks();
    core.bytecode = {};
    Core_SetHooks(core);
    VM_ResetStringCache();
    return 0;
}
