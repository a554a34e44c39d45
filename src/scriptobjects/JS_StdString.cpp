// String objects, String.prototype with its nineteen members and the String constructor with
// fromCharCode.
//
// Texts stay UTF-8. Methods that count positions and lengths as the standard does (in UTF-16 code
// units) read the units the string block keeps (JS_TextForm: an ASCII text's bytes, any other
// text's UTF-16 form, made once per block), so that a call costs what it reads and answers, not
// the text's length; localeCompare, replace and split work on the UTF-8 bytes. A produced text
// ends at its first zero code unit. Case maps are Unicode's simple (one-to-one) mappings from
// utf8proc.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "core/Variable_Names.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_UTF16.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

ZOObjectBase* g_JSStringPrototype = nullptr;

namespace {

BUILTIN_ROUTINE(StringPrototype_ToString);
const RValue* TextOf(const ZOObjectBase* object);

// ToString of a String object whose "toString" is String.prototype's own member, as a pointer to
// its text: what calling that member would give, found without calling anything. Null when
// something else could answer: an own "toString", another prototype or own-property function,
// or a String.prototype.toString that is an accessor or another function.
const RValue* InheritedText(ZOObjectBase* object) {
    ZOObjectBase* prototype = g_JSStringPrototype;
    if (prototype == nullptr || object->m_prototype != prototype || !JS_Std_IsClass(object, "String") ||
        JS_OwnPropertyFunctionOf(object) != &JS_String_GetOwnProperty ||
        JS_OwnPropertyFunctionOf(prototype) != &JS_Object_GetOwnProperty)
        return nullptr;
    RValue own = make_unset();
    JS_String_GetOwnProperty(object, own, "toString");
    const bool hasOwn = RValue_Kind(own) != VALUE_UNSET;
    RValue_Free(own);
    const RValue* member = hasOwn ? nullptr : JS_OrdinaryOwnCell(prototype, "toString");
    const ZOObjectBase* function = member != nullptr && !JS_IsAccessorPair(*member) ? JS_ObjectOf(*member) : nullptr;
    if (function == nullptr || JS_InternalPointer(function, JS_INTERNAL_CALL_SCRIPT) != nullptr ||
        JS_InternalPointer(function, JS_INTERNAL_CALL_CPP) != reinterpret_cast<void*>(&StringPrototype_ToString))
        return nullptr;
    return TextOf(object);
}

// The text of this (ToString of this as an object value) as a string value sharing the text:
// the conversion's code. A String object inheriting String.prototype.toString gives its text
// without a call (and without a value of itself being made, so that a wrapper a member call
// made for a primitive text stays its call's own).
int ThisValue(CInstance* self, RValue& text) {
    ZOObjectBase* object = JS_FromSelf(self);
    if (object == nullptr) return JS_CONVERSION_FAILED;
    if (const RValue* inherited = InheritedText(object)) {
        RValue_Free(text);
        text = RValue_Copy(*inherited);
        return JS_CONVERTED;
    }
    return F_JS_ToString(text, JS_ObjectValue(object));
}

// The same as a copy of the text.
int ThisText(CInstance* self, std::string* text) {
    ZOObjectBase* object = JS_FromSelf(self);
    if (object == nullptr) return JS_CONVERSION_FAILED;
    if (const RValue* inherited = InheritedText(object)) {
        const char* chars = RValue_GetText(*inherited);
        text->assign(chars != nullptr ? chars : "");
        return JS_CONVERTED;
    }
    return JS_Std_ToText(JS_ObjectValue(object), text);
}

// The code of ThisValue or ThisText, where a failed conversion throws TypeError "NoMessage";
// false when nothing came out.
bool ConvertedOrThrow(int code) {
    if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("NoMessage");
    return code == JS_CONVERTED;
}
bool ThisTextOrThrow(CInstance* self, std::string* text) {
    return ConvertedOrThrow(ThisText(self, text));
}

// A string value a method converted (this or an argument), released as the method ends. Its
// block, held here, keeps the units read from it.
struct HeldText {
    RValue value = make_undefined();
    HeldText() = default;
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;
    ~HeldText() { RValue_Free(value); }
    JS_UnitView Units() const { return JS_UnitsOf(value); }
    const char* Chars() const {
        const char* chars = RValue_Kind(value) == VALUE_STRING ? RValue_GetText(value) : nullptr;
        return chars != nullptr ? chars : "";
    }
};

// ToString of an argument as a string value, ending the method when it fails (no throw).
bool ArgumentValue(int argc, RValue* args, int i, HeldText* text) {
    return F_JS_ToString(text->value, JS_Std_Argument(argc, args, i)) == JS_CONVERTED;
}

// ToString of an argument, ending the method when it fails (`strict`: a failure throws).
bool ArgumentText(int argc, RValue* args, int i, bool strict, std::string* text) {
    const int code = JS_Std_ToText(JS_Std_Argument(argc, args, i), text);
    if (code == JS_CONVERSION_FAILED && strict) JS_ThrowTypeError("NoMessage");
    return code == JS_CONVERTED;
}

// ToInteger of an argument truncated into an int32, ending the method when it fails.
bool ArgumentInteger(int argc, RValue* args, int i, bool strict, int32_t* integer) {
    double value = 0;
    const int code = JS_Std_ToInteger(JS_Std_Argument(argc, args, i), &value);
    if (code == JS_CONVERSION_FAILED && strict) JS_ThrowTypeError("NoMessage");
    *integer = JS_Std_ClampInt32(value);
    return code == JS_CONVERTED;
}

// The UTF-8 form of one code unit: the empty text for 0, a lone surrogate as its three bytes.
std::string UnitText(uint16_t unit) {
    std::string text;
    if (unit != 0) JS_AppendUTF8(text, unit);
    return text;
}

// ---- String objects --------------------------------------------------------------------------

void MakeStringObject(RValue& result) {
    ZOObjectBase* object = JS_NewPlainObject();
    object->m_className = "String";
    object->m_prototype = g_JSStringPrototype;
    JS_SetOwnPropertyFunction(object, &JS_String_GetOwnProperty);
    JS_Std_SetResult(result, JS_ObjectValue(object));
}

// The node of that name as the list holds it now (pending index names are not made).
const CVariableListNode* NodeAsIs(const ZOObjectBase* object, const char* name) {
    const CVariableList* list = object->Variables();
    return list != nullptr ? list->Find(name) : nullptr;
}

// The cells of a String object's "[[PrimitiveValue]]", "[[PrimitiveValue_UTF16]]" and "length".
struct TextCells {
    RValue* primitive;
    RValue* units;
    RValue* length;
};

// The text's properties: "[[PrimitiveValue]]" (the string value, its text shared), its UTF-16
// form, an undefined placeholder per code unit (so that for-in lists the indices) and "length".
// The UTF-16 length and form are those the string block keeps (JS_TextForm): the block is
// measured once, however often it is wrapped, and its form goes with it; the object points at
// it without owning it (it holds the block through "[[PrimitiveValue]]"). The placeholders are
// made when something looks at the list (JS_String_MakeIndexNames): wrapping a text for one
// member call makes no node per code unit.
void FillText(ZOObjectBase* object, const TextCells& cells, const RValue& text) {
    JS_TextForm* form = JS_TextFormOf(text);
    const int32_t count = form != nullptr ? form->count : 0;
    if (RValue* cell = cells.primitive) {
        RValue_Assign(*cell, text);
        cell->flags = JS_ATTR_NONE;
    }
    if (RValue* cell = cells.units) {
        RValue_Free(*cell);
        *cell = make_ptr(form);
    }
    if (count > 0) object->m_flags |= JS_OBJECT_FLAG_INDEX_NAMES_PENDING;
    if (RValue* cell = cells.length) {
        RValue_Free(*cell);
        *cell = make_real(count);
    }
}

void GiveText(ZOObjectBase* object, const RValue& text) {
    // Made in this order, the order of the object's properties.
    RValue* primitive = JS_PropertyCell(object, JS_INTERNAL_PRIMITIVE, true);
    RValue* units = JS_PropertyCell(object, JS_INTERNAL_PRIMITIVE_UTF16, true);
    RValue* length = JS_PropertyCell(object, "length", true);
    FillText(object, {primitive, units, length}, text);
}

// A String object's text value ("[[PrimitiveValue]]"), or null for an object that is none.
const RValue* TextOf(const ZOObjectBase* object) {
    const CVariableListNode* node = NodeAsIs(object, JS_INTERNAL_PRIMITIVE);
    return node != nullptr && RValue_Kind(node->value) == VALUE_STRING ? &node->value : nullptr;
}

// The UTF-16 count of a String object's text (0 for an object that is none).
int32_t UnitCountOf(const ZOObjectBase* object) {
    const RValue* text = TextOf(object);
    const JS_TextForm* form = text != nullptr ? JS_TextFormOf(*text) : nullptr;
    return form != nullptr ? form->count : 0;
}

// Out becomes the text of the unit at the index (below the count) as an own property reads it.
void SetUnitText(RValue& out, JS_TextForm& form, const RValue& text, int32_t index) {
    RValue_SetString(out, UnitText(form.UnitAt(*text.str, index)).c_str());
    out.flags = JS_ATTR_ENUMERABLE;
}

// The decimal value of an index name: "0", or digits without a leading zero up to 2^31 - 1 (the
// names whose number, as an integer, is written back as the name itself); -1 for any other name.
int32_t IndexNameValue(const char* name) {
    if (name[0] < '0' || name[0] > '9' || (name[0] == '0' && name[1] != '\0')) return -1;
    int64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || p - name >= 10) return -1;
        value = value * 10 + (*p - '0');
    }
    return value <= INT32_MAX ? static_cast<int32_t>(value) : -1;
}

