// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_script_std_text && mkdir -p
// build/fuzz/corpus_script_std_text && build/fuzz/fuzz/fuzz_script_std_text -max_total_time=600
// build/fuzz/corpus_script_std_text fuzz/corpus/script_std_text
//
// The texts the standard objects read and write, on arbitrary bytes: Date.parse, parseInt and
// parseFloat of a text; split, replace, the case maps of a String object, and its indexOf,
// lastIndexOf, slice, substring and localeCompare against a UTF-16 copy of the text; the interpreter's reads of the
// text (s[key], s.length, s.member, a member call's object); the Number texts (radix, fixed, exponential, precision) of
// a fuzzed double. The first eight bytes are the double, the next three a radix, a digit count and a position; the
// rest, cut at zero bytes, is the text, a separator and a replacement. Whatever the bytes, nothing reads past a text or
// writes past a buffer, and the results keep their promises: split joined with its separator is the text again, a radix
// text fits its 1280 bytes, the shortest text of a number reads back to it, the interpreter reads the text as its
// String object answers. The objects a run made are collected after it.
#include "Fuzz_Quiet.h"
#include "core/Core_Hooks.h"

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Value_TextToNumber.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Garbage.h"
#include "core/vm/VM_ScriptObjects.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"
#include "scriptobjects/JS_Standard.h"
#include "scriptobjects/JS_UTF16.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kNames[] = {"length", "charAt", "member"};

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_QuietConsolesAndErrors();
    g_ErrorState.headless = true;
    JS_SetScriptObjectMode(true);
    // The names the interpreter's reads use, as a game's variables (slots 2 to 4).
    Variable_Init(5, 5);
    for (int32_t slot = 2; slot < 5; ++slot) {
        Variable_SetName(kNames[slot - 2], SCOPE_SELF, slot);
        Variable_SetName(kNames[slot - 2], SCOPE_GLOBAL, slot);
    }
    Variable_SetGlobalObject(ZOObjectBase_Create(5, VALUE_UNSET, true));
    JS_InitStandardObjects();
    // A store of gigabytes is no finding.
    JS_Array_SetCapacityLimit(1 << 20);
}

// receiver.member(arguments...) with the receiver made an object; the result's text ("" when it
// threw or gave no text).
std::string Call(const RValue& receiver, const char* member, std::vector<RValue> arguments, RValue* kept = nullptr) {
    RValue object = make_undefined();
    if (F_JS_ToObject(object, receiver) != JS_CONVERTED) return "";
    RValue function = make_undefined();
    JS_GetValue(JS_ObjectOf(object), function, member);
    RValue result = make_undefined();
    JS_ResetExceptions();
    if (JS_IsCallable(function))
        JS_Call(JS_ObjectOf(object), result, JS_ObjectOf(function), static_cast<int>(arguments.size()),
                arguments.empty() ? nullptr : arguments.data());
    std::string text;
    if (RValue_Kind(result) == VALUE_STRING && RValue_GetText(result) != nullptr) text = RValue_GetText(result);
    if (kept != nullptr) *kept = RValue_Copy(result);
    RValue_Free(result);
    RValue_Free(function);
    RValue_Free(object);
    return text;
}

// The elements of an Array as texts.
std::vector<std::string> Pieces(const RValue& array) {
    std::vector<std::string> pieces;
    const ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
    for (int32_t i = 0; store != nullptr && i < store->SlotCount(); ++i) {
        const RValue* element = store->PeekSlotRef(i);
        const char* text = element != nullptr ? RValue_GetText(*element) : nullptr;
        pieces.emplace_back(text != nullptr ? text : "");
    }
    return pieces;
}

// Whether two values read alike: their kinds, and their texts or objects.
bool SameRead(const RValue& a, const RValue& b) {
    if (RValue_Kind(a) != RValue_Kind(b) || (a.flags & JS_ATTR_ALL) != (b.flags & JS_ATTR_ALL)) return false;
    if (RValue_Kind(a) == VALUE_OBJECT) return a.ptr == b.ptr;
    if (RValue_Kind(a) == VALUE_UNSET) return true;
    RValue textA = make_undefined();
    RValue textB = make_undefined();
    F_JS_ToString(textA, a);
    F_JS_ToString(textB, b);
    const bool same = std::strcmp(RValue_GetText(textA), RValue_GetText(textB)) == 0;
    RValue_Free(textA);
    RValue_Free(textB);
    return same;
}

