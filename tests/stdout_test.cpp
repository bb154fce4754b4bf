// Both programs' printed output when it cannot be written: status 1 and a
// message, as with the usual command-line tools.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct outcome {
    int status;
    std::string err;
};

// Runs command with its standard output sent to out, and gathers stderr.
outcome runto(const std::string &command, const std::string &out) {
    std::FILE *pipe = popen((command + " 2>&1 >" + out).c_str(), "r");
    std::string err;
    char block[256];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) {
        err.append(block, got);
    }
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

} // namespace

TEST(StandardOutput, AWriteErrorFailsTheProgram) {
    struct {
        std::string command, program;
    } const cases[] = {
#ifdef FLYBY_BINARY // built with the window program
        {FLYBY_BINARY " --help", "flyby"},
        {FLYBY_BINARY " --version", "flyby"},
#endif
        {FLYBY_HEADLESS " --help", "flyby-headless"},
        {FLYBY_HEADLESS " --version", "flyby-headless"},
    };
    for (const auto &c : cases) {
        const outcome full = runto(c.command, "/dev/full");
        EXPECT_EQ(full.status, 1) << c.command;
        EXPECT_EQ(full.err, c.program + ": write error: No space left on device\n") << c.command;
        const outcome closed = runto(c.command, "&-");
        EXPECT_EQ(closed.status, 1) << c.command;
        EXPECT_EQ(closed.err, c.program + ": write error: Bad file descriptor\n") << c.command;
        const outcome written = runto(c.command, "/dev/null");
        EXPECT_EQ(written.status, 0) << c.command;
        EXPECT_EQ(written.err, "") << c.command;
    }
}

// A reader that has gone (flyby-headless --version | true) ends the program
// as it ends any filter: by SIGPIPE, without a word. Run with SIGPIPE at its
// default, whatever the test runner has set.
TEST(StandardOutput, AClosedPipeEndsTheProgramBySigpipeSilently) {
    struct {
        std::string program, option;
    } const cases[] = {
#ifdef FLYBY_BINARY
        {FLYBY_BINARY, "--version"},
#endif
        {FLYBY_HEADLESS, "--version"},
        {FLYBY_HEADLESS, "--help"},
    };
    for (const auto &c : cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]); // nobody reads
        std::FILE *err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t pipesignal;
        sigemptyset(&pipesignal);
        sigaddset(&pipesignal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &pipesignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // An emulator's wrapper runs it through the shell.
        std::string shell = "/bin/sh", dashc = "-c", line = "exec " + c.program + " " + c.option;
        char *const argv[] = {shell.data(), dashc.data(), line.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, shell.c_str(), &actions, &attributes, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(ends[1]);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGPIPE) << c.program << " " << raw;
        std::rewind(err);
        char block[256];
        const std::size_t got = std::fread(block, 1, sizeof block, err);
        EXPECT_EQ(std::string(block, got), "") << c.program;
        std::fclose(err);
    }
}
