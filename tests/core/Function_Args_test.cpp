// The argument getters: every accepted conversion, and the exact message and default of
// every refused kind, named after the running built-in.
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_Model.h"
#include "core/Value_TestSupport.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
// Runs argument getters over values of many kinds and compares both the result and the reported
// message. A table row pairs a getter with a function that makes its value; Read turns the
// different result types into one double, so a single loop can check them. The messages take their
// name from the global current built-in, which the fixture points at its own record. Further tests
// cover the string getter, nested built-ins and the replaceable number conversion.
enum class Getter { PtrOrInt, Bool, Int32, Uint32, Int64, Real, Float };
const char* GetterName(Getter g) {
    switch (g) {
    case Getter::PtrOrInt:
        return "ZOGetPtrOrInt";
    case Getter::Bool:
        return "ZOGetBool";
    case Getter::Int32:
        return "ZOGetInt32";
    case Getter::Uint32:
        return "ZOGetUint32";
    case Getter::Int64:
        return "ZOGetInt64";
    case Getter::Real:
        return "ZOGetReal";
    case Getter::Float:
        return "ZOGetFloat";
    }
    // Reached only for a value outside the enum.
    return "";
}

// The getter's result as a double (exact for every expected value below).
double Read(Getter g, const RValue* args, int index) {
    switch (g) {
    case Getter::PtrOrInt:
        return static_cast<double>(ZOGetPtrOrInt(args, index));
    case Getter::Bool:
        return ZOGetBool(args, index) ? 1 : 0;
    case Getter::Int32:
        return ZOGetInt32(args, index);
    case Getter::Uint32:
        return ZOGetUint32(args, index);
    case Getter::Int64:
        return static_cast<double>(ZOGetInt64(args, index));
    case Getter::Real:
        return ZOGetReal(args, index);
    case Getter::Float:
        return ZOGetFloat(args, index);
    }
    return 0;
}

// Makes a value that keeps the bool kind but carries an unusual number, such as 2 or NaN, which
// make_bool(true) alone would not give.
RValue BoolOf(double raw) {
    RValue v = make_bool(true);
    v.real = raw;
    return v;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Case {
    Getter getter;
    // A function rather than a value, so the loop makes the value when it needs it and frees it in
    // the same pass.
    RValue (*make)();
    double expected;     // NaN: the result must be NaN
    const char* message; // "" when the getter must not report
};

// Gives the getters a running built-in to name. The global pointer refers to a member of the
// fixture, so TearDown must put the old one back before the fixture is destroyed.
class ArgumentGetters : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(record_.name, sizeof record_.name, "%s", "draw_sprite");
        previous_ = g_pCurrentBuiltin;
        g_pCurrentBuiltin = &record_;
    }
    void TearDown() override { g_pCurrentBuiltin = previous_; }
    RFunction record_{};
    const RFunction* previous_ = nullptr;
};
} // namespace

