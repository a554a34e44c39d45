// The interpreter's operators: arithmetic, bitwise and shift operators, neg, not, compare
// (set) and conv.
//
// Every binary operator has one shape: the right operand (stack top, first type) and the left
// (below it, second type) each get an effective type from their item type and, for variable
// items, their value's kind; the operator computes by the effective pair; the result replaces
// both operands, as a full value when either operand type is a variable, else as an item of
// the computed type. Integer arithmetic wraps (it is done in unsigned words); integer division
// and remainder by zero, and the one quotient that does not fit (INT_MIN / -1), are defined.
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Value_Convert.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Opcodes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

enum class Eff : uint8_t { Double, Float, Int, Long, Bool, String, Undefined, Pointer, Array, Malformed };

struct Operand {
    Eff eff;
    uint8_t declared; // the instruction's type for the operand
    double d;
    int32_t i;
    int64_t l;
    const RValue* value; // the item (strings: its text)
};

// What an operator's messages look like.
struct OperatorInfo {
    uint8_t index;
    const char* name;           // "DoSub"
    const char* executionError; // the message of a pair it cannot compute
    bool acceptsStrings;        // add and mul take strings as operands
    bool plainStringMessage;    // sub: a string gives the "::" message on either side
    bool plainRightMessages;    // shl: messages about the right operand use "::"
    const char* malformedText;
};

constexpr OperatorInfo kOperators[] = {
    {VM_MUL, "DoMul", "DoMul :: Execution Error", true, false, false, "Variable is malformed"},
    {VM_DIV, "DoDiv", "DoDiv :: Execution Error", false, false, false, "Malformed variable"},
    {VM_REM, "DoRem", "DoRem :: Execution Error", false, false, false, "Malformed variable"},
    {VM_MOD, "DoMod", "DoMod :: Execution Error", false, false, false, "Malformed variable"},
    {VM_ADD, "DoAdd", "DoAdd :: Execution Error", true, false, false, "Malformed variable"},
    {VM_SUB, "DoSub", "DoSub:: Execution Error", false, true, false, "Malformed variable"},
    {VM_AND, "DoAnd", "DoAnd :: Execution Error", false, false, false, "Malformed variable"},
    {VM_OR, "DoOr", "DoOr :: Execution Error", false, false, false, "Malformed variable"},
    {VM_XOR, "DoXor", "DoXor :: Execution Error", false, false, false, "Malformed variable"},
    {VM_SHL, "DoShl", "DoShl :: Execution Error", false, false, true, "Malformed variable"},
    {VM_SHR, "DoShr", "DoShr :: Execution Error", false, false, false, "Malformed variable"},
    {VM_NEG, "DoNeg", "DoNeg :: Execution Error", false, false, false, "Malformed variable"},
    {VM_NOT, "DoNot", "DoNot :: Execution Error", false, false, true, "Malformed variable"},
    {VM_CONV, "DoConv", "DoConv :: Execution Error", true, false, false, "Malformed variable"},
    {VM_SET, "DoSet", "DoSet :: Execution Error", true, false, false, "Malformed variable"},
};

const OperatorInfo& InfoOf(uint8_t index) {
    for (const OperatorInfo& info : kOperators)
        if (info.index == index) return info;
    return kOperators[0];
}

// Effective type of a value's kind (arithmetic and most members).
Eff KindEff(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Eff::Double;
    case VALUE_INT32:
        return Eff::Int;
    case VALUE_INT64:
        return Eff::Long;
    case VALUE_STRING:
        return Eff::String;
    case VALUE_ARRAY:
        return Eff::Array;
    case VALUE_PTR:
        return Eff::Pointer;
    case VALUE_UNDEFINED:
        return Eff::Undefined;
    default:
        return Eff::Malformed;
    }
}