BUILTIN_ROUTINE(String_Call) {
    if (argc < 1 || RValue_Kind(args[0]) == VALUE_UNSET) {
        JS_Std_SetText(result, "");
        return;
    }
    // The converted text is given as it came: a string argument's block is shared, not copied.
    HeldText text;
    const int code = F_JS_ToString(text.value, args[0]);
    if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("NoMessage");
    if (code != JS_CONVERTED) return;
    if (RValue_GetText(text.value) != nullptr)
        RValue_SetFromRefString(result, text.value.str);
    else
        JS_Std_SetText(result, "");
}

// ---- String.prototype ----------------------------------------------------------------------------

BUILTIN_ROUTINE(StringPrototype_ToString) {
    const ZOObjectBase* object = JS_FromSelf(self);
    if (!JS_Std_IsClass(object, "String")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const RValue* value = JS_Std_PrimitiveValue(object);
    if (value != nullptr && RValue_Kind(*value) == VALUE_STRING)
        JS_Std_SetResult(result, RValue_Copy(*value));
    else
        JS_Std_SetText(result, "");
}

// The code unit at ToInteger(pos) (0 outside the text); false when nothing came out. The text is
// read where it stands, not copied: a call on a long text costs the units up to the position.
bool UnitAtArgument(CInstance* self, int argc, RValue* args, uint16_t* unit) {
    RValue text = make_undefined();
    int32_t position = 0;
    const bool read = ConvertedOrThrow(ThisValue(self, text)) && ArgumentInteger(argc, args, 0, true, &position);
    if (read) *unit = JS_CodeUnitAt(text, position);
    RValue_Free(text);
    return read;
}

BUILTIN_ROUTINE(StringPrototype_CharAt) {
    uint16_t unit = 0;
    if (UnitAtArgument(self, argc, args, &unit)) JS_Std_SetText(result, UnitText(unit));
}

BUILTIN_ROUTINE(StringPrototype_CharCodeAt) {
    uint16_t unit = 0;
    if (UnitAtArgument(self, argc, args, &unit)) JS_Std_SetResult(result, make_real(unit));
}

BUILTIN_ROUTINE(StringPrototype_Concat) {
    std::string text;
    if (ThisText(self, &text) != JS_CONVERTED) return;
    for (int i = 0; i < argc; ++i) {
        std::string part;
        if (!ArgumentText(argc, args, i, false, &part)) return;
        text += part;
    }
    JS_Std_SetText(result, text);
}

BUILTIN_ROUTINE(StringPrototype_IndexOf) {
    HeldText text;
    HeldText search;
    int32_t position = 0;
    if (ThisValue(self, text.value) != JS_CONVERTED || !ArgumentValue(argc, args, 0, &search)) return;
    if (argc >= 2 && !ArgumentInteger(argc, args, 1, false, &position)) return;
    const JS_UnitView units = text.Units();
    const int32_t start = std::clamp(position, 0, units.count);
    JS_Std_SetResult(result, make_real(JS_UnitIndexOf(units, search.Units(), start)));
}

BUILTIN_ROUTINE(StringPrototype_LastIndexOf) {
    HeldText text;
    HeldText search;
    if (ThisValue(self, text.value) != JS_CONVERTED || !ArgumentValue(argc, args, 0, &search)) return;
    int32_t position = 0;
    if (argc >= 2 && !ArgumentInteger(argc, args, 1, false, &position)) return;
    const JS_UnitView units = text.Units();
    JS_Std_SetResult(result, make_real(JS_UnitLastIndexOf(units, search.Units(), argc >= 2 ? position : units.count)));
}

BUILTIN_ROUTINE(StringPrototype_LocaleCompare) {
    HeldText text;
    HeldText that;
    if (ThisValue(self, text.value) != JS_CONVERTED || !ArgumentValue(argc, args, 0, &that)) return;
    // Unsigned bytes up to the first difference: no copy of either text.
    const int order = std::strcmp(text.Chars(), that.Chars());
    JS_Std_SetResult(result, make_real(order < 0 ? -1 : (order > 0 ? 1 : 0)));
}

// R with its "$" patterns replaced, into the buffer.
void AppendReplacement(JS_TextBuffer& buffer, const std::string& replacement, const std::string& matched,
                       const std::string& before, const std::string& after) {
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c != '$' || i + 1 >= replacement.size()) {
            buffer.AppendCharacter(c);
            continue;
        }
        const char next = replacement[++i];
        switch (next) {
        case '$':
            buffer.AppendCharacter('$');
            break;
        case '&':
            buffer.Append(matched.c_str());
            break;
        case '`':
            buffer.Append(before.c_str());
            break;
        case '\'':
            buffer.Append(after.c_str());
            break;
        default:
            buffer.AppendCharacter('$');
            buffer.AppendCharacter(next);
            break;
        }
    }
}

