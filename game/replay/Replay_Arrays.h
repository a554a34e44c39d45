// Array values of the replay code read as plain lists of numbers.
#pragma once

#include "Game_Code.h"

#include <vector>

namespace game {

// Entries 0 to count - 1 of an array value (a missing entry or a value that is no array gives 0).
std::vector<double> ReplayArrays_First(const RValue& array, int32_t count);
// Every entry by its one-dimensional index, through all rows: an index of 32000 or more lives
// in a further row, so a long recording spans several. The number 0 (no array) gives nothing.
std::vector<double> ReplayArrays_All(const RValue& array);
// Stores the bytes as entries 0 to n - 1 of a new array value.
void ReplayArrays_Store(RValue& target, const std::vector<uint8_t>& bytes);

} // namespace game
