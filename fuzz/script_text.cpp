// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_script_text && mkdir -p
// build/fuzz/corpus_script_text && build/fuzz/fuzz/fuzz_script_text -max_total_time=600 build/fuzz/corpus_script_text
// fuzz/corpus/script_text
//
// The texts of script-object mode on raw bytes: the UTF-16 form of a text and ranges of it back
// to UTF-8, code units by index and ranges and searches of the units a string keeps (made once), the UTF-8 reader,
// ToNumber by the numeric grammar and the text of the number it gives (shortest digits, a digit count, radix digits),
// the split match and IndexOf. The first six bytes choose indices, counts and a radix; the rest, cut at its first zero
// byte where one is, is the text, and after that zero the separator. Whatever the bytes, nothing may read past a text's
// end or write past a buffer.
#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_NumberToText.h"
#include "scriptobjects/JS_UTF16.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int32_t start = static_cast<int8_t>(data[0]);
    const int32_t count = static_cast<int8_t>(data[1]);
    const int32_t index = data[2];
    const int32_t radix = 2 + data[3] % 35;
    const int32_t digits = data[4] % 25;
    const int32_t position = data[5];
    const std::string rest(reinterpret_cast<const char*>(data + 6), size - 6);
    const std::string text(rest.c_str());
    const std::string separator = text.size() < rest.size() ? std::string(rest.c_str() + text.size() + 1) : ",";

    const C_UTF16String units(text.c_str());
    RValue range = make_undefined();
    units.CopyRangeToValue(range, start, count);
    // The range's text reads back to at most as many units.
    if (C_UTF16String(RValue_GetText(range)).count > units.count) std::abort();
    RValue_Free(range);
    const C_UTF16String needle(separator.c_str());
    const int32_t found = units.IndexOf(needle, start);
    if (found > units.count) std::abort();

    RValue value = make_string(text.c_str());
    const uint16_t unit = JS_CodeUnitAt(value, index);
    if (index >= units.count && unit != 0) std::abort();
    if (index < units.count && unit != units.units[index]) std::abort();
    // The form the string keeps agrees with the UTF-16 form, read again without measuring again.
    JS_TextForm* form = JS_TextFormOf(value);
    if (form == nullptr || form->count != units.count || form->count != JS_UTF16Count(text.c_str())) std::abort();
    const uint64_t measured = JS_UTF16BytesMeasured();
    for (const int32_t at : {0, index, units.count - 1, units.count, start})
        if (JS_CodeUnitAt(value, at) != (at >= 0 && at < units.count ? units.units[at] : 0)) std::abort();
    if (JS_TextFormOf(value) != form || JS_UTF16BytesMeasured() - measured > text.size()) std::abort();
    // The units the string keeps (an ASCII text's own bytes) read as the UTF-16 form reads them:
    // a range, and a search either way from the start for the separator as a string keeps it too.
    RValue separatorValue = make_string(separator.c_str());
    const JS_UnitView kept = JS_UnitsOf(value);
    const JS_UnitView keptNeedle = JS_UnitsOf(separatorValue);
    RValue keptRange = make_undefined();
    RValue formRange = make_undefined();
    JS_UnitRangeToValue(keptRange, kept, start, count);
    units.CopyRangeToValue(formRange, start, count);
    if (std::strcmp(RValue_GetText(keptRange), RValue_GetText(formRange)) != 0) std::abort();
    RValue_Free(keptRange);
    RValue_Free(formRange);
    for (const JS_UnitView& search : {keptNeedle, needle.View()}) {
        if (JS_UnitIndexOf(kept, search, start) != found) std::abort();
        if (JS_UnitLastIndexOf(kept, search, position) != JS_UnitLastIndexOf(units.View(), needle.View(), position))
            std::abort();
    }
    RValue_Free(separatorValue);
    RValue number = make_undefined();
    F_JS_ToNumber(number, value);
    RValue_Free(value);

    JS_UTF8Reader reader;
    reader.Init(text.c_str());
    for (int32_t i = 0; i < 4 * static_cast<int32_t>(text.size()) + 2; ++i) reader.Next();
    if (reader.position > reader.start + reader.length) std::abort();

    char buffer[256];
    const double x = number.real;
    JS_DoubleToText(buffer, &x, 0, sizeof buffer);
    JS_DoubleToText(buffer, &x, digits, sizeof buffer);
    // The shortest text reads back to the same number.
    if (std::isfinite(x) && JS_DoubleToText(buffer, &x, 0, sizeof buffer) != nullptr && x != 0) {
        if (JS_TextToNumber(buffer) != x) std::abort();
    }
    char radixText[1300];
    double whole = 0;
    const double fraction = std::modf(std::fabs(std::isfinite(x) ? x : 0), &whole);
    JS_IntegerDigits(whole, radix, radixText, sizeof radixText);
    JS_FractionDigits(fraction, radix, radixText, 1100);
    for (const char* p = radixText; *p != '\0'; ++p)
        if (JS_DigitValue(*p, radix) < 0) std::abort();

    JS_SplitMatchState state{};
    if (JS_SplitMatch(text.c_str(), position, separator.c_str(), &state)) {
        if (state.endIndex != position + static_cast<int32_t>(separator.size())) std::abort();
        if (std::memcmp(text.c_str() + position, separator.c_str(), separator.size()) != 0) std::abort();
    }
    return 0;
}
