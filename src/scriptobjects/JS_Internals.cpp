/*
 * Carries out language constructs of compiled scripts as built-ins: type queries, construction,
 * literals, exception blocks and for-in loops. Each routine reads its operands from args and
 * leaves any answer in result; those that depend on script objects ask NeedObjects first and
 * return with result untouched when it refuses. The try hooks push and pop handlers on the running
 * interpreter frame, and the throw and finish routines drive the exception state that searches
 * them. A for-in loop creates an iterator, asks it for names until it gets undefined, then ends
 * the walk. One constexpr table feeds both lists handed out at the end.
 */
#include "scriptobjects/JS_Internals.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Frame.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"

#include <array>

namespace {

// Shared by the next and delete steps of for-in, which both expect the iterator value as their
// first argument.
const char* const kIteratorImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

// Argument i, or unset when the call gave fewer.
RValue Argument(int argc, const RValue* args, int i) {
    // The value is handed over without RValue_Copy, so it still belongs to the caller's arguments
    // and must not be freed by the routine that asked for it.
    return i < argc && args != nullptr ? args[i] : make_unset();
}

// False (after a runtime error naming the function) when script-object mode is off.
bool NeedObjects(const char* name) {
    // Callers must return at once on false, because the error has been raised but no result was
    // set.
    if (JS_LibraryInstalled()) return true;
    Error_Runtime("%s: script objects are off: bit 15 (0x8000) of the game file header's info flags is clear", name);
    return false;
}

// Puts the value into result without RValue_Copy, so whatever the value owns passes to result and
// the caller must not free it afterwards. The old result is released first, so the value must not
// be result itself.
void SetResult(RValue& result, const RValue& value) {
    RValue_Free(result);
    result = value;
}

// ---- test failures, typeof, new, delete -------------------------------------------------------

BUILTIN_ROUTINE(F_TestFailed) {
    // A string argument is used directly and any other kind goes through ZOGetString. With no
    // argument the text stays null and the message is empty.
    const char* text = argc >= 1 && RValue_Kind(args[0]) == VALUE_STRING ? RValue_GetText(args[0]) : nullptr;
    if (argc >= 1 && text == nullptr) text = ZOGetString(args, 0);
    // The message is the game's text: never read as a format.
    Error_Runtime("%s", text != nullptr ? text : "");
}

// Maps the value kind to the name typeof gives. It needs no script-object mode and throws nothing,
// so a missing argument simply answers "undefined".
BUILTIN_ROUTINE(F_TypeOf) {
    const RValue value = Argument(argc, args, 0);
    const char* name = "[[unknown]]";
    // Kinds without a case keep the starting name, so a VALUE_ARRAY made by F_NewVTLArray answers
    // "[[unknown]]".
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        name = "number";
        break;
    case VALUE_STRING:
        name = "string";
        break;
    case VALUE_UNDEFINED:
    // Unset shares the answer of undefined, which lets a script test a name that does not exist
    // without an exception.
    case VALUE_UNSET:
        name = "undefined";
        break;
    case VALUE_OBJECT:
        // Functions are objects too, so only the callable test tells them apart.
        name = JS_IsCallableObject(JS_ObjectOf(value)) ? "function" : "object";
        break;
    // JavaScript defines typeof null as "object", so this case must not be merged with undefined.
    case VALUE_NULL:
        name = "object";
        break;
    case VALUE_BOOL:
        name = "boolean";
        break;
    default:
        break;
    }
    RValue_SetString(result, name);
}

