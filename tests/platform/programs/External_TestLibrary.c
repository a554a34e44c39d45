/* A library that game code binds through the external-call built-ins and extension packages, built
 * by the project as a shared object for the platform tests and the benchmarks.
 *
 * Exports of 0, 4, 5 and 16 numbers, of strings, with a string result, a number export found only
 * under its stdcall-decorated name, init and final functions that write a call log, and
 * RegisterCallbacks, which keeps the four host functions and lets a test post asynchronous events
 * with ds_maps from a thread of the library's own.
 *
 * The decorated exports "_Sub2@16" and "_Both@16" cannot be named by the toolchain (the linker
 * reads '@' as a symbol version), so they are built as "_Sub1a16" and "_Botga16", whose GNU hashes
 * are the same, and the tests rename them in their copy of the library. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

double Zero(void) {
    return 42.0;
}

double Add4(double a, double b, double c, double d) {
    return a + b + c + d;
}

/* Weighted, so that the order of the arguments shows in the result. */
double Five(double a, double b, double c, double d, double e) {
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e;
}

double Sum16(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
             double a9, double a10, double a11, double a12, double a13, double a14, double a15) {
    const double values[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
    double sum = 0;
    for (int i = 0; i < 16; ++i) sum += values[i] * (i + 1);
    return sum;
}

/* 16 times 2 counted bytes: found as stdcall only under its decorated name. */
double Sub2(double a, double b) __asm__("_Sub1a16");
double Sub2(double a, double b) {
    return a - b;
}

/* Under both names: the plain one is found first. */
double Both(double a, double b) {
    return a + b;
}
double BothDecorated(double a, double b) __asm__("_Botga16");
double BothDecorated(double a, double b) {
    return a * b;
}

double Length(const char* text) {
    return text == NULL ? -1.0 : (double)strlen(text);
}

/* Strings and numbers mixed: the length of the first text, b * 100, the length of the second. */
double Mixed(const char* first, double b, const char* second, double d) {
    return (first == NULL ? -1000.0 : (double)strlen(first)) + b * 100 +
           (second == NULL ? -1000000.0 : (double)strlen(second) * 10000) + d;
}

/* The address passed, for tests that pass a pointer value to a string argument. */
double AddressLow(const char* pointer) {
    return (double)((uintptr_t)pointer & 0xFFFFFFu);
}

static char s_joined[256];

const char* Join(const char* a, const char* b) {
    snprintf(s_joined, sizeof s_joined, "%s+%s", a == NULL ? "(null)" : a, b == NULL ? "(null)" : b);
    return s_joined;
}

const char* NullText(void) {
    return NULL;
}

/* The init and final functions of extension packages write a call log. */
static char s_log[512];

static void Log(const char* name) {
    size_t used = strlen(s_log);
    snprintf(s_log + used, sizeof s_log - used, "%s;", name);
}

double InitA(void) {
    Log("InitA");
    return 1;
}
double InitB(void) {
    Log("InitB");
    return 1;
}
double FinalA(void) {
    Log("FinalA");
    return 1;
}
double FinalB(void) {
    Log("FinalB");
    return 1;
}
double InitWithArgument(double value) {
    (void)value;
    Log("InitWithArgument");
    return 1;
}
const char* CallLog(void) {
    return s_log;
}
double ClearLog(void) {
    s_log[0] = '\0';
    return 0;
}

/* ---- host functions -------------------------------------------------------------------------- */

typedef void (*PostEvent)(int32_t map, int32_t subtype);
typedef int32_t (*CreateMap)(int count, ...);
typedef int (*MapAddReal)(int32_t map, const char* key, double value);
typedef int (*MapAddString)(int32_t map, const char* key, const char* value);

static PostEvent s_post;
static CreateMap s_create;
static MapAddReal s_addReal;
static MapAddString s_addString;

double RegisterCallbacks(void* post, void* create, void* addReal, void* addString) {
    s_post = (PostEvent)post;
    s_create = (CreateMap)create;
    s_addReal = (MapAddReal)addReal;
    s_addString = (MapAddString)addString;
    return 1;
}

struct Posting {
    int count;
    double first;
};

/* Each event carries a map made with one pair, then a number and a text added to it. */
static void* PostEvents(void* argument) {
    const struct Posting* posting = (const struct Posting*)argument;
    for (int i = 0; i < posting->count; ++i) {
        int32_t map = s_create(1, "made", posting->first + i, (const char*)NULL);
        s_addReal(map, "index", (double)i);
        s_addString(map, "from", "library thread");
        s_post(map, 70);
    }
    return NULL;
}

static pthread_t s_thread;
static struct Posting s_posting;
static int s_running;

/* Starts a thread that posts `count` events (numbered from `first`); false without callbacks or
 * while one runs. */
double StartPosting(double first, double count) {
    if (s_post == NULL || s_running) return 0;
    s_posting.first = first;
    s_posting.count = (int)count;
    if (pthread_create(&s_thread, NULL, PostEvents, &s_posting) != 0) return 0;
    s_running = 1;
    return 1;
}

double JoinPosting(void) {
    if (!s_running) return 0;
    pthread_join(s_thread, NULL);
    s_running = 0;
    return 1;
}
