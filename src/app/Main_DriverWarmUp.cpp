#include "app/Main_DriverWarmUp.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The folder of the loaded object holding `address` ("" when unknown).
std::string MainDriverWarmUp_FolderOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
    const std::string library = info.dli_fname;
    const size_t slash = library.rfind('/');
    return slash == std::string::npos ? "" : library.substr(0, slash);
}

} // namespace

// As Mesa looks for it. The vendor library is looked for beside the C library first (where a
// multiarch system keeps both), so that it need not be loaded for its folder: the driver's load
// would wait for that one.
std::string Main_GraphicsDriverPath() {
    if (const char* folders = std::getenv("LIBGL_DRIVERS_PATH"); folders != nullptr && *folders != '\0') {
        const std::string list = folders;
        return list.substr(0, list.find(':')) + "/swrast_dri.so";
    }
    const std::string system = MainDriverWarmUp_FolderOf(reinterpret_cast<const void*>(&std::malloc));
    if (!system.empty() && access((system + "/libGLX_mesa.so.0").c_str(), F_OK) == 0)
        return system + "/dri/swrast_dri.so";
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (vendor == nullptr) return "";
    void* entry = dlsym(vendor, "__glx_Main");
    const std::string folder = entry != nullptr ? MainDriverWarmUp_FolderOf(entry) : "";
    return folder.empty() ? "" : folder + "/dri/swrast_dri.so";
}

// Making the window loads the driver (with LLVM: a hundred milliseconds and more on this kind of
// system); a library loaded already is only counted again. Loading takes the dynamic loader's
// lock, so the main thread waits for it at its own next load at worst, never for more.
void Main_WarmUpGraphicsDriver() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (access("/dev/dri", F_OK) == 0) return; // a GPU: the display names the driver
        std::thread([] {
            const std::string path = Main_GraphicsDriverPath();
            if (!path.empty()) dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }).detach();
    });
}
