// A fixture for the global built-in variables: the table registered, an instance world with
// its active list, a running room record and the room, event and error hooks recorded.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "gamefile/Game_Data.h"
#include "world/Instance_TestObjects.h"
#include "world/Room_Chunk.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct GlobalHookLog {
    std::vector<std::string> calls;
    std::vector<std::string> errors;
    CRoom room;
    bool roomRunning = true;
    bool gameSpeed = false;
    double gameSpeedRate = 60;
};
GlobalHookLog& Global_TestLog();
GlobalVariableHooks Global_TestHooks();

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
    ErrorReporter savedReporter_ = nullptr;
};
