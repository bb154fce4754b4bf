// Both programs' printed output when it cannot be written: status 1 and a
// message, as with the usual command-line tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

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
