// The external-function table and the calls through libffi. Each entry keeps a call interface
// prepared when it is defined (the argument and result types in order), so a call only fills
// the argument slots and calls.
#include "platform/External_Library.h"

#include "core/Console_Output.h"
#include "core/Function_Args.h"
#include "platform/External_Host.h"
#include "platform/File_SaveArea.h"

#include <ffi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <vector>

namespace {

struct ExternalEntry {
    std::string libraryPath;
    void* module = nullptr; // null after external_free
    std::string exportName;
    void* address = nullptr;
    bool stdcall = false;
    int32_t argCount = 0;
    bool stringArgument[EXTERNAL_MAX_ARGUMENTS] = {};
    bool resultIsString = false;
    ffi_cif cif{};
    ffi_type* argumentTypes[EXTERNAL_MAX_ARGUMENTS] = {};
};

std::vector<std::unique_ptr<ExternalEntry>> s_entries;
bool s_callsDisabled = false;

// The module of the last entry loaded from this path (null when none, or freed).
void* FindModule(const std::string& path) {
    void* module = nullptr;
    for (const auto& entry : s_entries)
        if (entry->libraryPath == path) module = entry->module;
    return module;
}

// The export under its plain name, else under "_name@bytes" with 4 bytes per text and 8 per
// number, as a 32-bit stdcall function of those arguments would be named.
void* FindExport(void* module, const char* name, int32_t argCount, const bool* stringArgument, bool* stdcall) {
    if (void* plain = dlsym(module, name)) {
        *stdcall = false;
        return plain;
    }
    int32_t bytes = 0;
    for (int32_t i = 0; i < argCount; ++i) bytes += stringArgument[i] ? 4 : 8;
    char decorated[512];
    const int length = std::snprintf(decorated, sizeof decorated, "_%s@%d", name, bytes);
    if (length < 0 || static_cast<size_t>(length) >= sizeof decorated) return nullptr;
    void* found = dlsym(module, decorated);
    *stdcall = found != nullptr;
    return found;
}

// Hands the host functions to a library's "RegisterCallbacks", whatever arguments it was
// defined with: it takes exactly these four.
void RegisterHostFunctions(void* address) {
    using Register = void (*)(void*, void*, void*, void*);
    const ExternalHostFunctions host = External_HostFunctions();
    reinterpret_cast<Register>(address)(host.functions[0], host.functions[1], host.functions[2], host.functions[3]);
}

// The value as a number argument: numbers, texts (read as numbers), objects, integers and
// bools convert; anything else passes 0.
double NumberArgument(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return ZOGetReal(&value, 0);
    default:
        return 0.0;
    }
}

// The value as a text argument: a plain pointer value passes its pointer, a string its text
// (null without one), anything else null.
void* PointerArgument(const RValue& value) {
    if (value.kind == VALUE_PTR) return value.ptr;
    if (RValue_Kind(value) == VALUE_STRING) return const_cast<char*>(RValue_GetText(value));
    return nullptr;
}

bool PrepareInterface(ExternalEntry& entry) {
    for (int32_t i = 0; i < entry.argCount; ++i)
        entry.argumentTypes[i] = entry.stringArgument[i] ? &ffi_type_pointer : &ffi_type_double;
    ffi_type* result = entry.resultIsString ? &ffi_type_pointer : &ffi_type_double;
    return ffi_prep_cif(&entry.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(entry.argCount), result,
                        entry.argumentTypes) == FFI_OK;
}

const ExternalEntry* Entry(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= s_entries.size()) return nullptr;
    return s_entries[static_cast<size_t>(index)].get();
}

} // namespace

std::string External_MapLibraryName(const char* library) {
    if (library == nullptr) return std::string();
    std::string path;
    if (LoadSave_SaveFileExists(library) && LoadSave_MapSave(library, &path)) return path;
    if (LoadSave_BundleFileExists(library) && LoadSave_MapBundle(library, &path)) return path;
    return library;
}

