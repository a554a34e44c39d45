// Script-object mode in the interpreter: operator variants, comparison kinds 7-15, the object
// scopes and calls of function values, over the operations of the script-object library.
#include "core/vm/VM_ScriptObjects.h"

#include "core/Core_Hooks.h"
#include "core/Object_Base.h"
#include "core/Value_Convert.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Opcodes.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The script-object library (core's hook `scriptObjects.library`), or null.
const VMScriptObjectLibrary* Library() {
    // The lookup is repeated on every call rather than cached. Only catchException,
    // throwTypeError, throwReferenceError, toCallThis and createArguments are tested for null
    // before use; the other library members used here are called directly, so a library has to
    // supply them.
    return Core_Hooks().scriptObjects.library;
}

// The placeholder takes the name of the opcode that needed the library.
const char* const kNoLibrary = "%s :: script objects are not available in this runner";

// Guards the instruction entry points: the operator helpers below dereference Library() without a
// test of their own, so this has to pass before any of them runs.
bool NeedLibrary(VMFrame& f, const VMInstruction& in) {
    if (Library() != nullptr) return true;
    VM_Fail(f, kNoLibrary, VM_OpcodeName(VM_WordOpcode(in.word)));
    return false;
}

// A stack item of any data type as a value (VM_LoadOperand): numbers of every width as
// numbers, bools as bool values, variables and strings as they are. The item stays.
RValue LoadOperand(const VMFrame& f, int32_t at) {
    // The index is an absolute stack position, not an offset from the top. The stack grows
    // downwards, so f.sp is the top item and f.sp + 1 the one beneath it.
    const RValue& item = f.stack[at];
    switch (f.types[at]) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT:
        return make_real(item.real);
    case VM_TYPE_INT:
        return make_real(item.i32);
    case VM_TYPE_LONG:
        // A double holds integers exactly only up to 2^53, so larger 64-bit values are rounded
        // here.
        return make_real(static_cast<double>(item.i64));
    case VM_TYPE_BOOL:
        return make_bool(item.i32 != 0);
    case VM_TYPE_VAR:
    case VM_TYPE_STRING:
        return item;
    default:
        // Any other data type is read as undefined, which passes the unset checks and goes on to
        // the conversions.
        return make_undefined();
    }
}

// Unset and undefined are kept apart throughout: an unset operand means the variable was not found
// and raises a reference error, while undefined is an ordinary value that goes to the conversions.
bool IsUnset(const RValue& value) {
    return RValue_Kind(value) == VALUE_UNSET;
}

// Converts through a library conversion; raises `failure` as a type error when it fails.
bool Convert(VMFrame& f, int (*conversion)(RValue&, const RValue&), RValue& out, const RValue& value,
             const char* failure) {
    // The output starts as undefined so that freeing it after a failed conversion is valid even if
    // the library never wrote to it.
    out = make_undefined();
    const int status = conversion(out, value);
    if (status == VM_CONVERTED) return true;
    RValue_Free(out);
    // Only VM_CONVERSION_FAILED raises `failure`. For any other unsuccessful status the function
    // just returns false, so an error the conversion raised itself is not replaced by a second
    // one.
    if (status == VM_CONVERSION_FAILED) VM_ScriptObjects_TypeError(f, failure);
    return false;
}

// Reads the result of a ToNumber conversion; a value of any kind other than real counts as 0.
double NumberOf(const RValue& value) {
    return RValue_Kind(value) == VALUE_REAL ? value.real : 0.0;
}
// The 32-bit integer a ToInt32 or ToUint32 result holds (wrapped into 32 bits).
int32_t IntOf(const RValue& value) {
    if (RValue_Kind(value) == VALUE_INT32) return value.i32;
    // Going through int64 and uint32 keeps the low 32 bits instead of converting an out-of-range
    // double directly. A ToUint32 result of 4294967295 becomes 0xFFFFFFFF and is returned as -1;
    // casting it back to uint32_t restores the original number.
    return static_cast<int32_t>(static_cast<uint32_t>(RValue_TruncateInt64(NumberOf(value))));
}

