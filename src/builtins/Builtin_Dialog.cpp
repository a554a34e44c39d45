// Dialog and message built-ins: messages, questions, text and number input (modal and
// asynchronous), logins, file pickers and error reports. Every dialog shows the game's display
// name as its title. The message-box styling built-ins and menus only log that they are not
// offered.
#include "builtins/Builtin_Dialog.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Support_Text.h"
#include "core/Value_Text.h"
#include "platform/Dialog_Backend.h"
#include "platform/Dialog_Input.h"
#include "platform/File_SaveArea.h"
#include "platform/Platform_Hooks.h"
#include "world/Instance_Class.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstdlib>
#include <string>

namespace {

// The pointer leads into the display_name string of the global state, so it holds only until that
// string changes. The callers pass it straight into a dialog call and do not keep it.
const char* Title() {
    return Variable_GlobalState().display_name.c_str();
}

// A value as the message of a dialog: its text form with the '#' line breaks of version-1 games.
std::string MessageText(const RValue& value) {
    TextBuffer buffer;
    // The buffer has to be initialised before text is appended and freed at the end; 16 is its
    // starting size, not a limit on the message.
    TextBuffer_Init(buffer, 16);
    RValue_AppendText(buffer, value);
    // Runs on the finished text, after the value has been converted, so a '#' that came out of a
    // converted value is treated like one typed in the message. The version-2 flag decides how '#'
    // is read.
    Text_ProcessHashNewlines(buffer.start, Instance_Version2Mode());
    // The text is copied out before the buffer is freed, since the returned string must not point
    // into it. A buffer that has no storage gives an empty message.
    std::string text = buffer.start != nullptr ? buffer.start : "";
    TextBuffer_Free(buffer);
    return text;
}

// The debugger's tag of the modal message and question.
constexpr char kModalDialogTag[] = "Show modal dialog";

// The result is set to 0 before the argument check, so a call without arguments still gives a
// defined value and opens no dialog.
BUILTIN_ROUTINE(F_ShowMessage) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    {
        // The braces limit the life of this object to the dialog call, so it is destroyed before
        // the input is cleared below.
        PlatformModalDialog modal(kModalDialogTag);
        Platform_ShowMessage(Title(), MessageText(args[0]).c_str());
    }
    // Comes after the dialog has closed, so that the keys and clicks that answered it are not left
    // over for the game.
    Platform_ClearInput();
}

// Gives 1 for yes and 0 for no. A call without arguments also gives 0, so the script cannot tell
// it from a no.
BUILTIN_ROUTINE(F_ShowQuestion) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    // Declared outside the braces because the answer has to outlive the modal object.
    bool yes = false;
    {
        PlatformModalDialog modal(kModalDialogTag);
        yes = Dialog_Question(Title(), MessageText(args[0]).c_str());
    }
    RValue_SetReal(result, yes ? 1 : 0);
    Platform_ClearInput();
}

// Returns at once with the number the asynchronous layer gives, not with an answer from the
// player. The message text is a temporary that dies at the end of the statement, so the pointer
// passed on is valid only during the call.
BUILTIN_ROUTINE(F_ShowMessageAsync) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    RValue_SetReal(result, AsyncDialog_ShowMessage(Title(), MessageText(args[0]).c_str()));
    Platform_ClearInput();
}

// Unlike show_question, the result here is the number of the request and not yes or no.
BUILTIN_ROUTINE(F_ShowQuestionAsync) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    RValue_SetReal(result, AsyncDialog_ShowQuestion(Title(), MessageText(args[0]).c_str()));
    Platform_ClearInput();
}

// The prompt as it is and the default as a message text. False when arguments are missing.
bool InputTexts(int argc, const RValue* args, std::string* prompt, std::string* defaultText) {
    // Both texts are required. On false the two output strings keep what they held, and the
    // callers return with the default result they set beforehand.
    if (argc < 2) return false;
    // The getter can give null, which a std::string cannot be assigned from, so null becomes an
    // empty prompt.
    const char* given = ZOGetString(args, 0);
    *prompt = given != nullptr ? given : "";
    *defaultText = MessageText(args[1]);
    return true;
}

// The empty result set first is what a short call or an unanswered dialog returns. The default
// text comes back only as part of an answer, never for a dialog that was dismissed.
BUILTIN_ROUTINE(F_GetString) {
    RValue_SetString(result, "");
    std::string prompt;
    std::string defaultText;
    if (!InputTexts(argc, args, &prompt, &defaultText)) return;
    std::string answer;
    bool answered = false;
    {
        // No debugger tag is passed here, unlike the modal message and question.
        PlatformModalDialog modal(nullptr);
        answered = Dialog_InputQuery(Title(), prompt.c_str(), defaultText.c_str(), &answer);
    }
    if (answered) RValue_SetString(result, answer.c_str());
    Platform_ClearInput();
}