int32_t DLL_Define(const char* library, const char* exportName, int32_t /*callType*/, int32_t argCount,
                   const bool* stringArguments, bool resultIsString) {
    const char* name = exportName != nullptr ? exportName : "";
    if (argCount > EXTERNAL_MAX_ARGUMENTS) {
        g_DebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name,
                               argCount);
        return -1;
    }
    // A negative count comes only from a damaged extension record; no export takes one.
    if (argCount < 0) {
        g_DebugConsole->Output("ERROR :: DLL_Define :: function %s has a negative parameter count (%d)\n", name,
                               argCount);
        return -1;
    }
    bool strings[EXTERNAL_MAX_ARGUMENTS] = {};
    bool anyString = false;
    for (int32_t i = 0; i < argCount && stringArguments != nullptr; ++i) {
        strings[i] = stringArguments[i];
        anyString = anyString || strings[i];
    }
    if (argCount > EXTERNAL_MAX_STRING_ARGUMENTS && anyString) {
        g_DebugConsole->Output(
            "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", name);
        return -1;
    }

    const std::string path = External_MapLibraryName(library);
    void* module = FindModule(path);
    if (module == nullptr) {
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            g_ErrorConsole->Output("LoadLibraryA failed with error code %d\n", errno);
            g_ErrorConsole->Output("%s\n", why != nullptr ? why : path.c_str());
            return -1;
        }
    }

    auto entry = std::make_unique<ExternalEntry>();
    entry->libraryPath = path;
    entry->module = module;
    entry->exportName = name;
    entry->address = FindExport(module, name, argCount, strings, &entry->stdcall);
    // Not found: the library stays loaded for the entries that share it (or a later definition).
    if (entry->address == nullptr) return -1;
    entry->argCount = argCount;
    std::memcpy(entry->stringArgument, strings, sizeof strings);
    entry->resultIsString = resultIsString;
    if (!PrepareInterface(*entry)) return -1;

    void* const address = entry->address;
    s_entries.push_back(std::move(entry));
    if (std::strstr(name, "RegisterCallbacks") != nullptr) RegisterHostFunctions(address);
    return static_cast<int32_t>(s_entries.size()) - 1;
}

void External_Call(int32_t index, int32_t argc, const RValue* args, RValue& result) {
    RValue_SetReal(result, 0.0);
    const ExternalEntry* entry = Entry(index);
    if (entry == nullptr || argc != entry->argCount || entry->module == nullptr) return;
    if (argc > 0 && args == nullptr) return;

    // Only the first argc slots are filled and passed: the call reads no others.
    double numbers[EXTERNAL_MAX_ARGUMENTS];
    void* pointers[EXTERNAL_MAX_ARGUMENTS];
    void* slots[EXTERNAL_MAX_ARGUMENTS];
    for (int32_t i = 0; i < argc; ++i) {
        numbers[i] = NumberArgument(args[i]);
        pointers[i] = PointerArgument(args[i]);
        slots[i] = entry->stringArgument[i] ? static_cast<void*>(&pointers[i]) : static_cast<void*>(&numbers[i]);
    }
    if (s_callsDisabled) return;

    auto* cif = const_cast<ffi_cif*>(&entry->cif);
    if (entry->resultIsString) {
        // A null text gives the empty string; a text is copied (the library keeps its own).
        const char* text = nullptr;
        ffi_call(cif, FFI_FN(entry->address), &text, slots);
        RValue_SetString(result, text != nullptr ? text : "");
    } else {
        double number = 0.0;
        ffi_call(cif, FFI_FN(entry->address), &number, slots);
        RValue_SetReal(result, number);
    }
}

void Extension_FreeLibrary(const char* library) {
    if (library == nullptr) return;
    const std::string path = External_MapLibraryName(library);
    bool freed = false;
    for (const auto& entry : s_entries) {
        if (entry->libraryPath != path || entry->module == nullptr) continue;
        if (!freed) dlclose(entry->module);
        freed = true;
        entry->module = nullptr;
    }
}

void External_SetCallsDisabled(bool disabled) {
    s_callsDisabled = disabled;
}

bool External_CallsDisabled() {
    return s_callsDisabled;
}

int32_t External_Count() {
    return static_cast<int32_t>(s_entries.size());
}

bool External_GetInfo(int32_t index, ExternalEntryInfo* info) {
    const ExternalEntry* entry = Entry(index);
    if (entry == nullptr || info == nullptr) return false;
    info->libraryPath = entry->libraryPath;
    info->exportName = entry->exportName;
    info->loaded = entry->module != nullptr;
    info->stdcall = entry->stdcall;
    info->argCount = entry->argCount;
    info->resultIsString = entry->resultIsString;
    return true;
}

void External_FreeAll() {
    std::vector<std::string> closed;
    for (const auto& entry : s_entries) {
        if (entry->module == nullptr) continue;
        bool done = false;
        for (const std::string& path : closed) done = done || path == entry->libraryPath;
        if (!done) {
            dlclose(entry->module);
            closed.push_back(entry->libraryPath);
        }
    }
    s_entries.clear();
}