// Runs the construct function stored in the internal property of the first argument. Every refusal
// throws and then returns, so that nothing is constructed while the exception travels.
BUILTIN_ROUTINE(F_New) {
    if (!NeedObjects("@@new@@")) return;
    if (argc < 1) {
        JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    if (RValue_Kind(args[0]) != VALUE_OBJECT) {
        // An unset value means the constructor's name was never found, which is a ReferenceError;
        // any other non-object is a TypeError.
        if (RValue_Kind(args[0]) == VALUE_UNSET)
            JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        else
            JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    ZOObjectBase* constructor = JS_ObjectOf(args[0]);
    auto construct = reinterpret_cast<TRoutine>(JS_InternalPointer(constructor, JS_INTERNAL_CONSTRUCT));
    if (construct == nullptr) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    // The constructor object is passed as self and dropped from the arguments: with argc 3, the
    // construct function sees 2 arguments starting at args[1].
    construct(result, JS_AsSelf(constructor), other, argc - 1, args + 1);
}

// Releases the value in the argument itself and answers undefined, even when no argument was
// given.
BUILTIN_ROUTINE(F_Delete) {
    if (argc >= 1) RValue_Free(args[0]);
    SetResult(result, make_undefined());
}

// ---- try, throw, catch, finally ------------------------------------------------------------------

BUILTIN_ROUTINE(F_TryHook) {
    if (!NeedObjects("@@try_hook@@")) return;
    VMFrame* frame = g_pCurrentVMFrame;
    // Handlers live on an interpreter frame, so without a running frame there is nothing to attach
    // one to.
    if (frame == nullptr) return;
    auto* handler = static_cast<VMTryHandler*>(MemoryManager::Alloc(sizeof(VMTryHandler), __FILE__, __LINE__, true));
    if (handler == nullptr) return;
    // An offset of -1 stands for a block that is not there. A call with only the argument 40 gives
    // catchOffset 40 and finallyOffset -1.
    handler->catchOffset = argc >= 1 ? ZOGetInt32(args, 0) : -1;
    handler->finallyOffset = argc >= 2 ? ZOGetInt32(args, 1) : -1;
    handler->next = frame->handlers;
    frame->handlers = handler;
}

// Pops the newest handler, so calls must pair with F_TryHook in reverse order of nesting. An empty
// list is left alone.
BUILTIN_ROUTINE(F_TryUnhook) {
    if (!NeedObjects("@@try_unhook@@")) return;
    VMFrame* frame = g_pCurrentVMFrame;
    if (frame == nullptr || frame->handlers == nullptr) return;
    VMTryHandler* head = frame->handlers;
    // The list is moved on before the handler is freed, because head->next can't be read
    // afterwards.
    frame->handlers = head->next;
    MemoryManager::Free(head);
}

// A throw without an argument throws undefined. JS_Throw only records the value and picks the
// handler; the interpreter moves to the block after this routine has returned.
BUILTIN_ROUTINE(F_Throw) {
    if (!NeedObjects("@@throw@@")) return;
    const RValue value = argc >= 1 ? args[0] : make_undefined();
    JS_Throw(value);
}

// Clears the pending flag and the handler frame. Without this call a later F_FinishFinally would
// still see the exception as pending and throw it on.
BUILTIN_ROUTINE(F_FinishCatch) {
    if (!NeedObjects("@@finish_catch@@")) return;
    JS_FinishCatch();
}

// Ends a finally block. With nothing pending the script just goes on; otherwise no catch has
// finished with the exception, and the search for a handler starts again.
BUILTIN_ROUTINE(F_FinishFinally) {
    if (!NeedObjects("@@finish_finally@@")) return;
    if (!JS_ExceptionPending) return;
    JS_UnwindToHandler();
    RValue_Free(result);
    // A copy is needed here, because JS_CurrentException keeps its own value until the next throw
    // releases it.
    result = RValue_Copy(JS_CurrentException);
}

// ---- function objects, instanceof -----------------------------------------------------------------

BUILTIN_ROUTINE(F_ScriptRef) {
    if (!NeedObjects("@@script_ref@@")) return;
    if (argc < 1) return;
    const int64_t id = ZOGetInt32(args, 0);
    // Script ids start at FUNCTION_ID_SCRIPT_BASE, so base + 7 gives index 7. A smaller id becomes
    // -1 instead of some other negative index.
    const int32_t index = id >= FUNCTION_ID_SCRIPT_BASE ? static_cast<int32_t>(id - FUNCTION_ID_SCRIPT_BASE) : -1;
    CScript* script = Script_Data(index);
    if (script == nullptr) return;
    ZOObjectBase* function = JS_NewPlainObject();
    function->m_prototype = g_JSFunctionPrototype;
    function->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    function->m_className = "Function";
    // The C++ call pointer is null because this function runs a script, whose pointer is stored
    // under JS_INTERNAL_CALL_SCRIPT below.
    JS_SetPointerProperty(function, JS_INTERNAL_CALL_CPP, nullptr);
    JS_SetPointerProperty(function, JS_INTERNAL_HAS_INSTANCE, reinterpret_cast<const void*>(&JS_HasInstance));
    // Stays null when no interpreter frame is running or the frame has no locals, and the scope
    // property then holds a null pointer.
    ZOObjectBase* scope = nullptr;
    if (VMFrame* frame = g_pCurrentVMFrame) {
        scope = frame->locals;
        // The function keeps the locals it was made in: the call that made them leaves them to
        // the collector.
        if (scope != nullptr) scope->m_flags |= OBJECT_FLAG_CAPTURED;
    }
    if (scope != nullptr)
        JS_SetObjectProperty(function, JS_INTERNAL_SCOPE, scope, JS_ATTR_NONE);
    else
        JS_SetPointerProperty(function, JS_INTERNAL_SCOPE, nullptr);
    JS_SetPointerProperty(function, JS_INTERNAL_FORMAL_PARAMETERS, nullptr);
    CCode* code = script->GetCode();
    JS_SetPointerProperty(function, JS_INTERNAL_CODE, code);
    JS_SetPointerProperty(function, JS_INTERNAL_CALL_SCRIPT, script);
    // The declared argument count, or 0 when the script has no code.
    JS_SetProperty(function, "length", make_real(code != nullptr ? code->m_argCount : 0), JS_ATTR_NONE);
    JS_SetPointerProperty(function, JS_INTERNAL_CONSTRUCT, reinterpret_cast<const void*>(&JS_ConstructScriptObject));
    JS_SetFunctionScriptIndex(function, index);
    JS_GiveFunctionPrototype(function);
    SetResult(result, JS_ObjectValue(function));
}

// The operands arrive right side first: argument 0 is the constructor and argument 1 the value
// tested.
BUILTIN_ROUTINE(F_InstanceOf) {
    if (!NeedObjects("@@instanceof@@")) return;
    const RValue right = Argument(argc, args, 0);
    const RValue left = Argument(argc, args, 1);
    if (RValue_Kind(left) == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (RValue_Kind(right) == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // False is stored before the remaining checks, so every later early return leaves a valid
    // answer in result.
    SetResult(result, make_bool(false));
    if (RValue_Kind(right) != VALUE_OBJECT) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    ZOObjectBase* constructor = JS_ObjectOf(right);
    if (constructor == nullptr) return;
    // The property must hold a raw pointer. A missing or different kind and a null pointer give
    // separate messages, marked (2) and (1).
    RValue found = make_unset();
    JS_Get(constructor, found, JS_INTERNAL_HAS_INSTANCE);
    const bool pointer = found.kind == VALUE_PTR;
    // Kind and pointer are both read before found is released.
    auto hasInstance = pointer ? reinterpret_cast<JS_HasInstanceFunction>(found.ptr) : nullptr;
    RValue_Free(found);
    if (!pointer) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (hasInstance == nullptr) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    const int32_t answer = hasInstance(constructor, &left);
    // The function answers 1 for an instance and 2 when the left side is not an object; any other
    // answer counts as false.
    if (answer == 2) {
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
        return;
    }
    SetResult(result, make_bool(answer == 1));
}

// ---- values ------------------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_This) {
    SetResult(result, JS_ObjectValue(JS_FromSelf(self)));
}

BUILTIN_ROUTINE(F_Other) {
    SetResult(result, JS_ObjectValue(JS_FromSelf(other)));
}

BUILTIN_ROUTINE(F_GlobalScope) {
    if (!NeedObjects("@@GlobalScope@@")) return;
    SetResult(result, JS_ObjectValue(Variable_Global_ScopeHead()));
}

BUILTIN_ROUTINE(F_Null) {
    SetResult(result, make_null());
}

// Builds a plain runtime array, not a script object, so it works in every mode. Argument i becomes
// element i, and no arguments give an empty array.
BUILTIN_ROUTINE(F_NewVTLArray) {
    RValue array = make_undefined();
    array.kind = VALUE_ARRAY;
    array.arr = RefArray_Create(nullptr);
    for (int i = 0; i < argc; ++i) RefArray_SetValue(array, args[i], i);
    RValue_Free(result);
    // RValue_Take hands the array to result, so the local is not freed here.
    result = RValue_Take(array);
}

// Creates a script array sized for argc elements and writes the arguments straight into its
// element store.
BUILTIN_ROUTINE(F_NewArray) {
    if (!NeedObjects("@@NewArray@@")) return;
    RValue array = make_undefined();
    JS_Array_Create(array, nullptr, nullptr, argc, nullptr);
    ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
    if (store == nullptr) {
        RValue_Free(array);
        return;
    }
    // Bounded by the store as well as by argc, so a store with fewer slots is never written past
    // its end.
    for (int i = 0; i < argc && i < store->SlotCount(); ++i) {
        RValue_Assign(store->m_slots[i], args[i]);
        // Elements of a literal get every attribute, which also makes them visible to for-in.
        store->m_slots[i].flags = JS_ATTR_ALL;
    }
    SetResult(result, array);
}

// Builds an object literal from name and value pairs. The arguments "a", 1, "b", 2 are read at i =
// 0 and i = 2; a pair whose name is not a string is passed over.
BUILTIN_ROUTINE(F_NewObject) {
    if (!NeedObjects("@@NewObject@@")) return;
    // Names and values come in pairs: an odd count makes no object.
    if (argc % 2 != 0) {
        SetResult(result, make_undefined());
        return;
    }
    ZOObjectBase* object = JS_NewPlainObject();
    for (int i = 0; i + 1 < argc; i += 2) {
        const RValue& name = args[i];
        const RValue& value = args[i + 1];
        if (RValue_Kind(name) != VALUE_STRING || RValue_GetText(name) == nullptr) continue;
        // A name that already has a variable slot in the object is written there; only the others
        // become new nodes in its variable list.
        const int32_t slot = Variable_FindSlot(object, RValue_GetText(name));
        if (slot >= 0 && slot < object->SlotCount()) {
            if (RValue* cell = object->GetSlotRef(slot)) {
                RValue_Assign(*cell, value);
                cell->flags = JS_ATTR_ALL;
            }
            continue;
        }
        CVariableListNode* node = CVariableList_NewValueNode(name);
        if (node == nullptr) continue;
        RValue_Assign(node->value, value);
        node->value.flags |= JS_ATTR_ALL;
        object->EnsureVariables()->Add(node);
    }
    SetResult(result, JS_ObjectValue(object));
}

BUILTIN_ROUTINE(F_NewProperty) {
    if (!NeedObjects("@@NewProperty@@")) return;
    ZOObjectBase* pair = JS_NewAccessorPair();
    // The getter is the second argument, the setter the first; anything but an object leaves
    // its slot unset.
    const RValue functions[2] = {Argument(argc, args, 1), Argument(argc, args, 0)};
    // Slot 0 of the pair is the getter and slot 1 the setter, the same order as in functions.
    for (int32_t slot = 0; slot < 2; ++slot) {
        ZOObjectBase* function = JS_ObjectOf(functions[slot]);
        if (function == nullptr) continue;
        if (RValue* cell = pair->GetSlotRef(slot)) *cell = make_object_value(VALUE_ACCESSOR, function);
    }
    SetResult(result, JS_ObjectValue(pair));
}

// ---- for-in --------------------------------------------------------------------------------------------------

JS_PropertyIterator* IteratorOf(const RValue& value) {
    // The kind is tested before the cast, because ptr holds an iterator for this kind only.
    return RValue_Kind(value) == VALUE_ITERATOR ? static_cast<JS_PropertyIterator*>(value.ptr) : nullptr;
}

// Starts a for-in loop. Undefined and null give undefined instead of an iterator, which
// F_ForInIteratorDelete accepts; other values are converted to an object first.
BUILTIN_ROUTINE(F_ForInIterator) {
    if (!NeedObjects("@@ForInIterator@@")) return;
    const RValue value = Argument(argc, args, 0);
    const uint32_t kind = RValue_Kind(value);
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        SetResult(result, make_undefined());
        return;
    }
    RValue object = make_undefined();
    if (kind == VALUE_UNSET || F_JS_ToObject(object, value) != JS_CONVERTED || JS_ObjectOf(object) == nullptr) {
        RValue_Free(object);
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto* iterator = new JS_PropertyIterator();
    iterator->Init(JS_ObjectOf(object), JS_ATTR_ENUMERABLE);
    // Must follow Init, which resets this flag to false.
    iterator->walkPrototypes = true;
    RValue_Free(object);
    SetResult(result, make_object_value(VALUE_ITERATOR, iterator));
}

// Answers the next property name, or undefined once the walk is over. Names are always strings, so
// undefined can't be mistaken for one.
BUILTIN_ROUTINE(F_ForInIteratorGetNext) {
    if (!NeedObjects("@@ForInIteratorGetNext@@")) return;
    JS_PropertyIterator* iterator = argc >= 1 ? IteratorOf(args[0]) : nullptr;
    // The undefined that F_ForInIterator gives for a null or undefined operand also ends here, so
    // the loop must not ask it for names.
    if (iterator == nullptr) {
        Error_Runtime("%s", kIteratorImbalance);
        return;
    }
    RValue name = make_undefined();
    if (!iterator->Next(name)) {
        RValue_Free(name);
        name = make_undefined();
    }
    SetResult(result, name);
}

// Undefined is accepted without an error, since a loop over null or undefined never had an
// iterator.
BUILTIN_ROUTINE(F_ForInIteratorDelete) {
    if (!NeedObjects("@@ForInIteratorDelete@@")) return;
    const RValue value = argc >= 1 ? args[0] : make_undefined();
    if (RValue_Kind(value) == VALUE_UNDEFINED) return;
    JS_PropertyIterator* iterator = IteratorOf(value);
    if (iterator == nullptr) {
        Error_Runtime("%s", kIteratorImbalance);
        return;
    }
    // The walk ends here; the iterator itself goes with the last value that holds it.
    iterator->Finish();
}

// In registration order, with the argument count each is registered with.
constexpr JS_InternalFunction kInternalFunctions[] = {
    {"$ERROR", 1, F_TestFailed},
    {"ERROR", 1, F_TestFailed},
    {"testFailed", 1, F_TestFailed},
    {"@@typeof@@", 1, F_TypeOf},
    {"@@new@@", 1, F_New},
    {"@@delete@@", 1, F_Delete},
    {"@@try_hook@@", 2, F_TryHook},
    {"@@try_unhook@@", 0, F_TryUnhook},
    {"@@throw@@", 1, F_Throw},
    {"@@finish_catch@@", 0, F_FinishCatch},
    {"@@finish_finally@@", 0, F_FinishFinally},
    {"@@script_ref@@", 0, F_ScriptRef},
    {"@@instanceof@@", 2, F_InstanceOf},
    {"@@This@@", 0, F_This},
    {"@@Null@@", 0, F_Null},
    {"@@Other@@", 0, F_Other},
    {"@@GlobalScope@@", 0, F_GlobalScope},
    {"@@NewVTLArray@@", 0, F_NewVTLArray},
    {"@@NewArray@@", 0, F_NewArray},
    {"@@NewObject@@", 0, F_NewObject},
    {"@@NewProperty@@", 0, F_NewProperty},
    {"@@ForInIterator@@", 0, F_ForInIterator},
    {"@@ForInIteratorGetNext@@", 0, F_ForInIteratorGetNext},
    {"@@ForInIteratorDelete@@", 0, F_ForInIteratorDelete},
};

// The same functions as the implementation list the registration binds by name.
constexpr auto kInternalImplementations = [] {
    // The size comes from the table and the entries are copied at compile time, so a new row above
    // reaches both lists without further change.
    std::array<BuiltinImpl, std::size(kInternalFunctions)> list{};
    for (size_t i = 0; i < list.size(); ++i) list[i] = {kInternalFunctions[i].name, kInternalFunctions[i].function};
    return list;
}();

} // namespace

// The span points at static storage and stays valid for the whole run.
std::span<const JS_InternalFunction> JS_InternalFunctions() {
    return kInternalFunctions;
}

BuiltinImplList JS_Internals_Builtins() {
    return {kInternalImplementations.data(), kInternalImplementations.size()};
}