// Replaces the two operands (or one, for the unary members) by the result.
void Replace(VMFrame& f, int32_t operands, const RValue& result, uint8_t type) {
    // The operands leave the stack first, so the result must be complete by now and must not
    // depend on their slots. Error paths return without calling this and leave the operands where
    // they are.
    VM_Drop(f, operands);
    VM_PushValue(f, result, type);
}

// The two unset messages are raised as reference errors, the two conversion messages as type
// errors.
struct BinaryTexts {
    const char* unsetLeft;
    const char* unsetRight;
    const char* convertLeft;
    const char* convertRight;
};

// Loads both operands and checks they are set; false when an error was raised.
bool LoadBoth(VMFrame& f, const BinaryTexts& texts, RValue* left, RValue* right) {
    // The right operand was pushed last and is therefore on top. Both are only read, so the stack
    // is unchanged whether this succeeds or fails.
    if (!VM_ExpectCount(f, 2)) return false;
    *right = LoadOperand(f, f.sp);
    *left = LoadOperand(f, f.sp + 1);
    // Left is tested before right, so when both are unset the error names the left one.
    if (IsUnset(*left)) {
        VM_ScriptObjects_ReferenceError(f, "%s", texts.unsetLeft);
        return false;
    }
    if (IsUnset(*right)) {
        VM_ScriptObjects_ReferenceError(f, "%s", texts.unsetRight);
        return false;
    }
    return true;
}

// Both operands through one conversion.
bool ConvertBoth(VMFrame& f, int (*conversion)(RValue&, const RValue&), const BinaryTexts& texts, RValue* left,
                 RValue* right) {
    // These are the loaded stack items and are not freed here, since the stack still holds them.
    // Only the converted values in *left and *right belong to the caller, who must free both after
    // a true result.
    RValue l, r;
    if (!LoadBoth(f, texts, &l, &r)) return false;
    if (!Convert(f, conversion, *left, l, texts.convertLeft)) return false;
    if (!Convert(f, conversion, *right, r, texts.convertRight)) {
        // The caller gets nothing to free on false, so the left value that was already converted
        // is released here.
        RValue_Free(*left);
        return false;
    }
    return true;
}

// The messages of each operator's script-object variant: unset left, unset right, left and
// right not convertible.
struct OperatorTexts {
    // The opcode the messages belong to, as it arrives in the instruction's `extra`.
    uint8_t index;
    BinaryTexts texts;
};
// A linear search by opcode reads this table, and its first entry doubles as the fallback, so the
// order matters only for that entry. The VM_ADD texts serve the numeric variant; AddPrimitive has
// its own. An operator newly routed to NumericBinary or BitwiseBinary needs an entry here.
constexpr OperatorTexts kOperatorTexts[] = {
    {VM_SUB,
     {"could not find variable before '-'", "could not find variable after '-'",
      "Could not convert left-hand-side of subtraction operator to a number",
      "Could not convert right-hand-side of subtraction operator to a number"}},
    {VM_MUL,
     {"could not find lhs variable on multiply", "could not find rhs variable on multiply",
      "Could not convert left-hand-side of '*' operator to a number",
      "Could not convert right-hand-side of '*' operator to a number"}},
    {VM_DIV,
     {"could not find lhs variable on div", "could not find rhs variable on div",
      "DoDiv - could not convert lhs expr to a number", "DoDiv - could not convert rhs expr to a number"}},
    {VM_MOD,
     {"could not find lhs variable on mod", "could not find rhs variable on mod",
      "Could not convert left-hand-side of '%' operator to a number",
      "Could not convert right-hand-side of '%' operator to a number"}},
    {VM_ADD,
     {"could not find variable before '+'", "could not find variable after '+'",
      "Could not convert left-hand-side of add operator to a number # 2",
      "Could not convert right-hand-side of add operator to a number # 2"}},
    {VM_AND,
     {"could not find variable before '&'", "could not find variable after '&'",
      "DoAnd - could not convert lhs expr to a number", "DoAnd - could not convert rhs expr to a number"}},
    {VM_OR,
     {"could not find variable before '|'", "could not find variable after '|'",
      "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"}},
    {VM_XOR,
     {"could not find variable before '^'", "could not find variable after '^'",
      "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"}},
    {VM_SHL,
     {"could not find variable before '<<'", "could not find variable after '<<'",
      "DoShl - could not convert lhs expr to a number", "DoShl - could not convert rhs expr to a number"}},
    {VM_SHR,
     {"could not find variable before '>>'", "could not find variable after '>>'",
      "DoShr - could not convert lhs expr to a number", "DoShr - could not convert rhs expr to a number"}},
};

