// flyby-headless run through the shell, as a user runs it: its exit status
// and what it wrote on stderr.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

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