TEST_F(ArgumentGetters, ConvertOrReportWithTheirExactMessages) {
    // Reals are cut toward zero, so -7.9 gives -7. Wide integers keep their low 32 bits:
    // 0x100000005 gives 5 and 0x1FFFFFFFF gives -1, while as unsigned a real -1 gives 4294967295.
    // For the bool getter a number must exceed 0.5, so 0.5 and -1 are false, but a value of bool
    // kind is true for 2 and even NaN. Text that is no number gives 0 as an int32 but NaN as a
    // real, in both cases without a message; the float getter refuses text outright.
    const Case cases[] = {
        // ZOGetPtrOrInt
        {Getter::PtrOrInt, [] { return make_real(-7.9); }, -7, ""},
        {Getter::PtrOrInt, [] { return make_int32(-3); }, -3, ""},
        {Getter::PtrOrInt, [] { return make_int64(0x100000005LL); }, 5, ""},
        {Getter::PtrOrInt, [] { return make_ptr(reinterpret_cast<void*>(0x1234)); }, 0x1234, ""},
        {Getter::PtrOrInt, [] { return make_bool(true); }, -1,
         "draw_sprite argument 2 incorrect type (bool) expecting a Number or Pointer"},
        {Getter::PtrOrInt, [] { return make_string("1"); }, -1,
         "draw_sprite argument 2 incorrect type (string) expecting a Number or Pointer"},
        // ZOGetBool
        {Getter::Bool, [] { return make_real(0.5); }, 0, ""},
        {Getter::Bool, [] { return make_real(0.51); }, 1, ""},
        {Getter::Bool, [] { return make_int32(1); }, 1, ""},
        {Getter::Bool, [] { return make_int32(-1); }, 0, ""},
        {Getter::Bool, [] { return make_int64(0); }, 0, ""},
        {Getter::Bool, [] { return BoolOf(2); }, 1, ""},
        {Getter::Bool, [] { return BoolOf(kNaN); }, 1, ""},
        {Getter::Bool, [] { return BoolOf(0); }, 0, ""},
        {Getter::Bool, [] { return make_string("1"); }, 0,
         "draw_sprite argument 2 incorrect type (string) expecting a Number (ZOGB)"},
        {Getter::Bool, [] { return make_undefined(); }, 0,
         "draw_sprite argument 2 incorrect type (undefined) expecting a Number (ZOGB)"},
        // ZOGetInt32
        {Getter::Int32, [] { return make_real(kNaN); }, 0, ""},
        {Getter::Int32, [] { return make_real(kInf); }, 0, ""},
        {Getter::Int32, [] { return make_real(-2.9); }, -2, ""},
        {Getter::Int32, [] { return BoolOf(1); }, 1, ""},
        {Getter::Int32, [] { return make_string("12"); }, 12, ""},
        {Getter::Int32, [] { return make_string("twelve"); }, 0, ""},
        {Getter::Int32, [] { return make_int64(0x1FFFFFFFFLL); }, -1, ""},
        {Getter::Int32, [] { return make_array(); }, 0,
         "draw_sprite argument 2 incorrect type (array) expecting a Number (ZOGI32)"},
        {Getter::Int32, [] { return make_ptr(nullptr); }, 0,
         "draw_sprite argument 2 incorrect type (ptr) expecting a Number (ZOGI32)"},
        // ZOGetUint32
        {Getter::Uint32, [] { return make_real(-1); }, 4294967295.0, ""},
        {Getter::Uint32, [] { return make_real(4294967296.0 + 3); }, 3, ""},
        {Getter::Uint32, [] { return make_real(kNaN); }, 0, ""},
        {Getter::Uint32, [] { return make_undefined(); }, 0,
         "draw_sprite argument 2 incorrect type (undefined) expecting a Number (ZOGU32)"},
        // ZOGetInt64
        {Getter::Int64, [] { return make_real(-kInf); }, 0, ""},
        {Getter::Int64, [] { return make_real(8589934592.5); }, 8589934592.0, ""},
        {Getter::Int64, [] { return make_int32(-5); }, -5, ""},
        {Getter::Int64, [] { return make_string(" 40 "); }, 40, ""},
        {Getter::Int64, [] { return make_null(); }, 0,
         "draw_sprite argument 2 incorrect type (null) expecting a Number"},
        // ZOGetReal
        {Getter::Real, [] { return make_real(kNaN); }, 0, ""},
        {Getter::Real, [] { return make_real(2.25); }, 2.25, ""},
        {Getter::Real, [] { return make_int64(-9); }, -9, ""},
        {Getter::Real, [] { return make_string("1.5"); }, 1.5, ""},
        {Getter::Real, [] { return make_string("x"); }, kNaN, ""},
        {Getter::Real, [] { return make_array(); }, 0,
         "draw_sprite argument 2 incorrect type (array) expecting a Number (ZOGR)"},
        // ZOGetFloat
        {Getter::Float, [] { return make_real(0.1); }, static_cast<double>(0.1f), ""},
        {Getter::Float, [] { return make_real(kInf); }, 0, ""},
        {Getter::Float, [] { return make_int32(3); }, 3, ""},
        {Getter::Float, [] { return make_string("3"); }, 0,
         "draw_sprite argument 2 incorrect type (string) expecting a Number (ZOGF)"},
    };
    // Collects the reported messages; Only() is empty when nothing was reported, which is what
    // rows with an empty message expect.
    ErrorCapture errors;
    for (const Case& c : cases) {
        // Drops the message of the row before, which would otherwise count against this one.
        errors.Clear();
        // The tested value sits at index 1 and the messages say "argument 2", because they count
        // from one.
        RValue args[2] = {make_real(0), c.make()};
        double got = Read(c.getter, args, 1);
        // The rows share the same check lines, so a failure needs this text to tell which row it
        // came from.
        std::string where = std::string(GetterName(c.getter)) + " case expecting " + std::to_string(c.expected);
        // NaN never equals itself, so EXPECT_EQ could not accept an expected NaN.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << where;
        else
            EXPECT_EQ(got, c.expected) << where;
        EXPECT_EQ(errors.Only(), c.message) << where;
        // The values are freed here on each pass, since some rows make strings or arrays.
        RValue_Free(args[0]);
        RValue_Free(args[1]);
    }
}