const BinaryTexts& TextsOf(uint8_t index) {
    for (const OperatorTexts& entry : kOperatorTexts)
        if (entry.index == index) return entry.texts;
    // All ten opcodes that VM_DoScriptObjectOp sends to the binary helpers are in the table, so
    // this only gives the reference something valid to bind to for an unlisted index.
    return kOperatorTexts[0].texts;
}

// sub, mul, div, mod and add with bits 8-11 = 2: both operands through ToNumber.
void NumericBinary(VMFrame& f, uint8_t index) {
    const BinaryTexts& texts = TextsOf(index);
    RValue left, right;
    if (!ConvertBoth(f, Library()->toNumber, texts, &left, &right)) return;
    // Both numbers are copied out before the converted values are freed below.
    const double l = NumberOf(left), r = NumberOf(right);
    double result = 0;
    switch (index) {
    case VM_SUB:
        result = l - r;
        break;
    case VM_MUL:
        result = l * r;
        break;
    case VM_DIV:
        // There is no check for a zero divisor: floating-point division gives an infinity, or NaN
        // for 0 / 0, and no error is raised.
        result = l / r;
        break;
    case VM_MOD:
        // The remainder takes the sign of the left operand: -5 % 3 gives -2, and a right operand
        // of 0 gives NaN.
        result = std::fmod(l, r);
        break;
    default:
        result = l + r;
        break;
    }
    RValue_Free(left);
    RValue_Free(right);
    Replace(f, 2, make_real(result), VM_TYPE_VAR);
}

// add with bits 8-11 = 1: ToPrimitive, then texts joined when either is a string, else numbers.
void AddPrimitive(VMFrame& f) {
    static const BinaryTexts kAdd = {"could not find variable before '+' operator",
                                     "could not find variable after '+' operator",
                                     "Could not convert left-hand-side of add operator to a primitive",
                                     "Could not convert right-hand-side of add operator to a primitive"};
    RValue left, right;
    if (!ConvertBoth(f, Library()->toPrimitive, kAdd, &left, &right)) return;
    RValue result = make_undefined();
    // The choice is made on the primitives, not on the original operands, so an object whose
    // primitive is a string also joins. "1" + 2 takes this branch and gives "12", while 1 + 2
    // takes the other and gives 3.
    if (RValue_Kind(left) == VALUE_STRING || RValue_Kind(right) == VALUE_STRING) {
        RValue l, r;
        if (Convert(f, Library()->toString, l, left, "Could not convert left-hand-side of add operator to a string")) {
            if (Convert(f, Library()->toString, r, right,
                        "Could not convert right-hand-side of add operator to a string")) {
                const char* a = RValue_GetText(l);
                const char* b = RValue_GetText(r);
                // The joined text is built in its own buffer before l and r are freed, because a
                // and b point at text obtained from them.
                std::string joined = std::string(a != nullptr ? a : "") + (b != nullptr ? b : "");
                result = make_string(joined.c_str());
                RValue_Free(r);
            }
            RValue_Free(l);
        }
    } else {
        RValue l, r;
        if (Convert(f, Library()->toNumber, l, left, "Could not convert left-hand-side of add operator to a number")) {
            if (Convert(f, Library()->toNumber, r, right,
                        "Could not convert right-hand-side of add operator to a number")) {
                result = make_real(NumberOf(l) + NumberOf(r));
                RValue_Free(r);
            }
            RValue_Free(l);
        }
    }
    RValue_Free(left);
    RValue_Free(right);
    // The nested conversions report failure only through the error they raised, so it is looked
    // for here. On failure both operands stay on the stack and nothing is pushed.
    if (f.halted || VM_ScriptObjects_ExceptionPending()) {
        RValue_Free(result);
        return;
    }
    Replace(f, 2, result, VM_TYPE_VAR);
}

