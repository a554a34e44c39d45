// Values for the arguments of built-ins and scripts in tests: numbers and texts as the value
// helpers make them, under the short names the tests call them by.
#pragma once

#include "core/Value_RValue.h"

inline RValue Num(double number) {
    return make_real(number);
}
inline RValue Str(const char* text) {
    return make_string(text);
}
inline RValue N(double number) {
    return make_real(number);
}
inline RValue S(const char* text) {
    return make_string(text);
}
