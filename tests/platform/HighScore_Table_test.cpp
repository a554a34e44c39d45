// The high-score table: insertion order, the file layout of hiscore.dat, reading damaged files
// without reading past them, and when the file is written.
#include "platform/File_TestFolders.h"
#include "platform/HighScore_Table.h"

namespace {

class HighScores : public FileFolders {
protected:
    void SetUp() override {
        FileFolders::SetUp();
        HighScore_Captions() = HighScoreCaptions{};
        HighScore_Init();
        HighScore_Load(); // no file: clears the changed flag
    }
    static std::vector<int32_t> Scores() {
        std::vector<int32_t> scores;
        for (int n = 1; n <= HIGHSCORE_ROWS; ++n) scores.push_back(HighScore_Value(n));
        return scores;
    }
    static std::string Name(int n) {
        const char* name = HighScore_Name(n);
        return name != nullptr ? name : "<none>";
    }
};

std::string U32(uint32_t value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 24)};
}

TEST_F(HighScores, AddsGoBeforeTheFirstLowerScoreAndEqualScoresGoBelow) {
    EXPECT_EQ(Name(1), "<nobody>");
    for (int score : {300, 100, 500, 500, 200}) HighScore_Add(("p" + std::to_string(score)).c_str(), score);
    EXPECT_EQ(Scores(), (std::vector<int32_t>{500, 500, 300, 200, 100, 0, 0, 0, 0, 0}));
    HighScore_Add("late", 500);
    EXPECT_EQ(HighScore_Value(3), 500);
    EXPECT_EQ(Name(3), "late");
    EXPECT_EQ(Name(4), "p300");
    EXPECT_TRUE(HighScore_Changed());
    // A score no higher than row 10 changes nothing, not even the flag.
    HighScore_Save();
    EXPECT_FALSE(HighScore_Changed());
    HighScore_Add("low", 0);
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(Name(10), "<nobody>");
    // A null name makes a row without one.
    HighScore_Add(nullptr, 1000);
    EXPECT_EQ(Name(1), "<none>");
    // Places outside the table.
    for (int n : {0, 11, -3}) {
        EXPECT_EQ(HighScore_Name(n), nullptr);
        EXPECT_EQ(HighScore_Value(n), 0);
    }
}

TEST_F(HighScores, TheFileLayoutHasPaddedNamesAndIsReadBack) {
    HighScore_Add("abcde", 7);    // 5 bytes: three padding bytes
    HighScore_Add("abcdefgh", 9); // 8 bytes: no padding
    HighScore_Add(nullptr, 8);
    const std::vector<uint8_t> bytes = HighScore_Encode();
    const std::string file(bytes.begin(), bytes.end());
    std::string expected = "HISC" + U32(0);
    expected += U32(8) + "abcdefgh" + U32(9);
    expected += U32(0) + U32(0); // a row without a name keeps no score
    expected += U32(5) + "abcde" + "\xF0\xF0\xF0" + U32(7);
    for (int row = 4; row <= 10; ++row) expected += U32(8) + "<nobody>" + U32(0);
    expected.replace(4, 4, U32(static_cast<uint32_t>(expected.size())));
    EXPECT_EQ(file, expected);

    HighScore_Save();
    EXPECT_EQ(Get(Save("hiscore.dat")), expected);
    HighScore_Init();
    HighScore_Load();
    EXPECT_EQ(Name(1), "abcdefgh");
    EXPECT_EQ(Name(2), "<none>");
    EXPECT_EQ(HighScore_Value(2), 0);
    EXPECT_EQ(Name(3), "abcde");
    EXPECT_EQ(HighScore_Value(3), 7);
    EXPECT_FALSE(HighScore_Changed());
}

TEST_F(HighScores, DamagedFilesAreReadWithoutPassingTheirEnd) {
    const std::string row = U32(3) + "abc" + "\xF0" + U32(42);
    struct Case {
        const char* what;
        std::string file;
        bool accepted;
        std::string firstName; // after reading
        int32_t firstScore;
    };
    const auto withLength = [](std::string body) {
        return "HISC" + U32(static_cast<uint32_t>(body.size() + 8)) + body;
    };
    const Case cases[] = {
        {"one row, then the data ends", withLength(row), true, "abc", 42},
        {"a stored length past the file", "HISC" + U32(1000) + row, false, "<nobody>", 0},
        {"a foreign tag", "HISX" + U32(20) + row, false, "<nobody>", 0},
        {"shorter than its header", "HIS", false, "<nobody>", 0},
        {"a name longer than 256 bytes", withLength(U32(257) + std::string(260, 'x') + U32(1)), true, "<nobody>", 0},
        {"a name running past the end", withLength(U32(200) + "short"), true, "<nobody>", 0},
        {"a score cut short", withLength(U32(3) + "abc" + "\xF0" + "\x01\x02"), true, "<nobody>", 0},
        {"rows past the stored length are not read", "HISC" + U32(8) + row, true, "<nobody>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HighScore_Init();
        EXPECT_EQ(HighScore_Decode(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()), c.accepted);
        EXPECT_EQ(Name(1), c.firstName);
        EXPECT_EQ(HighScore_Value(1), c.firstScore);
        EXPECT_EQ(Name(2), "<nobody>") << "rows after a stop keep what they held";
    }
}

TEST_F(HighScores, OnlyAnAddMakesTheShutdownWrite) {
    HighScore_Add("kept", 5);
    HighScore_Save();
    const std::string saved = Get(Save("hiscore.dat"));
    HighScore_Clear();
    EXPECT_FALSE(HighScore_Changed());
    HighScore_Save();
    EXPECT_EQ(Get(Save("hiscore.dat")), saved) << "a clear alone is not written";
    // A caption that is no text clears rows to the empty name.
    HighScore_Captions().nobody.reset();
    HighScore_Clear();
    EXPECT_EQ(Name(1), "");
    // A file that cannot be written is skipped; the flag is cleared all the same.
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
    HighScore_Add("lost", 9);
    HighScore_Save();
    EXPECT_FALSE(HighScore_Changed());
}

} // namespace
