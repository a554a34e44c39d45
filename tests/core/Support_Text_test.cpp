#include "core/Memory_Manager.h"
#include "core/Support_Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct HashCase {
    const char* text;
    const char* result;
    int characters;         // after the rewrite
    int originalCharacters; // of the text as given
};
const HashCase kHashCases[] = {
    {"a#b\\#c", "a\rb#c", 5, 6},
    {"###", "\r\r\r", 3, 3},
    {"\\\\#", "\\#", 2, 3}, // only the backslash right before '#' goes
    {"no marks \\ here", "no marks \\ here", 15, 15},
    {"\xC3\xA9#\xE2\x82\xAC\\#", "\xC3\xA9\r\xE2\x82\xAC#", 4, 5},
    {"#\\", "\r\\", 2, 2},
    {"", "", 0, 0},
};
} // namespace

TEST(SupportText, HashNewlinesRewriteInPlace) {
    for (const HashCase& c : kHashCases) {
        std::string text = c.text;
        EXPECT_EQ(Text_ProcessHashNewlines(text.data(), false), c.characters) << c.text;
        EXPECT_STREQ(text.c_str(), c.result) << c.text;
    }
}

TEST(SupportText, HashNewlinesLeaveVersion2TextsAlone) {
    for (const HashCase& c : kHashCases) {
        std::string text = c.text;
        EXPECT_EQ(Text_ProcessHashNewlines(text.data(), true), c.originalCharacters) << c.text;
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(Text_ProcessHashNewlines(nullptr, false), 0);
}

TEST(SupportText, CountLines) {
    const struct {
        const char* text;
        int lines;
    } cases[] = {
        {"", 0},     {"abc", 0},      {"a\r\nb\nc", 2}, {"\n\n", 2},
        {"\r\r", 2}, {"\r\n\r\n", 2}, {"\n\r", 2}, // LF then CR is two breaks
        {"a\r", 1},  {"\na", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Text_CountLines(c.text), c.lines) << '"' << c.text << '"';
    EXPECT_EQ(Text_CountLines(nullptr), 0);
}

namespace {
// Cuts `text` into `count` lines; null entries become "<null>".
std::vector<std::string> Cut(std::string& text, int count) {
    char** lines = Text_CutLines(text.data(), count);
    std::vector<std::string> result;
    if (lines == nullptr) return result;
    for (int i = 0; i < count; ++i) result.push_back(lines[i] != nullptr ? lines[i] : "<null>");
    MEM_FREE(lines);
    return result;
}
} // namespace

TEST(SupportText, CutLines) {
    const struct {
        const char* text;
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\nc", 2, {"a", "b"}},                  // text after the last break gets no entry
        {"\nxy\r\r\n", 3, {"<null>", "xy", "<null>"}}, // empty lines leave their entry null
        {"one\ntwo\nthree\n", 2, {"one", "two"}},      // never more entries than asked for
        {"a\n", 3, {"a", "<null>", "<null>"}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Cut(text, c.count), c.lines) << '"' << c.text << '"';
    }
}

TEST(SupportText, CutLinesWithNothingToCut) {
    std::string text = "a\nb\n";
    EXPECT_EQ(Text_CutLines(text.data(), 0), nullptr);
    EXPECT_EQ(Text_CutLines(text.data(), -1), nullptr);
    EXPECT_EQ(text, "a\nb\n") << "nothing is cut when no entries are wanted";
    std::string empty;
    EXPECT_EQ(Text_CutLines(empty.data(), 2), nullptr);
    EXPECT_EQ(Text_CutLines(nullptr, 2), nullptr);
}
