/*
 * Keeps a whole file as a byte vector plus a position, so reading, writing and seeking touch
 * memory and the disk is used only at open and close. MemFile_Open loads the bytes, the calls
 * between move the shared position, and MemFile_Close stores the vector back when writeMode is set
 * and then frees the handle. The position may pass the end, so code that indexes the bytes must
 * first test it with MemFile_Eof or grow the vector.
 */
#include "platform/MemFile.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "platform/File_SaveArea.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps each size accepted here below INT_MAX, so sizes and the position after a write fit in
// int32_t.
constexpr int64_t kMaxFileSize = INT_MAX - 1;

struct OpenMode {
    bool read = false;
    bool write = false;
    bool append = false;
    bool text = false;
};

// Flags only accumulate, so order and repeats do not matter, and a null mode leaves all of them
// false. '+' adds writing without reading: "r+" gives both, "w+" gives write alone.
OpenMode ParseMode(const char* mode) {
    OpenMode parsed;
    for (const char* c = mode; c != nullptr && *c != '\0'; ++c) {
        switch (*c) {
        case 'r':
            parsed.read = true;
            break;
        case 'w':
            parsed.write = true;
            break;
        case 'a':
            parsed.read = parsed.write = parsed.append = true;
            break;
        case '+':
            parsed.write = true;
            break;
        case 't':
            parsed.text = true;
            break;
        default:
            break;
        }
    }
    return parsed;
}

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The length of the decimal number at `text` (n bytes): sign, digits with an optional point
// (at least one digit), then an exponent when one follows whole. 0 when none stands there.
size_t NumberLength(const uint8_t* text, size_t n) {
    size_t at = 0;
    if (at < n && (text[at] == '+' || text[at] == '-')) ++at;
    size_t digits = 0;
    while (at < n && IsDigit(text[at])) ++at, ++digits;
    if (at < n && text[at] == '.') {
        ++at;
        while (at < n && IsDigit(text[at])) ++at, ++digits;
    }
    // A sign or a point without a digit is no number, so "-." gives 0 while "-.5" gives 3 and "1."
    // gives 2.
    if (digits == 0) return 0;
    if (at < n && (text[at] == 'e' || text[at] == 'E')) {
        // The exponent is scanned with its own index and joined only once a digit is found, so
        // "12e+x" gives 2 and leaves "e+x" unread.
        size_t exponent = at + 1;
        if (exponent < n && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < n && IsDigit(text[exponent])) {
            while (exponent < n && IsDigit(text[exponent])) ++exponent;
            at = exponent;
        }
    }
    return at;
}

} // namespace

// A write mode succeeds even when nothing was loaded and then starts with an empty file. The
// caller owns the result and must pass it to MemFile_Close.
MemFile* MemFile_Open(const char* name, const char* mode) {
    if (name == nullptr) return nullptr;
    const OpenMode parsed = ParseMode(mode);
    bool loaded = false;
    auto* file = new MemFile();
    if (parsed.read) {
        int size = 0;
        void* block = LoadSave_ReadBundleFile(name, &size);
        if (block == nullptr) block = LoadSave_ReadSaveFile(name, &size);
        if (block != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(block);
            file->bytes.assign(bytes, bytes + size);
            // The vector holds its own copy by now, so the loader's block can go.
            MEM_FREE(block);
            loaded = true;
            const std::vector<uint8_t>& kept = file->bytes;
            if (parsed.text && size >= 3 && kept[0] == 0xEF && kept[1] == 0xBB && kept[2] == 0xBF) {
                // The mark stays in the bytes and counts in the size; only the starting position
                // moves past it.
                file->position = 3;
            }
        }
    }
    if (parsed.write) {
        // Appending overrides the start chosen above, so the first write lands after the loaded
        // bytes.
        if (loaded && parsed.append) file->position = MemFile_Size(file);
        file->name = name;
        file->writeMode = true;
    } else if (!loaded) {
        delete file;
        return nullptr;
    }
    file->textMode = parsed.text;
    return file;
}

// Sets neither a name nor writeMode, so closing only frees it. Null bytes give an empty file
// whatever the size.
MemFile* MemFile_FromBytes(const void* bytes, size_t size) {
    if (size > static_cast<size_t>(kMaxFileSize)) return nullptr;
    auto* file = new MemFile();
    const auto* first = static_cast<const uint8_t*>(bytes);
    if (first != nullptr) file->bytes.assign(first, first + size);
    return file;
}

bool MemFile_Close(MemFile* file) {
    if (file == nullptr) return false;
    bool written = true;
    // The write-back happens even when nothing was changed, and for a "w" file without any writes
    // it stores an empty one.
    if (file->writeMode && !file->name.empty()) {
        written = LoadSave_WriteSaveFile(file->name.c_str(), file->bytes.data(), MemFile_Size(file));
        if (!written) g_DebugConsole->Output("Unable to write file %s\n", file->name.c_str());
    }
    // The handle is freed after a failed write too, so it must not be used or closed again.
    delete file;
    return written;
}

