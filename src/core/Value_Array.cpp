// Array blocks: rows of values, copy-on-write through the owner rule, growth and the
// packed row*32000+column index.
//
// Owner rule: a block's owner is the one value allowed to write into it in place. A
// writer that is not the owner copies a block that is also held elsewhere. A block
// whose owner released it (or that never had one) is claimed by the next value that
// copies it in or writes through it, so a later write through that value is in place
// and every other holder copies.
#include "core/Value_RValue.h"

#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"

#include <algorithm>
#include <cstring>
#include <limits>

ArrayIndexErrorRecord ArrayIndexError = {false, 0, 0, 0, -1};

void ArrayIndexError_Clear() {
    ArrayIndexError = {false, 0, 0, 0, -1};
}

namespace {

// Below this many entries a row or the row list doubles when it grows; past it, it grows by a
// quarter, so that very long rows still grow in amortised constant time without doubling their
// memory.
constexpr size_t ARRAY_GROW_LIMIT = 1u << 20;

void FillIndexError(const RefArray* block, int32_t row, int32_t column) {
    ArrayIndexError.flag = true;
    ArrayIndexError.row = row;
    ArrayIndexError.column = column;
    ArrayIndexError.rowCount = block != nullptr ? block->rowCount : 0;
    ArrayIndexError.rowLength = block != nullptr && row >= 0 && row < block->rowCount ? block->rows[row].length : -1;
}

void ClaimOwner(RValue& value) {
    if (value.arr != nullptr && value.arr->owner == nullptr) value.arr->owner = &value;
}

// The element at row/column when it lies inside the block; null otherwise.
RValue* ElementInside(RefArray* block, int32_t row, int32_t column) {
    if (block == nullptr || row < 0 || row >= block->rowCount) return nullptr;
    ArrayRow& line = block->rows[row];
    if (column < 0 || column >= line.length) return nullptr;
    return &line.values[column];
}

// Grows the block so that row/column exist (both must be 0 or more); false when memory
// ran out. New rows are empty, new elements read as the number 0.
// The next allocation for an index past `held` entries: at least index + 1, doubling so that an
// array grown one element at a time costs amortised constant time per element.
size_t GrownCount(int32_t held, int32_t index) {
    const size_t wanted = static_cast<size_t>(index) + 1;
    const size_t current = static_cast<size_t>(std::max(held, 0));
    const size_t step = current < ARRAY_GROW_LIMIT ? current : current / 4;
    const size_t largest = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return std::max(wanted, std::min(current + step, largest));
}

bool GrowTo(RefArray* block, int32_t row, int32_t column) {
    if (row >= block->rowCount) {
        const int32_t held = std::max(block->rowCapacity, block->rowCount);
        if (row >= held) {
            const size_t count = GrownCount(held, row);
            auto* rows = static_cast<ArrayRow*>(MEM_REALLOC(block->rows, sizeof(ArrayRow) * count));
            if (rows == nullptr) return false;
            block->rows = rows;
            block->rowCapacity = static_cast<int32_t>(count);
        }
        // New rows are empty (all bytes zero).
        std::memset(block->rows + block->rowCount, 0,
                    sizeof(ArrayRow) * static_cast<size_t>(row + 1 - block->rowCount));
        block->rowCount = row + 1;
    }
    ArrayRow& line = block->rows[row];
    if (column >= line.length) {
        const int32_t held = std::max(line.capacity, line.length);
        if (column >= held) {
            const size_t count = GrownCount(held, column);
            auto* values = static_cast<RValue*>(MEM_REALLOC(line.values, sizeof(RValue) * count));
            if (values == nullptr) return false;
            line.values = values;
            line.capacity = static_cast<int32_t>(count);
        }
        // New elements are the number 0 (all bytes zero).
        std::memset(line.values + line.length, 0, sizeof(RValue) * static_cast<size_t>(column + 1 - line.length));
        line.length = column + 1;
    }
    return true;
}

// The writer's own block: made when missing, copied when shared with a non-owner,
// claimed when it has no owner or when the writer is its only holder (an owner address
// left by a value that moved must not stay, or a later value at that address would
// write into a shared block).
RefArray* WritableBlock(RValue& target) {
    if (target.arr == nullptr) {
        target.arr = RefArray_Create(&target);
    } else if (target.arr->owner != &target && target.arr->refCount != 1) {
        target.arr = RefArray_Copy(target.arr, &target);
    }
    if (target.arr != nullptr && (target.arr->owner == nullptr || target.arr->refCount == 1))
        target.arr->owner = &target;
    return target.arr;
}

void SplitIndex(int32_t index, int32_t& row, int32_t& column) {
    row = index / ARRAY_ROW_STRIDE;
    column = index % ARRAY_ROW_STRIDE;
}
} // namespace

void RefArray_Destroy(RefArray* block) {
    for (int32_t r = 0; r < block->rowCount; ++r) {
        ArrayRow& line = block->rows[r];
        for (int32_t c = 0; c < line.length; ++c) RValue_Free(line.values[c]);
        MEM_FREE(line.values);
    }
    MEM_FREE(block->rows);
    MEM_FREE(block);
}

RefArray* RefArray_Create(const RValue* owner) {
    auto* block = static_cast<RefArray*>(MEM_ALLOC_CLEAR(sizeof(RefArray)));
    if (block == nullptr) return nullptr;
    block->refCount = 1;
    block->owner = owner;
    return block;
}

