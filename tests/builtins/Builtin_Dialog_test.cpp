// Dialog built-ins over a scripted back end: the texts they show, what they return, the
// asynchronous dialog events with their maps, the file pickers' whitelists, and url_open.
#include "builtins/Builtin_Platform_Fixture.h"

#include "platform/Dialog_Backend.h"
#include "platform/Dialog_Input.h"
#include "platform/Platform_Hooks.h"
#include "support/Async_FakeMaps.h"
#include "world/Instance_Class.h"
#include "world/Variable_Global_BuiltIn.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace {

// The scripted player: each dialog takes the next answer; every call is recorded.
struct Script {
    std::deque<DialogAnswer> answers;
    std::deque<std::string> typed; // input answers; login: user then password
    std::vector<std::string> shown;
    std::string chosenPath;
};
// The back end's lambdas capture nothing, so the script they read and write has to be at file
// scope. SetUp replaces it before each test.
Script s_script;

DialogAnswer Next() {
    // Running out of answers stands for a box that cannot be shown, so a test that scripts none
    // exercises the fallbacks.
    if (s_script.answers.empty()) return DialogAnswer::Unavailable;
    const DialogAnswer answer = s_script.answers.front();
    s_script.answers.pop_front();
    return answer;
}

std::string TakeTyped() {
    // Missing input counts as an empty text, so a test need only script the texts it cares about.
    if (s_script.typed.empty()) return "";
    std::string text = s_script.typed.front();
    s_script.typed.pop_front();
    return text;
}

// The entries are, in order, message, question, input, login and file picker. The closing flag is
// false because these dialogs answer within the call, unlike the worker back end further down.
const DialogBackend kScripted = {
    [](const char* caption, const char* text) {
        s_script.shown.push_back(std::string("message|") + caption + "|" + text);
        return Next();
    },
    [](const char* caption, const char* text) {
        s_script.shown.push_back(std::string("question|") + caption + "|" + text);
        return Next();
    },
    [](const char* caption, const char* prompt, const char* defaultText, std::string* answer) {
        // A text is taken and written even when the answer is Cancel or Unavailable. Scripts must
        // therefore list one for every input box, and the built-in itself has to discard it.
        s_script.shown.push_back(std::string("input|") + caption + "|" + prompt + "|" + defaultText);
        *answer = TakeTyped();
        return Next();
    },
    [](const char* user, const char* password, std::string* userOut, std::string* passwordOut) {
        // Each login uses up two texts, the user name first, whatever its answer is.
        s_script.shown.push_back(std::string("login|") + user + "|" + password);
        *userOut = TakeTyped();
        *passwordOut = TakeTyped();
        return Next();
    },
    [](bool save, const char* filter, const char* name, const char* folder, const char* title, std::string* path) {
        s_script.shown.push_back(std::string(save ? "save|" : "open|") + (filter ? filter : "") + "|" +
                                 (name ? name : "") + "|" + (folder ? folder : "<none>") + "|" +
                                 (title ? title : "<none>"));
        *path = s_script.chosenPath;
        return Next();
    },
    false,
};

using Event = std::map<std::string, std::string>;
// One copied map per dialog event, in the order in which the events were raised.
std::vector<Event> s_events;

class DialogBuiltins : public PlatformBuiltins {
protected:
    // The base fixture comes first; then everything global is given a known start, including the
    // display name "Shooter", which the dialogs use as their caption. Requests and queue are reset
    // so that no dialog of an earlier test is delivered here.
    void SetUp() override {
        PlatformBuiltins::SetUp();
        s_script = Script{};
        s_events.clear();
        Dialog_SetBackend(&kScripted);
        Variable_GlobalState().display_name = "Shooter";
        Instance_SetVersion2Mode(false);
        maps_ = std::make_unique<async_test::FakeMaps>();
        Async_ResetRequests();
        DialogQueue_Reset();
    }
    void TearDown() override {
        // Requests and queue are cleared while the maps and the back end still exist, so nothing
        // pending is left to refer to them.
        Async_ResetRequests();
        DialogQueue_Reset();
        maps_.reset();
        Dialog_SetBackend(nullptr);
        Url_SetLauncher(nullptr);
        Variable_GlobalState().display_name.clear();
        PlatformBuiltins::TearDown();
    }
    // Runs the asynchronous stage; gives the events it raised (subtype 63 only).
    static int Stage() {
        return Async_ProcessRequests([](int32_t sub, int32_t map) {
            if (sub != ASYNC_EVENT_DIALOG) return;
            // The map is copied while its event is being raised, so the tests can examine it
            // whatever happens to the original afterwards. An unknown map number makes at() throw
            // instead of passing unnoticed.
            s_events.push_back(async_test::FakeMaps::Current()->maps.at(static_cast<size_t>(map)));
        });
    }
    std::unique_ptr<async_test::FakeMaps> maps_;
};

