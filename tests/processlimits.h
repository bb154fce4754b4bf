// What the tests of temporary files and failed writes set up about the
// process: the id of one that has ended, and a file-size limit that makes a
// write fail as a full disk does.
#pragma once

#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The id of a process that has ended: free now, so a temporary file named
// after it is a dead run's. Spawned, not forked: a forked child hangs under
// qemu-user. -1 when it cannot be started.
inline pid_t deadprocess() {
    pid_t dead = 0;
    char truename[] = "true";
    char *const argv[] = {truename, nullptr};
    if (posix_spawnp(&dead, "true", nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    waitpid(dead, nullptr, 0);
    return dead;
}

// Files this process writes fail past bytes bytes (EFBIG, SIGXFSZ ignored)
// while it lasts; set tells whether the limit took.
class filesizelimit {
    rlimit old{};
    void (*oldhandler)(int) = SIG_DFL;

  public:
    bool set = false;
    explicit filesizelimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &old) != 0) {
            return;
        }
        rlimit small = old;
        small.rlim_cur = bytes;
        oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    filesizelimit(const filesizelimit &) = delete;
    filesizelimit &operator=(const filesizelimit &) = delete;
    ~filesizelimit() { lift(); }
    // Lifts the limit now (the destructor does it too, once).
    void lift() {
        if (set) {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldhandler);
            set = false;
        }
    }
};
