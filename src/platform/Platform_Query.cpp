// The system's answers: kernel version, window size, locale language and region, display
// density, network state, and the pause notice.
#include "platform/Platform_Query.h"

#include "core/Console_Output.h"
#include "gfx/GR_Display.h"

#include <SDL.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <iterator>
#include <net/if.h>
#include <sys/utsname.h>

namespace {

// The language table: {primary language id, code}, searched in this order, first match wins.
// Two rows (the second 0x2E and 0x03) are never reached by id.
struct LanguageRow {
    // Several codes can share one id, so an id leads back to the first row that has it.
    int32_t id;
    const char* code;
};
const LanguageRow kLanguages[] = {
    {0x36, "af"},  {0x1C, "sq"},  {0x84, "gsw"}, {0x5E, "am"},  {0x01, "ar"},  {0x2B, "hy"},  {0x4D, "as"},
    {0x2C, "az"},  {0x6D, "ba"},  {0x2D, "eu"},  {0x23, "be"},  {0x45, "bn"},  {0x7E, "br"},  {0x02, "bg"},
    {0x92, "ku"},  {0x5C, "chr"}, {0x03, "ca"},  {0x04, "zh"},  {0x83, "co"},  {0x1A, "hr"},  {0x05, "cs"},
    {0x06, "da"},  {0x8C, "prs"}, {0x65, "dv"},  {0x13, "nl"},  {0x09, "en"},  {0x25, "et"},  {0x38, "fo"},
    {0x64, "fil"}, {0x0B, "fi"},  {0x0C, "fr"},  {0x62, "fy"},  {0x56, "gl"},  {0x37, "ka"},  {0x07, "de"},
    {0x08, "el"},  {0x6F, "kl"},  {0x47, "gu"},  {0x68, "ha"},  {0x75, "haw"}, {0x0D, "he"},  {0x39, "hi"},
    {0x0E, "hu"},  {0x0F, "is"},  {0x70, "ig"},  {0x21, "id"},  {0x5D, "iu"},  {0x3C, "ga"},  {0x34, "xh"},
    {0x35, "zu"},  {0x10, "it"},  {0x11, "ja"},  {0x4B, "kn"},  {0x3F, "kk"},  {0x53, "kh"},  {0x86, "qut"},
    {0x87, "rw"},  {0x57, "kok"}, {0x12, "ko"},  {0x40, "ky"},  {0x54, "lo"},  {0x26, "lv"},  {0x27, "lt"},
    {0x2E, "dsb"}, {0x6E, "lb"},  {0x2F, "mk"},  {0x3E, "ms"},  {0x4C, "ml"},  {0x3A, "mt"},  {0x81, "mi"},
    {0x7A, "arn"}, {0x4E, "mr"},  {0x7C, "moh"}, {0x50, "mn"},  {0x61, "ne"},  {0x14, "no"},  {0x82, "oc"},
    {0x48, "or"},  {0x63, "ps"},  {0x15, "pl"},  {0x16, "pt"},  {0x67, "ff"},  {0x46, "pa"},  {0x6B, "quz"},
    {0x18, "ro"},  {0x17, "rm"},  {0x19, "ru"},  {0x85, "sah"}, {0x3B, "smn"}, {0x4F, "sa"},  {0x6C, "nso"},
    {0x32, "tn"},  {0x5B, "si"},  {0x1B, "sk"},  {0x24, "sl"},  {0x0A, "es"},  {0x41, "sw"},  {0x1D, "sv"},
    {0x5A, "syr"}, {0x28, "tg"},  {0x5F, "tzm"}, {0x49, "ta"},  {0x44, "tt"},  {0x4A, "te"},  {0x1E, "th"},
    {0x51, "bo"},  {0x73, "ti"},  {0x1F, "tr"},  {0x42, "tk"},  {0x22, "uk"},  {0x2E, "hsb"}, {0x20, "ur"},
    {0x80, "ug"},  {0x43, "uz"},  {0x03, "ca"},  {0x2A, "vi"},  {0x52, "cy"},  {0x88, "wo"},  {0x78, "ii"},
    {0x6A, "yo"},
};
// Catches a row lost or added by accident when the table is edited.
static_assert(std::size(kLanguages) == 120);

// Locale language codes that are not in the table but share a row's primary language.
const LanguageRow kLanguageAliases[] = {
    {0x1A, "sr"}, {0x1A, "bs"}, {0x14, "nb"},  {0x14, "nn"}, {0x64, "tl"}, {0x92, "ckb"},
    {0x3B, "se"}, {0x53, "km"}, {0x86, "quc"}, {0x0D, "iw"}, {0x21, "in"},
};

// The primary language id of a locale language code, or -1.
int32_t PrimaryLanguage(const std::string& code) {
    for (const LanguageRow& row : kLanguages)
        if (code == row.code) return row.id;
    // Searched second, so a code in the main table keeps its own row's id.
    for (const LanguageRow& row : kLanguageAliases)
        if (code == row.code) return row.id;
    return -1;
}

// The locale the user's messages follow.
const char* UserLocale() {
    // LC_ALL overrides LC_MESSAGES, which overrides LANG; a variable set to empty text counts as
    // unset. The returned pointer belongs to the environment, so it should be used or copied at
    // once.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

// "language[_TERRITORY][.codeset][@modifier]": the language and territory parts.
void SplitLocale(const char* locale, std::string* language, std::string* territory) {
    // A null locale gives two empty parts.
    const char* at = locale != nullptr ? locale : "";
    std::string* part = language;
    for (; *at != '\0' && *at != '.' && *at != '@'; ++at) {
        if (*at == '_' || *at == '-') {
            // Each separator is dropped and later ones change nothing more, so "zh_Hans_CN" gives
            // "zh" and "HansCN".
            part = territory;
            continue;
        }
        part->push_back(*at);
    }
}

double DisplayDpi(bool vertical) {
    // The display can be asked only while SDL's video subsystem runs; before that the default is
    // given.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return PLATFORM_DEFAULT_DPI;
    float horizontalDpi = 0.0f, verticalDpi = 0.0f;
    // Asks the first display, and a nonzero result means failure. The diagonal density is not
    // wanted, hence the null.
    if (SDL_GetDisplayDPI(0, nullptr, &horizontalDpi, &verticalDpi) != 0) return PLATFORM_DEFAULT_DPI;
    const float dpi = vertical ? verticalDpi : horizontalDpi;
    return dpi > 0.0f ? std::round(dpi) : PLATFORM_DEFAULT_DPI;
}

// A request waits in pending until the next tick turns it into paused, so the state changes only
// between steps.
struct PauseNotice {
    bool pending = false;
    bool paused = false;
};
PauseNotice s_pause;

} // namespace

int32_t Platform_GetOSType() {
    return PLATFORM_OS_LINUX;
}

// Packs the first two numbers as major * 65536 + minor: "5.15.0" gives 327695. The limits keep
// major within 15 bits and minor within 16. Null, or a text without both numbers, gives -1.
double Platform_OSVersionFromRelease(const char* release) {
    unsigned major = 0, minor = 0;
    if (release == nullptr || std::sscanf(release, "%u.%u", &major, &minor) != 2 || major > 0x7FFF || minor > 0xFFFF)
        return -1.0;
    return static_cast<double>(major) * 65536.0 + minor;
}

double Platform_OSVersion() {
    utsname name{};
    if (uname(&name) != 0) return -1.0;
    return Platform_OSVersionFromRelease(name.release);
}

// The width of the back buffer, which is what this takes as the window's size.
int32_t Platform_GetWindowWidth() {
    return g_Display.backBufferWidth;
}

int32_t Platform_GetWindowHeight() {
    return g_Display.backBufferHeight;
}

// Goes from code to id and back to the first code with that id, so related languages fold into
// one: "nb_NO.UTF-8" becomes "nb", then 0x14, then "no".
std::string Platform_LanguageFromLocale(const char* locale) {
    std::string language, territory;
    SplitLocale(locale, &language, &territory);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The plain C and POSIX locales name no language, so they count as English; "C.UTF-8" arrives
    // here as "c".
    if (language == "c" || language == "posix") language = "en";
    // An unknown code gives -1, which no row carries, so the loop falls through to "--".
    const int32_t id = PrimaryLanguage(language);
    for (const LanguageRow& row : kLanguages)
        if (row.id == id) return row.code;
    return "--";
}

std::string Platform_GetLanguage() {
    return Platform_LanguageFromLocale(UserLocale());
}

std::string Platform_RegionFromLocale(const char* locale) {
    std::string language, territory;
    SplitLocale(locale, &language, &territory);
    // At most nine characters are kept; a locale without a territory gives an empty string.
    if (territory.size() > 9) territory.resize(9);
    return territory;
}

std::string Platform_GetRegion() {
    return Platform_RegionFromLocale(UserLocale());
}

double Display_GetDpiX() {
    return DisplayDpi(false);
}

double Display_GetDpiY() {
    return DisplayDpi(true);
}

// Tells whether a network interface is in use, not whether a remote host can be reached. A failed
// query counts as not connected.
bool Platform_IsNetworkConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // The interface must be up and running and must not be loopback, which would otherwise
        // count on a machine with no network.
        connected = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
    }
    // Frees the whole list from its head, which is why the loop walks with a pointer of its own.
    freeifaddrs(list);
    return connected;
}

// Only records the request; several before one tick count as one, and Platform_IsPaused changes at
// the tick.
void Platform_FlagPauseEvent() {
    s_pause.pending = true;
}

// Call once per step: a request makes the paused state last from this tick to the next, which ends
// it unless a new request has come in. Calling it twice in a step would end the pause early.
void PauseEvent_Tick() {
    if (s_pause.pending) {
        g_DebugConsole->Output("Pause event has been registered for this frame\n");
        s_pause.paused = true;
        // Cleared here so that the next tick can reach the branch that ends the pause.
        s_pause.pending = false;
    } else if (s_pause.paused) {
        g_DebugConsole->Output("Pause event has been unregistered\n");
        s_pause.paused = false;
    }
}

bool Platform_IsPaused() {
    return s_pause.paused;
}

// Drops a waiting request as well as the paused state, without a console line.
void PauseEvent_Reset() {
    s_pause = PauseNotice{};
}
