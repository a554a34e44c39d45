// Shared steps of the stack, queue and priority text forms: the record's tag and the checks a
// reader makes before it trusts the counts of a text.
//
// A text comes from a script, a file or the network. Its counts are checked against the bytes
// the text actually holds (every value record takes at least its 4-byte kind word), so a
// forged count can never make a reader allocate more than a few times the text's own size.
#pragma once

#include "ds/DS_Core.h"

#include <cstdint>

class CStream;

// Tag bases: a writer uses base + 2; readers take base + 1 (previous encoding) and base + 2.
constexpr int32_t DS_TAG_STACK = 100;
constexpr int32_t DS_TAG_QUEUE = 200;
constexpr int32_t DS_TAG_PRIORITY = 500;

// Fills `stream` from the hex text and reads its tag. False for a null text or a tag other
// than base + 1 and base + 2; otherwise the encoding its values are read in: legacy when the
// flag is set, else previous for base + 1 and current for base + 2.
bool DS_OpenText(CStream& stream, const char* text, int32_t base, bool legacy, DsValueEncoding& encoding);
// Whether `count` (not negative) times `recordsPerEntry` value records can be in the bytes left
// after the stream's position.
bool DS_TextCanHold(const CStream& stream, int32_t count, int32_t recordsPerEntry);