void BitwiseBinary(VMFrame& f, uint8_t index, const VMInstruction& in) {
    const BinaryTexts* texts = &TextsOf(index);
    // Bit 15 of the instruction word turns shr into the shift that fills with zeros; for the other
    // operators the bit has no effect.
    const bool logicalShift = index == VM_SHR && (in.word & 0x8000u) != 0;
    RValue l, r;
    if (!LoadBoth(f, *texts, &l, &r)) return;
    RValue left, right;
    // Only the left operand of a logical shift is converted as unsigned. The right one is always a
    // ToInt32 result, of which the shifts use just the low five bits.
    if (!Convert(f, logicalShift ? Library()->toUint32 : Library()->toInt32, left, l, texts->convertLeft)) return;
    if (!Convert(f, Library()->toInt32, right, r, texts->convertRight)) {
        RValue_Free(left);
        return;
    }
    const int32_t a = IntOf(left), b = IntOf(right);
    // The same 32 bits as a, seen as unsigned, for the left shift and the logical right shift.
    const uint32_t ua = static_cast<uint32_t>(a);
    double result = 0;
    switch (index) {
    case VM_AND:
        result = a & b;
        break;
    case VM_OR:
        result = a | b;
        break;
    case VM_XOR:
        result = a ^ b;
        break;
    case VM_SHL:
        // Shifting the unsigned form avoids signed overflow, and the cast brings back the sign: 1
        // << 31 gives -2147483648. The count is masked to 0-31, so 1 << 33 shifts by 1 and gives
        // 2.
        result = static_cast<int32_t>(ua << (b & 31));
        break;
    default:
        // With a = -8 and b = 1, the arithmetic shift gives -4, while the logical one shifts
        // 4294967288 and gives 2147483644. Each arm is cast to double separately so that the
        // unsigned result is not forced through a signed type.
        result = logicalShift ? static_cast<double>(ua >> (b & 31)) : static_cast<double>(a >> (b & 31));
        break;
    }
    RValue_Free(left);
    RValue_Free(right);
    Replace(f, 2, make_real(result), VM_TYPE_VAR);
}

// neg, not and conv of script-object mode: one operand.
void Unary(VMFrame& f, uint8_t index, const VMInstruction& in) {
    if (!VM_ExpectCount(f, 1)) return;
    const RValue operand = LoadOperand(f, f.sp);
    // Bits 8-11 select the variant: for not, 1 is logical and anything else bitwise; for conv, an
    // odd value asks for a bool; for neg, only 1 changes the sign.
    const uint32_t bits = (in.word >> 8) & 0xF;
    struct Texts {
        const char* unset;
        const char* convert;
    };
    Texts texts{"could not find lhs variable in unary-", "Unary - could not convert expr to a number"};
    if (index == VM_NEG && bits == 2) texts = {"could not find lhs variable in unary - #2", texts.convert};
    if (index == VM_NOT)
        texts = bits == 1
                    ? Texts{"could not find lhs variable in logical not", ""}
                    : Texts{"could not find lhs variable in binary not", "Unary ~ could not convert expr to a number"};
    if (index == VM_CONV)
        texts = {"could not find lhs variable on conv", "DoConv - could not convert expr to a number"};
    if (IsUnset(operand)) {
        VM_ScriptObjects_ReferenceError(f, "%s", texts.unset);
        return;
    }
    // These variants go through toBoolean, which has no failure status, so the logical not carries
    // an empty conversion message.
    const bool toBoolean = (index == VM_NOT && bits == 1) || (index == VM_CONV && (bits & 1) != 0);
    if (toBoolean) {
        const bool truth = Library()->toBoolean(operand);
        // The bool is pushed as an int32 0 or 1, the form in which LoadOperand reads VM_TYPE_BOOL
        // items back.
        Replace(f, 1, make_int32(index == VM_NOT ? !truth : truth), VM_TYPE_BOOL);
        return;
    }
    RValue converted;
    if (index == VM_NOT) {
        if (!Convert(f, Library()->toInt32, converted, operand, texts.convert)) return;
        const int32_t value = IntOf(converted);
        RValue_Free(converted);
        // The complement is taken on the 32-bit integer and stored as a real: ~5 gives -6.
        Replace(f, 1, make_real(~value), VM_TYPE_VAR);
        return;
    }
    if (!Convert(f, Library()->toNumber, converted, operand, texts.convert)) return;
    double number = NumberOf(converted);
    RValue_Free(converted);
    // The other neg variants and the numeric conv push the ToNumber result as it is.
    if (index == VM_NEG && bits == 1) number = -number;
    Replace(f, 1, make_real(number), VM_TYPE_VAR);
}

