// One stage's translation in a child process of its own, within bounds, and the answers kept by
// program.
//
// The child is a program of its own: the runner's executable started again in translator mode
// (kStageVariable in its environment, seen by a static initialiser of this file before anything
// else runs), which reads the stage's source from its standard input, translates it and writes
// its answer into a pipe. A copy of the runner made by fork alone would hold the runner's threads'
// locks (the allocator's, the dynamic loader's) as they were at the fork, and could block on one
// for ever; so between the fork and the exec the child makes only async-signal-safe calls, on an
// argument list and an environment made before the fork. The runner waits for the answer,
// looking every few milliseconds at the CPU time the child has used and at how far its resident
// size has grown past what the child started with: a child past its CPU time or its
// memory bound is killed, and its program refused. The kernel holds the child to its bounds as
// well, for a runner that does not look in time (stopped, or not run on a busy machine) and for
// growth too quick to be seen between two looks: the child's CPU time to a second or two past its
// bound, its data (its private writable mappings) to twice the memory bound past what it started
// with; an address-space limit would not do, as the sanitizers' shadow memory is address space the
// child never touches. A child that faults, or ends without a whole answer, refuses its program
// too.
//
// A child that runs out of memory says so in its answer at once, whatever ran out: the allocator's
// new handler, or in the sanitizer build the sanitizer's error hook and its death callback, which
// end the child before the sanitizer writes a report (a report would symbolize a stack, for
// seconds of CPU or of waiting on the disk, into /dev/null). So a program past its memory bound
// is refused for its memory however late the runner looked: by the answer, by the child's data
// at a look, or by the peak of its resident size in wait4's account, even beside a whole answer.
//
// The wall clock ends only a child the machine does not run: the time between two looks counts
// against kHLSLStageWallMilliseconds when the child is runnable or stopped at the look (and has
// had under a kHLSLStageWallPerCpu-th of it in CPU time), and against a bound of its own when the
// child is blocked (asleep or waiting on the disk), which no translation does for long. Neither
// says anything of the program, so neither refusal is remembered.
//
// What a child cost comes from wait4's account of it at its end, so that the budget is charged
// what the child used, whenever the runner looked.
//
// A child per program: each answer comes from a process that no program before it has touched.
#include "gfx/device/gl/GL_ShaderTranslate_Apart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_HLSL_CHILD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_HLSL_CHILD_ASAN 1
#endif
#endif
#if defined(RUNNER_HLSL_CHILD_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace gfx {

namespace {

constexpr const char* kCompilerStopped = "the HLSL compiler stopped on this program";
constexpr const char* kBudgetTimeSpent = "the game's shaders have used the time their translation may take";
constexpr const char* kBudgetTextSpent = "the game's shaders have come to as much translated text as they may";

constexpr int64_t kStageMemoryBytes = int64_t(kHLSLStageMegabytes) << 20;
constexpr int64_t kStageCpuMicroseconds = int64_t(kHLSLStageMilliseconds) * 1000;
constexpr int32_t kLookMilliseconds = 5;            // how often the runner looks at a child
constexpr size_t kMessagesBytes = size_t(16) << 10; // the compiler's messages kept of one stage
constexpr size_t kAnswerBytes = size_t(1) << 20;    // the longest answer a child may give
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();
constexpr int64_t kForkMarginBytes = int64_t(16) << 20; // what the runner may grow by as it forks

HLSLTranslatorCounts g_Counts;

// The current budget: the CPU time (microseconds) and the text it has left.
struct TranslationBudget {
    int64_t cpuLeft = kNoEnd;
    int64_t textLeft = kNoEnd;
};
TranslationBudget g_Budget;

// The slowing tests ask for, and the wall time the runner's clock is ahead of the steady clock
// for it.
HLSLSlowing g_Slowing;
int64_t g_WallShift = 0;

int64_t WallMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           g_WallShift;
}

// The answers of the children by stage and program: a program translates to the same answer every
// time, and games and their devices translate the same programs again (one vertex program under
// many pixel programs, every load), each translation a process. Emptied when it grows past its
// limit.
struct KeptAnswer {
    bool ok = false;
    HLSLStageResult result;
};
constexpr size_t kKeptBytes = size_t(16) << 20;
std::unordered_map<std::string, KeptAnswer> g_Kept;
size_t g_KeptBytes = 0;

// Programs refused for a bound or a fault, with the reason: never parsed again in this process.
// Each took a child's run, so a load adds no more of them than its budget lets it run.
std::unordered_map<std::string, std::string> g_Refused;

