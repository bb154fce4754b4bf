// Whole headless runs under libFuzzer: the program's own run loop against a
// fuzzed key script, in a scratch directory that holds fuzzed scenario files
// beside a directory, a FIFO, links and a dead run's temporary file. Every
// run must end with status 0 and leave the directory sound: no temporary
// file of its own, the files it only loads byte for byte as they were, and
// every scenario file it saved whole.
//
// Input: two bytes of calendar time, a planet-count byte, a byte whose low
// two bits say how many files follow (each a length byte and that many
// bytes: "a", "b", then "orbisavA"), and the key script as text.
#include "fuzzscratch.h"
#include "scenario/scenario.h"
#include "screen/driver.h"
#include "script/keyscript.h"
#include "sim/runloop.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Saves sync each file and the directory to disk. Nothing here is about the
// disk, and a sync per save would make the run a thousand times slower: the
// syncs of this program only are no-ops.
extern "C" int fsync(int) {
    return 0;
}

namespace {

// Steps per steps token at most, so that every run is short.
constexpr long long stepcap = 256;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

const char *const filenames[] = {"a", "b", "orbisavA"};
std::string files[3]; // what each held at the start of the run, when present
bool present[3];
char staletemp[64]; // a dead process's temporary file

std::string contents(const char *name) {
    std::string text;
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

void put(const char *name, const std::uint8_t *bytes, std::size_t size) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0);
    check(write(fd, bytes, size) == static_cast<ssize_t>(size));
    close(fd);
}

// Empties the scratch directory: saves leave files, links and nothing else.
void clear() {
    DIR *dir = opendir(".");
    check(dir != nullptr);
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && unlink(name) != 0) {
            check(errno == EISDIR && rmdir(name) == 0);
        }
    }
    closedir(dir);
}

void fixtures() {
    check(mkdir("d", 0755) == 0);
    check(mkdir("orbisavB", 0755) == 0); // a save skips it
    check(mkfifo("p", 0600) == 0);       // a load must not wait for a writer
    check(symlink("a", "l") == 0);
    check(symlink("a", "orbisavC") == 0); // a save replaces the link, not a
    put(staletemp, reinterpret_cast<const std::uint8_t *>("x"), 1);
}

bool isdirectory(const char *name) {
    struct stat st {};
    return lstat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// A saved scenario file: 6 + 6N bytes for the N records of its own count.
void checksaved(const char *name) {
    const std::string text = contents(name);
    check(text.size() >= 6);
    const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(text[4]) |
                                                 static_cast<unsigned char>(text[5]) << 8);
    const std::size_t records = count < 0 ? 0 : count > planetcapacity ? planetcapacity : count;
    check(text.size() == 6 + 6 * records);
}

void checkdirectory() {
    check(isdirectory("d") && isdirectory("orbisavB"));
    struct stat st {};
    check(lstat("p", &st) == 0 && S_ISFIFO(st.st_mode));
    for (int i = 0; i < 2; ++i) {
        check(contents(filenames[i]) == (present[i] ? files[i] : ""));
    }
    const std::string ownpid = "." + std::to_string(getpid()) + ".";
    DIR *dir = opendir(".");
    check(dir != nullptr);
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        check(!(name.starts_with(".orbisav") && name.find(ownpid) != std::string::npos));
        if (name.starts_with("orbisav") && name != "orbisavB") {
            if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                !(name == "orbisavA" && present[2] && contents("orbisavA") == files[2])) {
                checksaved(name.c_str());
            }
        }
    }
    closedir(dir);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    check(enterscratch("flyby-runs-fuzz", clear));
    const pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    waitpid(dead, nullptr, 0);
    std::snprintf(staletemp, sizeof staletemp, ".orbisavQ.%ld.0.tmp", static_cast<long>(dead));
    static std::FILE *trace = std::fopen("/dev/null", "w");
    settrace(trace); // the trace's formatting runs too
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const auto clock = static_cast<std::time_t>(data[0] | data[1] << 8);
    const std::string count = std::to_string(data[2] % 25 - 2);
    const int nfiles = data[3] & 3;
    std::size_t at = 4;
    clear();
    fixtures();
    for (int i = 0; i < 3; ++i) {
        present[i] = false;
        files[i].clear();
    }
    for (int i = 0; i < nfiles && i < 3 && at < size; ++i) {
        const std::size_t length = data[at] < size - at - 1 ? data[at] : size - at - 1;
        if (i == 2) {
            unlink("orbisavA");
        }
        put(filenames[i], data + at + 1, length);
        files[i].assign(reinterpret_cast<const char *>(data + at + 1), length);
        present[i] = true;
        at += 1 + length;
    }

    keyscript parsed;
    std::string error;
    const std::string source(reinterpret_cast<const char *>(data + at), size - at);
    if (!parsekeyscript(source, parsed, error)) {
        return 0;
    }
    keyscript script;
    for (scriptstep step : parsed) {
        if (step.what == scriptstep::kind::steps && step.count > stepcap) {
            step.count = stepcap;
        }
        script.add(step);
    }
    static simstate s;
    const char *argv[] = {"flyby", count.c_str()};
    installscenariokeys();
    check(runflyby(s, 2, argv, scripteddriver(script), clock) == 0);
    check(s.planets.planetcount <= planetcapacity);
    check(std::memchr(s.fname, 0, sizeof s.fname) != nullptr);
    checkdirectory();
    return 0;
}