// Answers and typed texts are used up in call order: six answers for the six boxes, and three
// texts for the three inputs among them.
TEST_F(DialogBuiltins, ModalDialogsShowTheirTextsAndReturnTheAnswer) {
    s_script.answers = {DialogAnswer::Ok, DialogAnswer::Ok,     DialogAnswer::Cancel,
                        DialogAnswer::Ok, DialogAnswer::Cancel, DialogAnswer::Ok};
    s_script.typed = {"typed", "not kept", "12abc"};
    EXPECT_EQ(Number("show_message", {Num(0.5)}), 0);
    // The literal holds a#b\#c. A plain # becomes a carriage return, and \# stands for a # that is
    // to be shown.
    EXPECT_EQ(Number("show_question", {Str("a#b\\#c")}), 1);
    EXPECT_EQ(Number("show_question", {Num(12)}), 0);
    EXPECT_EQ(Text("get_string", {Str("Name?"), Num(3)}), "typed");
    // The back end did hand over "not kept", but a cancelled input returns an empty text, neither
    // what was typed nor the default "x".
    EXPECT_EQ(Text("get_string", {Str("Again?"), Str("x")}), "") << "cancelled";
    // The number is read from the start of the text, so "12abc" gives 12.
    EXPECT_EQ(Number("get_integer", {Str("Count?"), Num(0)}), 12);
    EXPECT_EQ(s_script.shown, (std::vector<std::string>{
                                  "message|Shooter|0.50",
                                  "question|Shooter|a\rb#c",
                                  "question|Shooter|12",
                                  "input|Shooter|Name?|3",
                                  "input|Shooter|Again?|x",
                                  "input|Shooter|Count?|0",
                              }));
    // Dialogs that cannot be shown: the question counts as Yes, the input as OK with the default.
    EXPECT_EQ(Number("show_question", {Str("q")}), 1);
    EXPECT_EQ(Text("get_string", {Str("p"), Str("default")}), "default");
    EXPECT_EQ(Number("get_integer", {Str("p"), Str("42")}), 42);
    EXPECT_TRUE(NoReports());
}

// The conversion of # to a line break depends on the game's version mode; here the text arrives
// unchanged.
TEST_F(DialogBuiltins, VersionTwoGamesKeepTheHashSign) {
    Instance_SetVersion2Mode(true);
    s_script.answers = {DialogAnswer::Ok};
    Call("show_message", {Str("a#b")});
    EXPECT_EQ(s_script.shown, std::vector<std::string>{"message|Shooter|a#b"});
    Instance_SetVersion2Mode(false);
}

TEST_F(DialogBuiltins, AsynchronousDialogsOpenOneAtATimeAndDeliverTheirMaps) {
    s_script.answers = {DialogAnswer::Ok, DialogAnswer::Cancel};
    s_script.typed = {"42", "ignored"};
    // The first dialog opens, and is answered, inside this call. Its event still waits for the
    // next asynchronous stage.
    const double first = Number("get_string_async", {Str("One?"), Str("d1")});
    const double second = Number("get_integer_async", {Str("Two?"), Str("d2")});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(s_script.shown.size(), 1u) << "the second dialog waits";
    // The count includes the first dialog, although it is already answered, because its event has
    // not been delivered.
    EXPECT_EQ(DialogQueue_Count(), 2);

    // Each stage delivers the finished dialog and then opens the next in the queue, so two dialogs
    // need two stages.
    EXPECT_EQ(Stage(), 1);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(
        s_events[0],
        (Event{{"id", std::to_string(static_cast<int>(first))}, {"result", "42"}, {"value", "42"}, {"status", "1"}}));
    EXPECT_EQ(s_script.shown.size(), 2u) << "the second dialog opened after the first event";
    EXPECT_EQ(Stage(), 1);
    ASSERT_EQ(s_events.size(), 2u);
    // Cancelling drops the typed "ignored": the result is empty, the value "0" and the status "0".
    EXPECT_EQ(
        s_events[1],
        (Event{{"id", std::to_string(static_cast<int>(second))}, {"result", ""}, {"value", "0"}, {"status", "0"}}));
    EXPECT_EQ(DialogQueue_Count(), 0);
    EXPECT_EQ(Stage(), 0);
}