BUILTIN_ROUTINE(StringPrototype_Replace) {
    std::string text;
    std::string search;
    if (!ThisTextOrThrow(self, &text) || !ArgumentText(argc, args, 0, true, &search)) return;
    const size_t at = text.find(search);
    if (at == std::string::npos) {
        JS_Std_SetText(result, text);
        return;
    }
    const std::string before = text.substr(0, at);
    const std::string after = text.substr(at + search.size());
    const RValue replaceValue = JS_Std_Argument(argc, args, 1);
    JS_TextBuffer buffer;
    buffer.Append(before.c_str());
    if (JS_ObjectOf(replaceValue) != nullptr && JS_IsCallable(replaceValue)) {
        RValue callArguments[3] = {make_string(search.c_str()), make_real(static_cast<double>(at)),
                                   make_string(text.c_str())};
        RValue returned = make_undefined();
        const int called = JS_Call(JS_FromSelf(self), returned, JS_ObjectOf(replaceValue), 3, callArguments);
        for (RValue& argument : callArguments) RValue_Free(argument);
        std::string inserted;
        const int code = called == JS_CALL_DONE ? JS_Std_ToText(returned, &inserted) : JS_EXCEPTION;
        RValue_Free(returned);
        if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("NoMessage");
        if (code != JS_CONVERTED) return;
        buffer.Append(inserted.c_str());
    } else {
        std::string replacement;
        if (!ArgumentText(argc, args, 1, true, &replacement)) return;
        AppendReplacement(buffer, replacement, search, before, after);
    }
    buffer.Append(after.c_str());
    JS_Std_SetText(result, buffer.Text());
}