// The interpreter's reads of a primitive text (which answer without a String object where they
// can) give what they give on the text's String object: s[key], s.length, s.charAt and a name
// nothing holds. A member call's object (toCallThis) reads the text's units, and goes back as
// the call releases it, to serve the next call.
void CheckInterpreterReads(const RValue& text, const std::vector<RValue>& keys, int32_t position) {
    const VMScriptObjectLibrary* library = Core_Hooks().scriptObjects.library;
    RValue object = make_undefined();
    if (F_JS_ToObject(object, text) != JS_CONVERTED) std::abort();
    for (const RValue& key : keys) {
        RValue fast = make_unset();
        RValue slow = make_unset();
        library->getMember(text, key, fast);
        library->getMember(object, key, slow);
        if (!SameRead(fast, slow)) std::abort();
        RValue_Free(fast);
        RValue_Free(slow);
    }
    for (int32_t id = VARIABLE_SLOT_BASE + 2; id < VARIABLE_SLOT_BASE + 5; ++id) {
        RValue fast = make_unset();
        RValue slow = make_unset();
        library->getProperty(text, id, ARRAY_INDEX_NONE, fast);
        library->getProperty(object, id, ARRAY_INDEX_NONE, slow);
        if (RValue_Kind(fast) != RValue_Kind(slow) || (RValue_Kind(fast) == VALUE_REAL && fast.real != slow.real))
            std::abort();
        RValue_Free(fast);
        RValue_Free(slow);
    }
    RValue_Free(object);
    RValue at = make_real(position);
    for (int round = 0; round < 2; ++round) {
        RValue self = make_undefined();
        if (library->toCallThis(self, text) != JS_CONVERTED) std::abort();
        RValue function = make_undefined();
        JS_GetValue(JS_ObjectOf(self), function, "charCodeAt");
        RValue result = make_undefined();
        JS_Call(JS_ObjectOf(self), result, JS_ObjectOf(function), 1, &at);
        if (result.real != JS_CodeUnitAt(text, position)) std::abort();
        RValue_Free(result);
        RValue_Free(function);
        RValue_Free(self);
    }
}

// The number a member call gives (NaN when it gave none).
double NumberOf(const RValue& receiver, const char* member, std::vector<RValue> arguments) {
    RValue result = make_undefined();
    Call(receiver, member, std::move(arguments), &result);
    const double number = RValue_Kind(result) == VALUE_REAL ? result.real : NAN;
    RValue_Free(result);
    return number;
}