// Reads the operand item at `at` declared as `type`; false (reported) for a wrong item.
bool Load(VMFrame& f, int32_t at, uint8_t type, Operand* out) {
    const uint8_t item = VM_ItemType(type);
    if (f.types[at] != item || type == VM_ITEM_ENV || (type > VM_TYPE_DEBUG_STRING && type != VM_TYPE_IMM)) {
        VM_Fail(f, "%s :: stack item is a %s item where a %s item is expected",
                VM_OpcodeName(VM_WordOpcode(f.instructions[f.current].word)),
                f.types[at] == VM_ITEM_ENV ? "with-environment" : VM_TypeName(f.types[at]), VM_TypeName(type));
        return false;
    }
    const RValue& value = f.stack[at];
    *out = Operand{Eff::Malformed, type, 0, 0, 0, &value};
    switch (item) {
    case VM_TYPE_DOUBLE:
        out->eff = Eff::Double;
        out->d = value.real;
        break;
    case VM_TYPE_FLOAT:
        out->eff = Eff::Float;
        out->d = value.real;
        break;
    case VM_TYPE_INT:
        out->eff = Eff::Int;
        out->i = value.i32;
        break;
    case VM_TYPE_LONG:
        out->eff = Eff::Long;
        out->l = value.i64;
        break;
    case VM_TYPE_BOOL:
        out->eff = Eff::Bool;
        out->i = value.i32;
        break;
    case VM_TYPE_STRING:
        out->eff = Eff::String;
        break;
    default:
        out->eff = KindEff(value);
        out->d = value.real;
        out->i = value.i32;
        out->l = value.i64;
        break;
    }
    return true;
}

// The message of an operand the operator cannot take; null when it can.
bool OperandError(VMFrame& f, const OperatorInfo& info, const Operand& operand, int side) {
    const char* what = nullptr;
    switch (operand.eff) {
    case Eff::String:
        if (info.acceptsStrings) return false;
        what = "Execution Engine - Cannot operate on string type";
        break;
    case Eff::Array:
        what = info.index == VM_MUL && side == 2 ? info.malformedText : "illegal array use";
        break;
    case Eff::Pointer:
        what = "illegal pointer use";
        break;
    case Eff::Undefined:
        what = "undefined value";
        break;
    case Eff::Malformed:
        what = info.malformedText;
        break;
    default:
        return false;
    }
    const bool plain = (operand.eff == Eff::String && (operand.declared != VM_TYPE_VAR || info.plainStringMessage)) ||
                       (side == 1 && info.plainRightMessages);
    if (plain)
        VM_Fail(f, "%s :: %s", info.name, what);
    else
        VM_Fail(f, "%s :%d: %s", info.name, side, what);
    return true;
}

struct Result {
    Eff eff = Eff::Double;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    RValue text = make_undefined(); // String results
};

Result Real(double d) {
    Result r;
    r.eff = Eff::Double;
    r.d = d;
    return r;
}
Result Int(int32_t i) {
    Result r;
    r.eff = Eff::Int;
    r.i = i;
    return r;
}
Result Long(int64_t l) {
    Result r;
    r.eff = Eff::Long;
    r.l = l;
    return r;
}
Result Truth(bool b) {
    Result r;
    r.eff = Eff::Bool;
    r.i = b ? 1 : 0;
    return r;
}

// Replaces `operands` items by the result: a full value when either type is a variable.
void Store(VMFrame& f, int32_t operands, Result& result, bool asValue) {
    VM_Drop(f, operands);
    switch (result.eff) {
    case Eff::Int:
        VM_PushValue(f, make_int32(result.i), asValue ? VM_TYPE_VAR : VM_TYPE_INT);
        return;
    case Eff::Long:
        VM_PushValue(f, make_int64(result.l), asValue ? VM_TYPE_VAR : VM_TYPE_LONG);
        return;
    case Eff::Bool:
        if (asValue)
            VM_PushValue(f, make_bool(result.i != 0), VM_TYPE_VAR);
        else
            VM_PushInt(f, result.i, VM_TYPE_BOOL);
        return;
    case Eff::String:
        VM_PushValue(f, result.text, asValue ? VM_TYPE_VAR : VM_TYPE_STRING);
        result.text = make_undefined();
        return;
    default:
        VM_PushValue(f, make_real(result.d), asValue ? VM_TYPE_VAR : VM_TYPE_DOUBLE);
        return;
    }
}

bool IsNumber(Eff eff) {
    return eff == Eff::Double || eff == Eff::Int || eff == Eff::Long;
}

