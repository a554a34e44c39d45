// The runner's built-in registration at start-up: the families in their order, once per pass.
#include "app/Main_Functions.h"

#include "core/Function_Table.h"
#include "ds/Buffer_Builtins.h"
#include "ds/DS_Family.h"
#include "ds/DS_Json.h"
#include "gamefile/Game_Data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int32_t IdOf(const char* name) {
    int32_t id = -1;
    return Function_Find(name, &id) ? id : -1;
}

TEST(MainFunctions, TheFamiliesAreRegisteredInOrderOncePerPass) {
    Function_Free();
    GameData data;
    Main_InitVTLFunctions(data);
    const FunctionFamily json = DS_JsonFamily();
    const FunctionFamily ds = DS_BuiltinFamily();
    const FunctionFamily buffers = Buffer_BuiltinFamily();
    const size_t total = json.count + ds.count + buffers.count;
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(total));
    // Function ids follow the registration order: JSON, the data structures, then the buffers.
    EXPECT_EQ(IdOf("json_encode"), 0);
    EXPECT_EQ(IdOf("ds_set_precision"), static_cast<int32_t>(json.count));
    EXPECT_EQ(IdOf(buffers.entries[0].name), static_cast<int32_t>(json.count + ds.count));
    EXPECT_EQ(IdOf(buffers.entries[buffers.count - 1].name), Function_Count() - 1);

    // A second registration in the same pass finds the names taken and adds nothing.
    Main_InitVTLFunctions(data);
    EXPECT_EQ(Function_Count(), static_cast<int32_t>(total));

    // The table is emptied at the end of a pass; the next pass registers the same ids again.
    Function_Free();
    Main_InitVTLFunctions(data);
    EXPECT_EQ(IdOf("ds_set_precision"), static_cast<int32_t>(json.count));
    EXPECT_EQ(IdOf(buffers.entries[0].name), static_cast<int32_t>(json.count + ds.count));
    Function_Free();
}

} // namespace
