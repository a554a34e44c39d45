// Loading and releasing the device textures of sprites and backgrounds ahead of use: one id, or
// an array of ids whose bad entries are written to the log console and passed over.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// Texts a member writes (printf forms taking the entry position or the id).
struct PrefetchTexts {
    const char* notFound;     // "%d": the id
    const char* unsupported;  // "%d": the id; null when the kind has no such case
    const char* badParameter; // array forms
    const char* invalidArray;
    const char* wrongType; // "%d": the entry position
};

// What the member acts on: the texture ids of one resource's images (false when the id names
// no resource; *supported false for a sprite that is not a bitmap sprite).
using PrefetchTextures = bool (*)(int32_t id, bool* supported, int32_t* textures, int32_t* count, int32_t capacity);

// Prefetches (or, with `release`, evicts) the textures of one id: 0, or -1 when not supported.
double Prefetch_One(int32_t id, PrefetchTextures textures, const PrefetchTexts& texts, bool release);
// The same for each number in row 0 of an array value: 0, or -1 for a bad parameter or an
// unsupported resource (which ends the member at once).
double Prefetch_Array(const RValue& value, PrefetchTextures textures, const PrefetchTexts& texts, bool release);
