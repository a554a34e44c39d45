// The command line of the runner: a tokenizer that splits the UTF-8 command line into
// tokens (blanks separate, double quotes group and are dropped), the process-wide list of
// tokens that the parameter built-ins read, and the option parser that turns the tokens
// into one settings record. Main thread only.
#pragma once

#include "platform/Main_Settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A token is cut to this many bytes less one (the size of a token's buffer with its
// terminator); the cut never splits a UTF-8 sequence.
constexpr size_t MAIN_TOKEN_BUFFER_SIZE = 4096;
// The parameter list keeps at most this many tokens; later tokens are still read as options.
constexpr size_t MAIN_MAX_PARAMETERS = 100;

// The tokens of the last parse, program name first, as the parameter built-ins see them.
struct MainParameters {
    std::vector<std::string> tokens; // at most MAIN_MAX_PARAMETERS
    size_t tokensDropped = 0;        // tokens read after the list was full
    size_t tokensCut = 0;            // tokens longer than the token buffer
};

// The process-wide parameters (the settings: Main_Settings, platform/Main_Settings.h).
MainParameters& Main_Parameters();

// Reads the next token of `text` starting at byte `position` (clamped to the text): skips
// bytes 1 to 32, then takes bytes up to the end or up to a byte 1 to 32 outside quotes.
// Leaves the token in `token` and appends a copy to `parameters`. Returns the position after
// the token; at the end of the text the token is empty and nothing is appended.
size_t Main_NextToken(const char* text, size_t position, std::string& token, MainParameters& parameters);

// Parses a command line into `settings`; the parameter list restarts when `text` is given.
void Main_ParseOptions(const char* text, MainSettings& settings, MainParameters& parameters);

// Leading decimal digits as an integer (0 when there are none; saturates at INT32_MAX).
int32_t Main_ParseDecimal(const char* text);

// Joins argument vectors into one command line for the tokenizer: every argument quoted, with
// double quotes inside arguments dropped (the tokenizer would take them as quoting).
std::string Main_JoinArguments(int argc, const char* const* argv);

// The parameter built-ins: the count and the token at an index ("" outside the list).
int Main_ParameterCount();
const char* Main_ParameterString(int index);