int32_t MemFile_Tell(const MemFile* file) {
    return file->position;
}

int32_t MemFile_Size(const MemFile* file) {
    return static_cast<int32_t>(file->bytes.size());
}

int32_t MemFile_Seek(MemFile* file, int32_t offset, int origin) {
    const int32_t size = MemFile_Size(file);
    switch (origin) {
    case 0:
        // There is no upper limit here, since a position past the end is allowed.
        file->position = std::max(offset, 0);
        break;
    case 1:
        // The sum is taken in 64 bits because position plus offset can overflow 32.
        file->position = static_cast<int32_t>(std::clamp<int64_t>(int64_t{file->position} + offset, 0, INT_MAX));
        break;
    case 2:
        // The offset counts backwards: with size 100, 10 gives 90, 150 gives 0 and a negative
        // offset gives 100.
        file->position = size - std::clamp(offset, 0, size);
        break;
    default:
        break;
    }
    return file->position;
}

bool MemFile_Eof(const MemFile* file) {
    return file->position >= MemFile_Size(file);
}

bool MemFile_IsAtLineEnd(const MemFile* file) {
    if (MemFile_Eof(file)) return true;
    const uint8_t c = file->bytes[static_cast<size_t>(file->position)];
    return c == '\r' || c == '\n';
}

int MemFile_GetChar(MemFile* file) {
    const bool inside = !MemFile_Eof(file);
    const int c = inside ? file->bytes[static_cast<size_t>(file->position)] : -1;
    // Moving on past the end is intended; stopping at INT_MAX prevents signed overflow.
    if (file->position < INT_MAX) ++file->position;
    return c;
}

// From the start of "  3.5e2x" this skips two bytes, stores 350, returns 5 and leaves the position
// at 7, on the 'x'.
int MemFile_ReadReal(MemFile* file, double* value) {
    *value = 0;
    const size_t size = file->bytes.size();
    size_t at = static_cast<size_t>(file->position);
    while (at < size && IsSpace(file->bytes[at])) ++at;
    // Stored before the number is looked for, so the white space stays consumed even when none
    // follows.
    file->position = static_cast<int32_t>(std::min(at, static_cast<size_t>(INT_MAX)));
    if (at >= size) return 0;
    const size_t length = NumberLength(file->bytes.data() + at, size - at);
    if (length == 0) return 0;
    // The data holds no terminator of its own: parse a bounded copy.
    const std::string number(reinterpret_cast<const char*>(file->bytes.data() + at), length);
    *value = std::strtod(number.c_str(), nullptr);
    file->position = static_cast<int32_t>(at + length);
    return static_cast<int>(length);
}

int MemFile_Read(void* data, int size, int count, MemFile* file) {
    const int64_t wanted = int64_t{size} * count;
    // The end test also covers a position past the end, which would make the available count
    // negative.
    if (data == nullptr || wanted <= 0 || MemFile_Eof(file)) return 0;
    const int64_t available = MemFile_Size(file) - int64_t{file->position};
    const int64_t n = std::min(wanted, available);
    std::memcpy(data, file->bytes.data() + file->position, static_cast<size_t>(n));
    file->position += static_cast<int32_t>(n);
    // Counts bytes, not items: size 4 and count 3 with 10 bytes left gives 10, the last item cut
    // short.
    return static_cast<int>(n);
}

int MemFile_Write(const void* data, int size, int count, MemFile* file) {
    const int64_t n = int64_t{size} * count;
    if (data == nullptr || n <= 0) return 0;
    const int64_t end = int64_t{file->position} + n;
    if (end > kMaxFileSize) return 0;
    // Must come before the copy, which needs the room. Writing 3 bytes at position 10 of a 4-byte
    // file grows it to 13 and zeroes bytes 4 to 9. A write inside the file overwrites and never
    // shortens it.
    if (end > MemFile_Size(file)) file->bytes.resize(static_cast<size_t>(end), 0);
    std::memcpy(file->bytes.data() + file->position, data, static_cast<size_t>(n));
    file->position = static_cast<int32_t>(end);
    return static_cast<int>(n);
}

int MemFile_PutString(MemFile* file, const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    const size_t length = std::strlen(text);
    std::string written;
    written.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        // "a\nb\r\n" becomes "a\r\nb\r\n". The look-back sees only this call's text, so a leading
        // line feed always gets a carriage return.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) written.push_back('\r');
        written.push_back(text[i]);
    }
    if (written.size() > static_cast<size_t>(INT_MAX)) return 0;
    return MemFile_Write(written.data(), 1, static_cast<int>(written.size()), file);
}
