#include "core/Value_TextToNumber.h"

#include "core/Support_Utf8.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <utf8proc.h>

namespace {
bool ValueTextToNumberIsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Skips white space; false when something else stands at `*cursor` (left on it). Code points
// are read whole (four-byte ones too) and never past the terminator; an overlong zero
// (0xC0 0x80) is code point 0, no white space, so it is never taken for the end.
bool SkipWhiteSpace(const char** cursor) {
    while (**cursor != '\0') {
        const char* next = *cursor;
        const uint32_t c = UTF8_DecodeNextFull(&next);
        if (!JS_IsWhiteSpace(c)) return false;
        *cursor = next;
    }
    return true;
}

// "0x" and its digits at `*cursor`: 32 bits that wrap, read as signed. NaN without a digit.
double ReadHexadecimal(const char** cursor) {
    const char* p = *cursor + 2;
    uint32_t accumulated = 0;
    int digits = 0;
    for (int d; (d = HexDigit(*p)) >= 0; ++p, ++digits) accumulated = accumulated * 16u + static_cast<uint32_t>(d);
    *cursor = p;
    if (digits == 0) return JS_NaN();
    return static_cast<double>(static_cast<int32_t>(accumulated));
}

// The C locale, so that the reading of the decimal point never follows the user's locale.
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The longest decimal form at `*cursor`; NaN (cursor unmoved) when there is none.
double ReadDecimal(const char** cursor) {
    const char* p = *cursor;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; ValueTextToNumberIsDigit(*p); ++p) ++digits;
    if (*p == '.') {
        ++p;
        for (; ValueTextToNumberIsDigit(*p); ++p) ++digits;
    }
    if (digits == 0) return JS_NaN();
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (ValueTextToNumberIsDigit(*exponent)) {
            while (ValueTextToNumberIsDigit(*exponent)) ++exponent;
            p = exponent;
        }
    }
    // Only the form itself goes to the library, with its exponent letter as 'e': the library
    // would otherwise read on into hexadecimal or "inf" forms.
    std::string form(*cursor, p);
    for (char& c : form)
        if (c == 'd' || c == 'D') c = 'e';
    *cursor = p;
    return strtod_l(form.c_str(), nullptr, CLocale());
}

bool StartsWith(const char* text, const char* word) {
    return std::strncmp(text, word, std::strlen(word)) == 0;
}
} // namespace

double JS_NaN() {
    return std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
}

double JS_StrtodC(const char* text, char** end) {
    return strtod_l(text, end, CLocale());
}

bool JS_IsWhiteSpace(uint32_t codePoint) {
    switch (codePoint) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x2028:
        return true;
    default:
        break;
    }
    if (codePoint <= 0xA0 || codePoint > 0x10FFFF) return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
        return true;
    default:
        return false;
    }
}

double JS_TextToNumber(const char* text) {
    if (text == nullptr) return 0.0;
    const char* p = text;
    if (SkipWhiteSpace(&p)) return 0.0;
    double number;
    const double infinity = std::numeric_limits<double>::infinity();
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        number = ReadHexadecimal(&p);
        if (std::isnan(number)) return number;
    } else if (*p == 'I') {
        if (!StartsWith(p, "Infinity")) return JS_NaN();
        number = infinity;
        p += 8;
    } else if (StartsWith(p, "-Infinity") || StartsWith(p, "+Infinity")) {
        number = *p == '-' ? -infinity : infinity;
        p += 9;
    } else if (ValueTextToNumberIsDigit(*p) || *p == '.' || *p == '+' || *p == '-') {
        number = ReadDecimal(&p);
        if (std::isnan(number)) return number;
    } else {
        return JS_NaN();
    }
    return SkipWhiteSpace(&p) ? number : JS_NaN();
}