int64_t AsLong(const Operand& o) {
    return o.eff == Eff::Long ? o.l : o.i;
}
double AsDouble(const Operand& o) {
    switch (o.eff) {
    case Eff::Int:
    case Eff::Bool:
        return o.i;
    case Eff::Long:
        return static_cast<double>(o.l);
    default:
        return o.d;
    }
}

// add, sub, mul or div in one width. Integers wrap (the work is done in unsigned words), and
// INT_MIN / -1 gives INT_MIN; the caller refuses a zero integer divisor.
template <typename T>
T Combine(uint8_t index, T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        switch (index) {
        case VM_ADD:
            return a + b;
        case VM_SUB:
            return a - b;
        case VM_MUL:
            return a * b;
        default:
            return a / b;
        }
    } else {
        using U = std::make_unsigned_t<T>;
        switch (index) {
        case VM_ADD:
            return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
        case VM_SUB:
            return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
        case VM_MUL:
            return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
        default:
            return b == -1 ? static_cast<T>(U{0} - static_cast<U>(a)) : a / b;
        }
    }
}

// The remainder in an integer width, that never traps (x % -1 is 0).
template <typename T>
T Remainder(T a, T b) {
    return b == -1 ? T{0} : a % b;
}

enum class Outcome { Done, Unsupported, Failed };

// add, sub, mul, div: the pairs of numbers. A double on either side works in doubles; two ints
// in 32 bits; a long with an int or long in 64 bits.
Outcome Numeric(VMFrame& f, uint8_t index, const Operand& left, const Operand& right, Result* out) {
    if (!IsNumber(left.eff) || !IsNumber(right.eff)) return Outcome::Unsupported;
    if (left.eff == Eff::Double || right.eff == Eff::Double) {
        *out = Real(Combine<double>(index, AsDouble(left), AsDouble(right)));
        return Outcome::Done;
    }
    const bool ints = left.eff == Eff::Int && right.eff == Eff::Int;
    if (index == VM_DIV && AsLong(right) == 0) {
        VM_Fail(f, "DoDiv :: Divide by zero");
        return Outcome::Failed;
    }
    if (ints)
        *out = Int(Combine<int32_t>(index, left.i, right.i));
    else
        *out = Long(Combine<int64_t>(index, AsLong(left), AsLong(right)));
    return Outcome::Done;
}

const char* TextOf(const Operand& o) {
    const char* text = RValue_GetText(*o.value);
    return text;
}

Outcome Add(VMFrame& f, const Operand& left, const Operand& right, Result* out) {
    const bool leftString = left.eff == Eff::String, rightString = right.eff == Eff::String;
    if (leftString && rightString) {
        out->eff = Eff::String;
        RValue_AdoptText(out->text, String_Concat(TextOf(left), TextOf(right)));
        return Outcome::Done;
    }
    if (leftString || rightString) return Outcome::Unsupported;
    return Numeric(f, VM_ADD, left, right, out);
}

Outcome Mul(VMFrame& f, const Operand& left, const Operand& right, Result* out) {
    if (right.eff == Eff::String && (left.eff == Eff::Double || left.eff == Eff::Int)) {
        // A number times a text repeats the text.
        const int64_t times = left.eff == Eff::Int ? left.i : RValue_TruncateInt64(left.d);
        const char* text = TextOf(right);
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        out->eff = Eff::String;
        if (times <= 0 || length == 0) {
            out->text = make_string("");
            return Outcome::Done;
        }
        if (static_cast<uint64_t>(times) > (1u << 30) / length) {
            VM_Fail(f, "DoMul :: the repeated string would be longer than %u bytes", 1u << 30);
            return Outcome::Failed;
        }
        // Built in the block the string keeps: the text is never held twice.
        const size_t total = length * static_cast<size_t>(times);
        auto* repeated = static_cast<char*>(MEM_ALLOC(total + 1));
        if (repeated == nullptr) {
            VM_Fail(f, "DoMul :: no memory for a repeated string of %zu bytes", total);
            return Outcome::Failed;
        }
        for (size_t at = 0; at < total; at += length) std::memcpy(repeated + at, text, length);
        repeated[total] = '\0';
        RValue_AdoptText(out->text, repeated);
        return Outcome::Done;
    }
    if (left.eff == Eff::String || right.eff == Eff::String) return Outcome::Unsupported;
    return Numeric(f, VM_MUL, left, right, out);
}

