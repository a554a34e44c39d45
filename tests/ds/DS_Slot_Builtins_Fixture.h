// Calls the stack, queue and priority built-ins by name through the function table, as the
// interpreter does, and counts the look-up reports they make on the error console.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "ds/Stream_Byte.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Reports.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"
#include "support/Text_Count.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class DsSlotBuiltinsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Function_Free();
        ASSERT_TRUE(AddListsToFunctionTable({DsStack_Builtins(), DsQueue_Builtins(), DsPriority_Builtins()}));
    }
    static void TearDownTestSuite() { Function_Free(); }
    void SetUp() override {
        ResetTables();
        reports_.emplace();
    }
    void TearDown() override {
        ResetTables();
        reports_.reset();
    }
    static void ResetTables() {
        DS_StackTable().Reset();
        DS_QueueTable().Reset();
        DS_PriorityTable().Reset();
    }

    // The result of the built-in (the caller releases it); the argument values are released.
    // `initial` is the result value the built-in receives, passed as it is (see CallFromTable).
    RValue Call(const char* name, std::vector<RValue> args, RValue initial = make_undefined()) {
        return CallFromTable(name, std::move(args), initial);
    }
    // A number result (NaN when the result is not a number).
    double Number(const char* name, std::vector<RValue> args) { return TakeNumber(Call(name, std::move(args))); }
    // A string result ("<not a string>" otherwise).
    std::string Text(const char* name, std::vector<RValue> args) { return TakeText(Call(name, std::move(args))); }
    // The kind of the result (its whole kind word).
    uint32_t Kind(const char* name, std::vector<RValue> args) { return TakeKind(Call(name, std::move(args))); }

    // How many look-up reports were made so far; clears them.
    int TakeMissingReports() {
        const int count = TextCount(ErrorConsole(), DS_MISSING_MESSAGE);
        reports_->Consoles().error.text.clear();
        return count;
    }
    // Calls each built-in with an id that names nothing (and its other arguments): every call
    // makes exactly one look-up report and leaves the result as it was.
    struct MissingCase {
        const char* name;
        std::vector<RValue> args; // the id first; released by the check
    };
    void ExpectEachReportsMissing(std::vector<MissingCase> cases) {
        for (MissingCase& c : cases) {
            RValue result = Call(c.name, std::move(c.args), make_real(77));
            EXPECT_EQ(TakeMissingReports(), 1) << c.name;
            EXPECT_EQ(result.kind, VALUE_REAL) << c.name;
            EXPECT_EQ(result.real, 77) << c.name;
            RValue_Free(result);
        }
    }
    // Everything on the error console so far.
    const std::string& ErrorConsole() const { return reports_->Consoles().error.text; }

private:
    std::optional<BuiltinReports> reports_;
};

inline RValue DsNumber(double number) {
    return make_real(number);
}
inline RValue DsString(const char* text) {
    return make_string(text);
}

// The hex text of a record of int32 fields and legacy value records (kind, double, text).
class LegacyText {
public:
    LegacyText& Int(int32_t value) {
        stream_.WriteInt32(value);
        return *this;
    }
    LegacyText& Value(int32_t kind, double number, const char* text) {
        stream_.WriteInt32(kind);
        stream_.WriteDouble(number);
        stream_.WriteString(text);
        return *this;
    }
    RValue Text() const {
        char* hex = stream_.ToHex();
        RValue value = make_string(hex);
        MEM_FREE(hex);
        return value;
    }

private:
    CStream stream_;
};