void Compare(VMFrame& f, const VMInstruction& in) {
    const uint8_t kind = VM_WordCompare(in.word);
    if (!VM_ExpectCount(f, 2)) return;
    const RValue right = LoadOperand(f, f.sp);
    const RValue left = LoadOperand(f, f.sp + 1);
    struct Texts {
        const char* before;
        const char* after;
    };
    // The default pair serves the four relational kinds; the ifs below replace it for the others.
    Texts texts{"could not find lhs variable on assignment", "could not find lhs variable on assignment"};
    if (kind == VM_CMP_IN) texts = {"could not find variable before 'in'", "could not find variable after 'in'"};
    if (kind == VM_CMP_EQUALS || kind == VM_CMP_NOT_EQUALS)
        texts = {"could not find variable before comparison", "could not find variable after comparison"};
    if (kind == VM_CMP_STRICT_EQUALS)
        texts = {"could not find variable before '==='", "could not find variable after '==='"};
    if (kind == VM_CMP_STRICT_NOT_EQUALS)
        texts = {"could not find variable before '!=='", "could not find variable after '!=='"};
    if (IsUnset(left) || IsUnset(right)) {
        VM_ScriptObjects_ReferenceError(f, "%s", IsUnset(left) ? texts.before : texts.after);
        return;
    }
    bool truth = false;
    RValue out = make_undefined();
    // Kinds that have no status of their own leave this as converted, so the check after the
    // switch lets them through.
    int status = VM_CONVERTED;
    switch (kind) {
    case VM_CMP_JS_LT:
    case VM_CMP_JS_GE:
    case VM_CMP_JS_GT:
    case VM_CMP_JS_LE: {
        // a < b and a >= b ask (a < b); a > b and a <= b ask (b < a). An undefined answer (a
        // NaN took part) makes every one of them false.
        const bool leftFirst = kind == VM_CMP_JS_LT || kind == VM_CMP_JS_GE;
        // The operands are swapped for > and <=, and the last argument says whether the first one
        // passed is the left operand of the expression. That lets the library keep left-to-right
        // evaluation even when it is asked about (b < a).
        status = leftFirst ? Library()->relationalCompare(out, left, right, true)
                           : Library()->relationalCompare(out, right, left, false);
        // The answer is a number (or a bool) 1 or 0.
        const bool answered = RValue_Kind(out) == VALUE_BOOL || RValue_Kind(out) == VALUE_REAL;
        const bool less = answered && out.real != 0;
        // For 3 <= 5 the question asked is 5 < 3; the answer is 0, so less is false and truth
        // becomes true. Testing `answered` first keeps the negated kinds from turning a missing
        // answer into true.
        truth = answered && (kind == VM_CMP_JS_LT || kind == VM_CMP_JS_GT ? less : !less);
        break;
    }
    case VM_CMP_IN: {
        // The right operand is not converted to an object: any other kind is a type error, raised
        // before the left operand is turned into a property name.
        if (RValue_Kind(right) != VALUE_OBJECT) {
            VM_ScriptObjects_TypeError(f, "right-hand side of in operator must be an object");
            return;
        }
        RValue name;
        if (!Convert(f, Library()->toString, name, left, "could not convert left-hand side of in operator to a string"))
            return;
        const char* text = RValue_GetText(name);
        truth = Library()->hasProperty(right, text != nullptr ? text : "");
        RValue_Free(name);
        break;
    }
    case VM_CMP_EQUALS:
    case VM_CMP_NOT_EQUALS:
        status = Library()->abstractEquality(out, left, right);
        truth = (out.real != 0) == (kind == VM_CMP_EQUALS);
        break;
    default:
        // The strict kinds compare the operands as loaded, without a conversion, so they cannot
        // fail.
        truth = Library()->sameValue(left, right) == (kind == VM_CMP_STRICT_EQUALS);
        break;
    }
    RValue_Free(out);
    // A failed conversion has thrown its own type error already.
    if (status != VM_CONVERTED) return;
    Replace(f, 2, make_int32(truth ? 1 : 0), VM_TYPE_BOOL);
}

} // namespace

