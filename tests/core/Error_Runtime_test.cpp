// The runtime-error routine: formatting, the replaceable reporter and the default one.
#include "core/Error_Runtime.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Sends errors through a replaceable reporter and checks the formatted text it receives, then
// checks the default reporter's log. The reporter is global, so a test puts the previous one back.
std::string s_received;
int s_calls = 0;
void Capture(const char* message) {
    s_received = message;
    ++s_calls;
}

} // namespace

TEST(ErrorRuntime, FormatsAndHandsTheMessageToTheReporter) {
    s_calls = 0;
    ErrorReporter previous = Error_SetReporter(&Capture);
    Error_Runtime("first index out of bounds request %d maximum size is %d", 4, 2);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(s_received, "first index out of bounds request 4 maximum size is 2");
    // Setting a reporter returns the one it replaces, so this line both checks and restores.
    EXPECT_EQ(Error_SetReporter(previous), &Capture);
}

TEST(ErrorRuntime, MessagesAreCutAt1024Bytes) {
    ErrorReporter previous = Error_SetReporter(&Capture);
    std::string longText(5000, 'y');
    Error_Runtime("%s", longText.c_str());
    // One byte of the limit goes to the terminator, so 5000 characters are cut to the limit less
    // one.
    EXPECT_EQ(s_received.size(), ERROR_MESSAGE_MAX - 1);
    Error_SetReporter(previous);
}

TEST(ErrorRuntime, DefaultReporterLogsAndKeepsTheMessage) {
    ConsoleCapture console;
    // Null selects the default.
    ErrorReporter previous = Error_SetReporter(nullptr); // the default
    Error_Runtime("unable to add a number to string");
    Error_SetReporter(previous);
    EXPECT_STREQ(Error_LastMessage(), "unable to add a number to string");
    EXPECT_NE(console.error.text.find("FATAL ERROR"), std::string::npos);
    EXPECT_NE(console.error.text.find("unable to add a number to string\n"), std::string::npos);
}
