// The debugger's listing of an object's named variables (command 8), through the script-object
// library's property walk.
#include "devtools/Debug_Writers.h"

#include "core/Object_Base.h"
#include "devtools/Debug_CodeRun.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"

void Debug_WriteInstanceVariables(DebugWriter& w, ZOObjectBase* object, bool requested, size_t replyCap) {
    const size_t at = w.BeginCount();
    uint32_t count = 0;
    if (requested && object != nullptr) {
        // Reading a property may call its getter: game code, which the game's running code does
        // not call and must not be disturbed by.
        DebugCodeRun run;
        JS_PropertyIterator names;
        names.Init(object, 0);
        names.includeInternalNames = true;
        RValue name = make_undefined();
        RValue value = make_unset();
        while (w.Size() <= replyCap && names.Next(name)) {
            const char* text = RValue_GetText(name);
            JS_GetOwnProperty(object, value, text != nullptr ? text : "");
            if (run.Failed()) {
                run.ClearFailure();
                RValue_Free(value);
                value = make_string(DEBUG_UNABLE_TO_EVALUATE);
            } else if (RValue_Kind(value) == VALUE_UNSET) {
                value = make_undefined();
            }
            w.Text(text);
            Debug_WriteValue(w, value);
            ++count;
        }
        RValue_Free(name);
        RValue_Free(value);
    }
    w.EndCount(at, count);
}
