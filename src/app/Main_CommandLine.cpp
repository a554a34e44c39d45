/*
 * Turns one command-line text into a settings record and a list of tokens. ReadToken does the
 * splitting on every path and appends each token to the parameter list. Main_ParseOptions looks
 * each token up in kOptions, and a handler that needs arguments pulls them through the same
 * cursor. An option's arguments therefore land in the parameter list too, but are not themselves
 * matched as options. Main_JoinArguments builds such a text from an argument vector.
 */
#include "app/Main_CommandLine.h"

#include "core/Console_Output.h"

#include <climits>
#include <cstring>

namespace {

// Main_ParameterCount and Main_ParameterString read this record alone, so a parse into another
// MainParameters does not change what they return.
MainParameters s_parameters;

bool IsSeparator(unsigned char byte) {
    return byte >= 1 && byte <= 32;
}

// Largest length <= limit that does not end inside a UTF-8 sequence.
size_t Utf8CutLength(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // With a limit of 4095 and a three-byte sequence starting at byte 4094, byte 4095 is a
    // continuation byte, so the length steps back to 4094 and the whole sequence is left out.
    // Reading the byte at the limit is in range because the text is longer than that.
    size_t length = limit;
    // Step back over continuation bytes to the start of the sequence that straddles the cut.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

// Reads one token at `position` of a text of `length` bytes; false at the end of the text.
bool ReadToken(const char* text, size_t length, size_t& position, std::string& token, MainParameters& parameters) {
    token.clear();
    // Without the clamp a position past the end would miss the equality test below and yield an
    // empty token instead of reporting the end.
    if (position > length) position = length;
    while (position < length && IsSeparator(static_cast<unsigned char>(text[position]))) ++position;
    // The return value marks the end, not an empty token: a bare pair of quotes gives an empty
    // token that is still recorded and returns true.
    if (position == length) return false;

    // Bytes past the buffer are read but not kept; one extra byte is kept so that the cut can
    // see whether it falls inside a UTF-8 sequence.
    bool quoted = false;
    bool overlong = false;
    while (position < length) {
        const char byte = text[position];
        if (byte == '"') {
            // Quotes may open and close anywhere inside a token, so ab"c d"e reads as the single
            // token abc de. A quote that is never closed takes in the rest of the text.
            quoted = !quoted;
        } else if (!quoted && IsSeparator(static_cast<unsigned char>(byte))) {
            // The separator stays unread; the next call skips it.
            break;
        } else if (token.size() < MAIN_TOKEN_BUFFER_SIZE) {
            token.push_back(byte);
        } else {
            overlong = true;
        }
        ++position;
    }

    // A token of 4095 bytes is kept whole; one of 4096 bytes or more is cut to at most 4095.
    if (overlong || token.size() > MAIN_TOKEN_BUFFER_SIZE - 1) {
        token.resize(Utf8CutLength(token, MAIN_TOKEN_BUFFER_SIZE - 1));
        ++parameters.tokensCut;
        g_DebugConsole->Output("Command-line token longer than %d bytes cut\n",
                               static_cast<int>(MAIN_TOKEN_BUFFER_SIZE - 1));
    }
    // A full list only stops the recording: the token still goes back to the caller, so options
    // past the hundredth token take effect.
    if (parameters.tokens.size() < MAIN_MAX_PARAMETERS) {
        parameters.tokens.push_back(token);
    } else {
        // The message appears for the first dropped token only; the counter keeps the total.
        if (parameters.tokensDropped == 0) {
            g_DebugConsole->Output("More than %d command-line tokens: later ones are not kept as parameters\n",
                                   static_cast<int>(MAIN_MAX_PARAMETERS));
        }
        ++parameters.tokensDropped;
    }
    return true;
}

// Options that take arguments read them through this cursor: the next token, or the empty
// text when the command line ends first.
struct TokenCursor {
    const char* text;
    size_t length;
    size_t position;
    MainParameters& parameters;

    bool Read(std::string& token) { return ReadToken(text, length, position, token, parameters); }
    std::string Next() {
        std::string token;
        // The result can be ignored because ReadToken clears the token first. An option that ends
        // the line gets an empty text, which Main_ParseDecimal turns into 0.
        Read(token);
        return token;
    }
};

using OptionHandler = void (*)(MainSettings& settings, TokenCursor& cursor);

struct OptionEntry {
    const char* name;
    OptionHandler apply;
};

// Compared in this order, case-sensitively.
const OptionEntry kOptions[] = {
    {"-debug",
     [](MainSettings& s, TokenCursor&) {
         // The order on the line matters: "-debug -game x" turns both settings on, while "-game x
         // -debug" leaves them alone, as does a record that already had a game file.
         if (!s.hasGameFile) {
             s.debugDisplay = 2;
             s.physicsFailureHook = true;
         }
     }},
    {"-trace", [](MainSettings& s, TokenCursor&) { s.trace = true; }},
    {"-ext", [](MainSettings& s, TokenCursor&) { s.extensionLogging = true; }},
    {"-noerrors", [](MainSettings& s, TokenCursor&) { s.showErrors = false; }},
    {"-oldexec", [](MainSettings& s, TokenCursor&) { s.newExecution = false; }},
    {"-noaudio", [](MainSettings& s, TokenCursor&) { s.noAudio = true; }},
    {"-inawindow", [](MainSettings& s, TokenCursor&) { s.inAWindow = true; }},
    {"-game",
     [](MainSettings& s, TokenCursor& c) {
         s.gameFile = c.Next();
         s.hasGameFile = true;
     }},
    {"-exit",
     [](MainSettings& s, TokenCursor& c) {
         s.returnGame = c.Next();
         s.hasReturnGame = true;
     }},
    {"-dir", [](MainSettings& s, TokenCursor& c) { s.directory = c.Next(); }},
    {"-record",
     [](MainSettings& s, TokenCursor& c) {
         s.record = true;
         // Recording and playback share this field, so the later of the two options names the
         // file.
         s.inputFile = c.Next();
     }},
    {"-steam", [](MainSettings& s, TokenCursor&) { s.steam = true; }},
    {"-software", [](MainSettings& s, TokenCursor&) { s.softwareVertexProcessing = true; }},
    {"-intel",
     [](MainSettings& s, TokenCursor&) {
         // "-intel" and "-vanillaGFX" write the same two flags, so the last one on the line
         // decides.
         s.deviceDriverWorkaround = true;
         s.batchDriverWorkaround = true;
     }},
    {"-audiodebug", [](MainSettings& s, TokenCursor&) { s.debugDisplay |= 0x10; }},
    {"-networkdebug", [](MainSettings& s, TokenCursor&) { s.networkDebug = true; }},
    {"-vanillaGFX",
     [](MainSettings& s, TokenCursor&) {
         s.deviceDriverWorkaround = false;
         s.batchDriverWorkaround = false;
     }},
    {"-playback",
     [](MainSettings& s, TokenCursor& c) {
         s.playback = true;
         s.inputFile = c.Next();
     }},
    {"-output",
     [](MainSettings& s, TokenCursor& c) {
         s.outputToFile = true;
         s.outputFile = c.Next();
     }},
    {"-debugoutput",
     [](MainSettings& s, TokenCursor& c) {
         s.debugOutputToFile = true;
         s.debugOutputFile = c.Next();
     }},
    {"-headless", [](MainSettings& s, TokenCursor&) { s.headless = true; }},
    {"-profiledump",
     [](MainSettings& s, TokenCursor& c) {
         s.profileDumpFile = c.Next();
         // The seconds are the second argument: the file name must be read first, since each Next
         // moves the cursor on.
         s.profileDumpSeconds = Main_ParseDecimal(c.Next().c_str());
     }},
    {"-debugger", [](MainSettings& s, TokenCursor& c) { s.debuggerPort = Main_ParseDecimal(c.Next().c_str()); }},
    {"-debuggerwait", [](MainSettings& s, TokenCursor&) { s.debuggerWait = true; }},
    {"-sleepmargin",
     [](MainSettings& s, TokenCursor& c) {
         s.sleepMargin = Main_ParseDecimal(c.Next().c_str());
         s.sleepMarginFromCommandLine = true;
     }},
    {"-multivb",
     [](MainSettings& s, TokenCursor&) {
         s.vertexBufferMethod = VertexBufferMethod::MultipleBuffers;
         s.vertexBufferMethodFromCommandLine = true;
     }},
    {"-novb",
     [](MainSettings& s, TokenCursor&) {
         s.vertexBufferMethod = VertexBufferMethod::NoBuffers;
         s.vertexBufferMethodFromCommandLine = true;
     }},
    {"-compresstextures", [](MainSettings& s, TokenCursor&) { s.compressTextures = true; }},
    {"-manualvsync", [](MainSettings& s, TokenCursor&) { s.manualVsync = true; }},
    {"-nodirectinput", [](MainSettings& s, TokenCursor&) { s.noDirectInput = true; }},
};

constexpr const char kLaunchPrefix[] = "vtplayer:";
constexpr const char kLaunchPrefixSlashes[] = "vtplayer://";

// The launch arguments of a "vtplayer:" token: the text after the prefix (with or without the
// two slashes), less one trailing "/".
std::string LaunchArguments(const std::string& token) {
    size_t skip = token.compare(0, sizeof kLaunchPrefixSlashes - 1, kLaunchPrefixSlashes) == 0
                      ? sizeof kLaunchPrefixSlashes - 1
                      : sizeof kLaunchPrefix - 1;
    std::string arguments = token.substr(skip);
    if (!arguments.empty() && arguments.back() == '/') arguments.pop_back();
    return arguments;
}

} // namespace

MainParameters& Main_Parameters() {
    return s_parameters;
}

size_t Main_NextToken(const char* text, size_t position, std::string& token, MainParameters& parameters) {
    token.clear();
    if (text == nullptr) return 0;
    ReadToken(text, std::strlen(text), position, token, parameters);
    return position;
}

void Main_ParseOptions(const char* text, MainSettings& settings, MainParameters& parameters) {
    // Only these fields are put back, even for a null text. Others, such as showErrors, headless
    // and the file names, keep what the caller's record held unless an option sets them.
    settings.debugDisplay = 0;
    settings.extensionLogging = false;
    settings.record = false;
    settings.playback = false;
    settings.newExecution = true;
    settings.noAudio = false;
    settings.inAWindow = false;
    settings.physicsFailureHook = false;
    settings.debuggerPort = -1;
    settings.debuggerWait = false;
    // A null text leaves the parameter list of the last parse in place.
    if (text == nullptr) return;
    parameters = MainParameters{};

    TokenCursor cursor{text, std::strlen(text), 0, parameters};
    std::string token;
    while (cursor.Read(token)) {
        bool matched = false;
        for (const OptionEntry& option : kOptions) {
            if (token == option.name) {
                option.apply(settings, cursor);
                matched = true;
                break;
            }
        }
        // Options win over the launch prefix, and a token that matches neither is no error; it
        // just stays in the parameter list.
        if (!matched && token.compare(0, sizeof kLaunchPrefix - 1, kLaunchPrefix) == 0) {
            settings.launchArguments = LaunchArguments(token);
        }
    }
}

int32_t Main_ParseDecimal(const char* text) {
    if (text == nullptr) return 0;
    int64_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Testing after each digit keeps the 64-bit value far from overflow however long the text
        // is. "12ab" gives 12, and "-5" gives 0 because no sign is read.
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

std::string Main_JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (argv == nullptr || argv[i] == nullptr) break;
        if (i > 0) line.push_back(' ');
        // Quoting every argument keeps blanks inside it and lets an empty argument survive as a
        // token of its own, so the later ones keep their index.
        line.push_back('"');
        for (const char* p = argv[i]; *p != '\0'; ++p) {
            if (*p != '"') line.push_back(*p);
        }
        line.push_back('"');
    }
    return line;
}

int Main_ParameterCount() {
    return static_cast<int>(s_parameters.tokens.size());
}

const char* Main_ParameterString(int index) {
    if (index < 0 || static_cast<size_t>(index) >= s_parameters.tokens.size()) return "";
    // The pointer belongs to the list's string and holds only until the list changes, as the next
    // parse makes it do.
    return s_parameters.tokens[static_cast<size_t>(index)].c_str();
}
