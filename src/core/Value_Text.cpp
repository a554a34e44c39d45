// Text form. Arrays print every element in full, however often a block is shared
// among them, except a block met again inside itself (on the current print path),
// which prints as "{  }": an array holding itself prints in bounded time. Nesting
// deeper than the path can hold prints as "{  }" too. Each array print takes a new
// pass stamp and leaves it in the block's visit stamp.
#include "core/Value_Text.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Value_Convert.h"

namespace {
uint32_t s_stampCounter = 0;

constexpr int kMaxPath = 256;
const RefArray* s_valueTextPath[kMaxPath];
int s_pathLength = 0;

bool OnPath(const RefArray* block) {
    for (int i = 0; i < s_pathLength; ++i)
        if (s_valueTextPath[i] == block) return true;
    return false;
}

void AppendNumber(TextBuffer& buffer, double number) {
    char text[400];
    if (std::isnan(number)) {
        TextBuffer_Append(buffer, "NaN");
        return;
    }
    int64_t integral = RValue_TruncateInt64(number);
    if (static_cast<double>(integral) == number)
        std::snprintf(text, sizeof text, "%" PRId64, integral);
    else
        std::snprintf(text, sizeof text, "%.2f", number);
    TextBuffer_Append(buffer, text);
}

void AppendArray(TextBuffer& buffer, const RValue& value) {
    TextBuffer_Append(buffer, "{ ");
    RefArray* block = value.arr;
    if (block != nullptr && !OnPath(block) && s_pathLength < kMaxPath) {
        block->visitStamp = ++s_stampCounter;
        s_valueTextPath[s_pathLength++] = block;
        for (int32_t r = 0; r < block->rowCount; ++r) {
            // Rows after the first are set apart by one more blank.
            TextBuffer_Append(buffer, r > 0 ? " { " : "{ ");
            const ArrayRow& row = block->rows[r];
            for (int32_t c = 0; c < row.length; ++c) {
                if (c > 0) TextBuffer_Append(buffer, ",");
                RValue_AppendText(buffer, row.values[c]);
            }
            TextBuffer_Append(buffer, " }, ");
        }
        --s_pathLength;
    }
    TextBuffer_Append(buffer, " }");
}
} // namespace

void RValue_AppendText(TextBuffer& buffer, const RValue& value) {
    char text[64];
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
        AppendNumber(buffer, value.real);
        break;
    case VALUE_STRING:
        if (value.str != nullptr) TextBuffer_Append(buffer, value.str->text);
        break;
    case VALUE_ARRAY:
        AppendArray(buffer, value);
        break;
    case VALUE_PTR:
        std::snprintf(text, sizeof text, "%p", value.ptr);
        TextBuffer_Append(buffer, text);
        break;
    case VALUE_UNDEFINED:
        TextBuffer_Append(buffer, "undefined");
        break;
    case VALUE_OBJECT:
        if (value.ptr == nullptr)
            TextBuffer_Append(buffer, "null");
        else if (Core_Hooks().values.AppendText != nullptr)
            Core_Hooks().values.AppendText(VALUE_OBJECT, value.ptr, buffer);
        break;
    case VALUE_INT32:
        std::snprintf(text, sizeof text, "%d", value.i32);
        TextBuffer_Append(buffer, text);
        break;
    case VALUE_INT64:
        std::snprintf(text, sizeof text, "%" PRId64, value.i64);
        TextBuffer_Append(buffer, text);
        break;
    case VALUE_BOOL:
        TextBuffer_Append(buffer, value.real == 0.0 ? "0" : "1");
        break;
    case VALUE_UNSET:
        Error_Runtime("STRING argument is unset");
        break;
    default:
        break;
    }
}

void TextBuilder_AppendValue(TextBuilder& builder, const RValue& value) {
    TextBuffer buffer;
    TextBuffer_Init(buffer, 256);
    RValue_AppendText(buffer, value);
    if (buffer.start != nullptr) TextBuilder_Append(builder, buffer.start);
    TextBuffer_Free(buffer);
}

void RValue_ToString(RValue& result, const RValue& value) {
    TextBuffer buffer;
    TextBuffer_Init(buffer, 256);
    RValue_AppendText(buffer, value);
    // The buffer's block becomes the string's text.
    RValue_AdoptText(result, buffer.start);
}

RValue as_string(const RValue& value) {
    RValue result = make_undefined();
    RValue_ToString(result, value);
    return result;
}
