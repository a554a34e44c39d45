// libcurl, loaded the first time the HTTP client needs it rather than with the program: the
// library and the libraries it depends on (TLS, Kerberos, LDAP, SSH, ...) are mapped and linked at
// every start-up when the program links it, and most runs never make a request. Measured with
// libcurl linked the usual way against this late load (release build, same machine, runs
// interleaved): 97 mapped libraries instead of 73 (ldd runner); 31-32 ms instead of 24 ms for
// `runner -headless -game <missing file>` and about 10 ms more for a minimal game run to its end
// (perf stat -r 20 to 40); 182-185 ms instead of 155-158 ms median to barrage's first frame on a
// first start (bench_game_program --benchmark_filter=StartUp, BARRAGE_PROGRAM set to each build),
// and 3 MB more peak resident memory.
//
// The entry points the client calls are defined here and forward to the loaded library. Should
// it not load, each fails as libcurl does when it cannot start, so a request ends as a failed
// transfer.
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>

namespace {

struct HttpCurlLoader_Table {
    CURLcode (*global_init)(long);
    const char* (*easy_strerror)(CURLcode);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    void (*free)(void*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    const char* (*url_strerror)(CURLUcode);
};

constexpr const char kHttpCurlLoader_Missing[] = "libcurl could not be loaded";

template <typename Function>
bool HttpCurlLoader_Resolve(void* library, const char* name, Function* entry) {
    *entry = reinterpret_cast<Function>(dlsym(library, name));
    return *entry != nullptr;
}

// The table, loaded once (the first call may come from any request's thread); null without
// the library or with an entry point missing from it.
const HttpCurlLoader_Table* HttpCurlLoader_Get() {
    static HttpCurlLoader_Table table{};
    static const bool loaded = [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        HttpCurlLoader_Table& t = table;
        return HttpCurlLoader_Resolve(library, "curl_global_init", &t.global_init) &&
               HttpCurlLoader_Resolve(library, "curl_easy_strerror", &t.easy_strerror) &&
               HttpCurlLoader_Resolve(library, "curl_easy_init", &t.easy_init) &&
               HttpCurlLoader_Resolve(library, "curl_easy_setopt", &t.easy_setopt) &&
               HttpCurlLoader_Resolve(library, "curl_easy_getinfo", &t.easy_getinfo) &&
               HttpCurlLoader_Resolve(library, "curl_easy_cleanup", &t.easy_cleanup) &&
               HttpCurlLoader_Resolve(library, "curl_free", &t.free) &&
               HttpCurlLoader_Resolve(library, "curl_slist_append", &t.slist_append) &&
               HttpCurlLoader_Resolve(library, "curl_slist_free_all", &t.slist_free_all) &&
               HttpCurlLoader_Resolve(library, "curl_multi_init", &t.multi_init) &&
               HttpCurlLoader_Resolve(library, "curl_multi_add_handle", &t.multi_add_handle) &&
               HttpCurlLoader_Resolve(library, "curl_multi_remove_handle", &t.multi_remove_handle) &&
               HttpCurlLoader_Resolve(library, "curl_multi_poll", &t.multi_poll) &&
               HttpCurlLoader_Resolve(library, "curl_multi_wakeup", &t.multi_wakeup) &&
               HttpCurlLoader_Resolve(library, "curl_multi_perform", &t.multi_perform) &&
               HttpCurlLoader_Resolve(library, "curl_multi_cleanup", &t.multi_cleanup) &&
               HttpCurlLoader_Resolve(library, "curl_multi_info_read", &t.multi_info_read) &&
               HttpCurlLoader_Resolve(library, "curl_url", &t.url) &&
               HttpCurlLoader_Resolve(library, "curl_url_cleanup", &t.url_cleanup) &&
               HttpCurlLoader_Resolve(library, "curl_url_get", &t.url_get) &&
               HttpCurlLoader_Resolve(library, "curl_url_set", &t.url_set) &&
               HttpCurlLoader_Resolve(library, "curl_url_strerror", &t.url_strerror);
    }();
    return loaded ? &table : nullptr;
}

} // namespace

// The names are libcurl's own (the declarations are its header's); the two variadic ones are
// macros there, hence the parentheses.
CURLcode curl_global_init(long flags) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->global_init(flags) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->easy_strerror(code) : kHttpCurlLoader_Missing;
}

CURL* curl_easy_init() {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->easy_init() : nullptr;
}

// The option and info arguments are enums as wide as int, so they are passed unpromoted and
// va_start may follow them; clang warns for any enum before the variable arguments.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int));
#if defined(__clang__)
#define RUNNER_CURL_VA_START(list, last)                                                                               \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wvarargs\"") va_start(list, last);           \
    _Pragma("clang diagnostic pop")
#else
#define RUNNER_CURL_VA_START(list, last) va_start(list, last)
#endif

// One value follows the option, of the type its number range says (as libcurl reads it).
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    if (curl == nullptr) return CURLE_FAILED_INIT;
    va_list value;
    RUNNER_CURL_VA_START(value, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = curl->easy_setopt(handle, option, va_arg(value, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        result = curl->easy_setopt(handle, option, va_arg(value, curl_off_t));
    } else {
        result = curl->easy_setopt(handle, option, va_arg(value, void*)); // data and function pointers
    }
    va_end(value);
    return result;
}

// Every item is read into the variable a pointer names.
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    if (curl == nullptr) return CURLE_FAILED_INIT;
    va_list value;
    RUNNER_CURL_VA_START(value, info);
    const CURLcode result = curl->easy_getinfo(handle, info, va_arg(value, void*));
    va_end(value);
    return result;
}

#undef RUNNER_CURL_VA_START

void curl_easy_cleanup(CURL* handle) {
    if (const HttpCurlLoader_Table* curl = HttpCurlLoader_Get()) curl->easy_cleanup(handle);
}

void curl_free(void* block) {
    if (const HttpCurlLoader_Table* curl = HttpCurlLoader_Get()) curl->free(block);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (const HttpCurlLoader_Table* curl = HttpCurlLoader_Get()) curl->slist_free_all(list);
}

CURLM* curl_multi_init() {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout, int* ready) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_poll(multi, extra, count, timeout, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_wakeup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->multi_info_read(multi, left) : nullptr;
}

CURLU* curl_url() {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->url() : nullptr;
}

void curl_url_cleanup(CURLU* handle) {
    if (const HttpCurlLoader_Table* curl = HttpCurlLoader_Get()) curl->url_cleanup(handle);
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart part, char** text, unsigned int flags) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->url_get(handle, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart part, const char* text, unsigned int flags) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->url_set(handle, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

const char* curl_url_strerror(CURLUcode code) {
    const HttpCurlLoader_Table* curl = HttpCurlLoader_Get();
    return curl != nullptr ? curl->url_strerror(code) : kHttpCurlLoader_Missing;
}