// Looks for a handler for the pending exception, from the running call outwards. True means that
// execution resumes at the handler, with f.ip set and the exception on top of the stack; false
// means that no handler took over, or that the frame has failed.
bool VM_ScriptObjects_Catch(VMFrame& f) {
    if (Library()->catchException == nullptr) return false;
    for (;;) {
        int32_t position = 0;
        int32_t offset = -1;
        RValue exception = make_undefined();
        if (Library()->catchException(f, &position, &exception, &offset)) {
            // The catch position lies between the top and the floor of the catching call, and
            // the handler's block starts at an instruction of the running code.
            const int32_t target = f.buffer != nullptr ? f.buffer->InstructionAt(offset) : -1;
            // Positions grow towards the floor, so a valid one is at least f.sp and at most
            // f.floor. A smaller one would ask for a negative drop, a larger one would eat into
            // items below the catching call.
            if (position < f.sp || position > f.floor || target < 0) {
                // The exception has not been pushed yet, so it is still this function's to free.
                RValue_Free(exception);
                if (target < 0)
                    VM_Fail(f, "the catch or finally block at offset %d is not an instruction of %s", offset,
                            VM_FrameName(f));
                else
                    VM_Fail(f, "the catch position %d lies outside the stack of the catching code", position);
                return false;
            }
            // Discards what the interrupted code left above the catch position: with sp at 90 and
            // a position of 94, four items go. At position 90 nothing is dropped.
            VM_Drop(f, position - f.sp);
            VM_PushValue(f, exception, VM_TYPE_VAR);
            f.ip = static_cast<uint32_t>(target);
            return true;
        }
        // No handler at this level: a nested call is left and its caller asked.
        if (f.halted || f.depth == 0 || !VM_ScriptObjects_ExceptionPending()) return false;
        // After the pop, f describes the caller, so the next round checks the position and offset
        // against the caller's stack and code.
        VM_PopCallFrame(f);
    }
}

void VM_ScriptObjects_TypeError(VMFrame& f, const char* message) {
    if (Library() == nullptr || Library()->throwTypeError == nullptr) {
        // The message goes through "%s" because it may contain percent signs itself, as the texts
        // of the '%' operator do. Without a thrower in the library the error becomes a plain VM
        // failure.
        VM_Fail(f, "%s", message);
        return;
    }
    Library()->throwTypeError(message);
}

void VM_ScriptObjects_ReferenceError(VMFrame& f, const char* format, const char* name) {
    char message[512];
    // `format` may hold at most one %s, filled by `name`; a finished message must be passed as
    // `name` with "%s" as the format. Text beyond 511 characters is cut off.
    std::snprintf(message, sizeof message, format, name != nullptr ? name : "");
    if (Library() == nullptr || Library()->throwReferenceError == nullptr) {
        VM_Fail(f, "%s", message);
        return;
    }
    Library()->throwReferenceError(message);
}

void VM_DoScriptObjectOp(VMFrame& f, const VMInstruction& in) {
    if (!NeedLibrary(f, in)) return;
    switch (in.extra) {
    case VM_ADD:
        // Variant 1 may join strings; every other variant of add is purely numeric.
        if (((in.word >> 8) & 0xF) == 1)
            AddPrimitive(f);
        else
            NumericBinary(f, VM_ADD);
        return;
    case VM_SUB:
    case VM_MUL:
    case VM_DIV:
    case VM_MOD:
        NumericBinary(f, in.extra);
        return;
    case VM_AND:
    case VM_OR:
    case VM_XOR:
    case VM_SHL:
    case VM_SHR:
        BitwiseBinary(f, in.extra, in);
        return;
    case VM_NEG:
    case VM_NOT:
    case VM_CONV:
        Unary(f, in.extra, in);
        return;
    default:
        // Any opcode not listed above is treated as a comparison, whose kind Compare takes from
        // the instruction word.
        Compare(f, in);
        return;
    }
}

