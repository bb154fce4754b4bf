// flyby-headless run through the shell, as a user runs it: its exit status
// and what it wrote on stderr; or started in the background and waited for.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct commandresult {
    int status;
    std::string err;
};

// The shell commands in before run first, in the same shell.
inline commandresult runheadless(const std::string &arguments, const std::filesystem::path &dir,
                                 const std::string &before = "",
                                 const std::string &program = FLYBY_HEADLESS) {
    const std::filesystem::path errfile = dir / "stderr.txt";
    const std::string command = "cd '" + dir.string() + "' && " + before + " '" + program + "' " +
                                arguments + " 2> '" + errfile.string() + "'";
    const int raw = std::system(command.c_str());
    std::ifstream err(errfile);
    std::stringstream text;
    text << err.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// Starts flyby-headless in dir with stderr to dir/stderr.txt, stdout to
// dir/stdout.txt.
inline pid_t startheadless(const std::vector<std::string> &arguments,
                           const std::filesystem::path &dir) {
    std::vector<char *> argv = {const_cast<char *>(FLYBY_HEADLESS)};
    for (const std::string &a : arguments) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string out = (dir / "stdout.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, FLYBY_HEADLESS, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Its exit status, -1 for a death by a signal, -2 when it has not ended
// within the time (it is killed then).
inline int waitheadless(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int raw = 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
