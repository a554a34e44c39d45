// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_script_json && mkdir -p
// build/fuzz/corpus_script_json && build/fuzz/fuzz/fuzz_script_json -max_total_time=600 build/fuzz/corpus_script_json
// fuzz/corpus/script_json
//
// JSON.parse of script-object mode on arbitrary text (cut at its first zero byte, as a script's
// text is), then JSON.stringify of what it gave, three more rounds: whatever the bytes, parse ends
// in a value or one of its SyntaxErrors, never a crash, and the texts settle: the fourth text is the
// second one (the first may still round numbers to six decimals). The objects a run made are
// collected after it.
#include "Fuzz_Quiet.h"

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

ZOObjectBase* s_json = nullptr;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_QuietConsolesAndErrors();
    g_ErrorState.headless = true;
    JS_SetScriptObjectMode(true);
    Variable_SetGlobalObject(ZOObjectBase_Create(4, VALUE_UNSET, true));
    JS_InitStandardObjects();
    RValue json = make_undefined();
    JS_GetValue(Variable_GlobalObject(), json, "JSON");
    s_json = JS_ObjectOf(json);
}

// JSON.<member>(argument) into `result`; false when it threw.
bool Call(const char* member, const RValue& argument, RValue& result) {
    RValue function = make_undefined();
    JS_GetValue(s_json, function, member);
    RValue copy = RValue_Copy(argument);
    JS_ResetExceptions();
    JS_Call(s_json, result, JS_ObjectOf(function), 1, &copy);
    RValue_Free(copy);
    RValue_Free(function);
    return RValue_Kind(JS_CurrentException) == VALUE_UNDEFINED;
}

// stringify(parse(text)); false when parse threw.
bool RoundTrip(const std::string& text, std::string* written) {
    RValue source = make_string(text.c_str());
    RValue parsed = make_undefined();
    const bool ok = Call("parse", source, parsed);
    RValue_Free(source);
    if (!ok) {
        RValue_Free(parsed);
        return false;
    }
    RValue out = make_undefined();
    if (!Call("stringify", parsed, out) || RValue_Kind(out) != VALUE_STRING) std::abort();
    written->assign(RValue_GetText(out) != nullptr ? RValue_GetText(out) : "");
    RValue_Free(out);
    RValue_Free(parsed);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string first;
    if (RoundTrip(text.c_str(), &first)) {
        // What stringify writes, parse reads back.
        // Names that share a bucket of the property list come out in the reverse order of their
        // insertion, so each round turns their order over: the texts settle every second round.
        std::string second;
        std::string third;
        std::string fourth;
        if (!RoundTrip(first, &second) || !RoundTrip(second, &third) || !RoundTrip(third, &fourth)) std::abort();
        if (second != fourth) std::abort();
    }
    JS_ResetExceptions();
    Error_ResetState();
    VM_CollectGarbage(nullptr);
    return 0;
}
