// Opening a URL, or a file of the save area or the game folder, in the user's browser. The
// browser is the desktop's choice (xdg-open); the URL travels as one argument of its own, so no
// shell ever reads it and no length is cut. URLs a script gives with the file protocol itself
// are refused.
#include "builtins/Builtin_Dialog.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "platform/Platform_Hooks.h"
#include "platform/Shell_Process.h"

#include <strings.h>

namespace {

bool DesktopLaunch(const std::string& url) {
    if (Platform_Hooks().headless) return false;
    return Process_Start({"xdg-open", url}, Directory_GetCurrent().c_str(), false);
}

bool (*s_launch)(const std::string&) = &DesktopLaunch;

// A name with no ':' or with its first ':' as its second character (a drive) names a file.
bool NamesAFile(const std::string& text) {
    const size_t colon = text.find(':');
    return colon == std::string::npos || colon == 1;
}

BUILTIN_ROUTINE(F_UrlOpen) {
    RValue_SetReal(result, 0);
    if (argc < 1) {
        Error_ReportRuntime("Illegal argument count", false);
        return;
    }
    if (RValue_Kind(args[0]) != VALUE_STRING) {
        Error_ReportRuntime("Illegal argument type", false);
        return;
    }
    const char* given = RValue_GetText(args[0]);
    const std::string text = given != nullptr ? given : "";
    if (NamesAFile(text)) {
        const std::string path = LoadSave_ResolveExisting(text.c_str());
        if (path.empty()) {
            Error_ReportRuntime("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                                "saved or included file.",
                                false);
            return;
        }
        RValue_SetReal(result, OpenURL(("file://" + path).c_str()));
        return;
    }
    if (strncasecmp(text.c_str(), "file:/", 6) == 0) {
        Error_ReportRuntime("file URI protocol not support.", false);
        return;
    }
    RValue_SetReal(result, OpenURL(text.c_str()));
}

BUILTIN_ROUTINE(F_UrlGetDomain) {
    RValue_SetString(result, "localhost");
}

const BuiltinImpl kUrlBuiltins[] = {
    {"url_open", F_UrlOpen},
    {"url_open_ext", F_UrlOpen},
    {"url_open_full", F_UrlOpen},
    {"Ruvo_OpenURL", F_UrlOpen},
    {"Ruvo_OpenURL_ext", F_UrlOpen},
    {"Ruvo_OpenURL_full", F_UrlOpen},
    {"url_get_domain", F_UrlGetDomain},
};

} // namespace

std::string Url_NormaliseSlashes(const std::string& url) {
    std::string text = url;
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    size_t at = 0;
    while ((at = text.find("//", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] != ':') {
            text.erase(at, 1);
        } else {
            at += 2;
        }
    }
    return text;
}

int OpenURL(const char* url) {
    const std::string normal = Url_NormaliseSlashes(url != nullptr ? url : "");
    if (s_launch != nullptr && s_launch(normal)) return 0;
    g_DebugConsole->Output("OpenURL: ShellExecute failed.\n");
    Error_ReportRuntime("Could not launch openUrl", false);
    return 1;
}

void Url_SetLauncher(bool (*launch)(const std::string& url)) {
    s_launch = launch != nullptr ? launch : &DesktopLaunch;
}

BuiltinImplList Url_Builtins() {
    return MakeBuiltinImplList(kUrlBuiltins);
}
