// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_vm_exec
// build/fuzz/fuzz/fuzz_vm_exec -max_total_time=300 fuzz/corpus/vm_exec
//
// Runs arbitrary bytes as the bytecode of a code entry, with a step limit. The first byte picks
// the numbering (bit 0: the older one, converted first as the loader does) and whether the code
// is also dumped (bit 1). The code is also script 0, so calls of script id 100000 recurse into
// it; two built-ins (one of fixed argument count, one variadic), a global object, a self
// instance and a string table are there to be used. Whatever the bytes, the run must end in
// its error report or normally, reading and writing nothing outside the code or the stack,
// and leave nothing behind.
#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Debug.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Opcodes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> s_code;
const char* const kStrings[] = {"", "text", nullptr, "more text"};

int32_t CodeCount() { return 1; }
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

void Fixed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Assign(result, args[argc - 1]);
}
void Variadic(RValue& result, CInstance*, CInstance*, int argc, RValue*) { RValue_SetReal(result, argc); }

DummyConsole s_quiet;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    g_StartupConsole = g_DebugConsole = g_ErrorConsole = &s_quiet;
    g_ErrorState.headless = true;
    Error_SetReporter([](const char*) {});
    Function_Add("fixed", &Fixed, 2, 0);
    Function_Add("variadic", &Variadic, -1, 0);
    VM_Init();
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
    Code_SetBytecodeHooks(hooks);
    ZOObjectBase* global = ZOObjectBase_Create(4, VALUE_UNSET, true);
    Variable_SetGlobalObject(global);
    ZOObjectBase* self = ZOObjectBase_Create(4, VALUE_UNSET, true);
    const ScriptRecord script{"scr_fuzz", 0};
    Script_LoadRecords(&script, 1);
    Script_Prepare();

    CCode code(0, 0);
    if ((flags & 2) != 0 && code.m_pCode != nullptr) VM_DumpCode("vtl_fuzz", *code.m_pCode, &s_quiet);
    VM_SetStepLimit(2000);
    RValue result = make_undefined();
    CInstance* instance = reinterpret_cast<CInstance*>(self);
    VM::Exec(&code, instance, instance, &result, nullptr, 0, nullptr, nullptr);
    RValue_Free(result);
    Error_ResetState();

    Script_Free();
    Variable_SetGlobalObject(nullptr);
    ZOObjectBase_Release(self);
    ZOObjectBase_Release(global);
    Code_SetBytecodeHooks({});
    return 0;
}