bool Refuse(HLSLStageResult* result, std::string why) {
    *result = HLSLStageResult{};
    result->messages = std::move(why);
    return false;
}

size_t ResultBytes(const HLSLStageResult& result) {
    size_t bytes = result.glsl.size() + result.messages.size();
    for (size_t i = 0; i < result.constants.size(); ++i)
        bytes += sizeof(ShaderConstant) + sizeof(TranslatedUniform) + result.constants[i].name.size() +
                 result.uniforms[i].glslName.size();
    return bytes;
}

// --- the answer ------------------------------------------------------------------------------------
// Before it, as soon as it starts, the child writes its resident size and its data (two 64-bit
// numbers of bytes), so that the runner measures what the child adds from where it really started,
// however late the runner first looks. Then a kind byte, the messages, the GLSL, then the
// constants with their uniforms: 32-bit counts and numbers, texts as a count and the bytes.
constexpr size_t kStartBytes = 2 * sizeof(int64_t);
enum AnswerKind : uint8_t {
    kAnswerFailed = 0, // the compiler's messages
    kAnswerTranslated = 1,
    kAnswerOutOfMemory = 2, // no more: the memory bound
    kAnswerOverBound = 3,   // the translation passes a bound of its text; the messages say which
};

// What a child that ran out of memory writes: it cannot make an answer then, so it is made here.
constexpr char kOutOfMemoryAnswer[] = {char(kAnswerOutOfMemory), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class AnswerWriter {
public:
    void Byte(uint8_t value) { m_bytes.push_back(char(value)); }
    void Number(int32_t value) { m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void Text(const std::string& text) {
        Number(int32_t(text.size()));
        m_bytes += text;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class AnswerReader {
public:
    explicit AnswerReader(const std::string& bytes) : m_bytes(bytes) {}
    bool Byte(uint8_t* out) {
        if (m_at >= m_bytes.size()) return false;
        *out = uint8_t(m_bytes[m_at++]);
        return true;
    }
    bool Number(int32_t* out) {
        if (m_bytes.size() - m_at < sizeof *out) return false;
        std::memcpy(out, m_bytes.data() + m_at, sizeof *out);
        m_at += sizeof *out;
        return true;
    }
    bool Text(std::string* out) {
        int32_t size = 0;
        if (!Number(&size) || size < 0 || m_bytes.size() - m_at < size_t(size)) return false;
        out->assign(m_bytes, m_at, size_t(size));
        m_at += size_t(size);
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

std::string EncodeAnswer(AnswerKind kind, const HLSLStageResult& result) {
    AnswerWriter writer;
    writer.Byte(kind);
    writer.Text(result.messages);
    writer.Text(result.glsl);
    writer.Number(int32_t(result.constants.size()));
    for (size_t i = 0; i < result.constants.size(); ++i) {
        const ShaderConstant& constant = result.constants[i];
        writer.Text(constant.name);
        writer.Byte(uint8_t(constant.stage));
        writer.Byte(uint8_t(constant.set));
        writer.Byte(uint8_t(constant.constantClass));
        writer.Byte(uint8_t(constant.type));
        for (int32_t number : {constant.registerIndex, constant.registerCount, constant.bytes, constant.columns,
                               constant.rows, constant.elements})
            writer.Number(number);
        const TranslatedUniform& uniform = result.uniforms[i];
        writer.Text(uniform.glslName);
        writer.Byte(uniform.isArray ? 1 : 0);
        writer.Byte(uint8_t(uniform.kind));
        writer.Number(uniform.glslColumns);
        writer.Number(uniform.glslRows);
    }
    return writer.Bytes();
}

bool KnownType(uint8_t type) {
    for (ShaderConstantType known :
         {ShaderConstantType::Void, ShaderConstantType::Bool, ShaderConstantType::Int, ShaderConstantType::Float,
          ShaderConstantType::Sampler, ShaderConstantType::Sampler2D})
        if (type == uint8_t(known)) return true;
    return false;
}

// False for an answer cut short or not of a child's making.
bool DecodeAnswer(const std::string& bytes, AnswerKind* kind, HLSLStageResult* result) {
    AnswerReader reader(bytes);
    uint8_t kindByte = 0;
    int32_t count = 0;
    if (!reader.Byte(&kindByte) || kindByte > kAnswerOverBound) return false;
    *kind = AnswerKind(kindByte);
    if (!reader.Text(&result->messages) || !reader.Text(&result->glsl) || !reader.Number(&count) || count < 0 ||
        size_t(count) > bytes.size())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        ShaderConstant constant;
        TranslatedUniform uniform;
        uint8_t stage = 0, set = 0, constantClass = 0, type = 0, isArray = 0, valueKind = 0;
        if (!reader.Text(&constant.name) || !reader.Byte(&stage) || !reader.Byte(&set) ||
            !reader.Byte(&constantClass) || !reader.Byte(&type))
            return false;
        for (int32_t* number : {&constant.registerIndex, &constant.registerCount, &constant.bytes, &constant.columns,
                                &constant.rows, &constant.elements})
            if (!reader.Number(number)) return false;
        if (!reader.Text(&uniform.glslName) || !reader.Byte(&isArray) || !reader.Byte(&valueKind) ||
            !reader.Number(&uniform.glslColumns) || !reader.Number(&uniform.glslRows))
            return false;
        if (stage > uint8_t(ShaderStage::Vertex) || set > uint8_t(ShaderRegisterSet::Sampler) ||
            constantClass > uint8_t(ShaderConstantClass::Struct) || !KnownType(type) || isArray > 1 ||
            valueKind > uint8_t(GLSLValueKind::Unsupported))
            return false;
        constant.stage = ShaderStage(stage);
        constant.set = ShaderRegisterSet(set);
        constant.constantClass = ShaderConstantClass(constantClass);
        constant.type = ShaderConstantType(type);
        uniform.isArray = isArray == 1;
        uniform.kind = GLSLValueKind(valueKind);
        result->constants.push_back(std::move(constant));
        result->uniforms.push_back(std::move(uniform));
    }
    return reader.AtEnd();
}

// --- the child -------------------------------------------------------------------------------------

void WriteAll(int out, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = write(out, data + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += size_t(wrote);
    }
}

// Reads a small file of /proc whole into `text` (`size` bytes with the 0 that ends it).
bool ReadProcFile(const char* path, char* text, size_t size) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    const ssize_t got = read(file, text, size - 1);
    close(file);
    if (got <= 0) return false;
    text[got] = '\0';
    return true;
}

// The number `index` (from 0) of the numbers `text` begins with, apart by spaces, or -1.
int64_t NumberAt(const char* text, int index) {
    int64_t number = -1;
    for (int at = 0; at <= index; ++at) {
        char* next = nullptr;
        number = std::strtoll(text, &next, 10);
        if (next == text) return -1;
        text = next;
    }
    return number;
}

// A process's resident size and its data (private writable mappings), in bytes, from one read of
// its statm file; -1 for what could not be read.
struct StatmSizes {
    int64_t resident = -1;
    int64_t data = -1;
};
StatmSizes ReadStatm(const char* statm) {
    StatmSizes sizes;
    char text[256];
    if (!ReadProcFile(statm, text, sizeof text)) return sizes;
    // size resident shared text lib data dt, in pages
    const int64_t page = int64_t(sysconf(_SC_PAGESIZE));
    const int64_t resident = NumberAt(text, 1), data = NumberAt(text, 5);
    if (resident >= 0) sizes.resident = resident * page;
    if (data >= 0) sizes.data = data * page;
    return sizes;
}

int64_t Microseconds(const timeval& time) {
    return int64_t(time.tv_sec) * 1000000 + time.tv_usec;
}

// The CPU time this thread has used (user and system), in microseconds.
int64_t ThreadCpuMicroseconds() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
    return Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
}

// A process's state and the CPU time it has used (user and system, in microseconds) from one
// read of its stat file; '?' and -1 for what could not be read.
struct StatSample {
    char state = '?';
    int64_t cpuMicroseconds = -1;
};
StatSample ReadStat(const char* stat) {
    StatSample sample;
    char text[1024];
    if (!ReadProcFile(stat, text, sizeof text)) return sample;
    // pid (name) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime:
    // the name may hold spaces and brackets, so the fields are counted from its last bracket, and
    // the numbers from after the state (a letter).
    const char* name = std::strrchr(text, ')');
    const char* state = name ? std::strchr(name, ' ') : nullptr;
    const char* numbers = state ? std::strchr(state + 1, ' ') : nullptr;
    if (!numbers) return sample;
    sample.state = state[1];
    const int64_t user = NumberAt(numbers, 10), system = NumberAt(numbers, 11);
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (user >= 0 && system >= 0 && perSecond > 0) sample.cpuMicroseconds = (user + system) * 1000000 / perSecond;
    return sample;
}

// How the runner finds a child at a look: running or waiting for a CPU ('R'), or stopped ('T',
// 't'), which is not run unless its CPU time says it ran; or blocked, asleep or waiting on the
// disk ('S', 'D'), which no machine's load explains.
bool RunnableOrStopped(char state) {
    return state == 'R' || state == 'T' || state == 't';
}
bool Blocked(char state) {
    return state == 'S' || state == 'D';
}

// In a child only: where its answer goes (-1 in the runner) and its data when it started.
int g_ChildAnswer = -1;
int64_t g_ChildStartData = -1;
// The allocation the slowing makes, kept so that it is made.
char* volatile g_ChildTaken = nullptr;

// This process's peak resident size in bytes (the kernel's high-water mark of this program
// image, which an exec starts afresh), or -1 when it cannot be read.
int64_t PeakResidentBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lld kB", &kilobytes) == 1) break;
    std::fclose(status);
    return kilobytes < 0 ? -1 : int64_t(kilobytes) * 1024;
}

// Ends the child with the answer that says it ran out of memory.
[[noreturn]] void ChildOutOfMemory() {
    WriteAll(g_ChildAnswer, kOutOfMemoryAnswer, sizeof kOutOfMemoryAnswer);
    _exit(0);
}

#if defined(RUNNER_HLSL_CHILD_ASAN)
// True when the child's data has grown past its memory bound (where an allocation, or the
// sanitizer's own mapping for one, fails).
bool ChildPastItsMemory() {
    const int64_t data = ReadStatm("/proc/self/statm").data;
    return g_ChildStartData > 0 && data > 0 && data - g_ChildStartData > kStageMemoryBytes;
}

// The sanitizer's names of the errors that are a want of memory: an allocation that failed, or
// one larger than any the allocator makes.
bool MemoryReport(const char* description) {
    if (description == nullptr) return false;
    for (const char* memory : {"out-of-memory", "allocation-size-too-big", "calloc-overflow", "reallocarray-overflow",
                               "pvalloc-overflow", "rss-limit-exceeded"})
        if (std::strcmp(description, memory) == 0) return true;
    return false;
}

// A child ends as soon as the sanitizer finds an error, before its report: a want of memory with
// the answer that says so, any other error as a fault (SIGABRT, which the child leaves at its
// default).
void ChildSanitizerError() {
    if (g_ChildAnswer < 0) return;
    if (MemoryReport(__asan_get_report_description()) || ChildPastItsMemory()) ChildOutOfMemory();
    raise(SIGABRT);
    _exit(1);
}

// The sanitizer ends the child without a report where its own mapping fails; past the memory
// bound that is a want of memory too.
void ChildSanitizerDeath() {
    if (g_ChildAnswer >= 0 && ChildPastItsMemory()) ChildOutOfMemory();
}
#endif

// The bound of what a child hands back: the device compiles the text in the runner.
bool WithinTextBound(HLSLStageResult* result) {
    if (result->glsl.size() <= size_t(kHLSLStageTextBytes)) return true;
    return Refuse(result, "the translated program is longer than " + std::to_string(kHLSLStageTextBytes >> 10) + " KB");
}

// --- the translator's program ---------------------------------------------------------------------
// The environment variable that starts an executable linking this file as the translator of one
// stage: "<answer descriptor> <v|p> <CPU microseconds> <stop> <sleep ms> <allocate MB>", the last
// three the slowing of tests.
constexpr const char* kStageVariable = "RUNNER_HLSL_STAGE";

// Reads the whole of standard input (the stage's source); false where it cannot.
bool ReadSource(std::string* source) {
    char block[4096];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        source->append(block, size_t(got));
    }
}

[[noreturn]] void StageChild(int answer, ShaderStage stage, int64_t cpuMicroseconds) {
    // A fault ends this process only, without a core file and without a report on the runner's
    // console (the runner started it with both on /dev/null); the runner reads the silence.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGPIPE, SIGXCPU}) std::signal(fault, SIG_DFL);
    const StatmSizes start = ReadStatm("/proc/self/statm");
    const int64_t startSizes[2] = {start.resident, start.data};
    WriteAll(answer, reinterpret_cast<const char*>(startSizes), sizeof startSizes);
    g_ChildStartData = start.data;
    if (g_ChildStartData > 0) {
        const rlim_t limit = rlim_t(g_ChildStartData + 2 * kStageMemoryBytes);
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_DATA, &bound);
    }
    // The kernel counts CPU time in whole seconds here, and by the clock's ticks, which on a busy
    // machine count more than the child ran: so it ends the child (SIGXCPU) a second after the
    // second the bound ends in, not to end it before the runner has seen it pass the bound, and
    // kills it the second after that.
    const rlim_t seconds = rlim_t((cpuMicroseconds + 999999) / 1000000 + 1);
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    g_ChildAnswer = answer;
    std::set_new_handler(ChildOutOfMemory);
#if defined(RUNNER_HLSL_CHILD_ASAN)
    __sanitizer_set_death_callback(ChildSanitizerDeath);
#endif
    if (g_Slowing.childrenStop) raise(SIGSTOP);
    if (g_Slowing.childrenSleepMilliseconds > 0) {
        timespec left{g_Slowing.childrenSleepMilliseconds / 1000,
                      (g_Slowing.childrenSleepMilliseconds % 1000) * 1000000L};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    if (g_Slowing.childrenAllocateMegabytes > 0) {
        const size_t bytes = size_t(g_Slowing.childrenAllocateMegabytes) << 20;
        g_ChildTaken = new char[bytes];
        std::memset(g_ChildTaken, 1, bytes);
    }
    std::string source;
    if (!ReadSource(&source)) _exit(1);
    HLSL_TranslatorAcquire();
    HLSLStageResult result;
    AnswerKind kind = kAnswerFailed;
    if (HLSL_TranslateStage(stage, source, &result))
        kind = WithinTextBound(&result) ? kAnswerTranslated : kAnswerOverBound;
    if (result.messages.size() > kMessagesBytes) result.messages.resize(kMessagesBytes);
    // A child whose resident size went past its bound between two of the runner's looks says so
    // itself: its own high-water mark is exact where the runner's looks may miss the peak.
    const int64_t peak = PeakResidentBytes();
    if (start.resident > 0 && peak > 0 && peak - start.resident > kStageMemoryBytes) ChildOutOfMemory();
    const std::string encoded = EncodeAnswer(kind, result);
    WriteAll(answer, encoded.data(), encoded.size());
    _exit(0);
}

// In an executable started as the translator, translates the stage its environment names and
// ends; elsewhere does nothing. Run by a static initialiser, before main and before any thread.
bool StartAsTranslator() {
    const char* stage = std::getenv(kStageVariable);
    if (stage == nullptr) return false;
    int answer = -1, stop = 0;
    char which = 0;
    long long cpu = 0;
    if (std::sscanf(stage, "%d %c %lld %d %d %d", &answer, &which, &cpu, &stop, &g_Slowing.childrenSleepMilliseconds,
                    &g_Slowing.childrenAllocateMegabytes) != 6 ||
        answer < 0 || (which != 'v' && which != 'p'))
        _exit(1);
    g_Slowing.childrenStop = stop != 0;
    StageChild(answer, which == 'v' ? ShaderStage::Vertex : ShaderStage::Pixel, int64_t(cpu));
}
[[maybe_unused]] const bool g_StartedAsTranslator = StartAsTranslator();

// What the runner prepares before each fork, so that the child has only to put its descriptors in
// place and exec: the executable's path, its argument list and its environment with the stage.
struct TranslatorStart {
    std::string stageEntry;
    std::vector<char*> environment;
    char path[16] = "/proc/self/exe";
    char* arguments[2] = {path, nullptr};

    TranslatorStart(int answer, ShaderStage stage, int64_t cpuMicroseconds) {
        stageEntry = std::string(kStageVariable) + "=" + std::to_string(answer) + " " +
                     (stage == ShaderStage::Vertex ? "v " : "p ") + std::to_string(cpuMicroseconds) + " " +
                     (g_Slowing.childrenStop ? "1 " : "0 ") + std::to_string(g_Slowing.childrenSleepMilliseconds) +
                     " " + std::to_string(g_Slowing.childrenAllocateMegabytes);
        const size_t nameLength = std::strlen(kStageVariable);
        for (char** entry = environ; entry && *entry; ++entry)
            if (std::strncmp(*entry, kStageVariable, nameLength) != 0 || (*entry)[nameLength] != '=')
                environment.push_back(*entry);
        environment.push_back(stageEntry.data());
        environment.push_back(nullptr);
    }
};

// In the child between fork and exec: async-signal-safe calls only. The source on standard input,
// the answer's pipe kept open across the exec, the console on /dev/null, no signal blocked.
[[noreturn]] void ExecTranslator(TranslatorStart& image, int source, int answer, int quiet) {
    if (dup2(source, STDIN_FILENO) < 0 || fcntl(answer, F_SETFD, 0) != 0) _exit(127);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(image.path, image.arguments, image.environment.data());
    _exit(127);
}

// The stage's source in a file of memory, at its start, for the child's standard input; -1 with
// `why` where it cannot be made.
int SourceFile(std::string_view source, std::string* why) {
    const int file = memfd_create("hlsl-source", MFD_CLOEXEC);
    if (file < 0) {
        *why = std::string("the HLSL compiler could not start: ") + std::strerror(errno);
        return -1;
    }
    size_t done = 0;
    while (done < source.size()) {
        const ssize_t wrote = write(file, source.data() + done, source.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += size_t(wrote);
    }
    if (done < source.size() || lseek(file, 0, SEEK_SET) != 0) {
        *why = std::string("the HLSL compiler could not start: ") + std::strerror(errno);
        close(file);
        return -1;
    }
    return file;
}

// --- the runner's side -----------------------------------------------------------------------------

enum class ChildEnd {
    Answered,   // `result` and `ok` hold the answer
    Refused,    // the program went past a bound or the compiler stopped on it; `why` says which
    NotStarted, // no child could be made; `why` says why
};

// One child's run: how it ended and the CPU time it cost the load.
struct ChildRun {
    ChildEnd end = ChildEnd::NotStarted;
    int64_t cpuMicroseconds = 0;
    bool notRun = false; // refused for the wall clock: the machine did not run it, or held it up
};

// Translates the stage in a child that may use `cpuMicroseconds` of CPU time (the stage's bound,
// or less when `limitIsBudget` and the load's budget has less left).
ChildRun RunChild(ShaderStage stage, std::string_view source, int64_t cpuMicroseconds, bool limitIsBudget,
                  HLSLStageResult* result, bool* ok, std::string* why) {
    ChildRun run;
    const int64_t runnerCpu = ThreadCpuMicroseconds();
    const int sourceFile = SourceFile(source, why);
    if (sourceFile < 0) return run;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *why = std::string("the HLSL compiler could not start: ") + std::strerror(errno);
        close(sourceFile);
        return run;
    }
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    TranslatorStart image(ends[1], stage, cpuMicroseconds);
    // The kernel's account of the child's peak resident size starts with what the fork gave it,
    // this process's resident size then, before the exec leaves it for the child's own.
    const int64_t forkResident = ReadStatm("/proc/self/statm").resident;
    const pid_t child = fork();
    if (child == 0) ExecTranslator(image, sourceFile, ends[1], quiet);
    const int forkError = errno;
    close(sourceFile);
    close(ends[1]);
    if (quiet >= 0) close(quiet);
    if (child < 0) {
        close(ends[0]);
        *why = std::string("the HLSL compiler could not start: ") + std::strerror(forkError);
        return run;
    }
    ++g_Counts.parses;
    int64_t lastLook = WallMilliseconds();
    g_WallShift += g_Slowing.wallMilliseconds;
    const int look = g_Slowing.lookMilliseconds > 0 ? g_Slowing.lookMilliseconds : kLookMilliseconds;
    const int64_t notRunBound =
        g_Slowing.notRunBoundMilliseconds > 0 ? g_Slowing.notRunBoundMilliseconds : kHLSLStageWallMilliseconds;
    const int64_t blockedBound =
        g_Slowing.blockedBoundMilliseconds > 0 ? g_Slowing.blockedBoundMilliseconds : kHLSLStageWallMilliseconds;
    char statm[64], stat[64];
    std::snprintf(statm, sizeof statm, "/proc/%d/statm", int(child));
    std::snprintf(stat, sizeof stat, "/proc/%d/stat", int(child));
    // The child's program starts with the resident pages its executable and libraries bring;
    // what it adds to them is its translation's. Its data too: a child may have
    // mapped much more than it has written yet. Data past one and a half times the bound is at
    // the kernel's bound (twice the bound) or on its way there. Both as the child found them at
    // its start, unknown (-1) until its first words come.
    StatmSizes start;
    enum class Stop { None, Time, Memory, Length, NotRun, Blocked } stop = Stop::None;
    // The wall time (milliseconds) the child spent not run and blocked, look by look.
    int64_t notRunFor = 0, blockedFor = 0;
    std::string answer;
    char block[4096];
    for (;;) {
        pollfd ready{ends[0], POLLIN, 0};
        const int polled = poll(&ready, 1, look);
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) break;
        if (polled > 0) {
            const ssize_t got = read(ends[0], block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            const bool knewStart = answer.size() >= kStartBytes;
            answer.append(block, size_t(got));
            if (!knewStart && answer.size() >= kStartBytes) {
                int64_t sizes[2];
                std::memcpy(sizes, answer.data(), sizeof sizes);
                start.resident = sizes[0];
                start.data = sizes[1];
            }
            if (answer.size() > kStartBytes + kAnswerBytes) {
                stop = Stop::Length;
                break;
            }
            continue;
        }
        const StatSample sample = ReadStat(stat);
        if (sample.cpuMicroseconds >= cpuMicroseconds) {
            stop = Stop::Time;
            break;
        }
        const StatmSizes now = ReadStatm(statm);
        const bool residentOver =
            start.resident > 0 && now.resident > 0 && now.resident - start.resident > kStageMemoryBytes;
        const bool dataOver =
            start.data > 0 && now.data > 0 && now.data - start.data > kStageMemoryBytes + kStageMemoryBytes / 2;
        if (residentOver || dataOver) {
            stop = Stop::Memory;
            break;
        }
        // The time since the last look goes to what the child is doing now.
        const int64_t at = WallMilliseconds();
        if (RunnableOrStopped(sample.state)) notRunFor += at - lastLook;
        if (Blocked(sample.state)) blockedFor += at - lastLook;
        lastLook = at;
        const int64_t ranFor = std::max<int64_t>(sample.cpuMicroseconds, 0) / 1000;
        if (notRunFor >= notRunBound && notRunFor > kHLSLStageWallPerCpu * ranFor) {
            stop = Stop::NotRun;
            break;
        }
        if (blockedFor >= blockedBound) {
            stop = Stop::Blocked;
            break;
        }
    }
    close(ends[0]);
    if (stop != Stop::None) kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    g_Counts.peakChildKilobytes = std::max<int64_t>(g_Counts.peakChildKilobytes, usage.ru_maxrss);
    const int64_t childCpu = Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
    g_Counts.childCpuMicroseconds += childCpu;
    g_Counts.largestChildCpuMicroseconds = std::max(g_Counts.largestChildCpuMicroseconds, childCpu);
    run.cpuMicroseconds = childCpu + std::max<int64_t>(ThreadCpuMicroseconds() - runnerCpu, 0);

    AnswerKind kind = kAnswerFailed;
    answer.erase(0, kStartBytes);
    const bool whole = stop == Stop::None && DecodeAnswer(answer, &kind, result);
    if (whole && kind == kAnswerOutOfMemory) stop = Stop::Memory;
    // A child that ended without a whole answer after using its CPU time was ended by the kernel's
    // bound (SIGXCPU, or the kill a second after it), the runner not having looked in time.
    const bool overTime = (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) || childCpu >= cpuMicroseconds;
    if (stop == Stop::None && !whole && overTime) stop = Stop::Time;
    // A child whose resident size went past the bound between two looks went past its memory
    // bound, whatever it came to after: an answer, the kernel's bound on its data where its
    // allocator gave up, a fault on the allocation that failed, or the runner's kill for the wall
    // clock.
    // Only a peak past what the fork gave the child (with a margin for what this process's other
    // threads took between the look and the fork) is the child's own.
    const int64_t peak = int64_t(usage.ru_maxrss) * 1024;
    const bool ownPeak = forkResident > 0 && peak > forkResident + kForkMarginBytes;
    const bool overMemory = start.resident > 0 && ownPeak && peak - start.resident > kStageMemoryBytes;
    if ((stop == Stop::None || stop == Stop::NotRun || stop == Stop::Blocked) && overMemory) stop = Stop::Memory;
    run.end = ChildEnd::Refused;
    switch (stop) {
    case Stop::Time:
        run.cpuMicroseconds = std::max(run.cpuMicroseconds, cpuMicroseconds);
        *why = limitIsBudget ? kBudgetTimeSpent
                             : "the HLSL compiler took more than " + std::to_string(kHLSLStageMilliseconds) +
                                   " ms of CPU time on this program";
        return run;
    case Stop::NotRun:
    case Stop::Blocked:
        // Neither says anything of the program; each counts as a stage's whole CPU time, so that a
        // machine that runs no child ends the load after a few.
        run.cpuMicroseconds = std::max(run.cpuMicroseconds, kStageCpuMicroseconds);
        run.notRun = true;
        *why =
            stop == Stop::NotRun
                ? "the HLSL compiler took more than " + std::to_string(notRunBound) + " ms of wall time on this program"
                : "the HLSL compiler was blocked for more than " + std::to_string(blockedBound) + " ms on this program";
        return run;
    case Stop::Memory:
        break;
    case Stop::Length:
        *why =
            "the HLSL compiler's answer for this program is longer than " + std::to_string(kAnswerBytes >> 10) + " KB";
        return run;
    case Stop::None:
        if (whole && kind == kAnswerOverBound) {
            *why = result->messages;
            return run;
        }
        if (whole) {
            *ok = kind == kAnswerTranslated;
            run.end = ChildEnd::Answered;
            return run;
        }
        *why = kCompilerStopped;
        if (WIFSIGNALED(status))
            *why += " (signal " + std::to_string(WTERMSIG(status)) + ")";
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            *why += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        else
            *why += " (its answer was cut short)";
        return run;
    }
    *why = "the HLSL compiler needed more than " + std::to_string(kHLSLStageMegabytes) + " MB for this program";
    return run;
}

void KeepAnswer(std::string key, bool ok, const HLSLStageResult& result) {
    const size_t bytes = key.size() + ResultBytes(result);
    if (bytes > kKeptBytes) return;
    if (g_KeptBytes + bytes > kKeptBytes) {
        g_Kept.clear();
        g_KeptBytes = 0;
    }
    g_Kept.emplace(std::move(key), KeptAnswer{ok, result});
    g_KeptBytes += bytes;
}

} // namespace