// slice and substring: the code units from s up to e (as UTF-8), or the empty text.
void RangeResult(RValue& result, const JS_UnitView& units, int32_t s, int32_t e) {
    if (e <= s) {
        JS_Std_SetText(result, "");
        return;
    }
    JS_UnitRangeToValue(result, units, s, e - s);
}

// The start and end arguments of slice and substring (end n when it is undefined).
bool RangeArguments(int argc, RValue* args, int32_t n, int32_t* s, int32_t* e) {
    *e = n;
    if (!ArgumentInteger(argc, args, 0, false, s)) return false;
    if (argc >= 2 && RValue_Kind(args[1]) != VALUE_UNDEFINED && !ArgumentInteger(argc, args, 1, false, e)) return false;
    return true;
}

BUILTIN_ROUTINE(StringPrototype_Slice) {
    HeldText text;
    if (ThisValue(self, text.value) != JS_CONVERTED) return;
    const JS_UnitView units = text.Units();
    const int32_t n = units.count;
    int32_t s = 0;
    int32_t e = 0;
    if (!RangeArguments(argc, args, n, &s, &e)) return;
    const auto clip = [n](int32_t x) {
        return x < 0 ? std::max(static_cast<int32_t>(static_cast<int64_t>(n) + x), 0) : std::min(x, n);
    };
    RangeResult(result, units, clip(s), clip(e));
}

