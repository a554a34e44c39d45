// load_csv and zip_unzip, and the unpacking of a zip archive (libzip) into the save area.
//
// Every entry is written through the save-area rules, so an entry named with ".." or leading
// out through a link is refused and logged like any other file that cannot be written.
#include "platform/File_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "ds/DS_Grid.h"
#include "platform/File_Archive.h"
#include "platform/File_SaveArea.h"

#include <zip.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <span>
#include <vector>

namespace {

// Entries are read and written in pieces of this many bytes: what an entry's header claims is
// never reserved, and a large entry never has to be whole in memory.
constexpr size_t kUnzipPiece = 64 * 1024;

// Reads entry `name` piece after piece into `block` (kUnzipPiece bytes), until the size its
// header gives is in or a read gives nothing.
class EntryReader {
public:
    EntryReader(zip_file_t* entry, zip_uint64_t size, unsigned char* block)
        : entry_(entry), left_(size), block_(block) {}
    std::span<const unsigned char> Next() {
        if (left_ == 0) return {};
        const size_t asked = static_cast<size_t>(std::min<zip_uint64_t>(left_, kUnzipPiece));
        const zip_int64_t read = zip_fread(entry_, block_, asked);
        if (read <= 0) {
            left_ = 0;
            return {};
        }
        if (static_cast<size_t>(read) < asked) std::printf("read underflow detected");
        left_ -= static_cast<zip_uint64_t>(read);
        return {block_, static_cast<size_t>(read)};
    }

private:
    zip_file_t* entry_;
    zip_uint64_t left_;
    unsigned char* block_;
};

// Unpacks entry `name` to `target`. Entries of size 0 (folders and empty files), and entries
// from which nothing reads, write nothing.
void UnpackEntry(zip_t* archive, const char* name, const std::string& target, unsigned char* block) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(archive, name, ZIP_FL_NOCASE, &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0) return;
    // Files are written with 32-bit sizes.
    if (info.size == 0 || info.size >= static_cast<zip_uint64_t>(INT_MAX)) return;
    zip_file_t* entry = zip_fopen(archive, name, ZIP_FL_NOCASE);
    if (entry == nullptr) return;
    EntryReader reader(entry, info.size, block);
    std::span<const unsigned char> first = reader.Next();
    if (!first.empty()) {
        const bool written = LoadSave_WriteSaveFilePieces(target.c_str(), [&](std::span<const unsigned char>* piece) {
            *piece = first.empty() ? reader.Next() : first;
            first = {};
            return true;
        });
        if (!written) g_DebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_fclose(entry);
}

BUILTIN_ROUTINE(F_LoadCsv) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    if (RValue_Kind(args[0]) != VALUE_STRING) {
        Error_ReportRuntime("load_csv - parameter should be a filename", false);
        return;
    }
    RValue_SetReal(result, Support_LoadCSV(RValue_GetText(args[0])));
}

BUILTIN_ROUTINE(F_ZipUnzip) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const char* archive = ZOGetString(args, 0);
    const char* destination = ZOGetString(args, 1);
    if (archive == nullptr || destination == nullptr) return;
    std::string path = LoadSave_ResolveExisting(archive);
    if (path.empty()) path = LoadSave_SavePath(archive);
    RValue_SetReal(result, Command_Unzip(path.c_str(), LoadSave_SavePath(destination).c_str(), nullptr));
}

const BuiltinImpl kFileArchiveBuiltins[] = {
    {"zip_unzip", F_ZipUnzip},
    {"load_csv", F_LoadCsv},
};

} // namespace

int Command_Unzip(const char* archivePath, const char* destination, std::vector<std::string>* written) {
    int error = 0;
    zip_t* archive = archivePath != nullptr && archivePath[0] != '\0' ? zip_open(archivePath, 0, &error) : nullptr;
    if (archive == nullptr) {
        g_DebugConsole->Output("Unable to open %s for decompression\n", archivePath != nullptr ? archivePath : "");
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    auto* block = static_cast<unsigned char*>(MEM_ALLOC(kUnzipPiece));
    for (zip_int64_t index = 0; index < count && block != nullptr; ++index) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        const std::string target = std::string(destination != nullptr ? destination : "") + "/" + name;
        if (written != nullptr) written->push_back(target);
        UnpackEntry(archive, name, target, block);
    }
    MEM_FREE(block);
    zip_discard(archive);
    return static_cast<int>(count);
}

BuiltinImplList FileArchive_Builtins() {
    return MakeBuiltinImplList(kFileArchiveBuiltins);
}
