// Calls buffer built-ins by name through the function table, as the interpreter does, and
// collects the non-fatal reports they make (from the error console) and the fatal errors
// (from the runtime-error reporter).
#pragma once

#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "ds/Buffer_Async.h"
#include "ds/Buffer_Builtins.h"
#include "ds/Buffer_Table.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Reports.h"
#include "support/Builtin_Results.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <optional>
#include <string>
#include <vector>

class BufferBuiltinsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Function_Free();
        Buffer_InstallRuntimeServices();
        ASSERT_TRUE(AddListsToFunctionTable({Buffer_Builtins()}));
    }
    static void TearDownTestSuite() {
        Function_Free();
        Buffer_InstallCodecs(nullptr);
    }
    void SetUp() override {
        Buffer_FreeTable();
        BufferAsync_Reset();
        reports_.emplace();
    }
    void TearDown() override {
        BufferAsync_Reset();
        Buffer_FreeTable();
        reports_.reset();
    }

public:
    // The result of the built-in called as bytecode calls it (the caller releases it); the
    // argument values are released.
    RValue Call(const char* name, std::vector<RValue> args) { return CallAsBytecode(name, std::move(args)); }
    // A number result (NaN when the result is not a number).
    double CallNumber(const char* name, std::vector<RValue> args) { return TakeNumber(Call(name, std::move(args))); }
    // A string result ("<not a string>" otherwise).
    std::string CallText(const char* name, std::vector<RValue> args) { return TakeText(Call(name, std::move(args))); }

protected:
    // The non-fatal reports so far, each the report text that ends in its message.
    std::vector<std::string> Reports() const { return reports_->Reports(); }
    // True when exactly one report was made and it carries the message.
    bool ReportedOnly(const std::string& message) const { return reports_->ReportedOnly(message); }
    void ClearReports() { reports_->Clear(); }
    const ErrorCapture& Fatal() const { return reports_->Fatal(); }

    std::vector<uint8_t> Bytes(int id) const {
        IBuffer* buffer = Buffer_Get(id);
        if (buffer == nullptr) return {};
        return std::vector<uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetSize());
    }
    // A fixed buffer holding the bytes.
    int FixedBuffer(const std::string& bytes, int kind = eBuffer_Fixed) {
        const int id = Buffer_Create(static_cast<int>(bytes.size()), kind, 1);
        std::copy(bytes.begin(), bytes.end(), Buffer_Get(id)->GetData());
        return id;
    }

private:
    std::optional<BuiltinReports> reports_;
};