// rem: integer division. Doubles are truncated to 64 bits (the quotient is then a number); a
// divisor that truncates to 0 divides by zero.
Outcome Rem(VMFrame& f, const Operand& left, const Operand& right, Result* out) {
    if (!IsNumber(left.eff) || !IsNumber(right.eff)) return Outcome::Unsupported;
    const bool anyDouble = left.eff == Eff::Double || right.eff == Eff::Double;
    if (anyDouble) {
        const int64_t b = right.eff == Eff::Double ? RValue_TruncateInt64(right.d) : AsLong(right);
        if (b == 0) {
            VM_Fail(f, "DoRem :: Divide by zero");
            return Outcome::Failed;
        }
        if (left.eff == Eff::Int) {
            // 32-bit by double: 32-bit integers divide.
            const int32_t divisor = static_cast<int32_t>(b);
            if (divisor == 0) {
                VM_Fail(f, "DoRem :: Divide by zero");
                return Outcome::Failed;
            }
            *out = Real(Combine<int32_t>(VM_DIV, left.i, divisor));
            return Outcome::Done;
        }
        const int64_t a = left.eff == Eff::Double ? RValue_TruncateInt64(left.d) : AsLong(left);
        *out = Real(static_cast<double>(Combine<int64_t>(VM_DIV, a, b)));
        return Outcome::Done;
    }
    if (AsLong(right) == 0) {
        VM_Fail(f, "DoRem :: Divide by zero");
        return Outcome::Failed;
    }
    if (left.eff == Eff::Int && right.eff == Eff::Int) {
        *out = Int(Combine<int32_t>(VM_DIV, left.i, right.i));
    } else if (left.eff == Eff::Long && right.eff == Eff::Int) {
        *out = Int(static_cast<int32_t>(Combine<int64_t>(VM_DIV, left.l, right.i)));
    } else {
        *out = Long(Combine<int64_t>(VM_DIV, AsLong(left), AsLong(right)));
    }
    return Outcome::Done;
}

// mod: the remainder. With a double the floating remainder; integers keep the dividend's sign.
Outcome Mod(VMFrame& f, const Operand& left, const Operand& right, Result* out) {
    if (!IsNumber(left.eff) || !IsNumber(right.eff)) return Outcome::Unsupported;
    if (left.eff == Eff::Double || right.eff == Eff::Double) {
        const double b = AsDouble(right);
        if ((right.eff == Eff::Double && std::fabs(b) < 1e-10) || (right.eff != Eff::Double && b == 0)) {
            VM_Fail(f, "DoMod :: Divide by zero");
            return Outcome::Failed;
        }
        *out = Real(std::fmod(AsDouble(left), b));
        return Outcome::Done;
    }
    if (AsLong(right) == 0) {
        VM_Fail(f, "DoMod :: Divide by zero");
        return Outcome::Failed;
    }
    if (left.eff == Eff::Int && right.eff == Eff::Int)
        *out = Int(Remainder<int32_t>(left.i, right.i));
    else
        *out = Long(Remainder<int64_t>(AsLong(left), AsLong(right)));
    return Outcome::Done;
}

