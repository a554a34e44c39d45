// What the platform answers about itself: the os_ variables and constants, the user's language
// and region, the screen density, the network state, the machine's hardware, and the pause
// notice of a window that loses the focus to another program.
//
// The answers are this system's own (Linux): os_type is os_linux (6); os_version is the running
// kernel's version as major * 65536 + minor (uname); the language and region come from the
// user's locale (LC_ALL, LC_MESSAGES, LANG); the processor, memory and display descriptions come
// from /proc, sysinfo and the display state that SDL fills.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t PLATFORM_OS_WINDOWS = 0;
constexpr int32_t PLATFORM_OS_LINUX = 6;
constexpr int32_t PLATFORM_DEVICE_NONE = -1;
constexpr int32_t PLATFORM_NOT_A_BROWSER = -1;
constexpr double PLATFORM_DEFAULT_DPI = 96.0;

// ---- the system ---------------------------------------------------------------------------

// os_type and the profiler's platform number: os_linux.
int32_t Platform_GetOSType();
// The kernel's version as major * 65536 + minor; -1 when it cannot be read.
double Platform_OSVersion();
// The same from a kernel release text ("6.1.0-18-amd64" gives 6 * 65536 + 1); -1 when the text
// does not begin with two numbers.
double Platform_OSVersionFromRelease(const char* release);
// The stored window (back-buffer) size.
int32_t Platform_GetWindowWidth();
int32_t Platform_GetWindowHeight();

// The language code of the user's locale: the code of the first row of the language table whose
// primary language is the locale's, "--" when the language is not in the table. The locale is
// the first of LC_ALL, LC_MESSAGES and LANG that is set; "C" and "POSIX" are English.
std::string Platform_GetLanguage();
std::string Platform_LanguageFromLocale(const char* locale);
// The country code of the user's locale ("DK" of "da_DK.UTF-8"), at most 9 characters; "" when
// the locale names no country.
std::string Platform_GetRegion();
std::string Platform_RegionFromLocale(const char* locale);

// Dots per inch of the first display, rounded; 96 when there is no display to ask.
double Display_GetDpiX();
double Display_GetDpiY();

// True when an interface other than the loopback one is up and running.
bool Platform_IsNetworkConnected();

// ---- hardware -----------------------------------------------------------------------------

// A new ds_map of the display adapters: "video_adapter_%d_name", "_device_name",
// "_driver_version_high", "_driver_version_low" and "_device_identifier" for each. Built under
// DsMutex; the script owns the map.
int32_t Platform_GetInfoMap();
// Processor cores and logical processors (/proc/cpuinfo; the online processor count when it
// says nothing). The outputs keep their values when nothing can be read.
void Platform_CountProcessors(int32_t* cores, int32_t* logical);
// The same from the text of /proc/cpuinfo: logical processors are its "processor" entries, cores
// its distinct physical and core id pairs (each processor a core when it gives no core ids).
void Platform_CountProcessorsFromText(const std::string& cpuinfo, int32_t* cores, int32_t* logical);
// The first "model name" of /proc/cpuinfo text; "" when it gives none.
std::string Platform_CpuBrandFromText(const std::string& cpuinfo);
// The hardware as JSON members: "cpu", "cpuN", "w64", "phyM", "ldM" and "mon", each written
// "\"name\" : \"value\"," in that order.
std::string Platform_DescribeHardware();

// ---- pause notice ---------------------------------------------------------------------------

// The window lost the focus to another program: the next step is a paused one.
void Platform_FlagPauseEvent();
// Once per step: a pending notice makes this step paused; a paused step is followed by one that
// is not.
void PauseEvent_Tick();
// os_is_paused.
bool Platform_IsPaused();
// Forgets both flags (tests, a new run).
void PauseEvent_Reset();

// ---- registration ---------------------------------------------------------------------------

// The os_, device_, browser_, achievement_, asset_, ds_type_ and fb_login_ constants, in order.
// os_psp is left out in version-2 mode.
void Platform_DefineOSConstants(bool version2Mode);
// The read-only variables os_type, os_device, os_version, os_browser, browser_width and
// browser_height.
void Platform_DefineOSVariables();
