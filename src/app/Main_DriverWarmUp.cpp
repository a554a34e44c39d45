#include "app/Main_DriverWarmUp.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Where the driver lies: the first folder of LIBGL_DRIVERS_PATH, else dri/ beside the GLX
// vendor library, as Mesa looks for it.
std::string MainDriverWarmUp_DriverPath() {
    if (const char* folders = std::getenv("LIBGL_DRIVERS_PATH"); folders != nullptr && *folders != '\0') {
        const std::string list = folders;
        return list.substr(0, list.find(':')) + "/swrast_dri.so";
    }
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (vendor == nullptr) return "";
    void* entry = dlsym(vendor, "__glx_Main");
    Dl_info info{};
    if (entry == nullptr || dladdr(entry, &info) == 0 || info.dli_fname == nullptr) return "";
    const std::string library = info.dli_fname;
    const size_t slash = library.rfind('/');
    return slash == std::string::npos ? "" : library.substr(0, slash) + "/dri/swrast_dri.so";
}

} // namespace

// Making the window loads the driver (with LLVM: a hundred milliseconds and more on this kind of
// system); a library loaded already is only counted again. Loading takes the dynamic loader's
// lock, so the main thread waits for it at its own next load at worst, never for more.
void Main_WarmUpGraphicsDriver() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (access("/dev/dri", F_OK) == 0) return; // a GPU: the display names the driver
        std::thread([] {
            const std::string path = MainDriverWarmUp_DriverPath();
            if (!path.empty()) dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }).detach();
    });
}