HLSLTranslationBudget::HLSLTranslationBudget(int32_t milliseconds, int64_t textBytes)
    : m_savedCpu(g_Budget.cpuLeft), m_savedText(g_Budget.textLeft) {
    g_Budget.cpuLeft = std::min(g_Budget.cpuLeft, int64_t(std::max(milliseconds, 0)) * 1000);
    g_Budget.textLeft = std::min(g_Budget.textLeft, std::max<int64_t>(textBytes, 0));
    m_grantedCpu = g_Budget.cpuLeft;
    m_grantedText = g_Budget.textLeft;
    HLSL_TranslatorAcquire();
}

HLSLTranslationBudget::~HLSLTranslationBudget() {
    HLSL_TranslatorRelease();
    const int64_t cpuUsed = m_grantedCpu - g_Budget.cpuLeft;
    const int64_t textUsed = m_grantedText - g_Budget.textLeft;
    g_Budget.cpuLeft = m_savedCpu == kNoEnd ? kNoEnd : std::max<int64_t>(m_savedCpu - cpuUsed, 0);
    g_Budget.textLeft = m_savedText == kNoEnd ? kNoEnd : m_savedText - textUsed;
}

void HLSL_SetSlowing(const HLSLSlowing& slowing) {
    g_Slowing = slowing;
}

