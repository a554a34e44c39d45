// UTF-16 forms of the runner's UTF-8 texts: the String methods count positions in UTF-16 code
// units as ECMAScript does, on the units a string block keeps (its ASCII bytes, or a UTF-16
// form made once). Also the UTF-8 reading cursor, the code unit at an index, the byte-wise split
// match and the text buffer of String methods.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <string>

// Reads a UTF-8 text code point by code point: whole sequences of one to four bytes, never past
// the terminating zero (a sequence the zero cuts short, or a byte that starts none, reads as
// U+FFFD). At the end it keeps giving 0.
struct JS_UTF8Reader {
    const char* start = nullptr;
    const char* position = nullptr;
    int32_t length = 0;

    void Init(const char* text);
    uint32_t Next();
};

// Appends the UTF-8 form of a code point: one byte up to U+007F, two up to U+07FF, three up to
// U+FFFF (a lone surrogate too), four above.
void JS_AppendUTF8(std::string& text, uint32_t codePoint);

// The UTF-16 code units of a text read where they stand: an ASCII text's bytes are its units,
// any other text's units are those of a UTF-16 form. Reading a range or searching costs what it
// reads, not the text's length.
struct JS_UnitView {
    const char* bytes = nullptr;     // the text, when it is ASCII only
    const uint16_t* units = nullptr; // its UTF-16 form otherwise
    int32_t count = 0;

    uint16_t At(int32_t index) const {
        return bytes != nullptr ? static_cast<unsigned char>(bytes[index]) : units[index];
    }
};

// Out becomes a new string of the UTF-8 form of units [start, start + count) of the view (the
// range is kept inside the units). A lone surrogate is encoded as it stands; a high surrogate
// followed by no low one is dropped; a zero unit ends the text.
void JS_UnitRangeToValue(RValue& out, const JS_UnitView& view, int32_t start, int32_t count);
// The first position at or after start (taken as 0 when negative) where the needle's units
// occur, or -1; an empty needle gives the smaller of start and the count.
int32_t JS_UnitIndexOf(const JS_UnitView& view, const JS_UnitView& needle, int32_t start);
// The last position at or before start where the needle's units occur (start is first brought
// down to the count less the needle's), or -1.
int32_t JS_UnitLastIndexOf(const JS_UnitView& view, const JS_UnitView& needle, int64_t start);

// The UTF-16 code units of a text (no terminating zero), owned by a value of kind pointer with
// the owning flag (the String object's "[[PrimitiveValue_UTF16]]").
class C_UTF16String : public IValueOwned {
public:
    explicit C_UTF16String(const char* text);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // Out becomes a new string of the UTF-8 form of units [start, start + count) (the range is
    // kept inside the units). A lone surrogate is encoded as it stands; a high surrogate
    // followed by no low one is dropped; a zero unit ends the text.
    void CopyRangeToValue(RValue& out, int32_t start, int32_t count) const;
    // The first position at or after start where the needle's units occur, or -1; an empty
    // needle gives the smaller of start and the count.
    int32_t IndexOf(const C_UTF16String& needle, int32_t start) const;
    JS_UnitView View() const { return {nullptr, units, count}; }

    uint16_t* units = nullptr;
    int32_t count = 0;
};

// The number of UTF-16 code units of a text, counted as C_UTF16String counts them (0 for a
// count it would refuse).
int32_t JS_UTF16Count(const char* text);

// What the library keeps with a string block (RefString::derived, which no one else fills): the
// text's length in UTF-16 units and whether it is ASCII only, worked out in one pass when first
// asked, and for a text that is not ASCII its UTF-16 form, made when a unit is first read by
// index (an ASCII text's units are its bytes). Wrapping, measuring or indexing the same string
// again then costs no pass over its text; all of it goes with the block's text.
class JS_TextForm : public IValueOwned {
public:
    explicit JS_TextForm(const RefString& block);
    ~JS_TextForm() override;
    JS_TextForm(const JS_TextForm&) = delete;
    JS_TextForm& operator=(const JS_TextForm&) = delete;

    // The unit at the index of the block's text (the block this form was made for); 0 outside.
    uint16_t UnitAt(const RefString& block, int32_t index);
    // The units of the block's text, the UTF-16 form made on first need.
    JS_UnitView View(const RefString& block);

    int32_t count = 0;
    bool ascii = true;

private:
    C_UTF16String* m_units = nullptr;
};

// The form of a string value's block, made on first use; null for a value that is not a string
// with a text.
JS_TextForm* JS_TextFormOf(const RValue& value);

// The units of a string value's text as its block's form keeps them (no units for a value that
// is not a string with a text).
JS_UnitView JS_UnitsOf(const RValue& value);

// The code unit at the index of the value's text in UTF-16 units; 0 past the end (or for a value
// that is not a string).
uint16_t JS_CodeUnitAt(const RValue& value, int32_t index);

// The bytes of text read so far to count UTF-16 units or build UTF-16 forms (how the tests see
// that a string is measured once, not at every use).
uint64_t JS_UTF16BytesMeasured();

// Whether the separator's bytes occur in the text at byte position q; the end index q + its
// length in *endIndex.
struct JS_SplitMatchState {
    int32_t endIndex;
    int32_t captures;
};
bool JS_SplitMatch(const char* text, int32_t position, const char* separator, JS_SplitMatchState* out);

// A growing zero-terminated text (32 KB to start, grown as appends need).
class JS_TextBuffer {
public:
    JS_TextBuffer();
    ~JS_TextBuffer();
    JS_TextBuffer(const JS_TextBuffer&) = delete;
    JS_TextBuffer& operator=(const JS_TextBuffer&) = delete;

    // Appends the text (null: nothing) and gives its length plus 1.
    int32_t Append(const char* text);
    // Appends one byte (nothing for 0).
    void AppendCharacter(char c);
    const char* Text() const { return m_text != nullptr ? m_text : ""; }
    int32_t Length() const { return m_length; }

private:
    bool Reserve(int64_t more);
    char* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
};

constexpr int32_t JS_TEXT_BUFFER_START = 32768;
