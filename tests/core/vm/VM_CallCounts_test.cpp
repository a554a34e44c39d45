// Argument counts of built-in calls from bytecode: the call's own count reaches the built-in,
// whatever count it was registered with; the positions a short call did not give read as
// undefined, never as the items below the call on the value stack; extra arguments pass through.
#include "core/vm/VM_CallProbe.h"
#include "core/vm/VM_TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace vm_test;

namespace {

class CallCounts : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        call_probe::Seen().clear();
        AddBuiltin("probe3", &call_probe::Probe<3>, 3);
        // Wider than the arguments a call keeps on the native stack.
        AddBuiltin("probe40", &call_probe::Probe<40>, 40);
        AddBuiltin("probe_any", &call_probe::Probe<0>, FUNCTION_ANY_ARGS);
    }
};

// A string item under the call, then name(1, 2, ..., count); the call's result is dropped and
// the item under it returned, so a call that disturbed the stack shows in the result.
std::string CallCounts_Program(const std::string& name, int count) {
    std::string text = "push.s \"below\"\nconv.s.v\n";
    for (int i = count; i >= 1; --i) text += "push.d " + std::to_string(i) + "\nconv.d.v\n";
    return text + "call.i " + name + " " + std::to_string(count) + "\npopz.v\nret.v\n";
}

} // namespace

TEST_F(CallCounts, EveryCountReachesTheBuiltInAndMissingPositionsAreUndefined) {
    const struct {
        const char* builtin;
        int registered;
        int given;
    } cases[] = {
        {"probe3", 3, 0},   {"probe3", 3, 1},    {"probe3", 3, 2},    {"probe3", 3, 3},    {"probe3", 3, 5},
        {"probe40", 40, 1}, {"probe40", 40, 39}, {"probe40", 40, 41}, {"probe_any", 0, 0}, {"probe_any", 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + " with " + std::to_string(c.given));
        call_probe::Seen().clear();
        Held result(RunText(CallCounts_Program(c.builtin, c.given)));
        EXPECT_EQ(Error(), "");
        EXPECT_EQ(call_probe::Seen(), call_probe::Expected(c.given, c.registered));
        EXPECT_EQ(TextOf(result.v), "below");
    }
}

TEST_F(CallCounts, AShortCallsResultIsUsedLikeAnyOther) {
    // 10 + probe3(7): the result (the count 1) lands where the call's argument lay.
    Held result(RunText(R"(
        push.d 10
        conv.d.v
        push.d 7
        conv.d.v
        call.i probe3 1
        add.v.v
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(call_probe::Seen(), "argc=1 [7,undefined,undefined]");
    EXPECT_EQ(result.v.real, 11);
}
