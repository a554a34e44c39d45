// The package classes and the reader of the "EXTN" chunk.
//
// Layout (every number a little-endian u32, offsets from the start of the image, texts by the
// offset of their first character, 0 for none):
//   chunk    {package count N, N package offsets (0: no package)}
//   package  {name, text 2, text 3, file count F, F file offsets (0: the file stays empty)}
//   file     {file name, final function, init function, kind, function count G, G function offsets}
//   function {name, id, kind, result type, external name, argument count A, A argument types}
#include "builtins/Extension_Package.h"

#include "gamefile/Game_Data.h"
#include "gamefile/Game_Image.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the checked words of one record.
class RecordReader {
public:
    // Word k of a record lies at its start offset + 4k; the first failing read writes its message
    // through error_.
    RecordReader(const GameImage& image, uint32_t at, std::string* error) : image_(image), at_(at), error_(error) {}

    bool Word(uint32_t index, uint32_t* out, const char* what) {
        // The offset is summed in 64 bits, so a record near the top of the 32-bit range cannot
        // wrap to a low address; for a record at 100, word 3 is read at 112.
        if (image_.U32(at_ + 4ull * index, out)) return true;
        return Fail(what, "lies outside the game file");
    }
    bool Text(uint32_t index, std::string* out, const char* what) {
        uint32_t offset = 0;
        const char* text = nullptr;
        if (!Word(index, &offset, what)) return false;
        // A null text from the image is stored as an empty string.
        if (!image_.Text(offset, &text)) return Fail(what, "names a text outside the game file");
        *out = text != nullptr ? text : "";
        return true;
    }
    // {count, count offsets} starting at word `index`; each offset read.
    bool Offsets(uint32_t index, std::vector<uint32_t>* out, const char* what) {
        uint32_t count = 0;
        if (!Word(index, &count, what)) return false;
        const uint64_t first = at_ + 4ull * (index + 1);
        // The whole list is checked as one span before the vector grows, so a damaged count fails
        // without allocating and the reads in the loop need no check of their own; with index 3
        // and count 2 the offsets are words 4 and 5.
        if (!image_.Contains(first, 4ull * count)) return Fail(what, "count runs past the game file");
        out->resize(count);
        for (uint32_t i = 0; i < count; ++i) image_.U32(first + 4ull * i, &(*out)[i]);
        return true;
    }
    // Always false, so callers can return it directly; the message reads `what` then `why`.
    bool Fail(const char* what, const char* why) {
        *error_ = std::string(what) + " " + why;
        return false;
    }

private:
    const GameImage& image_;
    uint32_t at_;
    std::string* error_;
};

bool ReadFunction(const GameImage& image, uint32_t at, CExtensionFunction* function, std::string* error) {
    RecordReader record(image, at, error);
    uint32_t id = 0, kind = 0, resultType = 0, count = 0;
    if (!record.Text(0, &function->name, "function name") || !record.Word(1, &id, "function id") ||
        !record.Word(2, &kind, "function kind") || !record.Word(3, &resultType, "function result type") ||
        !record.Text(4, &function->externalName, "function external name") ||
        !record.Word(5, &count, "function argument count"))
        return false;
    function->id = static_cast<int32_t>(id);
    // Ids of 2^31 and above turn negative in the cast and fail the first test; 0xFFFFFFFF becomes
    // -1.
    if (function->id < 0 || function->id > EXTENSION_MAX_FUNCTION_ID) {
        *error = "function " + function->name + " has the id " + std::to_string(function->id) + ", outside 0.." +
                 std::to_string(EXTENSION_MAX_FUNCTION_ID);
        return false;
    }
    function->kind = static_cast<int32_t>(kind);
    function->resultType = static_cast<int32_t>(resultType);
    function->argCount = static_cast<int32_t>(count);
    // Only the first 16 types are kept; the count is kept as it is (the binding refuses more).
    const uint32_t kept = std::min<uint32_t>(count, EXTENSION_ARGUMENT_TYPES);
    for (uint32_t k = 0; k < kept; ++k) {
        uint32_t type = 0;
        if (!record.Word(6 + k, &type, "function argument type")) return false;
        function->argTypes[k] = static_cast<int32_t>(type);
    }
    return true;
}

