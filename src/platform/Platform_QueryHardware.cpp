// The machine's hardware as the platform describes it: the display adapters as a ds_map, the
// processor counts and the hardware text, from /proc/cpuinfo, /proc/meminfo, sysinfo and the
// adapter table the display fills from SDL.
//
// There is no graphics driver version to read here: the driver version words are 0, and the
// device identifier is a GUID made from the MD5 of the adapter's description and device name, so
// it names one adapter the same way on every run.
#include "platform/Platform_Query.h"

#include "core/Support_Md5.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Map.h"
#include "gfx/GR_Display.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>

namespace {

std::string ReadWholeFile(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The value of a "key<blanks>: value" line whose key is `key`, or false.
bool FieldValue(const std::string& line, const char* key, std::string* value) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    size_t end = colon;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    if (line.compare(0, end, key) != 0 || end != std::char_traits<char>::length(key)) return false;
    size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    *value = line.substr(start);
    return true;
}

// The kilobytes of a /proc/meminfo field, or -1.
int64_t MeminfoKilobytes(const std::string& meminfo, const char* key) {
    std::istringstream lines(meminfo);
    std::string line, value;
    while (std::getline(lines, line))
        if (FieldValue(line, key, &value)) return std::strtoll(value.c_str(), nullptr, 10);
    return -1;
}

std::string DeviceIdentifier(const SAdapterInfo& adapter) {
    MD5Context md5;
    MD5_Init(&md5);
    MD5_Update(&md5, adapter.description, std::char_traits<char>::length(adapter.description));
    MD5_Update(&md5, adapter.deviceName, std::char_traits<char>::length(adapter.deviceName));
    MD5_Final(&md5);
    const unsigned char* d = md5.digest;
    char text[64];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", d[0],
                  d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
    return text;
}

void AddMember(std::string& out, const char* name, const std::string& value) {
    out += "\"";
    out += name;
    out += "\" : \"";
    out += value;
    out += "\",";
}

} // namespace

void Platform_CountProcessorsFromText(const std::string& cpuinfo, int32_t* cores, int32_t* logical) {
    std::istringstream lines(cpuinfo);
    std::string line, value, physical = "0";
    int32_t processors = 0;
    std::set<std::pair<std::string, std::string>> physicalCores;
    while (std::getline(lines, line)) {
        if (FieldValue(line, "processor", &value))
            ++processors;
        else if (FieldValue(line, "physical id", &value))
            physical = value;
        else if (FieldValue(line, "core id", &value))
            physicalCores.insert({physical, value});
    }
    if (processors == 0) return;
    *logical = processors;
    // Without core ids each processor is a core of its own.
    *cores = physicalCores.empty() ? processors : static_cast<int32_t>(physicalCores.size());
}

std::string Platform_CpuBrandFromText(const std::string& cpuinfo) {
    std::istringstream lines(cpuinfo);
    std::string line, value;
    while (std::getline(lines, line))
        if (FieldValue(line, "model name", &value)) return value;
    return std::string();
}

void Platform_CountProcessors(int32_t* cores, int32_t* logical) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) *cores = *logical = static_cast<int32_t>(online);
    Platform_CountProcessorsFromText(ReadWholeFile("/proc/cpuinfo"), cores, logical);
}

int32_t Platform_GetInfoMap() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const int32_t map = CreateDsMap(0);
    char key[256];
    const std::vector<SAdapterInfo>& adapters = g_Display.adapters;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const int index = static_cast<int>(i);
        std::snprintf(key, sizeof key, "video_adapter_%d_name", index);
        DS_MapAddStringLocked(map, key, adapters[i].description);
        std::snprintf(key, sizeof key, "video_adapter_%d_device_name", index);
        DS_MapAddStringLocked(map, key, adapters[i].deviceName);
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_high", index);
        DS_MapAddRealLocked(map, key, 0);
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_low", index);
        DS_MapAddRealLocked(map, key, 0);
        std::snprintf(key, sizeof key, "video_adapter_%d_device_identifier", index);
        DS_MapAddStringLocked(map, key, DeviceIdentifier(adapters[i]).c_str());
    }
    return map;
}

std::string Platform_DescribeHardware() {
    std::string out;
    char text[256];
    AddMember(out, "cpu", Platform_CpuBrandFromText(ReadWholeFile("/proc/cpuinfo")));

    int32_t cores = 0, logical = 0;
    Platform_CountProcessors(&cores, &logical);
    std::snprintf(text, sizeof text, "%d,%d", cores, logical);
    AddMember(out, "cpuN", text);

    utsname name{};
    const bool wide = uname(&name) == 0 && std::string(name.machine).find("64") != std::string::npos;
    AddMember(out, "w64", wide ? "64" : "32");

    struct sysinfo info {};
    const uint64_t total = sysinfo(&info) == 0 ? static_cast<uint64_t>(info.totalram) * info.mem_unit : 0;
    std::snprintf(text, sizeof text, "0x%016" PRIx64, total);
    AddMember(out, "phyM", text);
    const std::string meminfo = ReadWholeFile("/proc/meminfo");
    const int64_t totalKb = MeminfoKilobytes(meminfo, "MemTotal"),
                  availableKb = MeminfoKilobytes(meminfo, "MemAvailable");
    const int load = totalKb > 0 && availableKb >= 0 ? static_cast<int>((totalKb - availableKb) * 100 / totalKb) : 0;
    std::snprintf(text, sizeof text, "%d", load);
    AddMember(out, "ldM", text);

    // Adapters from the last to the first; the video memory is the device's, where it tells.
    int64_t videoMemory = 0;
    if (!GR_GetAdapterMemory(&videoMemory)) videoMemory = 0;
    std::string list;
    const std::vector<SAdapterInfo>& adapters = g_Display.adapters;
    for (size_t i = adapters.size(); i-- > 0;) {
        const SAdapterInfo& adapter = adapters[i];
        std::snprintf(text, sizeof text, "(%d,%d,%d,%d,'", adapter.width, adapter.height, adapter.refreshRate,
                      adapter.bitsPerPixel);
        list += text;
        list += adapter.description;
        std::snprintf(text, sizeof text, "',0x%08x,)", static_cast<uint32_t>(videoMemory));
        list += text;
    }
    AddMember(out, "mon", std::to_string(adapters.size()) + "," + list);
    return out;
}
