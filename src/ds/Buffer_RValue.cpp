/*
 * Carries values between script arguments and buffers in both directions. On the way in, a
 * conversion runs only when the buffer's encoder asks for it, reading from the borrowed argument
 * array, which must outlive the BufferArgument. On the way out, Buffer_SetResult picks the
 * result's type from the kind the read left.
 */
#include "ds/Buffer_RValue.h"

#include "core/Function_Args.h"

int32_t BufferArgument::AsInt32() const {
    return ZOGetInt32(m_Args, m_Index);
}
uint32_t BufferArgument::AsUint32() const {
    return ZOGetUint32(m_Args, m_Index);
}
int64_t BufferArgument::AsInt64() const {
    return ZOGetInt64(m_Args, m_Index);
}
float BufferArgument::AsFloat() const {
    return ZOGetFloat(m_Args, m_Index);
}
double BufferArgument::AsReal() const {
    return ZOGetReal(m_Args, m_Index);
}
bool BufferArgument::AsBool() const {
    return ZOGetBool(m_Args, m_Index);
}
const char* BufferArgument::AsText() const {
    return ZOGetString(m_Args, m_Index);
}

void Buffer_SetResult(RValue& result, const BufferValueOut& value) {
    switch (value.kind) {
    case BufferValueOut::Kind::Number:
        // Released first, because the assignment replaces whatever the result held.
        RValue_Free(result);
        result = make_real(value.number);
        break;
    case BufferValueOut::Kind::Int64:
        RValue_Free(result);
        result = make_int64(value.integer);
        break;
    case BufferValueOut::Kind::String:
        // The text may hold no zero byte before its end: it was read up to one.
        RValue_SetString(result, value.text.c_str());
        break;
    }
}
