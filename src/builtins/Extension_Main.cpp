// The package table, binding while the game is prepared, look-up and calls by id, and the init
// and final functions at the start and end of the game.
#include "builtins/Extension_Package.h"

#include "core/Constant_Table.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "gamefile/Chunk_Input.h"
#include "platform/External_Library.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <cstdio>

namespace {

std::vector<std::unique_ptr<CExtensionPackage>> s_packages;

// Indexed by function id (highest id + 1 entries), made by the prepare step.
struct PreparedTables {
    std::vector<int32_t> externalIndex; // entry of the external-function table, -1 where none
    std::vector<int32_t> prepared;      // 0 for every prepared function, -1 for unused ids
    std::vector<CExtensionFunction*> functions;
};
PreparedTables s_tables;

constexpr const char* kPackageSkipped = "RuvoWorks";

// The binding's string flags: argument k is a text when its type is 1. Only the 16 types a
// function keeps are read.
void StringFlags(const CExtensionFunction& function, bool (&flags)[EXTENSION_ARGUMENT_TYPES]) {
    for (int32_t k = 0; k < EXTENSION_ARGUMENT_TYPES; ++k) flags[k] = function.argTypes[k] == EXTENSION_TYPE_STRING;
}

// Runs the init or final function `name` of a package: the script of that name when there is
// one, else the package's function of that name with no arguments.
bool RunPackageFunction(const CExtensionPackage& package, const std::string& name, const char* missingFormat) {
    // A stand-in instance, all settings zero, serves as self and other.
    auto* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
    RValue result = make_real(0);
    bool ok = true;
    const int32_t script = Script_Find(name.c_str());
    if (script >= 0) {
        if (!Script_Perform(script, instance, instance, 0, result, nullptr)) {
            Error_Display(Error_LastText(), true);
            ok = false;
        }
    } else if (const CExtensionFunction* function = package.FindFunction(name.c_str())) {
        Extension_CallFunction(function->id, 0, nullptr, result);
    } else {
        char message[ERROR_MESSAGE_MAX];
        std::snprintf(message, sizeof message, missingFormat, name.c_str());
        Error_Display(message, true);
        ok = false;
    }
    RValue_Free(result);
    delete instance;
    return ok;
}

bool RunFileFunctions(std::string CExtensionFile::*which, const char* missingFormat) {
    for (const auto& package : s_packages) {
        if (package == nullptr) continue;
        for (const auto& file : package->files) {
            if (file == nullptr || (*file.*which).empty()) continue;
            if (!RunPackageFunction(*package, *file.*which, missingFormat)) return false;
        }
    }
    return true;
}

} // namespace

bool Extension_Load(const ChunkInput& input, std::string* error) {
    Extension_FreeAll();
    GameImage chunk;
    return Chunk_Body(input, &chunk, error) && Extension_ReadChunk(chunk, &s_packages, error);
}

const std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages() {
    return s_packages;
}

bool Extension_Prepare(const std::string& gameFolder) {
    for (auto& package : s_packages) {
        if (package == nullptr) continue;
        if (package->name == kPackageSkipped) {
            package.reset();
            continue;
        }
        for (const auto& file : package->files)
            if (file != nullptr)
                for (const auto& constant : file->constants)
                    Code_Constant_Define(constant->name.c_str(), constant->value.c_str());
    }

    int32_t highest = 0;
    for (const auto& package : s_packages)
        if (package != nullptr)
            for (const auto& file : package->files)
                if (file != nullptr)
                    for (const auto& function : file->functions) highest = std::max(highest, function->id);
    const size_t size = static_cast<size_t>(highest) + 1;
    s_tables.externalIndex.assign(size, -1);
    s_tables.prepared.assign(size, -1);
    s_tables.functions.assign(size, nullptr);

    for (const auto& package : s_packages) {
        if (package == nullptr) continue;
        for (const auto& file : package->files) {
            if (file == nullptr) continue;
            const std::string path = gameFolder + file->fileName;
            for (const auto& function : file->functions) {
                const size_t id = static_cast<size_t>(function->id);
                function->package = package.get();
                s_tables.functions[id] = function.get();
                bool strings[EXTENSION_ARGUMENT_TYPES];
                StringFlags(*function, strings);
                s_tables.externalIndex[id] = DLL_Define(
                    path.c_str(), function->externalName.c_str(), function->kind != EXTENSION_KIND_OTHER_CALL ? 1 : 0,
                    function->argCount, strings, function->resultType == EXTENSION_TYPE_STRING);
                s_tables.prepared[id] = 0;
            }
        }
    }
    return true;
}

int32_t Extension_FindFunction(const char* name) {
    for (const auto& package : s_packages)
        if (package != nullptr)
            if (const CExtensionFunction* function = package->FindFunction(name)) return function->id;
    return -1;
}

bool Extension_CallFunction(int32_t id, int32_t argc, const RValue* args, RValue& result) {
    if (id < 0 || static_cast<size_t>(id) >= s_tables.prepared.size() ||
        s_tables.prepared[static_cast<size_t>(id)] != 0)
        return false;
    External_Call(s_tables.externalIndex[static_cast<size_t>(id)], argc, args, result);
    return true;
}

bool Extension_Initialise() {
    return RunFileFunctions(&CExtensionFile::initFunction, "Could not locate initialization function %s");
}

bool Extension_Finalise() {
    return RunFileFunctions(&CExtensionFile::finalFunction, "Could not locate finalization function %s");
}

void Extension_FreeAll() {
    s_packages.clear();
    s_tables = PreparedTables{};
}