TEST_F(ArgumentGetters, StringGetterGivesTheTextOrNull) {
    ErrorCapture errors;
    // An object value holding null gives a null text without complaint, while a number gives null
    // and a message.
    RValue args[3] = {make_string("hello"), make_object_value(VALUE_OBJECT, nullptr), make_real(4)};
    EXPECT_STREQ(ZOGetString(args, 0), "hello");
    EXPECT_EQ(ZOGetString(args, 1), nullptr);
    // Checked before the refused call, so that the message found afterwards can only come from
    // that call.
    EXPECT_EQ(errors.Only(), "");
    EXPECT_EQ(ZOGetString(args, 2), nullptr);
    EXPECT_EQ(errors.Only(), "draw_sprite argument 3 incorrect type (number) expecting a String (ZOGS)");
    for (RValue& v : args) RValue_Free(v);
}

TEST_F(ArgumentGetters, MessagesNameTheInnermostRunningBuiltin) {
    ErrorCapture errors;
    RFunction inner{};
    std::snprintf(inner.name, sizeof inner.name, "%s", "ds_grid_get");
    RValue args[1] = {make_undefined()};
    {
        // Makes the inner record current until the closing brace, after which the fixture's record
        // is named again.
        CurrentBuiltinScope running(&inner);
        ZOGetReal(args, 0);
    }
    ZOGetReal(args, 0);
    // Stops the test here on a wrong count, because the next lines index the list.
    ASSERT_EQ(errors.Messages().size(), 2u);
    EXPECT_EQ(errors.Messages()[0], "ds_grid_get argument 1 incorrect type (undefined) expecting a Number (ZOGR)");
    EXPECT_EQ(errors.Messages()[1], "draw_sprite argument 1 incorrect type (undefined) expecting a Number (ZOGR)");
}

TEST_F(ArgumentGetters, ToNumberOfTheScriptObjectLibraryIsUsedOnceInstalled) {
    // The hook answers 77 whatever it is given, so a 77 below proves that the text went through it
    // and not through the built-in parsing.
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.scriptObjects.toNumber = [](const RValue&) { return 77.0; }; });
    RValue args[1] = {make_string("ignored")};
    EXPECT_EQ(ZOGetInt32(args, 0), 77);
    EXPECT_EQ(ZOGetReal(args, 0), 77.0);
    // The hooks are global, so this also cleans up for later tests. Without the hook the same text
    // is parsed again and, being no number, gives 0.
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.scriptObjects.toNumber = nullptr; });
    EXPECT_EQ(ZOGetInt32(args, 0), 0);
    RValue_Free(args[0]);
}
