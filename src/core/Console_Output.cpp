/*
 * Turns printf-style calls into log lines and sends them to standard output, a log file and an
 * optional capture hook. Callers go through three global pointers; the settings calls and the
 * teardown swap which static object a pointer names, so callers need no check of their own.
 * TConsole reads the shared settings block on each call, so a change takes effect with the next
 * line. A separate console collects its text in a growing heap buffer, and the message-box helpers
 * fall back to standard error and the error console.
 */
#include "core/Console_Output.h"

#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kLineBytes = 4096;
constexpr size_t kStreamWorkBytes = 16384;
constexpr size_t kStreamFirstCapacity = 102400;
constexpr size_t kPathBytes = 4096;

// Holds a console that is never destroyed, so that a line written by a destructor late in
// exit still finds a valid object; Console_Teardown silences the consoles instead.
template <typename T>
union Permanent {
    // Being constexpr, it lets the constinit objects below hold their values before dynamic
    // initialisation starts, so the constructor of another static object can already log.
    template <typename... Args>
    constexpr explicit Permanent(Args... args) : value(args...) {}
    ~Permanent() {}
    T value;
};

constinit Permanent<DummyConsole> s_startupDummy;
// Its flag is clear, so start-up lines go to the "-output" file, not to the "-debugoutput" file
// whose option switches this object on.
constinit Permanent<TConsole> s_startupAsLog(false); // the start-up console under "-debugoutput"
constinit Permanent<TConsole> s_debug(true);
constinit Permanent<TConsole> s_error(false);
constinit Permanent<DummyConsole> s_silent; // every console after teardown

struct OutputSettings {
    char outputFile[kPathBytes];
    bool output;
    char debugOutputFile[kPathBytes];
    bool debugOutput;
    bool headless;
    bool version2;
};
constinit OutputSettings s_settings = {};

void SetPath(char (&target)[kPathBytes], bool& flag, const char* path) {
    // A path of 4095 characters still fits with its terminator; a longer one turns the option off
    // rather than being cut to a different file name.
    flag = path != nullptr && path[0] != '\0' && std::strlen(path) < kPathBytes;
    if (flag)
        std::strcpy(target, path);
    else
        target[0] = '\0';
}

// A file that cannot be opened is skipped for this line.
void AppendToFile(const char* path, const char* text, size_t length) {
    if (std::FILE* file = std::fopen(path, "a+")) {
        std::fwrite(text, 1, length, file);
        std::fclose(file);
    }
}

// Version-2 echo: the text without its last character, each CR LF and LF CR pair as one LF,
// then a newline.
void EchoLine(const char* text, size_t length) {
    char line[kLineBytes];
    size_t out = 0;
    // The last character is taken to be the caller's newline, which the final fputc replaces:
    // "a\r\nb\n" has length 5, so four characters are read and "a\nb" plus a newline comes out.
    // Empty text prints a bare newline.
    const size_t end = length > 0 ? length - 1 : 0;
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if ((c == '\r' && i + 1 < end && text[i + 1] == '\n') || (c == '\n' && i + 1 < end && text[i + 1] == '\r')) {
            line[out++] = '\n';
            ++i;
        } else {
            line[out++] = c;
        }
    }
    std::fwrite(line, 1, out, stdout);
    std::fputc('\n', stdout);
}

} // namespace

tagIConsole* g_StartupConsole = &s_startupDummy.value;
tagIConsole* g_DebugConsole = &s_debug.value;
tagIConsole* g_ErrorConsole = &s_error.value;

