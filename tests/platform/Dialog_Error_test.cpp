// The error dialog's buttons: Copy and Clear keep it open, Abort and Ignore end it, and a box
// that cannot be shown leaves the text on stderr.
#include "platform/Dialog_Error.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// One opening of the box. The text is copied, so it can be compared after the dialog has returned.
struct Shown {
    std::string text;
    std::vector<int> buttons;
};
std::vector<Shown> s_shown;
std::deque<int> s_choices;
std::vector<std::string> s_clipboard;

// Stands in for the real box: it records what was offered and answers with the next scripted
// choice. A test must supply one choice for each opening, since front() on an empty deque is
// undefined.
int ScriptedBox(const char* title, const char* text, const int* ids, const char* const*, int count) {
    EXPECT_STREQ(title, "Code Error");
    s_shown.push_back({text, std::vector<int>(ids, ids + count)});
    const int choice = s_choices.front();
    s_choices.pop_front();
    return choice;
}

class ErrorDialog : public ::testing::Test {
protected:
    void SetUp() override {
        s_shown.clear();
        s_clipboard.clear();
        // The lambda captures nothing, so it can be passed as a plain function pointer; it reaches
        // the clipboard list through static storage.
        ErrorDialog_SetBox(&ScriptedBox, [](const char* text) { s_clipboard.emplace_back(text); });
    }
    void TearDown() override { ErrorDialog_SetBox(nullptr, nullptr); }
};

// Four choices make four openings. The first Copy stores the report, Clear reduces the text to a
// single space, the second Copy adds nothing, and Ignore ends the dialog with 0.
TEST_F(ErrorDialog, CopyAndClearKeepTheDialogOpen) {
    s_choices = {ERROR_DIALOG_COPY, ERROR_DIALOG_CLEAR, ERROR_DIALOG_COPY, ERROR_DIALOG_IGNORE};
    EXPECT_EQ(ErrorDialog_Show("the report", true), 0);
    ASSERT_EQ(s_shown.size(), 4u);
    EXPECT_EQ(s_shown[0].text, "the report");
    EXPECT_EQ(s_shown[0].buttons,
              (std::vector<int>{ERROR_DIALOG_ABORT, ERROR_DIALOG_IGNORE, ERROR_DIALOG_COPY, ERROR_DIALOG_CLEAR}));
    EXPECT_EQ(s_shown[2].text, " ") << "cleared";
    EXPECT_EQ(s_clipboard, std::vector<std::string>{"the report"}) << "after Clear, Copy does nothing";
}

TEST_F(ErrorDialog, WithoutIgnoreOnlyAbortCopyAndClearAreOffered) {
    s_choices = {ERROR_DIALOG_ABORT};
    EXPECT_TRUE(ErrorDialog_ShowReport("fatal", false));
    ASSERT_EQ(s_shown.size(), 1u);
    EXPECT_EQ(s_shown[0].buttons, (std::vector<int>{ERROR_DIALOG_ABORT, ERROR_DIALOG_COPY, ERROR_DIALOG_CLEAR}));
}

TEST_F(ErrorDialog, ABoxThatCannotBeShownWritesTheTextOnStderr) {
    // A single choice is enough because the dialog does not try the box again after -1.
    s_choices = {-1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ErrorDialog_Show("no display here", true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no display here\n");
}

} // namespace