BUILTIN_ROUTINE(StringPrototype_Substring) {
    HeldText text;
    if (ThisValue(self, text.value) != JS_CONVERTED) return;
    const JS_UnitView units = text.Units();
    const int32_t n = units.count;
    int32_t s = 0;
    int32_t e = 0;
    if (!RangeArguments(argc, args, n, &s, &e)) return;
    s = std::clamp(s, 0, n);
    e = std::clamp(e, 0, n);
    if (s > e) std::swap(s, e);
    RangeResult(result, units, s, e);
}

// Appends the bytes [from, to) of the text as the array's next element.
void AppendPiece(ZOObjectBase* array, const std::string& text, size_t from, size_t to) {
    RValue length = make_real(0);
    JS_Array_GetLength(length, JS_AsSelf(array), nullptr, 0, nullptr);
    char name[16];
    std::snprintf(name, sizeof name, "%u", static_cast<uint32_t>(length.real));
    RValue piece = make_string(text.substr(from, to - from).c_str());
    JS_Array_PutByName(array, piece, name);
    RValue_Free(piece);
}

uint32_t ArrayLength(ZOObjectBase* array) {
    ZOObjectBase* store = JS_Array_Store(array);
    return store != nullptr ? static_cast<uint32_t>(store->SlotCount()) : 0;
}

BUILTIN_ROUTINE(StringPrototype_Split) {
    std::string text;
    if (!ThisTextOrThrow(self, &text)) return;
    RValue arrayValue = make_undefined();
    JS_Array_Create(arrayValue, nullptr, nullptr, 0, nullptr);
    ZOObjectBase* array = JS_ObjectOf(arrayValue);
    if (array == nullptr) return;
    JS_Std_SetResult(result, arrayValue);
    int32_t limit = -1;
    if (argc >= 2) {
        RValue converted = make_real(0);
        const int code = JS_ToUint32(converted, args[1]);
        if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("NoMessage");
        if (code != JS_CONVERTED) return;
        limit = static_cast<int32_t>(static_cast<uint32_t>(converted.real));
    }
    std::string separator;
    if (!ArgumentText(argc, args, 0, true, &separator)) return;
    if (limit == 0) return;
    if (argc < 1) {
        AppendPiece(array, text, 0, text.size());
        return;
    }
    const size_t s = text.size();
    const size_t r = separator.size();
    // SplitMatch on bytes: whether the separator's bytes stand in the text at q.
    const auto matches = [&](size_t q) { return s >= q + r && std::memcmp(text.data() + q, separator.data(), r) == 0; };
    if (s == 0) {
        if (!matches(0)) AppendPiece(array, text, 0, 0);
        return;
    }
    size_t p = 0;
    size_t q = 0;
    while (q != s) {
        if (!matches(q)) {
            ++q;
            continue;
        }
        const size_t e = q + r;
        if (e == p) {
            ++q;
            continue;
        }
        AppendPiece(array, text, p, q);
        if (static_cast<int64_t>(ArrayLength(array)) == limit) return;
        p = e;
        q = p;
    }
    AppendPiece(array, text, p, s);
}

// The simple upper-case mapping of the Unicode character database. utf8proc gives U+00DF (ß)
// the capital sharp s U+1E9E, which the database does not map it to: ß keeps itself.
utf8proc_int32_t SimpleUpper(utf8proc_int32_t c) {
    return c == 0xDF ? c : utf8proc_toupper(c);
}

// toLowerCase and toUpperCase: every code point with a simple mapping replaced by it.
template <utf8proc_int32_t (*Map)(utf8proc_int32_t)>
BUILTIN_ROUTINE(CaseMapped) {
    std::string text;
    if (ThisText(self, &text) != JS_CONVERTED) return;
    std::string mapped;
    JS_UTF8Reader reader;
    reader.Init(text.c_str());
    for (uint32_t c; (c = reader.Next()) != 0;)
        JS_AppendUTF8(mapped, c <= 0x10FFFF ? static_cast<uint32_t>(Map(static_cast<utf8proc_int32_t>(c))) : c);
    JS_Std_SetText(result, mapped);
}

