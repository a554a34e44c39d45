// The digits come from the standard library's correctly rounded conversion (std::to_chars): in
// scientific form its shortest output is the shortest digit string that reads back to the same
// double, and with a precision the correctly rounded digits, which is what the layout needs.
#include "scriptobjects/JS_NumberToText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A digit's value is its index here, and JS_DigitValue reads both tables at the same index, so
// they must stay in step.
const char kLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char kUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The digit string and point position of a finite, non-zero, positive double.
bool Digits(double value, int32_t count, std::string* digits, int32_t* n) {
    char text[64];
    // The precision of to_chars counts the digits after the point, hence count - 1 for count
    // significant digits. A count too long for the 64 bytes comes back as an error, and
    // JS_DoubleToText then gives null.
    const std::to_chars_result written =
        count > 0 ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, count - 1)
                  : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (written.ec != std::errc()) return false;
    // Takes the scientific text apart: 150 is written 1.5e+02, which leaves the digits 15 and the
    // exponent 2, so n is 3 (0.15 x 10^3).
    digits->clear();
    const char* p = text;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits->push_back(*p);
    if (p >= written.ptr) return false;
    *n = static_cast<int32_t>(
             std::strtol(std::string(p + 1, static_cast<const char*>(written.ptr)).c_str(), nullptr, 10)) +
         1;
    while (digits->size() > 1 && digits->back() == '0') digits->pop_back();
    return !digits->empty();
}

// The result points at the copied terminator, so a caller can append there. "Infinity" has 8
// characters and needs a bufferSize of at least 10.
char* Finish(char* buffer, const std::string& text, int32_t bufferSize) {
    // The text and its terminator must stay clear of the buffer's last byte.
    if (static_cast<int64_t>(text.size()) + 1 >= bufferSize) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer + text.size();
}

} // namespace

char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int32_t n, bool negative,
                      int32_t bufferSize) {
    const int32_t k = static_cast<int32_t>(digitsEnd - digits);
    // Only an early lower bound. Padding zeros can make the text much longer, so Finish checks the
    // real length: k = 1 with n = 21 gives 21 characters.
    if (k < 1 || bufferSize < k + 6) return nullptr;
    std::string text;
    if (negative) text.push_back('-');
    // With the digits 15: n = 3 gives 150, n = 1 gives 1.5, n = 0 gives 0.15, n = -5 gives
    // 0.0000015 and n = -6 gives 1.5e-7.
    if (n <= -6 || n > k + 20) {
        text.push_back(digits[0]);
        if (k > 1) {
            text.push_back('.');
            text.append(digits + 1, digitsEnd);
        }
        text.push_back('e');
        text.push_back(n - 1 >= 0 ? '+' : '-');
        text += std::to_string(std::abs(static_cast<int64_t>(n) - 1));
    } else if (n <= 0) {
        text += "0.";
        text.append(static_cast<size_t>(-n), '0');
        text.append(digits, digitsEnd);
    } else if (n < k) {
        text.append(digits, digits + n);
        text.push_back('.');
        text.append(digits + n, digitsEnd);
    } else {
        text.append(digits, digitsEnd);
        text.append(static_cast<size_t>(n - k), '0');
    }
    return Finish(buffer, text, bufferSize);
}

char* JS_DoubleToText(char* buffer, const double* value, int32_t digitCount, int32_t bufferSize) {
    if (digitCount < 0) digitCount = 0;
    if (buffer == nullptr || value == nullptr || bufferSize < digitCount + 10) return nullptr;
    const double number = *value;
    // NaN and the infinities have no digits to lay out and zero is outside what Digits takes, so
    // the three are answered before it is called.
    if (std::isnan(number)) return Finish(buffer, "NaN", bufferSize);
    if (std::isinf(number)) return Finish(buffer, number < 0 ? "-Infinity" : "Infinity", bufferSize);
    if (number == 0) return Finish(buffer, std::signbit(number) ? "-0" : "0", bufferSize);
    std::string digits;
    int32_t n = 0;
    // Digits sees the magnitude only; the sign travels separately to the layout.
    if (!Digits(std::fabs(number), digitCount, &digits, &n)) return nullptr;
    return JS_LayoutDigits(buffer, digits.data(), digits.data() + digits.size(), n, std::signbit(number), bufferSize);
}

int32_t JS_IntegerDigits(double value, int32_t radix, char* out, int32_t outSize) {
    if (out == nullptr || outSize < 2) return 0;
    if (radix < 2 || radix > 36) radix = 10;
    if (!std::isfinite(value) || value < 0) value = 0;
    // Room for the largest finite double, which has 1024 digits in radix 2.
    char reversed[1280];
    int32_t count = 0;
    // The body runs once even for 0, which gives the single digit 0. Digits come out lowest first:
    // 255 in radix 16 gives 15, then 15 again, so ff.
    do {
        double digit = std::fmod(value, static_cast<double>(radix));
        if (!(digit >= 0 && digit < radix)) digit = 0;
        reversed[count++] = kLower[static_cast<int32_t>(digit)];
        value = std::floor(value / radix);
    } while (value > 0 && count < static_cast<int32_t>(sizeof reversed));
    // The most significant digits are the ones kept when the room runs out.
    const int32_t written = count < outSize - 1 ? count : outSize - 1;
    // Reads from the end to restore the order. 12345 in radix 10 with an outSize of 4 leaves 123.
    for (int32_t i = 0; i < written; ++i) out[i] = reversed[count - 1 - i];
    out[written] = '\0';
    return written;
}

int32_t JS_FractionDigits(double value, int32_t radix, char* out, int32_t limit) {
    if (out == nullptr) return 0;
    if (radix < 2 || radix > 36) radix = 10;
    int32_t count = 0;
    if (!std::isfinite(value)) value = 0;
    // Each multiplication moves one digit in front of the point: 0.625 in radix 2 gives 1.25, 0.5
    // and 1.0, so 101. Digits beyond the limit are cut off, not rounded.
    while (value > 0 && count < limit) {
        value *= radix;
        double whole = 0;
        value = std::modf(value, &whole);
        const int32_t digit = whole >= 0 && whole < radix ? static_cast<int32_t>(whole) : 0;
        out[count++] = kLower[digit];
    }
    // The terminator comes after up to `limit` digits, so the caller must provide limit + 1 bytes.
    out[count] = '\0';
    return count;
}

int32_t JS_DigitValue(int32_t character, int32_t radix) {
    // The digit tables end at 36 entries. A radix of 0 or less skips the loop and gives -1.
    if (radix > 36) radix = 36;
    for (int32_t i = 0; i < radix; ++i)
        if (kLower[i] == character || kUpper[i] == character) return i;
    return -1;
}

bool JS_IsRadixDigit(int32_t character, int32_t radix) {
    return JS_DigitValue(character, radix) >= 0;
}
