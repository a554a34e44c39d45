// Parsing ini text into sections and keys, reading, writing and saving.
#include "platform/File_SaveArea.h"
#include "platform/Platform_Ini.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every section with its keys in list order, as "[S]k=v|k=v|" so a case states the whole result.
std::string Dump(const IniFile& ini) {
    std::string out;
    for (const IniSection& section : ini.Sections()) {
        out += "[" + section.name + "]";
        for (const IniKey& key : section.keys) out += key.name + "=" + key.value + "|";
    }
    return out;
}

// The label becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores. Text and result are std::string because some cases hold a zero byte and
// pass an explicit length.
struct ParseCase {
    const char* label;
    std::string text;
    std::string expected;
};

class IniParse : public testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, GivesTheSectionsAndKeys) {
    IniFile ini;
    ini.OpenFromString(GetParam().text);
    EXPECT_EQ(Dump(ini), GetParam().expected);
}

const std::string kLong(100000, 'v');

// The parser puts each new section and key at the front of its list, so results read backwards and
// duplicates stay as separate entries. A key name runs up to the next '=' even across a line end,
// which is how x and k join into one name. A bare value that is empty or only a comment drops its
// key, while an empty quoted one keeps it. A section lacking its ']' swallows the rest of the text
// and adds nothing. The 10 and 9 in EmbeddedZero count the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniParse,
    testing::Values(ParseCase{"Empty", "", ""}, ParseCase{"OnlyBlanks", " \r\n\t\n", ""},
                    ParseCase{"NoSection", "k=1\nj=2\n", ""},
                    ParseCase{"KeysBeforeFirstSectionIgnored", "k=1\n[A]\nj=2\n", "[A]j=2|"},
                    ParseCase{"LaterKeyFirst", "[A]\nk=1\nk=2\n", "[A]k=2|k=1|"},
                    ParseCase{"DuplicateSections", "[A]\nk=1\n[A]\nk=2\n", "[A]k=2|[A]k=1|"},
                    ParseCase{"CaseMatters", "[a]\nk=1\n[A]\nK=2\n", "[A]K=2|[a]k=1|"},
                    ParseCase{"BlanksAndCommentCut", "[A]\n  k = value ; note\n", "[A]k=value|"},
                    ParseCase{"HashComment", "[A]\n# whole line\nk=v # tail\n", "[A]k=v|"},
                    ParseCase{"QuotedKeepsCommentChars", "[A]\nk = \"a;b\"\n", "[A]k=a;b|"},
                    ParseCase{"SingleQuoteEndsAtSecond", "[A]\nk='it''s'\nj=2\n", "[A]j=2|k=it|"},
                    ParseCase{"UnclosedQuoteEndsAtLine", "[A]\nk=\"open\nj=2\n", "[A]j=2|k=open|"},
                    ParseCase{"UnclosedQuoteAtEnd", "[A]\nk=\"open", "[A]k=open|"},
                    ParseCase{"EmptyValueDropped", "[A]\nk=\nj=2\n", "[A]j=2|"},
                    ParseCase{"EmptyValueAtEndDropped", "[A]\nk=", "[A]"},
                    ParseCase{"CommentOnlyValueDropped", "[A]\nk= ; nothing\nj=2", "[A]j=2|"},
                    ParseCase{"EmptyQuotedKept", "[A]\nk=\"\"\n", "[A]k=|"},
                    ParseCase{"LineWithoutEqualsJoinsNext", "[A]\nx\nk=1\n", "[A]x\nk=1|"},
                    ParseCase{"LineWithoutEqualsAtEnd", "[A]\nk=1\nlonely", "[A]k=1|"},
                    ParseCase{"MissingCloseBracket", "[A]\nk=1\n[B\nj=2\n", "[A]k=1|"},
                    ParseCase{"FirstSectionUnclosed", "[A\nk=1\n", ""},
                    ParseCase{"CrLf", "[A]\r\n; c\r\n[B]\r\nk=1\r\nj = 2 \r\n", "[B]j=2|k=1|[A]"},
                    ParseCase{"LoneCrEndsEmptyValue", "[A]\rk=\rj=2\r", "[A]j=2|"},
                    ParseCase{"CommentBeforeSectionLf", "[A]\n; c\n[B]\nk=1\n", "[B]k=1|[A]"},
                    ParseCase{"NoTrailingNewline", "[A]\nk=1", "[A]k=1|"},
                    ParseCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[A]\nk=1\n", "[A]k=1|"},
                    ParseCase{"ByteOrderMarkInsideKept", "[A]\nk=\xEF\xBB\xBFx\n", "[A]k=\xEF\xBB\xBFx|"},
                    ParseCase{"TruncatedByteOrderMark", "\xEF\xBB", ""},
                    ParseCase{"SectionNameUntrimmed", "[ A b ]\nk=1\n", "[ A b ]k=1|"},
                    ParseCase{"EmbeddedZero", std::string("[A]\nk=a\0b\n", 10), std::string("[A]k=a\0b|", 9)},
                    ParseCase{"ZeroEndingAName", std::string("[A]\nk\0=1\n", 10), std::string("[A]k\0=1|", 8)},
                    ParseCase{"VeryLongLine", "[A]\nk=" + kLong + "\n", "[A]k=" + kLong + "|"},
                    ParseCase{"VeryLongUnterminatedName", "[" + kLong, ""},
                    ParseCase{"EqualsOnly", "[A]\n=\n=v\n", "[A]=v|"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

struct IntCase {
    const char* text;
    int32_t expected;
};

// Blanks and a sign may come first, then digits are read up to the first other character, so "1.9"
// gives 1. With no digit the result is 0. One past the largest int32_t, 2147483648, stays at
// INT32_MAX instead of wrapping to a negative number.
TEST(IniReadInt, ReadsLeadingDecimalAndClamps) {
    const IntCase cases[] = {{"12", 12},
                             {"  -7x", -7},
                             {"+3", 3},
                             {"abc", 0},
                             {"", 0},
                             {"-", 0},
                             {"2147483647", INT32_MAX},
                             {"2147483648", INT32_MAX},
                             {"-2147483648", INT32_MIN},
                             {"-99999999999999999999", INT32_MIN},
                             {"1.9", 1}};
    for (const IntCase& c : cases) EXPECT_EQ(Ini_ParseInt(c.text), c.expected) << c.text;
}

TEST(IniRead, DefaultsWhenMissingAndValuesWhenPresent) {
    IniFile ini;
    ini.OpenFromString("[A]\nn = 42\ns = text\n");
    EXPECT_EQ(ini.ReadInt("A", "n", -1), 42);
    EXPECT_EQ(ini.ReadInt("A", "missing", -1), -1);
    EXPECT_EQ(ini.ReadInt("B", "n", -5), -5);
    EXPECT_STREQ(ini.ReadString("A", "s", "d"), "text");
    EXPECT_STREQ(ini.ReadString("a", "s", "d"), "d");
    // The default stands in for a missing section or key only. This key exists with the value
    // "text", which has no leading digits, so the answer is 0 and not 9.
    EXPECT_EQ(ini.ReadInt("A", "s", 9), 0);
}

// Write emits the lists front to back and parsing fills them from the front, so each trip flips
// the order and a second one restores it. Values come out quoted and lines end in CR LF, although
// the first input had neither.
TEST(IniWrite, RoundTripReversesOrderEachTime) {
    IniFile ini;
    ini.OpenFromString("[A]\nk1=1\nk2=2\n");
    const std::string once = ini.Write();
    EXPECT_EQ(once, "[A]\r\nk2=\"2\"\r\nk1=\"1\"\r\n");
    // The length counts the CR and LF bytes too: 5 for the section line and 8 for each key line,
    // 21 in all.
    EXPECT_EQ(ini.TextLength(), static_cast<int>(once.size()));
    ini.OpenFromString(once);
    EXPECT_EQ(ini.Write(), "[A]\r\nk1=\"1\"\r\nk2=\"2\"\r\n");
}

TEST(IniWrite, WriteStringDeleteAndTheirResults) {
    IniFile ini;
    ini.OpenFromString("[A]\nk=1\n");
    EXPECT_FALSE(ini.Dirty());
    EXPECT_TRUE(ini.WriteString("A", "k", "2"));
    EXPECT_TRUE(ini.WriteString("B", "n", nullptr));
    EXPECT_FALSE(ini.WriteString(nullptr, "n", "x"));
    EXPECT_FALSE(ini.WriteString("B", nullptr, "x"));
    // SYSTEM_COMMAND is a reserved section name: the call reports success, yet the pair is not
    // stored and no section appears.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "other", "x"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    // The new section B went to the front, its null value became an empty text, and k was replaced
    // in place instead of being added a second time as parsing would do.
    EXPECT_EQ(Dump(ini), "[B]n=|[A]k=2|");
    EXPECT_FALSE(ini.DeleteKey("A", "missing"));
    EXPECT_FALSE(ini.DeleteSection("C"));
    EXPECT_TRUE(ini.DeleteKey("A", "k"));
    EXPECT_TRUE(ini.DeleteSection("B"));
    EXPECT_EQ(Dump(ini), "[A]");
    EXPECT_TRUE(ini.Dirty());
    // A file made from a string has no name: writing returns the text but saves nothing.
    EXPECT_EQ(ini.Write(), "[A]\r\n");
    EXPECT_TRUE(ini.Dirty());
}

class IniFiles : public testing::Test {
protected:
    void SetUp() override {
        // One folder per test process: ctest runs the tests of this fixture in parallel processes.
        root_ = testing::TempDir() + "ini_files_" + std::to_string(getpid());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "/game");
        LoadSave_SetFolders((root_ + "/save").c_str(), (root_ + "/game").c_str(), nullptr);
    }
    void TearDown() override {
        // The folders are process-wide, so they are cleared before the tree goes and no later test
        // is pointed at deleted paths. The error_code form of remove_all keeps a failed cleanup
        // from throwing.
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string root_;
};

TEST_F(IniFiles, ReadsTheSaveAreaFirstThenTheGameFolderAndSavesToTheSaveArea) {
    FILE* file = std::fopen((root_ + "/game/x.ini").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[A]\nk=game\n", file);
    std::fclose(file);

    IniFile ini;
    ini.Open("x.ini");
    EXPECT_STREQ(ini.ReadString("A", "k", ""), "game");
    EXPECT_TRUE(ini.WriteString("A", "k", "saved"));
    ini.Write();
    EXPECT_FALSE(ini.Dirty());
    // Opening again drops what the object held and reads from disk. The game folder still has its
    // old copy, so "saved" can only come from the save area.
    ini.Open("x.ini");
    EXPECT_STREQ(ini.ReadString("A", "k", ""), "saved");

    // The flush command writes at once.
    EXPECT_TRUE(ini.WriteString("A", "k", "flushed"));
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_FALSE(ini.Dirty());
    IniFile again;
    again.Open("x.ini");
    EXPECT_STREQ(again.ReadString("A", "k", ""), "flushed");
}

TEST_F(IniFiles, MissingFileParsesEmptyAndIsCreatedByAWrite) {
    IniFile ini;
    // The name is kept although nothing was found under it, and Write later uses it to create the
    // file, including the folder new.
    ini.Open("new/missing.ini");
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_EQ(ini.ReadInt("A", "k", 7), 7);
    ini.WriteString("A", "k", "1");
    ini.Write();
    EXPECT_TRUE(std::filesystem::exists(root_ + "/save/new/missing.ini"));
}

// A name that climbs out of its folder with ".." is not saved, but Write still returns the text
// and clears Dirty. A clear flag therefore does not prove that a file was written.
TEST_F(IniFiles, RefusedNameFailsSilentlyAndClearsTheChangeFlag) {
    IniFile ini;
    ini.Open("../outside.ini");
    ini.WriteString("A", "k", "1");
    EXPECT_EQ(ini.Write(), "[A]\r\nk=\"1\"\r\n");
    EXPECT_FALSE(ini.Dirty());
    // From either the save or the game folder, ".." leads to root_, so this is where an escaped
    // file would land.
    EXPECT_FALSE(std::filesystem::exists(root_ + "/outside.ini"));
}

} // namespace
