/*
 * Gives the runner a lossy UTF-16 narrowing, truncated and floored remainders, and a numbered
 * message built in one static buffer that calls share.
 */
#include "core/Support_Common.h"

#include "core/Memory_Manager.h"

#include <cmath>
#include <cstdio>

namespace {
char g_MessageBuffer[512];
} // namespace

char* Common_WideToNarrow(const char16_t* wide) {
    if (wide == nullptr) return nullptr;
    size_t length = 0;
    while (wide[length] != 0) ++length;
    auto* narrow = static_cast<char*>(MEM_ALLOC(length + 1));
    if (narrow == nullptr) return nullptr;
    // Units above 0xFF lose their high byte: 0x0141 becomes 0x41, 'A'.
    for (size_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(wide[i] & 0xFF);
    narrow[length] = 0;
    return narrow;
}

float Math_FloatMod(float a, float b) {
    return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

float Math_FloorMod(float a, float b) {
    // Written as a negation so that a NaN b also returns here.
    if (!(b > 0.0f)) return a;
    // For a = -1 and b = 3 the floor is -1, giving 2, where Math_FloatMod gives -1.
    return a - std::floor(a / b) * b;
}

double Math_FloorMod(double a, double b) {
    if (!(b > 0.0)) return a;
    return a - std::floor(a / b) * b;
}

bool Platform_NeedsDataConversion() {
    return false;
}

const char* Message_WithNumber(const char* message, int n) {
    std::snprintf(g_MessageBuffer, sizeof(g_MessageBuffer), "%s%d", message != nullptr ? message : "", n);
    return g_MessageBuffer;
}