TEST_F(DialogBuiltins, QuestionsMessagesAndLoginsHaveTheirOwnMaps) {
    s_script.answers = {DialogAnswer::Ok, DialogAnswer::Cancel, DialogAnswer::Ok,
                        DialogAnswer::Ok, DialogAnswer::Ok,     DialogAnswer::Cancel};
    // Only the three logins read from this list, a pair each: ab and cd, an empty name with pw,
    // and x with y.
    s_script.typed = {"ab", "cd", "", "pw", "x", "y"};
    std::vector<double> ids;
    ids.push_back(Number("show_question_async", {Str("Yes?")}));
    ids.push_back(Number("show_question_async", {Str("No?")}));
    ids.push_back(Number("show_message_async", {Str("Hello")}));
    ids.push_back(Number("get_login_async", {Str("user"), Str("secret")}));
    ids.push_back(Number("get_login_async", {Str(""), Str("")}));
    ids.push_back(Number("get_login_async", {Str("u"), Str("p")}));
    // One dialog is delivered per stage, so six stages should do. The limit of ten turns a stuck
    // queue into a failure instead of an endless loop.
    for (int stage = 0; stage < 10 && s_events.size() < ids.size(); ++stage) Stage();
    ASSERT_EQ(s_events.size(), ids.size());
    const auto id = [&](size_t i) { return std::to_string(static_cast<int>(ids[i])); };
    EXPECT_EQ(s_events[0], (Event{{"id", id(0)}, {"result", "1"}, {"value", "1"}, {"status", "1"}}));
    EXPECT_EQ(s_events[1], (Event{{"id", id(1)}, {"result", ""}, {"value", "0"}, {"status", "0"}}));
    EXPECT_EQ(s_events[2], (Event{{"id", id(2)}, {"status", "1"}}));
    // A login confirmed with both texts has status 3. An empty user name gives 0 even though OK
    // was pressed and the password is still passed on, and a cancelled login passes on neither x
    // nor y.
    EXPECT_EQ(s_events[3], (Event{{"id", id(3)}, {"username", "ab"}, {"password", "cd"}, {"status", "3"}}));
    EXPECT_EQ(s_events[4], (Event{{"id", id(4)}, {"username", ""}, {"password", "pw"}, {"status", "0"}}));
    EXPECT_EQ(s_events[5], (Event{{"id", id(5)}, {"username", ""}, {"password", ""}, {"status", "0"}}));
    EXPECT_EQ(s_script.shown[3], "login|user|secret");
}

TEST_F(DialogBuiltins, ADialogThatCannotBeShownAnswersAsCancelledAndTheQueueMovesOn) {
    s_script.answers = {DialogAnswer::Unavailable, DialogAnswer::Ok};
    // The box that cannot be shown takes a text too, so the empty one is for it and "next" reaches
    // the second dialog.
    s_script.typed = {"", "next"};
    Number("get_string_async", {Str("p"), Str("d")});
    const double second = Number("get_string_async", {Str("p2"), Str("d2")});
    Stage();
    Stage();
    ASSERT_EQ(s_events.size(), 2u);
    // This differs from the modal get_string, which treats a box that cannot be shown as OK and
    // returns the default.
    EXPECT_EQ(s_events[0].at("status"), "0");
    EXPECT_EQ(s_events[1].at("id"), std::to_string(static_cast<int>(second)));
    EXPECT_EQ(s_events[1].at("result"), "next");
}