// indexOf, lastIndexOf, slice, substring and localeCompare (which read the units the string
// block keeps) answer as a search or a range of a UTF-16 copy of the text does.
void CheckParts(const RValue& textValue, const RValue& searchValue, const std::string& text, const std::string& search,
                int32_t position, int32_t digits) {
    const C_UTF16String units(text.c_str());
    const C_UTF16String needle(search.c_str());
    const int32_t n = units.count;
    const int32_t m = needle.count;
    const auto occursAt = [&](int64_t k) {
        return k >= 0 && k + m <= n &&
               (m == 0 || std::memcmp(units.units + k, needle.units, sizeof(uint16_t) * static_cast<size_t>(m)) == 0);
    };
    int64_t first = -1;
    for (int64_t k = std::clamp(position, 0, n); k <= n && first < 0; ++k)
        if (occursAt(k) && (m == 0 || k < n)) first = k;
    if (NumberOf(textValue, "indexOf", {searchValue, make_real(position)}) != static_cast<double>(first)) std::abort();
    int64_t last = -1;
    for (int64_t k = std::min<int64_t>(position, static_cast<int64_t>(n) - m); k >= 0 && last < 0; --k)
        if (occursAt(k)) last = k;
    if (NumberOf(textValue, "lastIndexOf", {searchValue, make_real(position)}) != static_cast<double>(last))
        std::abort();
    const auto range = [&units](int32_t from, int32_t to) {
        if (to <= from) return std::string();
        RValue part = make_undefined();
        units.CopyRangeToValue(part, from, to - from);
        std::string chars = RValue_GetText(part) != nullptr ? RValue_GetText(part) : "";
        RValue_Free(part);
        return chars;
    };
    const auto clip = [n](int32_t x) { return x < 0 ? std::max(n + x, 0) : std::min(x, n); };
    if (Call(textValue, "slice", {make_real(position), make_real(-digits)}) != range(clip(position), clip(-digits)))
        std::abort();
    const int32_t s = std::clamp(digits, 0, n);
    const int32_t e = std::clamp(position, 0, n);
    if (Call(textValue, "substring", {make_real(digits), make_real(position)}) != range(std::min(s, e), std::max(s, e)))
        std::abort();
    const int order = text.compare(search);
    if (NumberOf(textValue, "localeCompare", {searchValue}) != (order < 0 ? -1 : (order > 0 ? 1 : 0))) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 11) return 0;
    SetUpOnce();
    double number;
    std::memcpy(&number, data, sizeof number);
    const int32_t radix = 2 + data[8] % 35;
    const int32_t digits = data[9] % 22;
    const int32_t position = static_cast<int8_t>(data[10]);
    const std::string rest(reinterpret_cast<const char*>(data + 11), size - 11);
    const std::string text(rest.c_str());
    const std::string after = text.size() < rest.size() ? rest.substr(text.size() + 1) : std::string();
    const std::string separator(after.c_str());
    const std::string replacement =
        separator.size() < after.size() ? std::string(after.c_str() + separator.size() + 1) : std::string("$&$`$'$$");

    JS_Date_ParseText(text.c_str());
    RValue global = JS_ObjectValue(Variable_GlobalObject());
    RValue textValue = make_string(text.c_str());
    RValue separatorValue = make_string(separator.c_str());
    RValue replacementValue = make_string(replacement.c_str());

    Call(global, "parseInt", {textValue, make_real(radix == 2 ? 0 : radix)});
    Call(global, "parseFloat", {textValue});

    // split, without a limit, joined with its separator is the text (bytes, whatever they are).
    RValue pieces = make_undefined();
    Call(textValue, "split", {separatorValue}, &pieces);
    std::string joined;
    const std::vector<std::string> parts = Pieces(pieces);
    for (size_t i = 0; i < parts.size(); ++i) joined += (i > 0 ? separator : "") + parts[i];
    if (joined != text) std::abort();
    RValue_Free(pieces);
    Call(textValue, "split", {separatorValue, make_real(position)});
    const std::string replaced = Call(textValue, "replace", {separatorValue, replacementValue});
    if (text.find(separator) == std::string::npos && replaced != text) std::abort();
    CheckParts(textValue, separatorValue, text, separator, position, digits);
    Call(textValue, "charAt", {make_real(position)});
    CheckInterpreterReads(
        textValue,
        {make_real(position), make_real(position + 0.5), make_real(digits), make_int32(radix), separatorValue},
        position);
    Call(textValue, "toUpperCase", {});
    Call(textValue, "toLowerCase", {});
    Call(textValue, "trim", {});

    // Number texts of the double.
    RValue value = make_real(number);
    const std::string inRadix = Call(value, "toString", {make_real(radix)});
    if (inRadix.size() > 1279) std::abort();
    const std::string shortest = Call(value, "toString", {});
    if (std::isfinite(number) && JS_TextToNumber(shortest.c_str()) != number) std::abort();
    Call(value, "toFixed", {make_real(digits)});
    Call(value, "toExponential", {make_real(digits)});
    Call(value, "toPrecision", {make_real(digits)});

    RValue_Free(textValue);
    RValue_Free(separatorValue);
    RValue_Free(replacementValue);
    JS_ResetExceptions();
    Error_ResetState();
    VM_CollectGarbage(nullptr);
    return 0;
}
