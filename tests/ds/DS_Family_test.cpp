// The data-structure family as a whole: its registration order and the two built-ins every
// container kind shares (ds_exists, ds_set_precision).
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

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TRoutine Routine(const char* name) {
    const FunctionFamily family = DS_BuiltinFamily();
    for (size_t i = 0; i < family.count; ++i)
        if (std::strcmp(family.entries[i].name, name) == 0) return family.entries[i].function;
    ADD_FAILURE() << "no built-in " << name;
    return nullptr;
}

double Call(const char* name, std::vector<RValue> args, double initial = -7) {
    RValue result = make_real(initial);
    TRoutine routine = Routine(name);
    if (routine != nullptr) routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (RValue& arg : args) RValue_Free(arg);
    const double number = result.kind == VALUE_REAL ? result.real : -999;
    RValue_Free(result);
    return number;
}

void ResetTables() {
    DS_MapTable().Reset();
    DS_ListTable().Reset();
    DS_StackTable().Reset();
    DS_QueueTable().Reset();
    DS_GridTable().Reset();
    DS_PriorityTable().Reset();
}

class DsFamily : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTables();
        DS_SetPrecision(1e-08);
    }
    void TearDown() override {
        ResetTables();
        DS_SetPrecision(1e-08);
        Function_Free();
    }
};

TEST_F(DsFamily, RegistersTheSharedNamesThenEachKindInItsOrder) {
    const FunctionFamily family = DS_BuiltinFamily();
    std::vector<std::string> names;
    for (size_t i = 0; i < family.count; ++i) {
        names.push_back(family.entries[i].name);
        EXPECT_EQ(family.entries[i].flag, 1) << family.entries[i].name;
    }
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "ds_set_precision");
    EXPECT_EQ(names[1], "ds_exists");
    // Each kind's names come as one run, in the family order.
    EXPECT_EQ(names.size(), 130u);
    const char* const prefixes[] = {"ds_stack_", "ds_queue_", "ds_list_", "ds_map_", "ds_priority_", "ds_grid_"};
    size_t at = 2;
    for (const char* prefix : prefixes) {
        const size_t start = at;
        while (at < names.size() && names[at].rfind(prefix, 0) == 0) ++at;
        EXPECT_GT(at, start) << "no run of " << prefix << " names at position " << start;
    }
    EXPECT_EQ(at, names.size()) << "a name out of its kind's run: " << (at < names.size() ? names[at] : "");

    Function_Free();
    EXPECT_TRUE(InitDSFunctions());
    EXPECT_EQ(Function_Count(), static_cast<int32_t>(family.count));
    EXPECT_TRUE(InitDSFunctions()) << "names already taken keep their records";
    EXPECT_EQ(Function_Count(), static_cast<int32_t>(family.count));
}

TEST_F(DsFamily, ExistsLooksInTheTableOfTheKindAndReportsNothing) {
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
    EXPECT_EQ(Call("ds_set_precision", {make_real(-0.001)}, 42), 42);
    EXPECT_DOUBLE_EQ(DS_Precision(), 0.001);
    Call("ds_set_precision", {make_real(0)});
    EXPECT_EQ(DS_Precision(), 0.0);
    Call("ds_set_precision", {});
    EXPECT_EQ(DS_Precision(), 0.0) << "no argument changes nothing";
}

} // namespace
