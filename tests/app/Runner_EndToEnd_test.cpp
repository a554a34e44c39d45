// Runs the built runner executable as a separate process, in a temporary folder, and checks
// its exit code and what it prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The runner is built into the build folder's root, above the test executables.
std::string FindRunner() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    std::string folder(buffer, static_cast<size_t>(length));
    for (int up = 0; up < 4; ++up) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) break;
        folder.resize(slash);
        const std::string candidate = folder + "/runner";
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

struct RunResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the runner in `folder` with `arguments`; a run that hangs is killed after a minute.
RunResult RunRunner(const std::string& runner, const std::string& folder,
                    const std::vector<std::string>& arguments) {
    RunResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(runner.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        alarm(60);
        execv(runner.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char block[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], block, sizeof block)) > 0)
        result.output.append(block, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

class RunnerEndToEnd : public ::testing::Test {
protected:
    std::string runner;
    std::string folder;

    void SetUp() override {
        runner = FindRunner();
        ASSERT_FALSE(runner.empty()) << "the runner executable was not found beside the tests";
        char pattern[] = "/tmp/runner_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // A headless run writes nothing on standard output: its log lines go to the "-output" file
    // (error console) and the "-debugoutput" file (debug console).
    std::string RunLogged(const std::string& game, bool startupLog = true) {
        std::remove((folder + "/out.txt").c_str());
        std::remove((folder + "/debug.txt").c_str());
        std::vector<std::string> arguments = {"-headless", "-output", "out.txt"};
        if (startupLog) arguments.insert(arguments.end(), {"-debugoutput", "debug.txt"});
        arguments.insert(arguments.end(), {"-game", game});
        lastExitCode = RunRunner(runner, folder, arguments).exitCode;
        return Read("out.txt") + Read("debug.txt");
    }
    int lastExitCode = -1;
};

TEST_F(RunnerEndToEnd, BadOrMissingGameFilesEndWithAnErrorCodeAndMessage) {
    Write("junk.win", "this is not a game file");
    // A FORM image whose length field promises more than the file holds.
    Write("short.win", std::string("FORM\x40\x00\x00\x00", 8) + "GEN8");
    struct Case {
        const char* game;
        const char* message;
    };
    const Case cases[] = {
        {"missing.win", "Unable to find game!!: "},
        {"junk.win", "Failed to load the game\n"},
        {"short.win", "Failed to load the game\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        const std::string logged = RunLogged(c.game);
        EXPECT_EQ(lastExitCode, 1);
        EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
    }
    // The game file is named by its absolute path.
    const std::string missing = RunLogged("missing.win");
    EXPECT_NE(missing.find("Unable to find game!!: " + folder + "/missing.win"), std::string::npos) << missing;
}

TEST_F(RunnerEndToEnd, HeadlessRunsWriteNothingOnStandardOutput) {
    const RunResult result = RunRunner(runner, folder, {"-headless", "-game", "missing.win"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
}

TEST_F(RunnerEndToEnd, DebugOutputShowsTheStartUpLog) {
    const std::string quiet = RunLogged("missing.win", false);
    EXPECT_EQ(quiet.find("Ruvo Works Runner"), std::string::npos) << quiet;
    const std::string logged = RunLogged("missing.win");
    EXPECT_EQ(lastExitCode, 1);
    EXPECT_NE(logged.find("**********************************.\nRuvo Works Runner v"), std::string::npos) << logged;
}

TEST_F(RunnerEndToEnd, AtSignFilesOfTheWorkingFolderAreMovedAtStart) {
    Write("music@stage@one.ogg", "ogg");
    RunRunner(runner, folder, {"-headless", "-game", "missing.win"});
    std::ifstream moved(folder + "/music/stage/one.ogg");
    std::string contents;
    moved >> contents;
    EXPECT_EQ(contents, "ogg");
    EXPECT_NE(access((folder + "/music@stage@one.ogg").c_str(), F_OK), 0);
}

} // namespace
