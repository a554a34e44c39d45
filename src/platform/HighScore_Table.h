// The table of the ten best scores, kept in "hiscore.dat" in the save area: loaded at start-up,
// written back at shutdown when an add changed it.
//
// hiscore.dat (little-endian): the tag "HISC", the u32 length of the whole file, then rows 1 to
// 10, each a u32 name length n, the n bytes of the name, (4 - n mod 4) mod 4 padding bytes 0xF0
// and the i32 score. A row without a name is written as length 0 and score 0. A reader takes
// no byte past the stored length or the end of the file, and stops at a name longer than 256
// bytes; rows after the stop keep what they held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int HIGHSCORE_ROWS = 10;
constexpr uint32_t HIGHSCORE_TAG = 0x43534948; // "HISC"
constexpr const char HIGHSCORE_FILE[] = "hiscore.dat";

// The three caption texts (highscore_set_strings); a caption may be no text at all.
struct HighScoreCaptions {
    std::optional<std::string> title = "Top Ten Players";
    std::optional<std::string> nobody = "<nobody>";
    std::optional<std::string> escape = "press <Escape> to close";
};
HighScoreCaptions& HighScore_Captions();
// Shutdown of the global string tables: the captions a game set go, the defaults come back.
void HighScore_FreeStrings();

// Every row to the nobody caption (the empty text when it is no text) and score 0. Clear does
// not mark the table changed.
void HighScore_Init();
void HighScore_Clear();
// Reads "hiscore.dat" of the save area; the changed flag is cleared whatever happens.
void HighScore_Load();
// Writes "hiscore.dat" when the table changed since the last load or write.
void HighScore_Save();

// Inserts before the first row with a lower score (an equal score goes below); nothing when no
// row is lower. A null name makes a row without a name.
void HighScore_Add(const char* name, int32_t score);
// Row n, 1 to 10: its name (null for none, and for n outside the table) and score (0 outside).
const char* HighScore_Name(int n);
int32_t HighScore_Value(int n);
// Row n gets a copy of the text (the empty text when null) and the score.
void HighScore_SetName(int n, const char* text, int32_t score);
// Showing the table is not offered on this platform.
void HighScore_Show(int32_t newScore);
bool HighScore_Changed();

// The file's bytes, and reading them into the table (false when the file is not accepted).
std::vector<uint8_t> HighScore_Encode();
bool HighScore_Decode(const uint8_t* bytes, size_t size);
