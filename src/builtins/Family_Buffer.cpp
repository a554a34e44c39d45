// The buffer family.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// Each row gives a function's name, then its argument count, then a field that is 0 throughout
// this table, where the script internals' rows carry 1. So buffer_write is listed with 3 arguments
// and buffer_async_group_end with none.
const FamilyRow kBufferRows[] = {
    {"buffer_create", 3, 0},
    {"buffer_delete", 1, 0},
    {"buffer_write", 3, 0},
    {"buffer_read", 2, 0},
    {"buffer_poke", 4, 0},
    {"buffer_peek", 3, 0},
    {"buffer_seek", 3, 0},
    {"buffer_save", 2, 0},
    {"buffer_save_ext", 4, 0},
    {"buffer_load", 1, 0},
    {"buffer_load_ext", 3, 0},
    {"buffer_load_partial", 5, 0},
    {"buffer_save_async", 4, 0},
    {"buffer_load_async", 4, 0},
    {"buffer_async_group_begin", 1, 0},
    {"buffer_async_group_end", 0, 0},
    {"buffer_async_group_option", 2, 0},
    {"buffer_copy", 5, 0},
    {"buffer_exists", 1, 0},
    {"buffer_get_type", 1, 0},
    {"buffer_get_alignment", 1, 0},
    {"buffer_fill", 5, 0},
    {"buffer_get_size", 1, 0},
    {"buffer_tell", 1, 0},
    {"buffer_resize", 2, 0},
    {"buffer_md5", 3, 0},
    {"buffer_sha1", 3, 0},
    {"buffer_base64_encode", 3, 0},
    {"buffer_base64_decode", 1, 0},
    {"buffer_base64_decode_ext", 3, 0},
    {"buffer_sizeof", 1, 0},
    {"buffer_get_address", 1, 0},
    {"buffer_get_surface", 5, 0},
    {"buffer_set_surface", 5, 0},
    {"buffer_create_from_vertex_buffer", 3, 0},
    {"buffer_create_from_vertex_buffer_ext", 5, 0},
    {"buffer_copy_from_vertex_buffer", 5, 0},
};
} // namespace

FamilyTable Family_Buffer() {
    // The rows have static storage, so a table that points at them, as the one for the script
    // internals does, stays valid after this function returns.
    return MakeFamilyTable("Buffers", kBufferRows);
}