// The white space of trim (no vertical tab, unlike the number grammar's).
bool IsTrimSpace(uint32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

BUILTIN_ROUTINE(StringPrototype_Trim) {
    std::string text;
    if (ThisText(self, &text) != JS_CONVERTED) return;
    std::string trimmed;
    size_t kept = 0;
    bool started = false;
    JS_UTF8Reader reader;
    reader.Init(text.c_str());
    for (uint32_t c; (c = reader.Next()) != 0;) {
        const bool space = IsTrimSpace(c);
        if (!started && space) continue;
        started = true;
        JS_AppendUTF8(trimmed, c);
        if (!space) kept = trimmed.size();
    }
    trimmed.resize(kept);
    JS_Std_SetText(result, trimmed);
}

bool IsHighSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

BUILTIN_ROUTINE(String_FromCharCode) {
    std::string text;
    // The units first (each argument's ToUint16), then the pairs.
    std::basic_string<uint16_t> codes;
    for (int i = 0; i < argc; ++i) {
        RValue unit = make_real(0);
        JS_ToUint16(unit, args[i]);
        if (JS_Unwinding) return;
        codes.push_back(static_cast<uint16_t>(unit.real));
    }
    bool ended = false;
    const auto append = [&text, &ended](uint32_t c) {
        // A zero code unit ends the text.
        if (c == 0) ended = true;
        if (!ended) JS_AppendUTF8(text, c);
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint32_t u = codes[i];
        if (!IsHighSurrogate(u) || i + 1 >= codes.size()) {
            append(u);
            continue;
        }
        const uint32_t v = codes[i + 1];
        if (IsLowSurrogate(v)) {
            append(0x10000 + (u - 0xD800) * 1024 + (v - 0xDC00));
            ++i;
        }
        // Otherwise u is dropped; v is taken by these same rules next.
    }
    JS_Std_SetText(result, text);
}

struct StringMember {
    const char* name;
    TRoutine call;
    int32_t length;
};

const StringMember kStringMembers[] = {
    {"toString", &StringPrototype_ToString, 0},
    {"valueOf", &StringPrototype_ToString, 0},
    {"charAt", &StringPrototype_CharAt, 1},
    {"charCodeAt", &StringPrototype_CharCodeAt, 1},
    {"concat", &StringPrototype_Concat, 1},
    {"indexOf", &StringPrototype_IndexOf, 1},
    {"lastIndexOf", &StringPrototype_LastIndexOf, 1},
    {"localeCompare", &StringPrototype_LocaleCompare, 1},
    {"match", &JS_Unimplemented, 1},
    {"replace", &StringPrototype_Replace, 1},
    {"search", &JS_Unimplemented, 1},
    {"slice", &StringPrototype_Slice, 2},
    {"split", &StringPrototype_Split, 2},
    {"substring", &StringPrototype_Substring, 2},
    {"toLowerCase", &CaseMapped<utf8proc_tolower>, 0},
    {"toLocaleLowerCase", &JS_Unimplemented, 0},
    {"toUpperCase", &CaseMapped<SimpleUpper>, 0},
    {"toLocaleUpperCase", &JS_Unimplemented, 0},
    {"trim", &StringPrototype_Trim, 0},
};

} // namespace

BUILTIN_ROUTINE(JS_String_Construct) {
    // The text first: the argument may be the result value itself. A string argument is shared,
    // not copied.
    RValue text = make_undefined();
    const int code = argc >= 1 ? F_JS_ToString(text, args[0]) : JS_CONVERTED;
    if (argc < 1) RValue_SetString(text, "");
    MakeStringObject(result);
    if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("Could not convert argument to a string in new String");
    if (code == JS_CONVERTED && RValue_Kind(text) == VALUE_STRING) GiveText(JS_ObjectOf(result), text);
    RValue_Free(text);
}