bool ReadFile(const GameImage& image, uint32_t at, CExtensionFile* file, std::string* error) {
    RecordReader record(image, at, error);
    uint32_t kind = 0;
    std::vector<uint32_t> functions;
    // The final function is word 1 and the init function word 2.
    if (!record.Text(0, &file->fileName, "file name") || !record.Text(1, &file->finalFunction, "final function") ||
        !record.Text(2, &file->initFunction, "init function") || !record.Word(3, &kind, "file kind") ||
        !record.Offsets(4, &functions, "function list"))
        return false;
    file->kind = static_cast<int32_t>(kind);
    for (uint32_t offset : functions) {
        // A 0 here fails the load, unlike a 0 in a package's file list.
        if (offset == 0) return record.Fail("function list", "holds an empty slot");
        auto function = std::make_unique<CExtensionFunction>();
        if (!ReadFunction(image, offset, function.get(), error)) return false;
        file->functions.push_back(std::move(function));
    }
    return true;
}

bool ReadPackage(const GameImage& image, uint32_t at, CExtensionPackage* package, std::string* error) {
    RecordReader record(image, at, error);
    std::vector<uint32_t> files;
    if (!record.Text(0, &package->name, "package name") || !record.Text(1, &package->text2, "package text") ||
        !record.Text(2, &package->text3, "package text") || !record.Offsets(3, &files, "file list"))
        return false;
    for (uint32_t offset : files) {
        auto file = std::make_unique<CExtensionFile>();
        // Offset 0 still pushes a file, with default fields and no functions.
        if (offset != 0 && !ReadFile(image, offset, file.get(), error)) return false;
        package->files.push_back(std::move(file));
    }
    return true;
}

} // namespace

CExtensionFunction* CExtensionFile::FindFunction(const char* name) const {
    if (name == nullptr) return nullptr;
    // List order decides, so of duplicate names the first wins.
    for (const auto& function : functions)
        if (function->name == name) return function.get();
    return nullptr;
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
    // Null file slots are skipped; files are searched in order.
    for (const auto& file : files)
        if (file != nullptr)
            if (CExtensionFunction* function = file->FindFunction(name)) return function;
    return nullptr;
}

bool Extension_ReadChunk(const GameImage& image, const ChunkRange& chunk,
                         std::vector<std::unique_ptr<CExtensionPackage>>* packages, std::string* error) {
    // Cleared first so a failing read leaves no packages.
    packages->clear();
    // A chunk of length 0 is no error: the game has no packages.
    if (chunk.length == 0) return true;
    uint32_t count = 0;
    if (chunk.length < 4 || !image.U32(chunk.offset, &count)) {
        *error = "too short for its package count";
        return false;
    }
    // Dividing rather than multiplying keeps a huge count from overflowing; a 12-byte chunk holds
    // at most (12 - 4) / 4 = 2 offsets, so a count of 3 fails.
    if (count > (chunk.length - 4) / 4) {
        *error = "package count runs past the chunk";
        return false;
    }
    // Filled apart and moved out only at the end, so a failure part way leaves the output empty
    // and drops what was read.
    std::vector<std::unique_ptr<CExtensionPackage>> read(count);
    for (uint32_t p = 0; p < count; ++p) {
        uint32_t at = 0;
        image.U32(chunk.offset + 4ull + 4ull * p, &at);
        if (at == 0) continue;
        read[p] = std::make_unique<CExtensionPackage>();
        if (!ReadPackage(image, at, read[p].get(), error)) {
            *error = "package " + std::to_string(p) + ": " + *error;
            return false;
        }
    }
    *packages = std::move(read);
    return true;
}
