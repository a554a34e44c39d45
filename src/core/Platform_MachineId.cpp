/*
 * Turns the first usable machine-id file into text and keeps it for the process.
 * Platform_GetMachineId answers the override if one is set, else the cached id, reading the files
 * only when the cache is empty. One mutex guards both values.
 */
#include "core/Platform_MachineId.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

std::mutex g_MachineIdLock;
std::optional<std::string> g_MachineId; // read once
std::optional<std::string> g_MachineIdOverride;

std::string ReadFirstExisting() {
    static const char* const kFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    // A file that cannot be opened, or whose text is rejected, passes the search to the next path.
    for (const char* path : kFiles) {
        std::ifstream file(path, std::ios::binary);
        if (!file) continue;
        std::ostringstream content;
        content << file.rdbuf();
        const std::string id = Platform_MachineIdFromFileText(content.str());
        if (id != PLATFORM_MACHINE_ID_UNSUPPORTED) return id;
    }
    return PLATFORM_MACHINE_ID_UNSUPPORTED;
}

} // namespace

std::string Platform_MachineIdFromFileText(const std::string& content) {
    std::string line = content.substr(0, content.find_first_of("\r\n"));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty() || line.size() > 1024) return PLATFORM_MACHINE_ID_UNSUPPORTED;
    bool hex = line.size() == 32;
    for (const char c : line) {
        // The unsigned cast keeps bytes above 0x7F from going negative, which isxdigit does not
        // accept.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) return PLATFORM_MACHINE_ID_UNSUPPORTED;
        if (!std::isxdigit(byte)) hex = false;
    }
    if (!hex) return line;
    std::string guid;
    for (size_t i = 0; i < line.size(); ++i) {
        // Dashes go in before digits 8, 12, 16 and 20, giving groups of 8-4-4-4-12.
        if (i == 8 || i == 12 || i == 16 || i == 20) guid.push_back('-');
        guid.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))));
    }
    return guid;
}

std::string Platform_GetMachineId() {
    std::lock_guard<std::mutex> lock(g_MachineIdLock);
    if (g_MachineIdOverride) return *g_MachineIdOverride;
    // A failed read is cached too, so the files are not tried again.
    if (!g_MachineId) g_MachineId = ReadFirstExisting();
    return *g_MachineId;
}

void Platform_SetMachineIdOverride(const char* id) {
    std::lock_guard<std::mutex> lock(g_MachineIdLock);
    if (id == nullptr)
        g_MachineIdOverride.reset();
    else
        g_MachineIdOverride = std::string(id);
}