void TConsole::Output(const char* format, ...) {
    if (format == nullptr) return;
    const OutputSettings& settings = s_settings;
    va_list args;
    va_start(args, format);
    if (!settings.version2 && !settings.headless) {
        // vfprintf uses up the list it is given, so the echo works on a copy and args stays fresh
        // for vsnprintf. This echo is not cut at the buffer size.
        va_list direct;
        va_copy(direct, args);
        std::vfprintf(stdout, format, direct);
        va_end(direct);
    }
    char text[kLineBytes];
    int formatted = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (formatted < 0) formatted = 0;
    // vsnprintf returns the length of the uncut text: for 5000 characters the buffer holds 4095,
    // and the clamp keeps the append and the echo inside it.
    const size_t length = static_cast<size_t>(formatted) < kLineBytes ? formatted : kLineBytes - 1;

    if (void (*capture)(const char*) = Core_Hooks().console.capture; capture != nullptr) capture(text);
    if (m_debugOutput) {
        if (settings.debugOutput) AppendToFile(settings.debugOutputFile, text, length);
    } else {
        if (settings.output) AppendToFile(settings.outputFile, text, length);
    }
    if (!settings.headless && settings.version2) EchoLine(text, length);
    std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kStreamFirstCapacity), m_length(0), m_text(static_cast<char*>(MEM_ALLOC_CLEAR(kStreamFirstCapacity))) {
    if (m_text == nullptr) m_capacity = 0;
}

TErrStreamConsole::~TErrStreamConsole() {
    MEM_FREE(m_text);
}

void TErrStreamConsole::Output(const char* format, ...) {
    if (format == nullptr) return;
    char work[kStreamWorkBytes];
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(work, sizeof(work), format, args);
    va_end(args);
    if (formatted <= 0) return;
    const size_t length = static_cast<size_t>(formatted) < kStreamWorkBytes ? formatted : kStreamWorkBytes - 1;
    // With 102000 characters stored and 500 to add, 102502 reaches the capacity of 102400, so the
    // buffer grows to 102400 + 500 + 1024 = 103924. A null buffer has capacity 0 and therefore
    // always takes this path.
    if (m_length + length + 2 >= m_capacity) {
        const size_t capacity = m_capacity + length + 1024;
        auto* grown = static_cast<char*>(MEM_REALLOC(m_text, capacity));
        // The members are still unchanged here, so just this piece of text is lost.
        if (grown == nullptr) return;
        m_text = grown;
        m_capacity = capacity;
    }
    std::memcpy(m_text + m_length, work, length);
    m_length += length;
    m_text[m_length] = '\0';
}

void Console_SetOutputFile(const char* path) {
    SetPath(s_settings.outputFile, s_settings.output, path);
}

void Console_SetDebugOutputFile(const char* path) {
    SetPath(s_settings.debugOutputFile, s_settings.debugOutput, path);
    // Only the console's own objects are switched: a console installed by someone else (a
    // capturing console in a test, say) stays where it is.
    if (s_settings.debugOutput) {
        if (g_StartupConsole == &s_startupDummy.value) g_StartupConsole = &s_startupAsLog.value;
    } else if (g_StartupConsole == &s_startupAsLog.value) {
        g_StartupConsole = &s_startupDummy.value;
    }
}

void Console_SetHeadless(bool headless) {
    s_settings.headless = headless;
}

void Console_SetVersion2Mode(bool on) {
    s_settings.version2 = on;
}

void Console_WriteUnshownBox(const char* caption, const char* text) {
    if (caption != nullptr) std::fprintf(stderr, "%s\n", caption);
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    std::fflush(stderr);
}

void Console_ShowMessageBox(const char* caption, const char* text) {
    if (text == nullptr) text = "";
    const ConsoleMessageBox show = Core_Hooks().console.messageBox;
    if (show == nullptr)
        Console_WriteUnshownBox(caption, text);
    else if (show(caption, text))
        return;
    if (caption != nullptr)
        g_ErrorConsole->Output("%s\n%s\n", caption, text);
    else
        g_ErrorConsole->Output("%s\n", text);
}

void Console_ResetSettings() {
    s_settings = {};
    g_StartupConsole = &s_startupDummy.value;
    g_DebugConsole = &s_debug.value;
    g_ErrorConsole = &s_error.value;
}

void Console_Teardown() {
    g_StartupConsole = &s_silent.value;
    g_DebugConsole = &s_silent.value;
    g_ErrorConsole = &s_silent.value;
}
