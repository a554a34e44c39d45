// The external library built-ins against the test library: what external_define checks before
// binding, the fixed-arity forms, external_call's ids and counts, and external_free.
#include "Builtin_Platform_TestSupport.h"

#include "platform/External_TestFolders.h"

namespace {

// Fixture for the external built-ins: it runs the base ExternalFolders setup and then
// InstallInGame before each test, and it captures console output so that tests can check the error
// text.
class ExternalBuiltins : public ExternalFolders {
protected:
    void SetUp() override {
        ExternalFolders::SetUp();
        InstallInGame();
    }
    // external_define(library, name, call type 0, result kind, n, kinds...)
    double Define(const char* name, int32_t resultKind, std::vector<int32_t> kinds, int32_t count) {
        // Argument order is library, name, call type 0, result kind, count, then one kind per
        // argument. The count is passed apart from the kinds, so a case can make them disagree,
        // e.g. count 2 with only one kind given.
        std::vector<RValue> args = {S(kTestLibrary), S(name), N(0), N(resultKind), N(count)};
        for (int32_t kind : kinds) args.push_back(N(kind));
        return CallNumber("external_define", std::move(args));
    }
    // Substring search, so a captured error only has to contain the given text, not equal it.
    bool Reported(const char* text) const { return console.error.text.find(text) != std::string::npos; }
    ConsoleCapture console;
};

TEST_F(ExternalBuiltins, ExternalDefineChecksItsArgumentsBeforeBinding) {
    struct Case {
        const char* name;
        std::vector<int32_t> kinds;
        int32_t count;
        const char* report;
    } cases[] = {
        {"Add4", {0}, 2, "Wrong number of arguments to external_define()"}, // one kind missing
        {"Add4", {0, 0, 0}, 2, "Wrong number of arguments to external_define()"},
        {"Five", {0, 0, 1, 0, 0}, 5, "DLL functions with more than 4 arguments cannot have string arguments"},
        {"Sum16", std::vector<int32_t>(17, 0), 17, "DLL functions can have at most 16 arguments"},
        {"NoSuchExport", {0}, 1, "Error defining an external function."},
    };
    // The captured text is cleared for each case, so a report left by an earlier case cannot
    // satisfy a later one.
    for (const Case& c : cases) {
        console.error.text.clear();
        EXPECT_EQ(Define(c.name, 0, c.kinds, c.count), -1) << c.name;
        EXPECT_TRUE(Reported(c.report)) << c.name << ": " << console.error.text;
    }
    console.error.text.clear();
    // Only four arguments, with no count at all, is reported like any other wrong argument number.
    EXPECT_EQ(CallNumber("external_define", {S(kTestLibrary), S("Zero"), N(0), N(0)}), -1);
    EXPECT_TRUE(Reported("Wrong number of arguments to external_define()"));
    // After all the refused defines the count is still 0, so none of them left a binding behind.
    EXPECT_EQ(External_Count(), 0);

    // Five number kinds are accepted; the limit on more than 4 arguments applies only when one of
    // them is a text kind (1), as in the refused case above.
    const double five = Define("Five", 0, {0, 0, 0, 0, 0}, 5);
    ASSERT_GE(five, 0);
    EXPECT_EQ(CallNumber("external_call", {N(five), N(1), N(2), N(3), N(4), N(5)}), 54321);
    // Kind 1 is a text, anything else a number; result kind 1 is a text.
    const double join = Define("Join", 1, {1, 1}, 2);
    EXPECT_EQ(CallText("external_call", {N(join), S("x"), S("y")}), "x+y");
}

// For external_define0 to external_define4, the library and name come first, then one kind per
// argument, then the result kind last. Length takes a text and gives a number (4 for "four"); Join
// takes two texts and gives a text.
TEST_F(ExternalBuiltins, TheFixedArityFormsBindTheirCount) {
    const double zero = CallNumber("external_define0", {S(kTestLibrary), S("Zero"), N(0)});
    const double length = CallNumber("external_define1", {S(kTestLibrary), S("Length"), N(1), N(0)});
    const double join = CallNumber("external_define2", {S(kTestLibrary), S("Join"), N(1), N(1), N(1)});
    const double add4 = CallNumber("external_define4", {S(kTestLibrary), S("Add4"), N(0), N(0), N(0), N(0), N(0)});
    // Five reals from three arguments.
    const double five = CallNumber("external_define5", {S(kTestLibrary), S("Five"), N(0)});
    // Every define above gave a usable id of 0 or more.
    for (double id : {zero, length, join, add4, five}) EXPECT_GE(id, 0);

    EXPECT_EQ(CallNumber("external_call0", {N(zero)}), 42);
    EXPECT_EQ(CallNumber("external_call1", {N(length), S("four")}), 4);
    EXPECT_EQ(CallText("external_call2", {N(join), S("a"), S("b")}), "a+b");
    EXPECT_EQ(CallNumber("external_call4", {N(add4), N(1), N(2), N(3), N(4)}), 10);
    EXPECT_EQ(CallNumber("external_call5", {N(five), N(1), N(1), N(1), N(1), N(1)}), 11111);
    // A count other than the defined one calls nothing.
    EXPECT_EQ(CallNumber("external_call3", {N(add4), N(1), N(2), N(3)}), 0);
    // Too few arguments for the form: nothing is read past them.
    EXPECT_EQ(CallNumber("external_call4", {N(add4), N(1)}), 0);
    // external_define2 with only the library and the name fails with -1.
    EXPECT_EQ(CallNumber("external_define2", {S(kTestLibrary), S("Join")}), -1);

    console.error.text.clear();
    // Refused with the same report that NoSuchExport gave in the first test.
    EXPECT_EQ(CallNumber("external_define3", {S(kTestLibrary), S("Nothing"), N(0), N(0), N(0), N(0)}), -1);
    EXPECT_TRUE(Reported("Error defining an external function."));
}

// Ids checked against a bound Add4. A negative id (-3 or -1) gives -1 from external_call, while an
// unused id such as 99 gives 0. With a matching id and four arguments the call returns 10.
TEST_F(ExternalBuiltins, ExternalCallIdsAndCounts) {
    const double add4 = CallNumber("external_define4", {S(kTestLibrary), S("Add4"), N(0), N(0), N(0), N(0), N(0)});
    EXPECT_EQ(CallNumber("external_call", {N(-3)}), -1);
    EXPECT_EQ(CallNumber("external_call", {N(-1), N(1), N(2), N(3), N(4)}), -1);
    EXPECT_EQ(CallNumber("external_call2", {N(99), N(1), N(2)}), 0);
    EXPECT_EQ(CallNumber("external_call", {N(add4), N(1), N(2), N(3), N(4)}), 10);
    // Seventeen arguments are more than the sixteen allowed and more than the four bound, so the
    // call gives 0.
    std::vector<RValue> seventeen = {N(add4)};
    for (int i = 0; i < 17; ++i) seventeen.push_back(N(1));
    EXPECT_EQ(CallNumber("external_call", std::move(seventeen)), 0);
    // "-ext": every call gives 0.
    External_SetCallsDisabled(true);
    EXPECT_EQ(CallNumber("external_call", {N(add4), N(1), N(2), N(3), N(4)}), 0);
    EXPECT_EQ(CallNumber("external_call4", {N(add4), N(1), N(2), N(3), N(4)}), 0);
    // The switch is global, so it is turned back off for the tests that run after this one.
    External_SetCallsDisabled(false);
}

// Neither a bare external_free nor freeing another library's name touches the test library: Zero
// still gives 42. Only freeing kTestLibrary makes both of its ids give 0.
TEST_F(ExternalBuiltins, AfterExternalFreeTheLibrarysFunctionsGiveZero) {
    const double add4 = CallNumber("external_define4", {S(kTestLibrary), S("Add4"), N(0), N(0), N(0), N(0), N(0)});
    const double zero = CallNumber("external_define0", {S(kTestLibrary), S("Zero"), N(0)});
    CallPlatform("external_free");
    CallPlatform("external_free", {S("libother.so")});
    EXPECT_EQ(CallNumber("external_call0", {N(zero)}), 42);
    CallPlatform("external_free", {S(kTestLibrary)});
    EXPECT_EQ(CallNumber("external_call0", {N(zero)}), 0);
    EXPECT_EQ(CallNumber("external_call", {N(add4), N(1), N(2), N(3), N(4)}), 0);
}

} // namespace
