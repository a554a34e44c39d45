// Text routines shared by the runner: the '#' newline rule of version-1 games, line counting
// and cutting, and splitting CSV lines into fields.
#pragma once

// The '#' newline rule. In version-2 mode the text is left alone; otherwise it is rewritten in
// place: every '#' becomes a carriage return (13) and a backslash followed by '#' becomes a
// single '#'; all other characters are kept byte for byte. Answers the resulting number of
// characters (UTF8_Length). A null text gives 0.
int Text_ProcessHashNewlines(char* text, bool version2Mode);

// The number of line breaks: every CR counts one, an LF one unless it directly follows a CR.
// A null or empty text gives 0.
int Text_CountLines(const char* text);

// Cuts the text in place at every CR and LF (CR LF is one break) and answers a new
// memory-manager array of `count` line pointers, or null when `count` is 0 or less or the
// text is null or empty. Entry i points at the first character of line i, or is null when that
// line is empty. Only lines ended by a line break get an entry, and never more than `count`.
// The caller frees the array with MEM_FREE.
char** Text_CutLines(char* text, int count);

// Receives field `column` of a CSV line; `text` is valid only during the call.
using CSV_FieldHandler = void (*)(void* context, int column, const char* text);

// Splits one CSV line into fields and hands each to `handler` in order. A quote opens a
// quoted field when it starts the line or follows a field-separating comma; inside it commas
// are text, and a quote followed by a comma or the end of the line closes it. Any other quote
// is dropped and sets the line's pending flag; the next quote while the flag is set is kept as
// one quote and clears it (so "" gives "). Opening and closing quotes are not part of a field.
// Answers the number of fields; a null line has none.
int CSV_SplitLine(const char* line, CSV_FieldHandler handler, void* context);

// 1 + the number of commas outside quoted fields (the number of fields CSV_SplitLine gives).
// A null line counts as an empty one: 1.
int CSV_CountColumns(const char* line);