// Every box that cannot be shown leaves its caption and text on stderr, the asynchronous ones as
// they open; a login's user name and password are never written.
TEST_F(DialogBuiltins, BoxesThatCannotBeShownLeaveTheirTextOnStderr) {
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* onStderr;
    };
    // No answers are scripted, so every box is unavailable. The expected texts hold the caption
    // and the prompt after # conversion; defaults such as "anon" do not appear.
    const Case cases[] = {
        {"show_message", {Str("a#b")}, "Shooter\na\rb\n"},
        {"show_question", {Num(12)}, "Shooter\n12\n"},
        {"get_string", {Str("Name?"), Str("anon")}, "Shooter\nName?\n"},
        {"get_integer", {Str("Count?"), Num(3)}, "Shooter\nCount?\n"},
        {"show_message_async", {Str("later")}, "Shooter\nlater\n"},
        {"show_question_async", {Str("sure?")}, "Shooter\nsure?\n"},
        {"get_string_async", {Str("Who?"), Str("me")}, "Shooter\nWho?\n"},
        {"get_login_async", {Str("user"), Str("secret")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        testing::internal::CaptureStderr();
        Call(c.builtin, c.args);
        // Delivers the event of an asynchronous case and empties the queue, so that the next
        // case's box opens within its own call and its text lands in the right capture.
        Stage();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.onStderr);
    }
    EXPECT_EQ(s_script.shown.size(), 8u) << "each box was asked for";
}

// A back end that runs on a worker thread: the game goes on while the dialog is open.
std::mutex s_release;
std::condition_variable s_released;
// Shared by the test and the worker thread, and guarded by s_release while a dialog is open.
bool s_mayAnswer = false;

// Only the input box is filled in, as it is the one this back end is used for. The flag at the end
// is true, which has the dialog run off the game's thread; otherwise the wait below would block
// the game itself.
const DialogBackend kWorker = {
    nullptr,
    nullptr,
    [](const char*, const char*, const char*, std::string* answer) {
        std::unique_lock<std::mutex> guard(s_release);
        // The condition is checked before waiting and after each wake-up, so an early notification
        // is not lost and a spurious one does no harm.
        s_released.wait(guard, [] { return s_mayAnswer; });
        *answer = "from the worker";
        return DialogAnswer::Ok;
    },
    nullptr,
    nullptr,
    true,
};

TEST_F(DialogBuiltins, AWorkerThreadDialogLetsTheGameRunUntilItIsAnswered) {
    Dialog_SetBackend(&kWorker);
    // Cleared before the dialog opens, so the worker finds it false and waits.
    s_mayAnswer = false;
    const double id = Number("get_string_async", {Str("p"), Str("d")});
    EXPECT_EQ(Stage(), 0) << "not answered yet";
    EXPECT_EQ(Stage(), 0);
    {
        // Setting the flag under the mutex keeps the change from falling between the worker's
        // check and its wait, where the notification would be missed.
        std::lock_guard<std::mutex> guard(s_release);
        s_mayAnswer = true;
    }
    s_released.notify_all();
    // Notifying only lets the worker continue. Without this wait the stage could run before the
    // answer is in and deliver nothing.
    DialogQueue_WaitForOpenDialog();
    EXPECT_EQ(Stage(), 1);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].at("id"), std::to_string(static_cast<int>(id)));
    EXPECT_EQ(s_events[0].at("result"), "from the worker");
}

TEST_F(DialogBuiltins, FilePickersWhitelistTheChosenPath) {
    const std::string outside = root + "/elsewhere/export.sav";
    s_script.chosenPath = outside;
    s_script.answers = {DialogAnswer::Ok, DialogAnswer::Cancel, DialogAnswer::Ok};
    EXPECT_EQ(Text("get_save_filename", {Str("Saves|*.sav"), Str("export")}), outside);
    // Picking a file to save admits that path, outside the game's own folders, for writing. The
    // lookup for reading still gives an empty path.
    EXPECT_EQ(LoadSave_SavePath(outside.c_str()), outside);
    EXPECT_EQ(LoadSave_BundlePath(outside.c_str()), "") << "a save pick opens no reading";
    EXPECT_EQ(Text("get_open_filename_ext", {Str(""), Str("x"), Str("/start"), Str("Pick")}), "");
    s_script.chosenPath = root + "/elsewhere/typed";
    // The first pattern of the filter decides: "*.txt" turns "typed" into "typed.txt", whereas
    // export.sav above kept its own extension.
    EXPECT_EQ(Text("get_save_filename_ext", {Str("Text files|*.txt|All|*.*"), Str("n"), Str("/f"), Str("T")}),
              root + "/elsewhere/typed.txt")
        << "the filter's extension is added to a name typed without one";
    // The short forms pass no folder and no title, while the _ext forms pass on those of the
    // caller.
    EXPECT_EQ(s_script.shown, (std::vector<std::string>{"save|Saves|*.sav|export|<none>|<none>", "open||x|/start|Pick",
                                                        "save|Text files|*.txt|All|*.*|n|/f|T"}));
    EXPECT_EQ(Dialog_DefaultExtension("Text files|*.txt|All files|*.*"), "txt");
    EXPECT_EQ(Dialog_DefaultExtension("Anything"), "");
}