RefArray* RefArray_Copy(RefArray* block, const RValue* newOwner) {
    if (block == nullptr) return nullptr;
    RefArray* copy = RefArray_Create(newOwner);
    if (copy == nullptr) return block; // out of memory: keep writing into the shared block
    if (block->rowCount > 0) {
        copy->rows = static_cast<ArrayRow*>(MEM_ALLOC_CLEAR(sizeof(ArrayRow) * block->rowCount));
        if (copy->rows == nullptr) {
            MEM_FREE(copy);
            return block;
        }
        copy->rowCount = block->rowCount;
        for (int32_t r = 0; r < block->rowCount; ++r) {
            const ArrayRow& from = block->rows[r];
            if (from.length <= 0) continue;
            auto* values = static_cast<RValue*>(MEM_ALLOC_CLEAR(sizeof(RValue) * from.length));
            if (values == nullptr) continue;
            copy->rows[r].values = values;
            copy->rows[r].length = from.length;
            for (int32_t c = 0; c < from.length; ++c) RValue_Assign(values[c], from.values[c]);
        }
    }
    --block->refCount;
    return copy;
}

RValue make_array() {
    RValue value = make_undefined();
    value.arr = RefArray_Create(nullptr);
    value.kind = VALUE_ARRAY;
    return value;
}

void RefArray_SetValue(RValue& arrayValue, const RValue& value, int32_t index) {
    RefArray* block = arrayValue.arr;
    int32_t row, column;
    SplitIndex(index, row, column);
    if (block == nullptr || row < 0 || column < 0 || !GrowTo(block, row, column)) {
        FillIndexError(block, row, column);
        return;
    }
    RValue_Assign(block->rows[row].values[column], value);
}

void RValue_ArraySetSlow(RValue& target, const RValue& value, int32_t index) {
    if (index == ARRAY_INDEX_NONE) {
        // An ownerless block stored whole goes to the value it comes from.
        if (RValue_Kind(target) == VALUE_ARRAY && RValue_Kind(value) == VALUE_ARRAY && value.arr != nullptr &&
            value.arr->owner == nullptr)
            value.arr->owner = &value;
        RValue_Assign(target, value);
        return;
    }
    // Hold the stored value apart: it may be an element of the block that is about to
    // be copied or grown (and so moved).
    RValue held = RValue_Copy(value);
    if (RValue_Kind(target) != VALUE_ARRAY) {
        RValue_Free(target);
        target.arr = nullptr;
        target.kind = VALUE_ARRAY;
    }
    if (WritableBlock(target) != nullptr) RefArray_SetValue(target, held, index);
    RValue_Free(held);
}

RValue* RValue_ArrayGetRef(RValue& value, int32_t index) {
    if (RValue_Kind(value) != VALUE_ARRAY || value.arr == nullptr) {
        RValue_Free(value);
        value.arr = RefArray_Create(&value);
        value.kind = VALUE_ARRAY;
    }
    RefArray* block = WritableBlock(value);
    int32_t row, column;
    SplitIndex(index, row, column);
    if (block == nullptr || row < 0 || column < 0 || !GrowTo(block, row, column)) return nullptr;
    return &block->rows[row].values[column];
}

bool RValue_ArrayGetSlow(RValue& result, RValue& source, int32_t index) {
    if (RValue_Kind(source) == VALUE_ARRAY) {
        ClaimOwner(source);
        if (index == ARRAY_INDEX_NONE) {
            RValue_Assign(result, source);
            return true;
        }
        int32_t row, column;
        SplitIndex(index, row, column);
        RValue* element = ElementInside(source.arr, row, column);
        if (element != nullptr) {
            RValue_Assign(result, *element);
            return true;
        }
        FillIndexError(source.arr, row, column);
        RValue_Free(result);
        result = make_real(0.0);
        return false;
    }
    if (index != ARRAY_INDEX_NONE) Error_Runtime("trying to index a variable which is not an array");
    RValue_Assign(result, source);
    return true;
}

RValue* RValue_ArrayElement(RValue& value, int32_t index) {
    if (RValue_Kind(value) != VALUE_ARRAY || value.arr == nullptr) {
        Error_Runtime("trying to index variable that is not an array");
        return &value;
    }
    ClaimOwner(value);
    RefArray* block = value.arr;
    int32_t row, column;
    SplitIndex(index, row, column);
    if (row < 0 || row >= block->rowCount) {
        Error_Runtime("first index out of bounds request %d maximum size is %d", row, block->rowCount);
        return nullptr;
    }
    if (column < 0 || column >= block->rows[row].length) {
        Error_Runtime("second index out of bounds request %d,%d maximum size is %d", row, column, block->rowCount);
        return nullptr;
    }
    return &block->rows[row].values[column];
}

RValue* RefArray_ElementPtr(const RValue& value, int32_t index) {
    if ((value.kind & KIND_MASK) == VALUE_UNSET) {
        Error_Runtime("ARRAY argument is unset");
        return nullptr;
    }
    if (RValue_Kind(value) != VALUE_ARRAY) return nullptr;
    int32_t row, column;
    SplitIndex(index, row, column);
    return ElementInside(value.arr, row, column);
}

int32_t RValue_ArrayRowCount(const RValue& value) {
    if (RValue_Kind(value) != VALUE_ARRAY || value.arr == nullptr) return 0;
    return value.arr->rowCount;
}

int32_t RValue_ArrayRowLength(const RValue& value, int32_t row) {
    if (RValue_Kind(value) != VALUE_ARRAY || value.arr == nullptr) return 0;
    if (row < 0 || row >= value.arr->rowCount) return 0;
    return value.arr->rows[row].length;
}
