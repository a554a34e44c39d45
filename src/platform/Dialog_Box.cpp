#include "platform/Dialog_Box.h"

#include "platform/Dialog_Backend.h"
#include "platform/Dialog_Process.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The box process's exit code when SDL could not show the box.
constexpr int kDialogBoxNoSdlBox = 3;
constexpr const char* kDialogBoxVariable = "RUNNER_DIALOG_BOX";

// The box as the box process reads it: numbers on lines of their own, each text after its
// length.
void DialogBox_PutText(std::string* out, const char* text) {
    const std::string value = text != nullptr ? text : "";
    *out += std::to_string(value.size()) + "\n" + value;
}

struct DialogBox_Reader {
    const std::string& in;
    size_t at = 0;
    bool good = true;

    long Number() {
        const size_t end = in.find('\n', at);
        if (end == std::string::npos) {
            good = false;
            return 0;
        }
        const long value = std::strtol(in.c_str() + at, nullptr, 10);
        at = end + 1;
        return value;
    }
    std::string Text() {
        const long length = Number();
        if (!good || length < 0 || size_t(length) > in.size() - at) {
            good = false;
            return "";
        }
        std::string text = in.substr(at, size_t(length));
        at += size_t(length);
        return text;
    }
};

// The box process and the process SDL starts to draw the box end together.
void DialogBox_EndGroup(int) {
    ::kill(0, SIGKILL);
}

// The box process: reads the box, shows it, writes the id chosen and ends.
[[noreturn]] void DialogBox_Process(pid_t runner) {
    struct sigaction end {};
    end.sa_handler = DialogBox_EndGroup;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGTERM, &end, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != runner) DialogBox_EndGroup(0);
    std::string in;
    char block[4096];
    ssize_t got;
    while ((got = ::read(STDIN_FILENO, block, sizeof block)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            ::_exit(kDialogBoxNoSdlBox);
        }
        in.append(block, size_t(got));
    }
    DialogBox_Reader reader{in};
    const bool error = reader.Number() != 0;
    const std::string title = reader.Text();
    const std::string text = reader.Text();
    const long count = reader.Number();
    std::vector<std::string> labels;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (long i = 0; reader.good && i < count && i < 8; ++i) {
        const int id = int(reader.Number());
        const bool returnKey = reader.Number() != 0;
        const bool escapeKey = reader.Number() != 0;
        labels.push_back(reader.Text());
        uint32_t flags = 0;
        if (returnKey) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (escapeKey) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, id, nullptr});
    }
    if (!reader.good || buttons.empty()) ::_exit(kDialogBoxNoSdlBox);
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i].text = labels[i].c_str();
    SDL_MessageBoxData box{};
    box.flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = int(buttons.size());
    box.buttons = buttons.data();
    int chosen = DIALOG_BOX_CLOSED;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) ::_exit(kDialogBoxNoSdlBox);
    std::printf("%d\n", chosen);
    std::fflush(stdout);
    // No exit handlers: this process is a copy of the runner that did nothing else.
    ::_exit(0);
}

// Before main: a runner started to show a box shows it and ends.
__attribute__((constructor)) void DialogBox_Entry() {
    const char* runner = std::getenv(kDialogBoxVariable);
    if (runner != nullptr && *runner != '\0') DialogBox_Process(pid_t(std::atol(runner)));
}

} // namespace

int Dialog_ShowBox(bool error, const char* title, const char* text, const DialogBoxButton* buttons, int count) {
    if (!Dialog_HasDisplay() || count <= 0) return DIALOG_BOX_NOT_SHOWN;
    std::string in = std::string(error ? "1" : "0") + "\n";
    DialogBox_PutText(&in, title);
    DialogBox_PutText(&in, text);
    in += std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        in += std::to_string(buttons[i].id) + "\n" + (buttons[i].returnKey ? "1\n" : "0\n") +
              (buttons[i].escapeKey ? "1\n" : "0\n");
        DialogBox_PutText(&in, buttons[i].label);
    }
    const DialogProcessRun run = Dialog_RunProcess(
        "/proc/self/exe", {}, {std::string(kDialogBoxVariable) + "=" + std::to_string(::getpid())}, in);
    if (!run.started || run.ended || run.exitCode != 0 || run.output.empty()) return DIALOG_BOX_NOT_SHOWN;
    const int chosen = std::atoi(run.output.c_str());
    for (int i = 0; i < count; ++i)
        if (buttons[i].id == chosen) return chosen;
    return DIALOG_BOX_CLOSED;
}