// These built-ins never reach the back end. Each returns a constant and writes one debug line,
// compared here letter for letter.
TEST_F(DialogBuiltins, NotOfferedBuiltinsLogTheirLineAndGiveTheirFixedResult) {
    EXPECT_EQ(Number("show_message_ext", {Str("t"), Str("a"), Str("b"), Str("c")}), 1);
    EXPECT_EQ(Number("show_menu", {Str("m"), Num(0)}), 0);
    EXPECT_EQ(Text("get_directory", {Str("d")}), "");
    EXPECT_TRUE(NoResult("message_alpha", {Num(0.5)}));
    EXPECT_EQ(DebugText(), "show_message_ext(str,but1,but2,but3) not impleneted\n"
                           "show_menu(str,default) not implemented.\n"
                           "get_directory(dname) not implemented.\n"
                           "message_alpha(alpha) not impleneted\n");
    EXPECT_TRUE(s_script.shown.empty());
    // The caller's own text becomes the report, with nothing added.
    Call("show_error", {Str("custom problem"), Num(0)});
    EXPECT_TRUE(ReportedOnly("custom problem"));
}

std::vector<std::string> s_launched;
// Read by the launcher at each call, so the test can switch from success to failure without
// installing another one.
bool s_launchWorks = true;

TEST_F(DialogBuiltins, UrlsReachTheBrowserWithSingleSlashes) {
    s_launched.clear();
    s_launchWorks = true;
    Url_SetLauncher([](const std::string& url) {
        s_launched.push_back(url);
        return s_launchWorks;
    });
    // The file has to exist, because a name without a protocol is accepted only if it leads to a
    // file of the game; it is then opened as a file URL with its full path.
    Put(Game("manual.html"), "<html>");
    // Runs of slashes and backslashes shrink to one slash, except for the pair after the
    // protocol's colon.
    EXPECT_EQ(Number("url_open", {Str("http://example.com//a\\\\b//c")}), 0);
    EXPECT_EQ(Number("url_open_full", {Str("mailto:someone@example.com"), Str("_blank"), Str("")}), 0);
    EXPECT_EQ(Number("url_open", {Str("manual.html")}), 0);
    EXPECT_EQ(s_launched, (std::vector<std::string>{"http://example.com/a/b/c", "mailto:someone@example.com",
                                                    "file://" + Game("manual.html")}));
    EXPECT_TRUE(NoReports());

    // The protocol is refused in upper and lower case and with any number of slashes tried,
    // although the built-in forms such a URL itself for the game's own files.
    for (const char* refused : {"FILE:///etc/passwd", "file:/x"}) {
        EXPECT_EQ(Number("url_open", {Str(refused)}), 0);
        EXPECT_TRUE(ReportedOnly("file URI protocol not support.")) << refused;
    }
    EXPECT_EQ(Number("url_open", {Str("nowhere.html")}), 0);
    EXPECT_TRUE(
        ReportedOnly("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved "
                     "or included file."));
    EXPECT_EQ(Number("url_open_ext"), 0);
    EXPECT_TRUE(ReportedOnly("Illegal argument count"));
    EXPECT_EQ(Number("url_open", {Num(3)}), 0);
    EXPECT_TRUE(ReportedOnly("Illegal argument type"));
    // Still the three from the first part, so none of the refused calls reached the launcher.
    EXPECT_EQ(s_launched.size(), 3u);

    s_launchWorks = false;
    // Only a failed launch returns 1. Refused URLs return 0 just as successful ones do, so the
    // result alone does not tell those two apart.
    EXPECT_EQ(Number("url_open", {Str("https://example.com")}), 1);
    EXPECT_TRUE(ReportedOnly("Could not launch openUrl"));
    EXPECT_NE(DebugText().find("OpenURL: ShellExecute failed.\n"), std::string::npos);
    EXPECT_EQ(Text("url_get_domain", {Str("x")}), "localhost");
    // Without a protocol there is no pair to keep, so the two leading backslashes also become a
    // single slash.
    EXPECT_EQ(Url_NormaliseSlashes("\\\\server//share"), "/server/share");
}

} // namespace