// Works like get_string, then turns the typed text into a number. An unanswered dialog gives 0,
// the same as a typed 0.
BUILTIN_ROUTINE(F_GetInteger) {
    RValue_SetReal(result, 0);
    std::string prompt;
    std::string defaultText;
    if (!InputTexts(argc, args, &prompt, &defaultText)) return;
    std::string answer;
    bool answered = false;
    {
        PlatformModalDialog modal(nullptr);
        answered = Dialog_InputQuery(Title(), prompt.c_str(), defaultText.c_str(), &answer);
    }
    // strtod reads the leading number and ignores the rest: "12abc" gives 12, "3.7" keeps its
    // fraction, and "abc" gives 0.
    if (answered) RValue_SetReal(result, std::strtod(answer.c_str(), nullptr));
    Platform_ClearInput();
}

// get_string_async and get_integer_async: the event's map carries "result" and "value".
BUILTIN_ROUTINE(F_GetStringAsync) {
    RValue_SetReal(result, 0);
    std::string prompt;
    std::string defaultText;
    if (!InputTexts(argc, args, &prompt, &defaultText)) return;
    // The number form runs this same routine, so its default value is sent as text too. Both
    // strings are locals, so their pointers are valid only during this call.
    RValue_SetReal(result, AsyncDialog_GetString(Title(), prompt.c_str(), defaultText.c_str()));
}

// Both texts go on as the getter gives them, without the '#' handling of messages, and the game's
// title is not passed.
BUILTIN_ROUTINE(F_GetLoginAsync) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const char* user = ZOGetString(args, 0);
    const char* password = ZOGetString(args, 1);
    RValue_SetReal(result, AsyncDialog_GetLogin(user, password));
}

// The file dialogs: a chosen path is whitelisted for reading (open) or writing (save).
void FileDialog(RValue& result, int argc, const RValue* args, bool save, bool withFolderAndTitle) {
    // A cancelled dialog and a short call both leave this empty text, so a script tests for "" to
    // learn that no file was chosen.
    RValue_SetString(result, "");
    // The extended forms need four arguments and the short ones two; three arguments to an
    // extended form open no dialog.
    if (argc < (withFolderAndTitle ? 4 : 2)) return;
    const char* filter = ZOGetString(args, 0);
    const char* name = ZOGetString(args, 1);
    // The short forms pass null for folder and title.
    const char* folder = withFolderAndTitle ? ZOGetString(args, 2) : nullptr;
    const char* title = withFolderAndTitle ? ZOGetString(args, 3) : nullptr;
    std::string path;
    const bool chosen = save ? Dialog_GetSaveFileName(filter, name, folder, title, &path)
                             : Dialog_GetOpenFileName(filter, name, folder, title, &path);
    if (chosen) {
        // The path is listed before the script receives it; a cancelled dialog adds nothing to
        // either list.
        PickedPaths_Add(save ? PickedPathList::Save : PickedPathList::Bundle, path.c_str(), false);
        RValue_SetString(result, path.c_str());
    }
    Platform_ClearInput();
}

// The two flags are save and then withFolderAndTitle, in this and the next three routines.
BUILTIN_ROUTINE(F_GetOpenFilename) {
    FileDialog(result, argc, args, false, false);
}
BUILTIN_ROUTINE(F_GetSaveFilename) {
    FileDialog(result, argc, args, true, false);
}
BUILTIN_ROUTINE(F_GetOpenFilenameExt) {
    FileDialog(result, argc, args, false, true);
}
BUILTIN_ROUTINE(F_GetSaveFilenameExt) {
    FileDialog(result, argc, args, true, true);
}

BUILTIN_ROUTINE(F_ShowError) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const char* text = ZOGetString(args, 0);
    // The hook is optional, so it is tested before the call; the tag is set ahead of the report.
    if (Platform_Hooks().debuggerTag != nullptr) Platform_Hooks().debuggerTag("Show error");
    Error_ReportRuntime(text != nullptr ? text : "", ZOGetBool(args, 1));
}

// The built-ins that are not offered: each logs its line and gives its fixed result.
struct NotOffered {
    const char* line;
    // None leaves the result as the caller prepared it, while the other three overwrite it.
    enum class Result { None, Zero, One, EmptyText } result;
};

// The description is a template argument, so each constant gets a routine of its own with the
// ordinary built-in signature, and the table needs no extra data per row.
template <const NotOffered& What>
BUILTIN_ROUTINE(F_NotOffered) {
    // The line is printed through "%s", so a percent sign in it would not be read as a format. It
    // brings its own line break.
    g_DebugConsole->Output("%s", What.line);
    switch (What.result) {
    case NotOffered::Result::None:
        break;
    case NotOffered::Result::Zero:
        RValue_SetReal(result, 0);
        break;
    case NotOffered::Result::One:
        RValue_SetReal(result, 1);
        break;
    case NotOffered::Result::EmptyText:
        RValue_SetString(result, "");
        break;
    }
}

