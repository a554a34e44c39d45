// A fixture for the global built-in variables: the table registered, an instance world with
// its active list, six rooms in the room table, four running rooms with room 3 current (its
// instances stay in the fixture's lists) and the errors recorded.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "gamefile/Game_Data.h"
#include "world/Instance_TestObjects.h"
#include "world/Room_Chunk.h"
#include "world/Room_Class.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct GlobalHookLog {
    std::vector<std::string> errors;
};
GlobalHookLog& Global_TestLog();

class GlobalVariableTest : public InstanceWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    int32_t Id(const char* name);
    RValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE);
    double GetNumber(const char* name, int32_t index = ARRAY_INDEX_NONE);
    std::string GetText(const char* name);
    bool Set(const char* name, const RValue& value, int32_t index = ARRAY_INDEX_NONE);
    bool Set(const char* name, double number, int32_t index = ARRAY_INDEX_NONE);

    GlobalHookLog& log = Global_TestLog();
    CRunningRoom* room = nullptr; // the current room, index 3
    ErrorReporter savedReporter_ = nullptr;
};
