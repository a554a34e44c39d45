/*
 * Checks how one command-line string becomes two results: the settings its options change, and the
 * list of its tokens. Most tests build a line, run it through Main_ParseOptions with settings and
 * parameters of their own, and compare what comes out; the rest call the tokenizer, the number
 * reader or the argument joiner directly. The two small helpers parse into fresh objects, so no
 * option carries over from one table row to the next. Tests about repeated parses or a preset game
 * file keep their objects on purpose, and the last test works on the process-wide pair and resets
 * it afterwards.
 */
#include "app/Main_CommandLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives only the token list of a parse. The settings are thrown away, so a text that happens to
// contain an option has no effect beyond its tokens.
std::vector<std::string> Tokens(const char* text) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions(text, settings, parameters);
    return parameters.tokens;
}

// Gives only the settings of a parse that starts from a default MainSettings. Tests that need
// settings prepared beforehand, or kept across parses, call Main_ParseOptions themselves.
MainSettings Parse(const char* text) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions(text, settings, parameters);
    return settings;
}

// A command line and the tokens expected from it, in order. An empty list means no token at all,
// which differs from a list holding one empty string.
struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
};

TEST(MainCommandLineTokens, SplitOnControlBytesAndBlanksOutsideQuotes) {
    // Quotes group blanks without ending a token: x"a b"y z gives "xa by" and "z". An empty pair
    // of quotes is still a token, while blanks alone give none. An unclosed quote runs to the end
    // of the text. Bytes from 0x80 up belong to the token, so UTF-8 text stays whole. The literal
    // with the control byte is written in two pieces because "\x01b" would be read as the single
    // byte 0x1B.
    const TokenCase cases[] = {
        {"", {}},
        {"   \t\r\n ", {}},
        {"runner", {"runner"}},
        {"  a   b\tc\r\nd  ", {"a", "b", "c", "d"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y z", {"xa by", "z"}},
        {"\"\" next", {"", "next"}},
        {"\"unterminated quote keeps blanks", {"unterminated quote keeps blanks"}},
        {"a\x01"
         "b",
         {"a", "b"}},
        {"caf\xc3\xa9 \xe2\x82\xac", {"caf\xc3\xa9", "\xe2\x82\xac"}},
        {"-game \"/my games/x.win\" -trace", {"-game", "/my games/x.win", "-trace"}},
    };
    for (const TokenCase& c : cases) {
        EXPECT_EQ(Tokens(c.text), c.tokens) << "command line: " << c.text;
    }
}

TEST(MainCommandLineTokens, NextTokenReturnsThePositionAfterTheToken) {
    MainParameters parameters;
    std::string token;
    // Eighteen bytes long: "one" covers indexes 2 to 4, the quoted part runs from the quote at 6
    // to the quote at 16, and a blank sits at 17.
    const char* text = "  one \"two three\" ";
    size_t position = Main_NextToken(text, 0, token, parameters);
    EXPECT_EQ(token, "one");
    // The position is the index just behind the token, here the blank at 5, and can be passed
    // straight to the next call.
    EXPECT_EQ(position, 5u);
    position = Main_NextToken(text, position, token, parameters);
    EXPECT_EQ(token, "two three");
    // The closing quote at 16 is consumed with the token, although neither quote is part of its
    // text.
    EXPECT_EQ(position, 17u);
    position = Main_NextToken(text, position, token, parameters);
    EXPECT_EQ(token, "");
    // With just a blank left, the call empties the token and returns the text's length. Nothing is
    // added to the list, unlike for a quoted empty token.
    EXPECT_EQ(position, 18u);
    EXPECT_EQ(parameters.tokens, (std::vector<std::string>{"one", "two three"}));
    // A position past the text is clamped and reads nothing.
    EXPECT_EQ(Main_NextToken(text, 1000, token, parameters), 18u);
    EXPECT_EQ(parameters.tokens.size(), 2u);
    // A null text gives position 0 whatever start was passed, instead of clamping to a length.
    EXPECT_EQ(Main_NextToken(nullptr, 3, token, parameters), 0u);
}

// A command line with a condition on the settings it produces. A failure names the line but not
// which part of a combined condition was false.
struct OptionCase {
    const char* text;
    std::function<bool(const MainSettings&)> holds;
};

// Each case holds after parsing its command line and does not hold for the defaults.
TEST(MainCommandLineOptions, EveryOptionSetsItsSetting) {
    // The leading "p" stands where the program's name would be. An option that takes arguments
    // reads them from the tokens behind it: "-profiledump prof.txt 120" uses two, a file and a
    // number of seconds.
    const OptionCase cases[] = {
        {"p -debug", [](const MainSettings& s) { return s.debugDisplay == 2 && s.physicsFailureHook; }},
        {"p -trace", [](const MainSettings& s) { return s.trace; }},
        {"p -ext", [](const MainSettings& s) { return s.extensionLogging; }},
        {"p -noerrors", [](const MainSettings& s) { return !s.showErrors; }},
        {"p -oldexec", [](const MainSettings& s) { return !s.newExecution; }},
        {"p -noaudio", [](const MainSettings& s) { return s.noAudio; }},
        {"p -inawindow", [](const MainSettings& s) { return s.inAWindow; }},
        {"p -game \"a b.win\"", [](const MainSettings& s) { return s.hasGameFile && s.gameFile == "a b.win"; }},
        {"p -exit back.win", [](const MainSettings& s) { return s.hasReturnGame && s.returnGame == "back.win"; }},
        {"p -dir /some/folder", [](const MainSettings& s) { return s.directory == "/some/folder"; }},
        {"p -record in.rec", [](const MainSettings& s) { return s.record && !s.playback && s.inputFile == "in.rec"; }},
        {"p -steam", [](const MainSettings& s) { return s.steam; }},
        {"p -software", [](const MainSettings& s) { return s.softwareVertexProcessing; }},
        {"p -intel", [](const MainSettings& s) { return s.deviceDriverWorkaround && s.batchDriverWorkaround; }},
        {"p -audiodebug", [](const MainSettings& s) { return s.debugDisplay == 0x10; }},
        {"p -networkdebug", [](const MainSettings& s) { return s.networkDebug; }},
        {"p -playback out.rec",
         [](const MainSettings& s) { return s.playback && !s.record && s.inputFile == "out.rec"; }},
        {"p -output log.txt", [](const MainSettings& s) { return s.outputToFile && s.outputFile == "log.txt"; }},
        {"p -debugoutput dbg.txt",
         [](const MainSettings& s) { return s.debugOutputToFile && s.debugOutputFile == "dbg.txt"; }},
        {"p -headless", [](const MainSettings& s) { return s.headless; }},
        {"p -profiledump prof.txt 120",
         [](const MainSettings& s) { return s.profileDumpFile == "prof.txt" && s.profileDumpSeconds == 120; }},
        {"p vtplayer://launch/args/", [](const MainSettings& s) { return s.launchArguments == "launch/args"; }},
        {"p -sleepmargin 3", [](const MainSettings& s) { return s.sleepMargin == 3 && s.sleepMarginFromCommandLine; }},
        {"p -multivb",
         [](const MainSettings& s) {
             return s.vertexBufferMethod == VertexBufferMethod::MultipleBuffers && s.vertexBufferMethodFromCommandLine;
         }},
        {"p -novb",
         [](const MainSettings& s) {
             return s.vertexBufferMethod == VertexBufferMethod::NoBuffers && s.vertexBufferMethodFromCommandLine;
         }},
        {"p -compresstextures", [](const MainSettings& s) { return s.compressTextures; }},
        {"p -manualvsync", [](const MainSettings& s) { return s.manualVsync; }},
        {"p -nodirectinput", [](const MainSettings& s) { return s.noDirectInput; }},
    };
    // The defaults come from parsing a line without options, so they include whatever a parse
    // itself resets.
    const MainSettings defaults = Parse("p");
    for (const OptionCase& c : cases) {
        // Without this check a condition that is true from the start would pass even if its option
        // did nothing.
        EXPECT_FALSE(c.holds(defaults)) << "default already holds for: " << c.text;
        EXPECT_TRUE(c.holds(Parse(c.text))) << "command line: " << c.text;
    }
}

// States the values left by a line without options. A margin of 10 with its flag off means nobody
// asked for it; "-sleepmargin" turns the flag on even when the value it reads is 0.
TEST(MainCommandLineOptions, Defaults) {
    const MainSettings s = Parse("p");
    EXPECT_EQ(s.sleepMargin, 10);
    EXPECT_FALSE(s.sleepMarginFromCommandLine);
    EXPECT_TRUE(s.showErrors);
    EXPECT_TRUE(s.newExecution);
    EXPECT_EQ(s.vertexBufferMethod, VertexBufferMethod::SharedBuffer);
    EXPECT_FALSE(s.hasGameFile);
    EXPECT_EQ(s.debugDisplay, 0);
}

TEST(MainCommandLineOptions, ArgumentsComeFromTheNextTokenAndLaterOptionsWin) {
    // The debug options add bits instead of replacing each other: 2 from "-debug" and 0x10 from
    // "-audiodebug" give 0x12. "-record" and "-playback" likewise leave both flags on, and only
    // their shared file name is overwritten. "-vanillaGFX" and "-intel" undo each other, so their
    // order decides.
    const OptionCase cases[] = {
        // An option's argument is never read as an option itself.
        {"p -game -trace", [](const MainSettings& s) { return s.gameFile == "-trace" && !s.trace; }},
        // Missing arguments at the end of the line are empty.
        {"p -game", [](const MainSettings& s) { return s.hasGameFile && s.gameFile.empty(); }},
        {"p -record", [](const MainSettings& s) { return s.record && s.inputFile.empty(); }},
        {"p -profiledump dump.txt",
         [](const MainSettings& s) { return s.profileDumpFile == "dump.txt" && s.profileDumpSeconds == 0; }},
        {"p -sleepmargin", [](const MainSettings& s) { return s.sleepMargin == 0 && s.sleepMarginFromCommandLine; }},
        {"p -sleepmargin abc", [](const MainSettings& s) { return s.sleepMargin == 0; }},
        {"p -sleepmargin 25ms", [](const MainSettings& s) { return s.sleepMargin == 25; }},
        {"p -sleepmargin -5", [](const MainSettings& s) { return s.sleepMargin == 0; }},
        {"p -sleepmargin 99999999999999", [](const MainSettings& s) { return s.sleepMargin == INT32_MAX; }},
        // The last of several wins; "-record" and "-playback" share one file name.
        {"p -game a -game b", [](const MainSettings& s) { return s.gameFile == "b"; }},
        {"p -record r -playback q", [](const MainSettings& s) { return s.record && s.playback && s.inputFile == "q"; }},
        {"p -novb -multivb",
         [](const MainSettings& s) { return s.vertexBufferMethod == VertexBufferMethod::MultipleBuffers; }},
        {"p -debug -audiodebug", [](const MainSettings& s) { return s.debugDisplay == 0x12; }},
        {"p -intel -vanillaGFX",
         [](const MainSettings& s) { return !s.deviceDriverWorkaround && !s.batchDriverWorkaround; }},
        {"p -vanillaGFX -intel",
         [](const MainSettings& s) { return s.deviceDriverWorkaround && s.batchDriverWorkaround; }},
    };
    for (const OptionCase& c : cases) {
        EXPECT_TRUE(c.holds(Parse(c.text))) << "command line: " << c.text;
    }
}

// "-debug" looks at hasGameFile at the moment it is read, so the same two options give different
// results in a different order.
TEST(MainCommandLineOptions, DebugCountsOnlyBeforeAGameFileIsKnown) {
    EXPECT_EQ(Parse("p -debug -game x").debugDisplay, 2);
    const MainSettings after = Parse("p -game x -debug");
    EXPECT_EQ(after.debugDisplay, 0);
    EXPECT_FALSE(after.physicsFailureHook);
    // A game file known before the parse (the one beside the executable) counts too.
    MainSettings known;
    // Set before the parse and must survive its resets; if the parse cleared it, "-debug" would
    // take effect here.
    known.hasGameFile = true;
    MainParameters parameters;
    Main_ParseOptions("p -debug", known, parameters);
    EXPECT_EQ(known.debugDisplay, 0);
}

TEST(MainCommandLineOptions, UnknownAndMiscasedTokensAreOnlyParameters) {
    MainSettings settings;
    MainParameters parameters;
    // "-Game" is not recognised, so the "x" behind it is an ordinary token and not a file name.
    // The lowercase "-trace" comes last to show that unknown tokens do not stop the parse.
    Main_ParseOptions("runner -TRACE -Game x -unknown -trace", settings, parameters);
    EXPECT_FALSE(settings.hasGameFile);
    EXPECT_TRUE(settings.trace);
    EXPECT_EQ(parameters.tokens, (std::vector<std::string>{"runner", "-TRACE", "-Game", "x", "-unknown", "-trace"}));
}

TEST(MainCommandLineOptions, EveryTokenIsAParameterOptionsAndArgumentsAlike) {
    MainSettings settings;
    MainParameters parameters;
    // Being read as an argument does not take a token out of the list: "g.win", "d" and "5" are
    // all expected in it, in their order on the line and without quotes.
    Main_ParseOptions("runner -game \"g.win\" -profiledump d 5 free", settings, parameters);
    EXPECT_EQ(parameters.tokens,
              (std::vector<std::string>{"runner", "-game", "g.win", "-profiledump", "d", "5", "free"}));
}

TEST(MainCommandLineOptions, LaunchArgumentForms) {
    struct Case {
        const char* token;
        const char* arguments;
    };
    const Case cases[] = {
        {"vtplayer://abc/", "abc"}, {"vtplayer://abc", "abc"}, {"vtplayer:abc/", "abc"},
        {"vtplayer:abc", "abc"},    {"vtplayer://", ""},       {"vtplayer:", ""},
        {"vtplayer:/", ""},         {"vtplayer://a//", "a/"},  {"\"vtplayer://x y/\"", "x y"},
    };
    for (const Case& c : cases) {
        std::string line = std::string("p ") + c.token;
        EXPECT_EQ(Parse(line.c_str()).launchArguments, c.arguments) << c.token;
    }
    // Only a token that begins with the prefix counts, and the prefix is case-sensitive.
    EXPECT_EQ(Parse("p xvtplayer:abc").launchArguments, "");
    EXPECT_EQ(Parse("p VTPLAYER:abc").launchArguments, "");
}

// Parses twice into the same objects. Options that belong to a single parse return to their
// defaults, while others stay as an earlier parse set them, so a caller who wants a clean start
// must pass fresh settings.
TEST(MainCommandLineOptions, EachParseResetsOnlyTheFlagsItOwns) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions("p -debug -ext -record r -oldexec -noaudio -inawindow -trace -steam", settings, parameters);
    Main_ParseOptions("p2", settings, parameters);
    EXPECT_EQ(settings.debugDisplay, 0);
    EXPECT_FALSE(settings.extensionLogging);
    EXPECT_FALSE(settings.record);
    // This flag is on by default and "-oldexec" turns it off, so its reset means going back to
    // true.
    EXPECT_TRUE(settings.newExecution);
    EXPECT_FALSE(settings.noAudio);
    EXPECT_FALSE(settings.inAWindow);
    // Kept from the earlier parse.
    EXPECT_TRUE(settings.trace);
    EXPECT_TRUE(settings.steam);
    // The second parse replaces the token list; it does not append to it.
    EXPECT_EQ(parameters.tokens, std::vector<std::string>{"p2"});
    // Without a command line the parameter list stays as it was.
    Main_ParseOptions(nullptr, settings, parameters);
    EXPECT_EQ(parameters.tokens, std::vector<std::string>{"p2"});
}

TEST(MainCommandLineBounds, LongTokensAreCutToTheBufferOnACharacterBoundary) {
    // The longest token kept, in bytes: one less than the buffer's size.
    const size_t limit = MAIN_TOKEN_BUFFER_SIZE - 1;
    // The cut field counts shortened tokens, not lost bytes: the 100000-byte token still counts as
    // 1.
    struct Case {
        std::string token;
        size_t keptLength;
        size_t cut;
    };
    const std::string euro = "\xe2\x82\xac";
    // With limit - 1 letters before the three-byte character, a cut at the limit would keep only
    // its first byte, so the token ends at limit - 1. With limit - 3 letters the character fits
    // exactly and only the "d" behind it is lost.
    const Case cases[] = {
        {std::string(limit, 'a'), limit, 0},
        {std::string(limit + 1, 'a'), limit, 1},
        {std::string(100000, 'b'), limit, 1},
        // A three-byte character straddling the cut is dropped whole.
        {std::string(limit - 1, 'c') + euro, limit - 1, 1},
        {std::string(limit - 3, 'c') + euro + "d", limit, 1},
    };
    for (const Case& c : cases) {
        MainSettings settings;
        MainParameters parameters;
        const std::string line = "p -game \"" + c.token + "\" -trace";
        Main_ParseOptions(line.c_str(), settings, parameters);
        EXPECT_EQ(settings.gameFile.size(), c.keptLength);
        EXPECT_EQ(settings.gameFile, c.token.substr(0, c.keptLength));
        EXPECT_EQ(parameters.tokensCut, c.cut);
        // The rest of the long token is skipped, not read as further tokens.
        EXPECT_TRUE(settings.trace);
        // The four are "p", "-game", the shortened token and "-trace".
        EXPECT_EQ(parameters.tokens.size(), 4u);
    }
}

TEST(MainCommandLineBounds, TheParameterListKeepsTheFirstHundredTokensAndOptionsStillApply) {
    std::string line = "runner";
    // Adds t1 to t149, which makes 150 tokens with "runner", and the next line adds three more,
    // 153 in all.
    for (int i = 1; i < 150; ++i) line += " t" + std::to_string(i);
    line += " -trace -game late.win";
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions(line.c_str(), settings, parameters);
    // Has to stop the test on failure, because front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(parameters.tokens.size(), MAIN_MAX_PARAMETERS);
    EXPECT_EQ(parameters.tokens.front(), "runner");
    EXPECT_EQ(parameters.tokens.back(), "t99");
    // The list holds "runner" and t1 to t99. The 50 are t100 to t149, and the 3 are the options at
    // the end with their argument, which still take effect though they are not stored.
    EXPECT_EQ(parameters.tokensDropped, 50u + 3u);
    EXPECT_TRUE(settings.trace);
    EXPECT_EQ(settings.gameFile, "late.win");
}

TEST(MainCommandLineNumbers, DecimalReading) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reading starts at the first character and stops at the first that is not a digit, so a
    // leading sign or blank gives 0, unlike atoi. Values above INT32_MAX stay at that maximum:
    // 2147483648 is the first such value, and the longest row would not fit in 64 bits either.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"12", 12},
        {"007", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-5", 0},
        {" 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(Main_ParseDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(Main_ParseDecimal(nullptr), 0);
}

TEST(MainCommandLineArguments, JoinedArgumentsTokenizeBackToTheArguments) {
    // The blank, the tab and the empty argument would be split or lost if joined bare, so they
    // show that joining protects them. A quote inside an argument does not survive: a"b comes back
    // as ab.
    const char* argv[] = {"/bin/runner", "-game", "/my games/x.win", "", "a\"b", "tab\there"};
    const std::string line = Main_JoinArguments(6, argv);
    EXPECT_EQ(Tokens(line.c_str()),
              (std::vector<std::string>{"/bin/runner", "-game", "/my games/x.win", "", "ab", "tab\there"}));
    EXPECT_EQ(Main_JoinArguments(0, nullptr), "");
}

TEST(MainCommandLineParameters, BuiltInsReadTheProcessList) {
    // Fills the process-wide settings and list, since the parameter functions take no list of
    // their own.
    Main_ParseOptions("runner one two", Main_Settings(), Main_Parameters());
    EXPECT_EQ(Main_ParameterCount(), 3);
    EXPECT_STREQ(Main_ParameterString(0), "runner");
    EXPECT_STREQ(Main_ParameterString(2), "two");
    // An index equal to the count, or a negative one, gives an empty string and not null.
    EXPECT_STREQ(Main_ParameterString(3), "");
    EXPECT_STREQ(Main_ParameterString(-1), "");
    // Puts the shared state back for tests that run later in the same process. The checks above
    // are EXPECTs, which do not leave the test, so this runs even when one fails.
    Main_Settings() = MainSettings{};
    Main_Parameters() = MainParameters{};
}

} // namespace
