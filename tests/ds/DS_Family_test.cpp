// The two built-ins every container kind shares (ds_exists, ds_set_precision).
#include "ds/DS_Family.h"

#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Core.h"
#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"
#include "support/DS_Tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value. A missing
// name therefore comes back as null, and Call has to check for it.
TRoutine Routine(const char* name) {
    const TRoutine routine = FindInList(DsShared_Builtins(), name);
    EXPECT_NE(routine, nullptr) << "no built-in " << name;
    return routine;
}

// The result starts as -7, which no test expects, so a built-in that sets nothing is noticed
// unless the test passes its own initial value. The arguments are released here even when the
// routine was not found.
double Call(const char* name, std::vector<RValue> args, double initial = -7) {
    RValue result = make_real(initial);
    TRoutine routine = Routine(name);
    if (routine != nullptr) routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (RValue& arg : args) RValue_Free(arg);
    return TakeNumber(result);
}

// The precision is global like the tables, so it is put back after each test as well.
class DsFamily : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDataStructureTables();
        DS_SetPrecision(1e-08);
    }
    void TearDown() override {
        ResetDataStructureTables();
        DS_SetPrecision(1e-08);
    }
};

TEST_F(DsFamily, ExistsLooksInTheTableOfTheKindAndReportsNothing) {
    // The list and the stack both get id 0, each in its own table, so the kind argument alone
    // decides which table is searched. An unknown kind such as 7 gives 0.
    const int32_t list = DS_ListTable().Add(new CDS_List());
    const int32_t stack = DS_StackCreate();
    ASSERT_EQ(list, 0);
    ASSERT_EQ(stack, 0);
    struct Case {
        double id;
        double kind;
        double want;
    };
    // clang-format off
    const Case cases[] = {
        {0, DS_TYPE_LIST, 1},  {0, DS_TYPE_STACK, 1}, {0, DS_TYPE_MAP, 0},   {0, DS_TYPE_QUEUE, 0},
        {0, DS_TYPE_GRID, 0},  {0, DS_TYPE_PRIORITY, 0}, {0.9, DS_TYPE_LIST, 1}, // truncated to 0
        {1, DS_TYPE_LIST, 0},  {-1, DS_TYPE_LIST, 0}, {0, 7, 0},             {0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(Call("ds_exists", {make_real(c.id), make_real(c.kind)}), c.want) << c.id << " kind " << c.kind;
    }
    DS_ListTable().Destroy(list);
    EXPECT_EQ(Call("ds_exists", {make_real(0), make_real(DS_TYPE_LIST)}), 0) << "destroyed";
    EXPECT_EQ(Call("ds_exists", {make_real(0)}), 0) << "too few arguments";
}

TEST_F(DsFamily, SetPrecisionStoresTheMagnitudeAndLeavesTheResult) {
    // The result keeps the 42 it started with, since this built-in returns nothing, and the sign
    // of -0.001 is dropped.
    EXPECT_EQ(Call("ds_set_precision", {make_real(-0.001)}, 42), 42);
    EXPECT_DOUBLE_EQ(DS_Precision(), 0.001);
    Call("ds_set_precision", {make_real(0)});
    EXPECT_EQ(DS_Precision(), 0.0);
    Call("ds_set_precision", {});
    EXPECT_EQ(DS_Precision(), 0.0) << "no argument changes nothing";
}

} // namespace
