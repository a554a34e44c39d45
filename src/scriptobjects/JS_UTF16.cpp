/*
 * Maps zero-terminated UTF-8 text to UTF-16 code units and back, so that positions in a string can
 * be counted in units. A string value reaches its units through JS_TextFormOf, which hangs a
 * JS_TextForm on the string block the first time and finds it there afterwards. The form hands out
 * a JS_UnitView over the text's own bytes when they are ASCII, and otherwise over a C_UTF16String
 * built on demand. Searching and range copying work on such views, so they need not know which
 * form lies beneath. A split match on bytes and a growing text buffer stand apart from this.
 */
#include "scriptobjects/JS_UTF16.h"

#include "core/Memory_Manager.h"
#include "core/Support_Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The units of a code point: one, or a surrogate pair above U+FFFF (code points past U+10FFFF
// keep the pair's arithmetic, cut to 16 bits).
int32_t UnitCount(uint32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

bool IsHigh(uint16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(uint16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Grows by the text's byte length in JS_UTF16Count and in the constructors of C_UTF16String and
// JS_TextForm. A text that is not ASCII is therefore added twice once its units are read: for its
// form, then for its UTF-16 copy.
uint64_t s_bytesMeasured = 0;

} // namespace

uint64_t JS_UTF16BytesMeasured() {
    return s_bytesMeasured;
}

// Each following byte carries six bits under the mark 0x80, and the lead byte carries the rest.
// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
void JS_AppendUTF8(std::string& text, uint32_t c) {
    if (c <= 0x7F) {
        text.push_back(static_cast<char>(c));
    } else if (c <= 0x7FF) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0xFFFF) {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // The mask 0x07 keeps the lead byte within F0 to F7 even for a value past U+10FFFF.
        text.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The reader points into the caller's text without copying it, so that text must outlive the
// reading. Null reads as an empty text, and length counts bytes, not code points.
void JS_UTF8Reader::Init(const char* text) {
    start = text != nullptr ? text : "";
    position = start;
    length = static_cast<int32_t>(std::strlen(start));
}

uint32_t JS_UTF8Reader::Next() {
    return UTF8_DecodeNextFull(&position);
}

namespace {

// The number of leading ASCII bytes (below 0x80) of the `limit` bytes at the text, which hold no
// zero byte: such characters are code units of their own and are stepped over eight at a time
// without decoding.
size_t AsciiPrefix(const char* text, size_t limit) {
    size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t word;
        std::memcpy(&word, text + n, sizeof word);
        // The mask picks the top bit of all eight bytes at once. A hit tells that some byte is not
        // ASCII but not which one, so the byte loop below finds it, and byte order plays no part.
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (n < limit && static_cast<unsigned char>(text[n]) < 0x80) ++n;
    return n;
}

} // namespace

namespace {

// Alternates between ASCII runs, where bytes equal units, and single decoded code points. A text
// of "a", U+00E9 and U+1F600 has 1 + 2 + 4 = 7 bytes and counts 1 + 1 + 2 = 4 units.
int32_t CountUnits(const char* text, size_t length) {
    int64_t total = 0;
    size_t at = 0;
    while (at < length) {
        const size_t run = AsciiPrefix(text + at, length - at);
        total += static_cast<int64_t>(run);
        at += run;
        if (at >= length) break;
        const char* cursor = text + at;
        const uint32_t c = UTF8_DecodeNextFull(&cursor);
        if (c == 0) break;
        total += UnitCount(c);
        at = static_cast<size_t>(cursor - text);
    }
    // Above 1073741823 units the count becomes 0, which callers treat like an empty text. Up to
    // that limit, twice the count still fits an int32_t.
    return total > INT32_MAX / 2 ? 0 : static_cast<int32_t>(total);
}

} // namespace

int32_t JS_UTF16Count(const char* text) {
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    s_bytesMeasured += length;
    return CountUnits(text, length);
}

C_UTF16String::C_UTF16String(const char* text) {
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    s_bytesMeasured += length;
    // The first pass sizes the allocation exactly and the loop below fills it, so both passes must
    // judge code points alike.
    const int32_t total = CountUnits(text, length);
    if (total == 0) return;
    units = static_cast<uint16_t*>(MemoryManager::Alloc(static_cast<size_t>(total) * 2, __FILE__, __LINE__, true));
    if (units == nullptr) return;
    // Set after the allocation succeeds, so a count above 0 goes with a real array.
    count = total;
    const char* cursor = text;
    int32_t at = 0;
    while (at < count) {
        for (; *cursor != 0 && static_cast<unsigned char>(*cursor) < 0x80 && at < count; ++cursor)
            units[at++] = static_cast<unsigned char>(*cursor);
        // After an ASCII run that reached the end, this reads the terminating zero, gets 0 and
        // leaves the loop.
        const uint32_t c = UTF8_DecodeNextFull(&cursor);
        if (c == 0) break;
        if (c <= 0xFFFF) {
            units[at++] = static_cast<uint16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D and its low ten bits
            // 0x200 give DE00. The subtraction leaves the low ten bits alone, so the second unit
            // takes them from c directly.
            units[at++] = static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            if (at < count) units[at++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        }
    }
}

C_UTF16String::~C_UTF16String() {
    MemoryManager::Free(units);
}

void C_UTF16String::CopyRangeToValue(RValue& out, int32_t start, int32_t length) const {
    JS_UnitRangeToValue(out, View(), start, length);
}

int32_t C_UTF16String::IndexOf(const C_UTF16String& needle, int32_t start) const {
    return JS_UnitIndexOf(View(), needle.View(), start);
}

void JS_UnitRangeToValue(RValue& out, const JS_UnitView& view, int32_t start, int32_t length) {
    start = std::clamp(start, 0, view.count);
    // Limiting the length to what is left after start also keeps the sum from overflowing: with 5
    // units, start 3 and length INT32_MAX, end is 5.
    const int32_t end = start + std::clamp(length, 0, view.count - start);
    std::string text;
    if (view.bytes != nullptr) {
        // ASCII units are the text's own bytes, none of them zero.
        text.assign(view.bytes + start, static_cast<size_t>(end - start));
        RValue_SetString(out, text.c_str());
        return;
    }
    for (int32_t i = start; i < end; ++i) {
        const uint16_t unit = view.units[i];
        uint32_t c = unit;
        // A pair is joined when both halves lie in the range. If the range ends between them, the
        // high half is written alone as three bytes, so D83D gives ED A0 BD.
        if (IsHigh(unit) && i + 1 < end) {
            // A pair, or a high surrogate dropped before a unit that is no low one.
            if (!IsLow(view.units[i + 1])) continue;
            c = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (view.units[i + 1] - 0xDC00u);
            ++i;
        }
        if (c == 0) break;
        JS_AppendUTF8(text, c);
    }
    RValue_SetString(out, text.c_str());
}

namespace {

// Whether the needle's units stand in the view at the position (which leaves room for them).
bool UnitsMatchAt(const JS_UnitView& view, const JS_UnitView& needle, int64_t at) {
    const auto n = static_cast<size_t>(needle.count);
    if (view.bytes != nullptr && needle.bytes != nullptr) return std::memcmp(view.bytes + at, needle.bytes, n) == 0;
    if (view.units != nullptr && needle.units != nullptr)
        return std::memcmp(view.units + at, needle.units, sizeof(uint16_t) * n) == 0;
    // One side is ASCII bytes and the other UTF-16 units, so their memory layouts differ and At
    // widens each unit for the comparison.
    for (int32_t i = 0; i < needle.count; ++i)
        if (view.At(static_cast<int32_t>(at) + i) != needle.At(i)) return false;
    return true;
}

} // namespace

int32_t JS_UnitIndexOf(const JS_UnitView& view, const JS_UnitView& needle, int32_t start) {
    if (start < 0) start = 0;
    if (needle.count == 0) return std::min(start, view.count);
    if (start >= view.count) return -1;
    if (view.bytes != nullptr && needle.bytes != nullptr) {
        // Both ASCII: a byte search from the start, which stops where the needle is found.
        const std::string_view text(view.bytes, static_cast<size_t>(view.count));
        const size_t found =
            text.find(std::string_view(needle.bytes, static_cast<size_t>(needle.count)), static_cast<size_t>(start));
        return found == std::string_view::npos ? -1 : static_cast<int32_t>(found);
    }
    // The 64-bit index keeps k + needle.count from overflowing. A needle longer than the view
    // fails the first test and gives -1.
    for (int64_t k = start; k + needle.count <= view.count; ++k)
        if (UnitsMatchAt(view, needle, k)) return static_cast<int32_t>(k);
    return -1;
}

int32_t JS_UnitLastIndexOf(const JS_UnitView& view, const JS_UnitView& needle, int64_t start) {
    // With 5 units and a needle of 2, a start of 9 becomes 3, the last place it fits. A needle
    // longer than the view makes start negative, so the result is -1.
    start = std::min<int64_t>(start, static_cast<int64_t>(view.count) - needle.count);
    if (needle.count == 0) return start >= 0 ? static_cast<int32_t>(start) : -1;
    for (int64_t k = start; k >= 0; --k)
        if (UnitsMatchAt(view, needle, k)) return static_cast<int32_t>(k);
    return -1;
}

JS_TextForm::JS_TextForm(const RefString& block) {
    if (block.text == nullptr) return;
    const size_t length = std::strlen(block.text);
    s_bytesMeasured += length;
    ascii = AsciiPrefix(block.text, length) == length;
    // Both branches apply the same size limit, so a text too long for C_UTF16String has count 0
    // here too.
    count = ascii ? (length > INT32_MAX / 2 ? 0 : static_cast<int32_t>(length)) : CountUnits(block.text, length);
}

JS_TextForm::~JS_TextForm() {
    delete m_units;
}

uint16_t JS_TextForm::UnitAt(const RefString& block, int32_t index) {
    if (index < 0 || index >= count || block.text == nullptr) return 0;
    if (ascii) return static_cast<unsigned char>(block.text[index]);
    if (m_units == nullptr) m_units = new C_UTF16String(block.text);
    // Checked against the copy's own count as well, which stays 0 if its allocation failed.
    return index < m_units->count ? m_units->units[index] : 0;
}

// The view borrows the block's text or the form's copy, so it must not be used after either is
// gone.
JS_UnitView JS_TextForm::View(const RefString& block) {
    if (block.text == nullptr || count == 0) return {};
    if (ascii) return {block.text, nullptr, count};
    if (m_units == nullptr) m_units = new C_UTF16String(block.text);
    return {nullptr, m_units->units, m_units->count};
}

JS_TextForm* JS_TextFormOf(const RValue& value) {
    if (RValue_Kind(value) != VALUE_STRING || value.str == nullptr || value.str->text == nullptr) return nullptr;
    RefString& block = *value.str;
    // Changes the shared block although the value is const, so other values that point to the same
    // block find this form too.
    if (block.derived == nullptr) block.derived = new JS_TextForm(block);
    return static_cast<JS_TextForm*>(block.derived);
}

JS_UnitView JS_UnitsOf(const RValue& value) {
    JS_TextForm* form = JS_TextFormOf(value);
    return form != nullptr ? form->View(*value.str) : JS_UnitView{};
}

uint16_t JS_CodeUnitAt(const RValue& value, int32_t index) {
    JS_TextForm* form = JS_TextFormOf(value);
    return form != nullptr ? form->UnitAt(*value.str, index) : 0;
}

bool JS_SplitMatch(const char* text, int32_t position, const char* separator, JS_SplitMatchState* out) {
    if (text == nullptr || separator == nullptr || position < 0) return false;
    const size_t textLength = std::strlen(text);
    const size_t separatorLength = std::strlen(separator);
    // Tested before the comparison so that memcmp stays inside the text. Positions are bytes here:
    // "," at position 1 of "a,b" gives end index 2, and an empty separator matches up to and
    // including the text's end.
    if (textLength < static_cast<size_t>(position) + separatorLength) return false;
    if (std::memcmp(text + position, separator, separatorLength) != 0) return false;
    if (out != nullptr) *out = {static_cast<int32_t>(position + separatorLength), 0};
    return true;
}

JS_TextBuffer::JS_TextBuffer() {
    m_text = static_cast<char*>(MemoryManager::Alloc(JS_TEXT_BUFFER_START, __FILE__, __LINE__, true));
    // A capacity of 0 after a failed allocation makes the next append try again through Reserve.
    m_capacity = m_text != nullptr ? JS_TEXT_BUFFER_START : 0;
}

JS_TextBuffer::~JS_TextBuffer() {
    MemoryManager::Free(m_text);
}

// Makes room for the new bytes and the terminating zero. At length 32760, 10 more need 32771
// bytes, so the capacity doubles from 32768 to 65536. On failure the old text and capacity stay as
// they were.
bool JS_TextBuffer::Reserve(int64_t more) {
    const int64_t needed = static_cast<int64_t>(m_length) + more + 1;
    if (needed <= m_capacity) return true;
    if (needed > INT32_MAX) return false;
    int64_t capacity = std::max<int64_t>(m_capacity, JS_TEXT_BUFFER_START);
    while (capacity < needed) capacity = std::min<int64_t>(capacity * 2, INT32_MAX);
    char* grown = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    if (grown == nullptr) return false;
    if (m_text != nullptr) std::memcpy(grown, m_text, static_cast<size_t>(m_length) + 1);
    MemoryManager::Free(m_text);
    m_text = grown;
    m_capacity = static_cast<int32_t>(capacity);
    return true;
}

// The result is the length plus 1 even when no room could be had and nothing was stored, so it
// does not tell success.
int32_t JS_TextBuffer::Append(const char* text) {
    if (text == nullptr) return 1;
    const size_t length = std::strlen(text);
    if (!Reserve(static_cast<int64_t>(length)))
        return static_cast<int32_t>(std::min<size_t>(length, INT32_MAX - 1)) + 1;
    std::memcpy(m_text + m_length, text, length + 1);
    m_length += static_cast<int32_t>(length);
    return static_cast<int32_t>(length) + 1;
}

void JS_TextBuffer::AppendCharacter(char c) {
    // A zero byte would end the text early while the length went on counting.
    if (c == 0 || !Reserve(1)) return;
    m_text[m_length++] = c;
    m_text[m_length] = '\0';
}
