// The Windows 8 and push-notification stubs: fixed results, their lines, arguments not read.
#include "builtins/Builtin_Stubs.h"
#include "builtins/Builtin_TestSupport.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

namespace {

// All 33 rows must be bound to the Windows 8 stub and answer 0 whatever texts are passed. Each row
// gets a fresh ConsoleCapture, so its debug output must be exactly one line.
TEST(StubFamilies, EveryWindows8NameGivesZeroAndOneLine) {
    const BuiltinImplList list = Win8_Builtins();
    ASSERT_EQ(list.count, 33u);
    for (size_t i = 0; i < list.count; ++i) {
        ConsoleCapture console;
        EXPECT_EQ(list.rows[i].function, &Builtin_Windows8Stub) << list.rows[i].name;
        EXPECT_EQ(CallReal(list, list.rows[i].name, {Text("a"), Text("b"), Text("c")}), 0);
        EXPECT_EQ(console.debug.text, "Windows8 functionality not supported\n") << list.rows[i].name;
    }
}

// Only push_local_notification prints a line. The other three answer -1 and print nothing.
TEST(StubFamilies, PushNotificationsAreNotSupported) {
    const struct {
        const char* name;
        double result;
        const char* line;
    } cases[] = {
        {"push_local_notification", 0, "Push notification functionality not supported on this platform\n"},
        {"push_get_first_local_notification", -1, ""},
        {"push_get_next_local_notification", -1, ""},
        {"push_cancel_local_notification", -1, ""},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        // An array argument would be a type error if it were read.
        EXPECT_EQ(CallReal(Push_Builtins(), c.name, {make_array()}), c.result) << c.name;
        EXPECT_EQ(console.debug.text, c.line) << c.name;
    }
}

} // namespace
