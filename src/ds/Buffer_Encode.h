// Internal to the buffer files: the bytes of one typed value.
#pragma once

#include "ds/Buffer_Value.h"

#include <cstdint>

// Fixed-width types keep their bytes in `bytes`; texts point at the text itself.
struct BufferEncodedValue {
    uint8_t bytes[8];
    const uint8_t* data;
    int64_t width;
};

// Builds the little-endian bytes of a value of the data type. Write takes u32 through the
// unsigned conversion; Poke and Fill through the signed one. False for f16, unknown codes
// and a value without text for the text types.
bool Buffer_EncodeValue(int type, const BufferValueIn& value, bool unsignedU32, BufferEncodedValue& out);