// and, or, xor.
Outcome Bitwise(uint8_t index, Operand left, Operand right, Result* out) {
    if (left.eff == Eff::Bool && right.eff == Eff::Bool) {
        const bool a = left.i != 0, b = right.i != 0;
        *out = Truth(index == VM_AND ? (a && b) : index == VM_OR ? (a || b) : (a != b));
        return Outcome::Done;
    }
    // and and or take a constant bool against a double as an int.
    if (index != VM_XOR) {
        if (left.eff == Eff::Bool && right.eff == Eff::Double) left.eff = Eff::Int;
        if (right.eff == Eff::Bool && left.eff == Eff::Double) right.eff = Eff::Int;
    }
    if (!IsNumber(left.eff) || !IsNumber(right.eff)) return Outcome::Unsupported;
    auto apply = [index](int64_t a, int64_t b) {
        return index == VM_AND ? (a & b) : index == VM_OR ? (a | b) : (a ^ b);
    };
    if (left.eff == Eff::Double || right.eff == Eff::Double) {
        const int64_t a = left.eff == Eff::Double ? RValue_TruncateInt64(left.d) : AsLong(left);
        const int64_t b = right.eff == Eff::Double ? RValue_TruncateInt64(right.d) : AsLong(right);
        *out = Real(static_cast<double>(apply(a, b)));
    } else if (left.eff == Eff::Int && right.eff == Eff::Int) {
        *out = Int(static_cast<int32_t>(apply(left.i, right.i)));
    } else {
        *out = Long(apply(AsLong(left), AsLong(right)));
    }
    return Outcome::Done;
}

// shl, shr: the left shifted by the right (truncated). Counts use their low 5 bits in 32 bits
// and their low 6 bits in 64 bits, as the machine's shifts do.
Outcome Shift(uint8_t index, const Operand& left, const Operand& right, bool clearTop, Result* out) {
    if (!IsNumber(left.eff) || !IsNumber(right.eff)) return Outcome::Unsupported;
    const int64_t count = right.eff == Eff::Double ? RValue_TruncateInt64(right.d) : AsLong(right);
    const bool left32 = left.eff == Eff::Int && right.eff != Eff::Long;
    if (left32) {
        const uint32_t a = static_cast<uint32_t>(left.i);
        const int n = static_cast<int>(count & 31);
        uint32_t shifted = index == VM_SHL ? a << n : static_cast<uint32_t>(left.i >> n);
        if (index == VM_SHR && clearTop) shifted &= 0x7FFFFFFFu;
        const int32_t value = static_cast<int32_t>(shifted);
        *out = right.eff == Eff::Double ? Real(value) : Int(value);
        return Outcome::Done;
    }
    const int64_t a = left.eff == Eff::Double ? RValue_TruncateInt64(left.d) : AsLong(left);
    const int n = static_cast<int>(count & 63);
    uint64_t shifted = index == VM_SHL ? static_cast<uint64_t>(a) << n : static_cast<uint64_t>(a >> n);
    if (index == VM_SHR && clearTop) shifted &= 0x7FFFFFFFFFFFFFFFull;
    const int64_t value = static_cast<int64_t>(shifted);
    if (left.eff == Eff::Double || right.eff == Eff::Double)
        *out = Real(static_cast<double>(value));
    else
        *out = Long(value);
    return Outcome::Done;
}

} // namespace

bool VM_CompareNumbers(uint8_t kind, double d) {
    return VM_CompareDifference(kind, d, g_MathEpsilon);
}

void VM_DoArith(VMFrame& f, const VMInstruction& in) {
    const OperatorInfo& info = InfoOf(in.extra);
    if (!VM_ExpectCount(f, 2)) return;
    Operand right, left;
    if (!Load(f, f.sp, in.type1, &right) || !Load(f, f.sp + 1, in.type2, &left)) return;
    if (OperandError(f, info, right, 1) || OperandError(f, info, left, 2)) return;
    Result result;
    Outcome outcome = Outcome::Unsupported;
    // Floats take part in no operator.
    if (left.eff != Eff::Float && right.eff != Eff::Float) {
        switch (in.extra) {
        case VM_ADD:
            outcome = Add(f, left, right, &result);
            break;
        case VM_SUB:
        case VM_DIV:
            outcome = Numeric(f, in.extra, left, right, &result);
            break;
        case VM_MUL:
            outcome = Mul(f, left, right, &result);
            break;
        case VM_REM:
            outcome = Rem(f, left, right, &result);
            break;
        case VM_MOD:
            outcome = Mod(f, left, right, &result);
            break;
        case VM_AND:
        case VM_OR:
        case VM_XOR:
            outcome = Bitwise(in.extra, left, right, &result);
            break;
        case VM_SHL:
        case VM_SHR:
            outcome = Shift(in.extra, left, right, (in.word & 0x8000u) != 0, &result);
            break;
        default:
            break;
        }
    }
    if (outcome == Outcome::Failed) return;
    if (outcome == Outcome::Unsupported) {
        VM_Fail(f, "%s", info.executionError);
        return;
    }
    Store(f, 2, result, in.type1 == VM_TYPE_VAR || in.type2 == VM_TYPE_VAR);
}