const HLSLTranslatorCounts& HLSL_TranslatorCounts() {
    return g_Counts;
}

bool HLSL_BudgetTakeText(size_t bytes, std::string* why) {
    if (g_Budget.textLeft == kNoEnd) return true;
    if (int64_t(bytes) > g_Budget.textLeft) {
        // The budget ends with the first program that does not fit: the ones after it are refused
        // without being parsed.
        g_Budget.textLeft = 0;
        *why = kBudgetTextSpent;
        return false;
    }
    g_Budget.textLeft -= int64_t(bytes);
    return true;
}

bool HLSL_TranslateStageApart(ShaderStage stage, std::string_view source, HLSLStageResult* result) {
    std::string key(1, stage == ShaderStage::Vertex ? 'v' : 'p');
    key.append(source);
    if (const auto refused = g_Refused.find(key); refused != g_Refused.end()) return Refuse(result, refused->second);
    if (g_Budget.cpuLeft <= 0) return Refuse(result, kBudgetTimeSpent);
    if (g_Budget.textLeft == 0) return Refuse(result, kBudgetTextSpent);
    if (const auto kept = g_Kept.find(key); kept != g_Kept.end()) {
        *result = kept->second.result;
        return kept->second.ok;
    }
    const int64_t limit = std::min(kStageCpuMicroseconds, g_Budget.cpuLeft);
    bool ok = false;
    std::string why;
    *result = HLSLStageResult{};
    const ChildRun run = RunChild(stage, source, limit, limit < kStageCpuMicroseconds, result, &ok, &why);
    if (g_Budget.cpuLeft != kNoEnd) g_Budget.cpuLeft = std::max<int64_t>(g_Budget.cpuLeft - run.cpuMicroseconds, 0);
    switch (run.end) {
    case ChildEnd::NotStarted:
        return Refuse(result, why);
    case ChildEnd::Refused:
        ++g_Counts.refusals;
        // A child the machine did not run says nothing of its program: a later load tries it again.
        if (!run.notRun) g_Refused.emplace(std::move(key), why);
        return Refuse(result, why);
    case ChildEnd::Answered:
        break;
    }
    KeepAnswer(std::move(key), ok, *result);
    return ok;
}

} // namespace gfx

#if defined(RUNNER_HLSL_CHILD_ASAN)
// The sanitizer calls this as it finds an error, before it reports it; in the runner it returns.
extern "C" void __asan_on_error() {
    gfx::ChildSanitizerError();
}
#endif