// Scope -10 looks a member up by the `key` value, scope -9 by variable id and index. False means
// that `out` must not be used and that execution cannot simply go on.
bool VM_ScriptObjects_ReadScope(VMFrame& f, int32_t scope, int32_t id, int32_t index, const RValue& object,
                                const RValue& key, RValue& out) {
    if (Library() == nullptr) {
        VM_Fail(f, "Push :: Execution Error - scope %d needs script objects, which are not available", scope);
        return false;
    }
    const char* name = Variable_GetNameAny(VM_FrameName(f), scope, id);
    if (scope == -10) {
        // Both kinds stop the read but raise different errors: an unset container is a reference
        // error, an undefined one a type error.
        if (RValue_Kind(object) == VALUE_UNDEFINED || IsUnset(object)) {
            char message[512];
            std::snprintf(message, sizeof message, "Variable %s.%s(%d, %d) cannot be resolved.", "<container>", name,
                          id, index);
            if (IsUnset(object))
                VM_ScriptObjects_ReferenceError(f, "%s", message);
            else
                VM_ScriptObjects_TypeError(f, message);
            return false;
        }
        const int status = Library()->getMember(object, key, out);
        if (status == VM_CONVERSION_FAILED) VM_ScriptObjects_TypeError(f, "unable to convert to object");
        // Other unsuccessful statuses return false without a new error being raised here.
        if (status != VM_CONVERTED) return false;
        // A member reported as unset is read as undefined, so using the value later does not
        // trigger the reference error meant for variables that were not found.
        if (IsUnset(out)) out = make_undefined();
        return true;
    }
    // Scope -9: undefined gives undefined; other kinds must become objects.
    if (RValue_Kind(object) == VALUE_UNDEFINED) {
        out = make_undefined();
        return true;
    }
    const int status = Library()->getProperty(object, id, index, out);
    if (status == VM_CONVERSION_FAILED) VM_ScriptObjects_TypeError(f, "unable to convert to object");
    return status == VM_CONVERTED;
}

bool VM_ScriptObjects_WriteScope(VMFrame& f, int32_t scope, int32_t id, int32_t index, const RValue& object,
                                 const RValue& key, const RValue& value) {
    if (Library() == nullptr) {
        VM_Fail(f, "Pop :: Execution Error - scope %d needs script objects, which are not available", scope);
        return false;
    }
    // The same split as in ReadScope: -10 writes by key, the other scope by id and index. There is
    // no special case for an undefined object here; the library's status decides.
    const int status =
        scope == -10 ? Library()->putMember(object, key, value) : Library()->putProperty(object, id, index, value);
    if (status == VM_CONVERSION_FAILED) VM_ScriptObjects_TypeError(f, "unable to convert to object");
    return status == VM_CONVERTED;
}

bool VM_ScriptObjects_Delete(VMFrame& f, int32_t scope, int32_t id, const RValue& object, const RValue& key) {
    // Only these two scopes name a property of an object. For the rest, delete is not an error: it
    // yields false and the code runs on, even without a library.
    if (scope != SCOPE_STACKTOP && scope != -10) {
        // Locals cannot be deleted.
        VM_PushInt(f, 0, VM_TYPE_BOOL);
        return true;
    }
    if (Library() == nullptr) {
        VM_Fail(f, "Pop :: Execution Error - delete needs script objects, which are not available");
        return false;
    }
    bool deleted = false;
    // The key is passed only for scope -10; a null key tells the library to use the id instead.
    const int status = Library()->deleteProperty(object, id, scope == -10 ? &key : nullptr, &deleted);
    // A property that was not removed is reported just like an object that could not be converted.
    // Other unsuccessful statuses raise nothing more here.
    if (status == VM_CONVERSION_FAILED || (status == VM_CONVERTED && !deleted)) {
        VM_ScriptObjects_ReferenceError(f, "%s", "Cannot find variable to delete");
        return false;
    }
    return status == VM_CONVERTED;
}