void VM_DoNeg(VMFrame& f, const VMInstruction& in) {
    const OperatorInfo& info = InfoOf(VM_NEG);
    if (in.type1 > VM_TYPE_STRING) return; // types 7 to 15 are left alone
    if (!VM_ExpectCount(f, 1)) return;
    Operand operand;
    if (!Load(f, f.sp, in.type1, &operand) || OperandError(f, info, operand, 1)) return;
    RValue& item = f.stack[f.sp];
    switch (operand.eff) {
    case Eff::Double:
    case Eff::Float:
        item.real = -item.real; // a number or bool value keeps its kind
        break;
    case Eff::Int:
    case Eff::Bool:
        item.i32 = Combine<int32_t>(VM_SUB, 0, item.i32);
        break;
    case Eff::Long:
        item.i64 = Combine<int64_t>(VM_SUB, 0, item.i64);
        break;
    default:
        VM_Fail(f, "%s", info.executionError);
        break;
    }
}

void VM_DoNot(VMFrame& f, const VMInstruction& in) {
    if (!VM_ExpectCount(f, 1)) return;
    Operand operand;
    if (!Load(f, f.sp, in.type1, &operand)) return;
    // not knows strings, arrays and nothing else it cannot complement.
    if (operand.eff == Eff::String) {
        VM_Fail(f, "DoNot :: Execution Engine - Cannot operate on string type");
        return;
    }
    if (operand.eff == Eff::Array) {
        VM_Fail(f, "DoNot :: illegal array use");
        return;
    }
    if (operand.eff == Eff::Pointer || operand.eff == Eff::Undefined || operand.eff == Eff::Malformed) {
        VM_Fail(f, "DoNot :: Malformed variable");
        return;
    }
    RValue& item = f.stack[f.sp];
    switch (operand.eff) {
    case Eff::Bool:
        item.i32 = item.i32 == 0 ? 1 : 0;
        break;
    case Eff::Int:
        item.i32 = ~item.i32;
        break;
    case Eff::Long:
        item.i64 = ~item.i64;
        break;
    case Eff::Float:
        item.real = static_cast<double>(static_cast<float>(~RValue_TruncateInt32(item.real)));
        break;
    default: // a double, or a number or bool value (its kind stays)
        item.real = static_cast<double>(~RValue_TruncateInt64(item.real));
        break;
    }
}

// ---- set ------------------------------------------------------------------------------------