using R = NotOffered::Result;
// These constants need static storage because the template takes them by reference. Another such
// built-in needs a constant here and a row in the table below.
constexpr NotOffered kShowInfo{"show_info(str) not supported\n", R::Zero};
constexpr NotOffered kLoadInfo{"load_info(str) not supported\n", R::Zero};
constexpr NotOffered kShowMessageExt{"show_message_ext(str,but1,but2,but3) not impleneted\n", R::One};
constexpr NotOffered kShowMenu{"show_menu(str,default) not implemented.\n", R::Zero};
constexpr NotOffered kShowMenuPos{"show_menu_pos(X,Y,str,default) not implemented.\n", R::Zero};
constexpr NotOffered kGetColor{"get_color(def) is not implemented\n", R::Zero};
constexpr NotOffered kGetDirectory{"get_directory(dname) not implemented.\n", R::EmptyText};
constexpr NotOffered kGetDirectoryAlt{"get_directory_alt(capt,root) not implemented.\n", R::EmptyText};
constexpr NotOffered kMessageBackground{"message_background(back) not impleneted\n", R::None};
constexpr NotOffered kMessageButton{"message_button(spr) not impleneted\n", R::None};
constexpr NotOffered kMessageAlpha{"message_alpha(alpha) not impleneted\n", R::None};
constexpr NotOffered kMessageTextFont{"message_text_font(name,size,color,style) not impleneted\n", R::None};
constexpr NotOffered kMessageButtonFont{"message_button_font(name,size,color,style) not impleneted\n", R::None};
constexpr NotOffered kMessageInputFont{"message_input_font(name,size,color,style) not impleneted\n", R::None};
constexpr NotOffered kMessageMouseColor{"message_mouse_color(col) not impleneted\n", R::None};
constexpr NotOffered kMessageInputColor{"message_input_color(col) not impleneted\n", R::None};
constexpr NotOffered kMessagePosition{"message_position(x,y) not impleneted\n", R::None};
constexpr NotOffered kMessageSize{"message_size(w,h)not impleneted\n", R::None};
constexpr NotOffered kMessageCaption{"message_caption(show,str) not impleneted\n", R::None};

// The key is the name a game uses. get_integer_async deliberately shares the routine of
// get_string_async.
const BuiltinImpl kDialogBuiltins[] = {
    {"show_message", F_ShowMessage},
    {"show_question", F_ShowQuestion},
    {"show_message_async", F_ShowMessageAsync},
    {"show_question_async", F_ShowQuestionAsync},
    {"get_string", F_GetString},
    {"get_integer", F_GetInteger},
    {"get_string_async", F_GetStringAsync},
    {"get_integer_async", F_GetStringAsync},
    {"get_login_async", F_GetLoginAsync},
    {"get_open_filename", F_GetOpenFilename},
    {"get_save_filename", F_GetSaveFilename},
    {"get_open_filename_ext", F_GetOpenFilenameExt},
    {"get_save_filename_ext", F_GetSaveFilenameExt},
    {"show_error", F_ShowError},
    {"show_info", F_NotOffered<kShowInfo>},
    {"load_info", F_NotOffered<kLoadInfo>},
    {"show_message_ext", F_NotOffered<kShowMessageExt>},
    {"show_menu", F_NotOffered<kShowMenu>},
    {"show_menu_pos", F_NotOffered<kShowMenuPos>},
    {"get_color", F_NotOffered<kGetColor>},
    {"get_directory", F_NotOffered<kGetDirectory>},
    {"get_directory_alt", F_NotOffered<kGetDirectoryAlt>},
    {"message_background", F_NotOffered<kMessageBackground>},
    {"message_button", F_NotOffered<kMessageButton>},
    {"message_alpha", F_NotOffered<kMessageAlpha>},
    {"message_text_font", F_NotOffered<kMessageTextFont>},
    {"message_button_font", F_NotOffered<kMessageButtonFont>},
    {"message_input_font", F_NotOffered<kMessageInputFont>},
    {"message_mouse_color", F_NotOffered<kMessageMouseColor>},
    {"message_input_color", F_NotOffered<kMessageInputColor>},
    {"message_position", F_NotOffered<kMessagePosition>},
    {"message_size", F_NotOffered<kMessageSize>},
    {"message_caption", F_NotOffered<kMessageCaption>},
};

} // namespace

BuiltinImplList Dialog_Builtins() {
    return MakeBuiltinImplList(kDialogBuiltins);
}