namespace {

// A String object that wrapped a text for a member call, as it stood when it was given the text:
// its text's cells, its newest node and its counts of nodes and slot cells (which of its names
// live in variable slots depends on the game's variable names).
struct WrappedString {
    ZOObjectBase* object = nullptr;
    TextCells cells{};
    const CVariableListNode* newest = nullptr;
    int32_t nodes = 0;
    int32_t slotCells = 0;
};

// The wrapper of the member call under way, and the one the last call gave back (the spare),
// which the next call wraps its text in. The spare is a root of the collector.
WrappedString s_wrapped;
WrappedString s_spareWrapper;
ZOObjectBase* s_spareString = nullptr;
bool s_spareStringRooted = false;

WrappedString Recorded(ZOObjectBase* object, const TextCells& cells) {
    const CVariableList* list = object->Variables();
    return {object, cells, list != nullptr ? list->Head() : nullptr, list != nullptr ? list->Count() : 0,
            object->m_slotMap != nullptr ? object->m_slotMap->Count() : 0};
}

// Whether the object stands as it did when it was given its text: no property added (nodes or
// slot cells), no index name made, its prototype, class, flags and own-property function as
// made. (Its own properties cannot be written or deleted: they are neither writable nor
// configurable.)
bool AsWrapped(const ZOObjectBase* object, const WrappedString& wrapped) {
    const CVariableList* list = object->Variables();
    return object == wrapped.object && object->m_prototype == g_JSStringPrototype && JS_Std_IsClass(object, "String") &&
           JS_OwnPropertyFunctionOf(object) == &JS_String_GetOwnProperty &&
           (object->m_flags & ~JS_OBJECT_FLAG_INDEX_NAMES_PENDING) == OBJECT_FLAG_EXTENSIBLE &&
           !object->HasSlotArray() && object->m_libraryPointer == nullptr && list != nullptr &&
           list->Head() == wrapped.newest && list->Count() == wrapped.nodes &&
           (object->m_slotMap != nullptr ? object->m_slotMap->Count() : 0) == wrapped.slotCells;
}

} // namespace

bool JS_String_KeepSpare(ZOObjectBase* object) {
    if (s_spareString != nullptr || object == nullptr || !AsWrapped(object, s_wrapped)) return false;
    // The text goes: the spare does not keep it alive.
    if (s_wrapped.cells.primitive != nullptr) RValue_Free(*s_wrapped.cells.primitive);
    if (s_wrapped.cells.units != nullptr) *s_wrapped.cells.units = make_ptr(nullptr);
    object->m_flags &= ~JS_OBJECT_FLAG_INDEX_NAMES_PENDING;
    if (!s_spareStringRooted) {
        JS_AddRoot(&s_spareString);
        s_spareStringRooted = true;
    }
    s_spareString = object;
    s_spareWrapper = s_wrapped;
    s_wrapped = {};
    return true;
}

bool JS_String_WrapForCall(RValue& out, const RValue& text) {
    if (g_JSStringPrototype == nullptr || RValue_Kind(text) != VALUE_STRING) return false;
    ZOObjectBase* spare = s_spareString;
    if (spare != nullptr && spare->m_prototype == g_JSStringPrototype) {
        s_spareString = nullptr;
        // The argument may be the result value itself: the object is given the text first.
        FillText(spare, s_spareWrapper.cells, text);
        RValue_Free(out);
        out = JS_ObjectValue(spare);
        s_wrapped = s_spareWrapper;
        return true;
    }
    RValue argument = text;
    JS_String_Construct(out, nullptr, nullptr, 1, &argument);
    ZOObjectBase* object = JS_ObjectOf(out);
    if (object == nullptr) return false;
    const auto cell = [object](const char* name) { return JS_PropertyCell(object, name, false); };
    s_wrapped = Recorded(object, {cell(JS_INTERNAL_PRIMITIVE), cell(JS_INTERNAL_PRIMITIVE_UTF16), cell("length")});
    return true;
}

void JS_String_MakeIndexNames(ZOObjectBase* object) {
    if (object == nullptr || (object->m_flags & JS_OBJECT_FLAG_INDEX_NAMES_PENDING) == 0) return;
    object->m_flags &= ~JS_OBJECT_FLAG_INDEX_NAMES_PENDING;
    CVariableList* list = object->Variables();
    const int32_t count = UnitCountOf(object);
    if (list == nullptr || count <= 0) return;
    // The placeholders came right after the UTF-16 form: the nodes added since then ("length"
    // and whatever came later) are taken out, the placeholders added, and those nodes added
    // again in their order, so that every bucket and the addition order read as if the
    // placeholders had been made with the object.
    const CVariableListNode* text = list->Find(JS_INTERNAL_PRIMITIVE_UTF16);
    std::vector<CVariableListNode*> later;
    for (CVariableListNode* node = list->Head(); node != nullptr && node != text; node = node->listNext)
        later.push_back(node);
    for (CVariableListNode* node : later) list->Unlink(node);
    char name[16];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        CVariableListNode* node = CVariableList_NewNamedNode(name);
        if (node == nullptr) break;
        node->value = make_undefined();
        node->value.flags = JS_ATTR_ALL;
        list->Add(node);
    }
    for (auto node = later.rbegin(); node != later.rend(); ++node) list->Add(*node);
}

