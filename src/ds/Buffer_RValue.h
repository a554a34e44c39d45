// The value seam of buffers on the script value model: a built-in argument read as a buffer
// value through the argument getters (so a wrong kind gives the getters' one message), and a
// buffer read turned into the built-in's result value.
#pragma once

#include "core/Value_RValue.h"
#include "ds/Buffer_Value.h"

// Argument `index` of a built-in's argument array. Each conversion is the getter of the same
// name; the buffer asks only for the one its data type needs.
class BufferArgument final : public BufferValueIn {
public:
    BufferArgument(const RValue* args, int index) : m_Args(args), m_Index(index) {}
    int32_t AsInt32() const override;
    uint32_t AsUint32() const override;
    int64_t AsInt64() const override;
    float AsFloat() const override;
    double AsReal() const override;
    bool AsBool() const override;
    const char* AsText() const override;

private:
    const RValue* m_Args;
    int m_Index;
};

// Releases the result and makes it the number, the 64-bit integer or a new string.
void Buffer_SetResult(RValue& result, const BufferValueOut& value);
