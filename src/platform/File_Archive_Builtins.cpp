// load_csv and zip_unzip, and the unpacking of a zip archive (libzip) into the save area.
//
// Every entry is written through the save-area rules, so an entry named with ".." or leading
// out through a link is refused and logged like any other file that cannot be written.
#include "platform/File_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "ds/DS_Grid.h"
#include "platform/File_Archive.h"
#include "platform/File_SaveArea.h"

#include <zip.h>

#include <climits>
#include <cstdio>
#include <vector>

namespace {

// The bytes of entry `index`, read until the whole size is in or a read gives nothing.
bool ReadEntry(zip_t* archive, const char* name, std::vector<uint8_t>* bytes) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(archive, name, ZIP_FL_NOCASE, &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0) return false;
    // Files are written with 32-bit sizes.
    if (info.size >= static_cast<zip_uint64_t>(INT_MAX)) return false;
    zip_file_t* entry = zip_fopen(archive, name, ZIP_FL_NOCASE);
    if (entry == nullptr) return false;
    bytes->assign(static_cast<size_t>(info.size), 0);
    size_t got = 0;
    while (got < bytes->size()) {
        const zip_int64_t read = zip_fread(entry, bytes->data() + got, bytes->size() - got);
        if (read <= 0) break;
        if (static_cast<size_t>(read) < bytes->size() - got) std::printf("read underflow detected");
        got += static_cast<size_t>(read);
    }
    zip_fclose(entry);
    bytes->resize(got);
    return true;
}

void F_LoadCsv(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    if (RValue_Kind(args[0]) != VALUE_STRING) {
        Error_ReportRuntime("load_csv - parameter should be a filename", false);
        return;
    }
    RValue_SetReal(result, Support_LoadCSV(RValue_GetText(args[0])));
}

void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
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
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        const std::string target = std::string(destination != nullptr ? destination : "") + "/" + name;
        if (written != nullptr) written->push_back(target);
        std::vector<uint8_t> bytes;
        if (!ReadEntry(archive, name, &bytes)) continue;
        // Folders and empty files write nothing.
        if (bytes.empty()) continue;
        if (!LoadSave_WriteSaveFile(target.c_str(), bytes.data(), static_cast<int>(bytes.size()))) {
            g_DebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
        }
    }
    zip_discard(archive);
    return static_cast<int>(count);
}

BuiltinImplList FileArchive_Builtins() {
    return MakeBuiltinImplList(kFileArchiveBuiltins);
}
