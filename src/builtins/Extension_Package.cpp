// The package classes and the reader of the "EXTN" chunk.
//
// Layout (every number a little-endian u32, offsets from the start of the image, texts by the
// offset of their first character, 0 for none; every record lies inside the chunk):
//   chunk    {package count N, N package offsets (0: no package)}
//   package  {name, text 2, text 3, file count F, F file offsets (0: the file stays empty)}
//   file     {file name, final function, init function, kind, function count G, G function offsets}
//   function {name, id, kind, result type, external name, argument count A, A argument types}
#include "builtins/Extension_Package.h"

#include "core/Byte_Reader.h"
#include "gamefile/Game_Data.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the words of one record of the chunk, naming what a failed read was for.
class RecordReader {
public:
    RecordReader(const ByteReader& chunk, uint32_t at, std::string* error) : image_(chunk), at_(at), error_(error) {}

    bool Word(uint32_t index, uint32_t* out, const char* what) {
        if (image_.U32(at_ + 4ull * index, out)) return true;
        return Fail(what, "lies outside the chunk");
    }
    bool Text(uint32_t index, std::string* out, const char* what) {
        uint32_t offset = 0;
        const char* text = nullptr;
        if (!Word(index, &offset, what)) return false;
        if (!image_.Text(offset, &text)) return Fail(what, "names a text outside the game file");
        *out = text != nullptr ? text : "";
        return true;
    }
    // The list {count, count offsets} starting at word `index`.
    bool Offsets(uint32_t index, std::vector<uint32_t>* out, const char* what) {
        std::string damage;
        if (image_.List(at_ + 4ull * index, out, &damage)) return true;
        *error_ = std::string(what) + ": " + damage;
        return false;
    }
    bool Fail(const char* what, const char* why) {
        *error_ = std::string(what) + " " + why;
        return false;
    }

private:
    const ByteReader& image_;
    uint32_t at_;
    std::string* error_;
};

bool ReadFunction(const ByteReader& image, uint32_t at, CExtensionFunction* function, std::string* error) {
    RecordReader record(image, at, error);
    uint32_t id = 0, kind = 0, resultType = 0, count = 0;
    if (!record.Text(0, &function->name, "function name") || !record.Word(1, &id, "function id") ||
        !record.Word(2, &kind, "function kind") || !record.Word(3, &resultType, "function result type") ||
        !record.Text(4, &function->externalName, "function external name") ||
        !record.Word(5, &count, "function argument count"))
        return false;
    function->id = static_cast<int32_t>(id);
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

bool ReadFile(const ByteReader& image, uint32_t at, CExtensionFile* file, std::string* error) {
    RecordReader record(image, at, error);
    uint32_t kind = 0;
    std::vector<uint32_t> functions;
    if (!record.Text(0, &file->fileName, "file name") || !record.Text(1, &file->finalFunction, "final function") ||
        !record.Text(2, &file->initFunction, "init function") || !record.Word(3, &kind, "file kind") ||
        !record.Offsets(4, &functions, "function list"))
        return false;
    file->kind = static_cast<int32_t>(kind);
    for (uint32_t offset : functions) {
        if (offset == 0) return record.Fail("function list", "holds an empty slot");
        auto function = std::make_unique<CExtensionFunction>();
        if (!ReadFunction(image, offset, function.get(), error)) return false;
        file->functions.push_back(std::move(function));
    }
    return true;
}

bool ReadPackage(const ByteReader& image, uint32_t at, CExtensionPackage* package, std::string* error) {
    RecordReader record(image, at, error);
    std::vector<uint32_t> files;
    if (!record.Text(0, &package->name, "package name") || !record.Text(1, &package->text2, "package text") ||
        !record.Text(2, &package->text3, "package text") || !record.Offsets(3, &files, "file list"))
        return false;
    for (uint32_t offset : files) {
        auto file = std::make_unique<CExtensionFile>();
        if (offset != 0 && !ReadFile(image, offset, file.get(), error)) return false;
        package->files.push_back(std::move(file));
    }
    return true;
}

} // namespace

CExtensionFunction* CExtensionFile::FindFunction(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& function : functions)
        if (function->name == name) return function.get();
    return nullptr;
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
    for (const auto& file : files)
        if (file != nullptr)
            if (CExtensionFunction* function = file->FindFunction(name)) return function;
    return nullptr;
}

bool Extension_ReadChunk(const ByteReader& chunk, std::vector<std::unique_ptr<CExtensionPackage>>* packages,
                         std::string* error) {
    packages->clear();
    if (chunk.Begin() == chunk.End()) return true;
    std::vector<uint32_t> records;
    if (!chunk.List(&records, error)) return false;
    std::vector<std::unique_ptr<CExtensionPackage>> read(records.size());
    for (size_t p = 0; p < records.size(); ++p) {
        if (records[p] == 0) continue;
        read[p] = std::make_unique<CExtensionPackage>();
        if (!ReadPackage(chunk, records[p], read[p].get(), error)) {
            *error = "package " + std::to_string(p) + ": " + *error;
            return false;
        }
    }
    *packages = std::move(read);
    return true;
}