namespace {

// Effective type of a compare operand: arrays, pointers and objects compare by their address.
bool CompareOperand(VMFrame& f, int32_t at, uint8_t type, int side, Operand* out) {
    if (!Load(f, at, type, out)) return false;
    if (out->declared != VM_TYPE_VAR) return true;
    switch (RValue_Kind(*out->value)) {
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
        out->eff = Eff::Long;
        out->l = static_cast<int64_t>(reinterpret_cast<uintptr_t>(out->value->ptr));
        return true;
    case VALUE_NULL:
    case VALUE_UNSET:
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_ITERATOR:
        VM_Fail(f, "DoSet :%d: Malformed variable", side);
        return false;
    default:
        return true;
    }
}

bool Test(uint8_t kind, double d, double e) {
    return VM_CompareDifference(kind, d, e);
}

// The difference of two numbers as the comparison sees it. Integers are subtracted exactly
// (wider than their width), so that a large difference never wraps into the wrong sign.
double Difference(const Operand& left, const Operand& right) {
    const bool leftNumber = left.eff == Eff::Double || left.eff == Eff::Float;
    const bool rightNumber = right.eff == Eff::Double || right.eff == Eff::Float;
    if (leftNumber || rightNumber) return AsDouble(left) - AsDouble(right);
    const __int128 a = left.eff == Eff::Long ? left.l : left.i;
    const __int128 b = right.eff == Eff::Long ? right.l : right.i;
    return static_cast<double>(a - b);
}

// Byte-wise comparison: a missing block equals an empty text or another missing block and is
// greater than any other text.
int CompareTexts(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        const char* present = a != nullptr ? a : b;
        if (present == nullptr || present[0] == '\0') return 0;
        return a == nullptr ? 1 : -1;
    }
    const int order = std::strcmp(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool IsNumeric(Eff eff) {
    return eff == Eff::Double || eff == Eff::Float || eff == Eff::Int || eff == Eff::Long;
}

} // namespace

void VM_DoSet(VMFrame& f, const VMInstruction& in) {
    const uint8_t kind = in.extra;
    if (!VM_ExpectCount(f, 2)) return;
    // Two numbers: the hot case.
    double leftNumber, rightNumber;
    uint8_t itemType;
    if (VM_FastPair(f, in, &leftNumber, &rightNumber, &itemType)) {
        const bool truth = Test(kind, leftNumber - rightNumber, g_MathEpsilon);
        f.sp += 2;
        VM_PushInt(f, truth ? 1 : 0, VM_TYPE_BOOL);
        return;
    }
    Operand right, left;
    if (!CompareOperand(f, f.sp, in.type1, 1, &right) || !CompareOperand(f, f.sp + 1, in.type2, 2, &left)) return;
    const double e = g_MathEpsilon;
    bool truth = false;
    if (IsNumeric(left.eff) && IsNumeric(right.eff)) {
        truth = Test(kind, Difference(left, right), e);
    } else if (left.eff == Eff::String && right.eff == Eff::String) {
        truth = Test(kind, CompareTexts(TextOf(left), TextOf(right)), 0);
    } else if (left.eff == Eff::Undefined && right.eff == Eff::Undefined) {
        truth = Test(kind, 0, 0);
    } else if (left.eff == Eff::Bool || right.eff == Eff::Bool) {
        // A constant bool is 0 or 1: against a double (the difference truncated), against a
        // string (1 when it has a block), against another bool.
        const Operand& b = left.eff == Eff::Bool ? left : right;
        const Operand& o = left.eff == Eff::Bool ? right : left;
        const double flag = b.i != 0 ? 1.0 : 0.0;
        double other = 0;
        bool comparable = true;
        if (o.eff == Eff::Double || o.eff == Eff::Float)
            other = o.d;
        else if (o.eff == Eff::String)
            other = o.value->str != nullptr ? 1.0 : 0.0;
        else if (o.eff == Eff::Bool)
            other = o.i != 0 ? 1.0 : 0.0;
        else
            comparable = false;
        if (comparable) {
            const double d = left.eff == Eff::Bool ? flag - other : other - flag;
            truth = Test(kind, std::trunc(d), e);
        } else {
            truth = kind == VM_CMP_NE;
        }
    } else {
        // Any other mixed pair is unequal and in no order.
        truth = kind == VM_CMP_NE;
    }
    VM_Drop(f, 2);
    VM_PushInt(f, truth ? 1 : 0, VM_TYPE_BOOL);
}

// ---- conv -----------------------------------------------------------------------------------

namespace {

// A conversion's source, reduced to one of the row types of the conversion table.
struct Source {
    Eff eff; // Double (also floats), Int, Long, Bool, String
    double d;
    int32_t i;
    int64_t l;
    const RValue* text; // String: the string value
    bool isValue;       // the source was a variable item
};

// The leading decimal integer of a text (32-bit, as atoi reads it, without overflow).
int32_t LeadingInt(const char* text) {
    if (text == nullptr) return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

bool IsTrueText(const char* text) {
    return text != nullptr && std::strcmp(text, "true") == 0;
}

} // namespace

void VM_DoConv(VMFrame& f, const VMInstruction& in) {
    const uint8_t from = in.type1, to = in.type2;
    if (!VM_ExpectCount(f, 1)) return;
    Operand operand;
    if (!Load(f, f.sp, from, &operand)) return;
    const bool knownTarget = to <= VM_TYPE_STRING;
    if (!knownTarget) {
        VM_Fail(f, "DoConv :: Execution Error");
        return;
    }
    Source source{operand.eff, operand.d, operand.i, operand.l, operand.value, from == VM_TYPE_VAR};
    switch (operand.eff) {
    case Eff::Float:
        source.eff = Eff::Double;
        break;
    case Eff::Array:
        VM_Fail(f, "DoConv :1: illegal array use");
        return;
    case Eff::Pointer:
        VM_Fail(f, "DoConv :1: illegal pointer use");
        return;
    case Eff::Undefined:
        source.eff = Eff::Bool;
        source.i = 0;
        break;
    case Eff::Malformed: {
        const uint32_t kind = RValue_Kind(*operand.value);
        if (kind == VALUE_NULL) {
            source.eff = Eff::Bool;
            source.i = 0;
        } else if (kind == VALUE_UNSET) {
            VM_Fail(f, "DoConv :1: Could not find variable");
            return;
        } else {
            VM_Fail(f, "DoConv :1: Malformed variable");
            return;
        }
        break;
    }
    default:
        break;
    }
    const char* text = source.eff == Eff::String ? RValue_GetText(*source.text) : nullptr;

    RValue result = make_undefined();
    uint8_t type = to;
    switch (to) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT: {
        double number = 0;
        switch (source.eff) {
        case Eff::Double:
            number = source.d;
            break;
        case Eff::Int:
            number = source.i;
            break;
        case Eff::Long:
            number = static_cast<double>(source.l);
            break;
        case Eff::Bool:
            number = source.i != 0 ? 1 : 0;
            break;
        default:
            number = text != nullptr ? std::atof(text) : 0;
            break;
        }
        if (to == VM_TYPE_FLOAT) number = static_cast<double>(static_cast<float>(number));
        result = make_real(number);
        break;
    }
    case VM_TYPE_INT:
    case VM_TYPE_LONG: {
        int64_t number = 0;
        switch (source.eff) {
        case Eff::Double:
            number = to == VM_TYPE_INT ? RValue_TruncateInt32(source.d) : RValue_TruncateInt64(source.d);
            break;
        case Eff::Int:
            number = source.i;
            break;
        case Eff::Long:
            number = to == VM_TYPE_INT ? static_cast<int32_t>(static_cast<uint32_t>(source.l)) : source.l;
            break;
        case Eff::Bool:
            number = source.i != 0 ? 1 : 0;
            break;
        default:
            number = LeadingInt(text);
            break;
        }
        result = to == VM_TYPE_INT ? make_int32(static_cast<int32_t>(number)) : make_int64(number);
        break;
    }
    case VM_TYPE_BOOL: {
        bool truth = false;
        switch (source.eff) {
        case Eff::Double:
            truth = source.d > 0.5;
            break;
        case Eff::Int:
        case Eff::Bool:
            truth = source.i > 0;
            break;
        case Eff::Long:
            truth = source.l > 0;
            break;
        default:
            truth = IsTrueText(text);
            break;
        }
        if (source.eff == Eff::Bool) truth = source.i != 0;
        result = make_int32(truth ? 1 : 0);
        break;
    }
    case VM_TYPE_VAR:
        switch (source.eff) {
        case Eff::Double:
            result = make_real(source.d);
            break;
        case Eff::Int:
            result = make_real(source.i);
            break;
        case Eff::Long:
            result = make_int64(source.l);
            break;
        case Eff::Bool:
            result = make_bool(source.i != 0);
            break;
        default:
            result = RValue_Copy(*source.text);
            break;
        }
        break;
    default: { // string: a new text ("%g", "%d", "%lld", "true" or "false"), or the same block
        char text[64];
        switch (source.eff) {
        case Eff::Double:
            std::snprintf(text, sizeof text, "%g", source.d);
            break;
        case Eff::Int:
            std::snprintf(text, sizeof text, "%d", source.i);
            break;
        case Eff::Long:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(source.l));
            break;
        case Eff::Bool:
            std::snprintf(text, sizeof text, "%s", source.i != 0 ? "true" : "false");
            break;
        default:
            text[0] = '\0';
            break;
        }
        result = source.eff == Eff::String ? RValue_Copy(*source.text) : make_string(text);
        break;
    }
    }
    VM_Drop(f, 1);
    VM_PushValue(f, result, type);
}