void VM_ScriptObjects_CallValue(VMFrame& f, const VMInstruction& in) {
    if (!NeedLibrary(f, in)) return;
    // The low 16 bits hold the argument count, without the callee and the this-value.
    const int32_t argc = in.word & 0xFFFF;
    // From the top down the stack holds the callee, the this-value and then the arguments. With
    // argc = 3 and sp = 50 these are slot 50, slot 51 and slots 52 to 54, hence argc + 2 items.
    if (!VM_Expect(f, 2, VM_TYPE_VAR) || !VM_Expect(f, argc + 2, VM_TYPE_VAR)) return;
    // This reference and thisItem point into the stack and are good only until the two items are
    // dropped, so everything needed later is copied or resolved before that.
    const RValue& callee = f.stack[f.sp];
    if (IsUnset(callee)) {
        VM_ScriptObjects_ReferenceError(f, "%s", "Invalid callv target");
        return;
    }
    const VMCallable target = Library()->resolveCallable(callee);
    if (target.kind == VMCallable::NotCallable) {
        VM_ScriptObjects_TypeError(f, "Invalid callv target #1");
        return;
    }
    RValue thisValue = make_undefined();
    const RValue& thisItem = f.stack[f.sp + 1];
    // A native runs within this instruction: what its this-value needed made can go with it.
    const auto toObject = target.kind == VMCallable::Native && Library()->toCallThis != nullptr ? Library()->toCallThis
                                                                                                : Library()->toObject;
    if (RValue_Kind(thisItem) == VALUE_OBJECT) {
        thisValue = RValue_Copy(thisItem);
    } else if (toObject(thisValue, thisItem) != VM_CONVERTED) {
        RValue_Free(thisValue);
        VM_Fail(f, "could not convert rvalue of kind=%d to object", static_cast<int>(RValue_Kind(thisItem)));
        return;
    }
    // The callee value stays referenced by the arguments object of a script call.
    RValue function = RValue_Copy(callee);
    // Leaves f.sp at the first argument, which is what f.stack + f.sp means in the calls below.
    VM_Drop(f, 2);
    ZOObjectBase* thisObject =
        RValue_Kind(thisValue) == VALUE_OBJECT ? static_cast<ZOObjectBase*>(thisValue.ptr) : nullptr;
    CInstance* thisInstance = VM_Instance(thisObject);
    if (target.kind == VMCallable::Script) {
        // VM_CallScript enters the callee's frame without this function waiting for its body. Only
        // a grown depth shows that the frame was really entered; otherwise self, other and locals
        // still belong to the caller and must not be overwritten.
        const int32_t depth = f.depth;
        VM_CallScript(f, target.scriptIndex, argc, target.scope, thisObject);
        if (f.depth > depth && !f.halted) {
            // The callee runs with the this-object as self and other, and its arguments object
            // in local slot 0.
            if (thisObject != nullptr) {
                f.self = thisInstance;
                f.other = thisInstance;
            }
            ZOObjectBase* locals = f.locals;
            if (Library()->createArguments != nullptr && locals != nullptr && locals->HasSlotArray() &&
                locals->SlotCount() >= 1) {
                RValue arguments = make_undefined();
                Library()->createArguments(arguments, function, argc, f.stack + f.sp);
                // The old content of the slot is released, then the new value is stored without a
                // copy, so the slot owns it and `arguments` is not freed here.
                RValue_Free(locals->Slots()[0]);
                locals->Slots()[0] = arguments;
            }
        }
    } else {
        RValue result = make_undefined();
        CInstance* self = thisInstance;
        CInstance* other = thisInstance;
        // A built-in from the function table whose this-value is not an instance runs with the
        // self and other of the running code instead.
        if (target.tableBuiltin && (thisObject == nullptr || thisObject->m_objectKind != OBJECT_KIND_INSTANCE))
            VM_RunningInstances(f, &self, &other);
        // The native reads its registered count of arguments: the missing ones are undefined,
        // never the stack below the call's own.
        VM_CallPadded(target.native, result, self, other, argc, f.stack + f.sp, target.argCount);
        // Code run inside the native may have moved the global frame pointer, so it is set back to
        // this frame before execution continues.
        g_pCurrentVMFrame = &f;
        // With an exception pending, the arguments stay on the stack and no result is pushed;
        // VM_ScriptObjects_Catch drops them when it cuts the stack back to the catch position.
        if (VM_ScriptObjects_ExceptionPending()) {
            RValue_Free(result);
        } else {
            VM_Drop(f, argc);
            VM_PushValue(f, RValue_Take(result), VM_TYPE_VAR);
        }
    }
    // Both are this function's own references and are released on the script and the native path
    // alike.
    RValue_Free(function);
    RValue_Free(thisValue);
}