JS_TextRead JS_String_ReadOfText(const RValue& text, const char* name, RValue& found) {
    // The own nodes of a String object made from a text (GiveText; the first two of every plain
    // object) and its index names, made when they are looked up.
    static const char* const kOwnNames[] = {"[[Delete]]", "[[DefineOwnProperty]]", JS_INTERNAL_PRIMITIVE,
                                            JS_INTERNAL_PRIMITIVE_UTF16};
    const JS_TextForm* form = JS_TextFormOf(text);
    if (name == nullptr || form == nullptr || JS_IsIndexName(name)) return JS_TextRead::Wrapper;
    if (std::strcmp(name, "length") == 0) {
        RValue_Free(found);
        found = make_real(form->count);
        return JS_TextRead::Own;
    }
    for (const char* own : kOwnNames)
        if (std::strcmp(name, own) == 0) return JS_TextRead::Wrapper;
    // Its variable slots start unset: the read passes them.
    return JS_TextRead::Inherited;
}

bool JS_String_IndexOfText(const RValue& text, const RValue& key, RValue& out) {
    int32_t index = -1;
    const uint32_t kind = RValue_Kind(key);
    if (kind == VALUE_STRING) {
        const char* name = RValue_GetText(key);
        index = name != nullptr ? IndexNameValue(name) : -1;
    } else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
        // A number's text is the index name of the same integer (-0 is "0").
        const double number =
            kind == VALUE_REAL ? key.real : (kind == VALUE_INT32 ? key.i32 : static_cast<double>(key.i64));
        if (number >= 0 && number <= INT32_MAX && number == std::floor(number)) index = static_cast<int32_t>(number);
    }
    JS_TextForm* form = index >= 0 ? JS_TextFormOf(text) : nullptr;
    if (form == nullptr) return false;
    RValue_Free(out);
    if (index < form->count) SetUnitText(out, *form, text, index);
    return true;
}

void JS_String_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name) {
    RValue_Free(out);
    out = make_unset();
    // A placeholder holds undefined and is passed over: a pending one need not be made.
    if (const CVariableListNode* node = NodeAsIs(object, name)) {
        if (RValue_Kind(node->value) != VALUE_UNDEFINED) {
            out = RValue_Copy(node->value);
            return;
        }
    }
    const int32_t slot = Variable_Instance_Find(name);
    if (slot >= 0 && slot < object->SlotCount()) {
        const RValue* cell = object->PeekSlotRef(slot);
        if (cell != nullptr && RValue_Kind(*cell) != VALUE_UNDEFINED && RValue_Kind(*cell) != VALUE_UNSET) {
            out = RValue_Copy(*cell);
            return;
        }
    }
    // An index name: the decimal text of its integer, exactly ("01" and "-1" are none).
    const int32_t index = IndexNameValue(name);
    if (index < 0) return;
    const RValue* text = TextOf(object);
    JS_TextForm* form = text != nullptr ? JS_TextFormOf(*text) : nullptr;
    if (form != nullptr && index < form->count) {
        SetUnitText(out, *form, *text, index);
        return;
    }
    out = make_undefined();
}

void JS_String_Init() {
    JS_AddRoot(&g_JSStringPrototype);
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "[[String]]";
    g_JSStringPrototype = prototype;
    for (const StringMember& member : kStringMembers)
        JS_Std_AddMethod(prototype, member.name, member.call, member.length, JS_ATTR_HIDDEN);
    JS_Std_AddNumber(prototype, "length", 0, JS_ATTR_NONE);
    RValue empty = make_string("");
    JS_SetProperty(prototype, JS_INTERNAL_PRIMITIVE, empty, JS_ATTR_NONE);
    RValue_Free(empty);

    ZOObjectBase* constructor = JS_Std_NewConstructor(&String_Call, nullptr, 1);
    JS_Std_AddMethod(constructor, "fromCharCode", &String_FromCharCode, 1, JS_ATTR_NONE);
    JS_SetPointerProperty(constructor, JS_INTERNAL_CONSTRUCT, reinterpret_cast<const void*>(&JS_String_Construct));
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_NONE);
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    JS_Std_AddGlobal("String", constructor, JS_ATTR_NONE);
}
