// Every file the programs write, with each system call of the write made to
// fail in turn: the old file stays, no temporary remains, one line says why.
#include "files/fscalls.h"
#include "files/outfile.h"
#include "image/gifwriter.h"
#include "image/pngfile.h"
#include "processlimits.h"
#include "replay/recorder.h"
#include "runscript.h"
#include "scenario/scenario.h"
#include "scratchdir.h"
#include "screen/raster.h"
#include "slurp.h"
#include "stderrcapture.h"
#ifdef FLYBY_PRINTSCREEN
#include "window/printscreen.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class fault { none, open, shortwrite, write, fsync, place, dirsync };

struct {
    fault failing = fault::none;
    int writes = 0;
    std::set<int> directories; // descriptors opened on a directory
} injected;

int fakeopen(const char *path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) == 0 && (flags & O_CREAT) != 0 && injected.failing == fault::open) {
        errno = EACCES;
        return -1;
    }
    const int fd = systemcalls.open(path, flags, mode);
    if (fd >= 0 && (flags & O_DIRECTORY) != 0) {
        injected.directories.insert(fd);
    }
    return fd;
}

// A short write is no failure in itself: the disk fills up on the next.
ssize_t fakewrite(int fd, const void *bytes, std::size_t size) {
    const int call = injected.writes++;
    if (injected.failing == fault::write || (injected.failing == fault::shortwrite && call > 0)) {
        errno = ENOSPC;
        return -1;
    }
    if (injected.failing == fault::shortwrite && size > 1) {
        size /= 2;
    }
    return systemcalls.write(fd, bytes, size);
}

int fakefsync(int fd) {
    const bool directory = injected.directories.count(fd) != 0;
    if ((injected.failing == fault::fsync && !directory) ||
        (injected.failing == fault::dirsync && directory)) {
        errno = EIO;
        return -1;
    }
    return systemcalls.fsync(fd);
}

int fakeclose(int fd) {
    injected.directories.erase(fd);
    return systemcalls.close(fd);
}

int fakerename(const char *from, const char *to) {
    if (injected.failing == fault::place) {
        errno = EXDEV;
        return -1;
    }
    return systemcalls.rename(from, to);
}

int fakeplacenew(const char *from, const char *to) {
    if (injected.failing == fault::place) {
        errno = EXDEV;
        return -1;
    }
    return systemcalls.placenew(from, to);
}

int fakeunlink(const char *path) {
    return systemcalls.unlink(path);
}

constexpr fscalls faulty = {fakeopen,   fakewrite,    fakefsync, fakeclose,
                            fakerename, fakeplacenew, fakeunlink};

// What each fault makes the write fail with.
int errorof(fault f) {
    switch (f) {
    case fault::open:
        return EACCES;
    case fault::shortwrite:
    case fault::write:
        return ENOSPC;
    case fault::place:
        return EXDEV;
    default:
        return EIO;
    }
}

const char *nameof(fault f) {
    constexpr const char *names[] = {"none",  "open",  "short write",    "write",
                                     "fsync", "place", "directory fsync"};
    return names[static_cast<int>(f)];
}

// An output through outfile, as flyby-headless writes it: what goes in it,
// and the one line its failure gives.
std::string throughoutfile(const std::string &name, bool (*fill)(std::FILE *, std::string &)) {
    outfile out;
    int failure = 0;
    bool done = openout(out, name, placing::replace, failure);
    std::string error;
    if (done && !fill(out.file, error) && out.error == 0) {
        return "flyby-headless: " + name + ": " + error + "\n";
    }
    done = done && finishout(out, failure) && placeout(out, failure);
    return done ? ""
                : "flyby-headless: cannot write " + name + ": " + std::strerror(failure) + "\n";
}

bool fillpng(std::FILE *file, std::string &error) {
    return writeraster(file, error);
}

bool filltrace(std::FILE *file, std::string & /*error*/) {
    keyscript script;
    std::string error;
    parsekeyscript("steps:200", script, error);
    settrace(file);
    static simstate s;
    const char *argv[] = {"flyby", "3"};
    installscenariokeys();
    runflyby(s, 2, argv, scripteddriver(script), 1000);
    settrace(nullptr);
    return true;
}

bool fillgif(std::FILE *file, std::string &error) {
    if (!opengif(file, 100, error)) {
        return false;
    }
    addgifframe(true);
    return closegif(error);
}

struct kind {
    const char *what;
    std::string oldname, newname; // the old file, and where the new one goes
    std::string (*write)();       // the one-line message of a failure, or ""
};

std::string writesave() {
    static simstate s;
    std::strcpy(s.savetemp, "A");
    stderrcapture capture;
    savescenario(s);
    return capture.text();
}

bool fillrecord(std::FILE *file, std::string & /*error*/) {
    const char *argv[] = {"flyby", "3"};
    startrecording(file, 1000, 2, argv);
    replayevent key{};
    key.what = replayevent::kind::key;
    key.code = 13;
    recordevent(key);
    stoprecording();
    return true;
}

class Writefaults : public scratchdirtest {
  protected:
    Writefaults() : scratchdirtest("flyby-writefaults-") {}
    fs::path home;
    void SetUp() override {
        scratchdirtest::SetUp();
        home = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        usecalls(nullptr);
        fs::current_path(home);
        scratchdirtest::TearDown();
    }
    std::vector<std::string> names() {
        std::vector<std::string> all;
        for (const auto &e : fs::directory_iterator(dir)) {
            all.push_back(e.path().filename().string());
        }
        std::sort(all.begin(), all.end());
        return all;
    }
};

} // namespace

TEST_F(Writefaults, EveryCallOfEveryFileFailsCleanly) {
    std::vector<kind> kinds = {
        {"save", "orbisavA", "orbisavB", writesave}, // a save goes past the old file
        {"png", "a.png", "a.png", [] { return throughoutfile("a.png", fillpng); }},
        {"trace", "a.trace", "a.trace", [] { return throughoutfile("a.trace", filltrace); }},
        {"gif", "a.gif", "a.gif", [] { return throughoutfile("a.gif", fillgif); }},
        {"record", "run.replay", "run.replay",
         [] { return throughoutfile("run.replay", fillrecord); }},
    };
#ifdef FLYBY_PRINTSCREEN
    // The picture goes to a name of its own, beside an older one.
    kinds.push_back({"print screen", "flyby-old.png", "", [] {
                         char note[512];
                         stderrcapture capture;
                         printscreen(note, sizeof note);
                         const std::string err = capture.text();
                         EXPECT_TRUE(std::strncmp(note, "saved ", 6) == 0 ||
                                     "flyby: " + std::string(note) + "\n" == err)
                             << note << " / " << err;
                         return err;
                     }});
#endif
    for (const kind &k : kinds) {
        for (fault f : {fault::none, fault::open, fault::shortwrite, fault::write, fault::fsync,
                        fault::place, fault::dirsync}) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            fs::current_path(dir);
            std::ofstream(k.oldname) << "old";
            injected = {};
            injected.failing = f;
            usecalls(&faulty);
            const std::string message = k.write();
            usecalls(nullptr);
            const std::string where = std::string(k.what) + ", " + nameof(f) + " failing";
            const std::vector<std::string> left = names();
            std::string newname = k.newname; // the picture's, from what is there
            for (const std::string &name : left) {
                if (newname.empty() && name != k.oldname) {
                    newname = name;
                }
            }
            const bool written = f == fault::none || f == fault::dirsync;
            std::vector<std::string> expected = {k.oldname};
            if (written && newname != k.oldname) {
                expected.push_back(newname);
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(left, expected) << where << ": no temporary";
            if (f == fault::none) {
                EXPECT_EQ(message, "") << where;
                continue;
            }
            // A failed directory sync leaves the new file in place, but
            // says that it may not survive a crash.
            if (!written || k.newname != k.oldname) {
                EXPECT_EQ(slurp(dir / k.oldname), "old") << where;
            } else {
                EXPECT_NE(slurp(dir / k.oldname), "old") << where;
            }
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << where << message;
            EXPECT_TRUE(message.ends_with(std::string(std::strerror(errorof(f))) + "\n"))
                << where << ": " << message;
        }
    }
}

namespace {

// Makes the name a save is about to take appear while its temporary is
// written, as another program's file would.
int fsyncandtake(int fd) {
    std::ofstream("orbisavA") << "theirs";
    return systemcalls.fsync(fd);
}

} // namespace

TEST_F(Writefaults, AFileMadeAtTheNameMeanwhileIsNotReplaced) {
    fscalls racing = systemcalls;
    racing.fsync = fsyncandtake;
    usecalls(&racing);
    const std::string err = writesave();
    usecalls(nullptr);
    EXPECT_EQ(err, "");
    EXPECT_EQ(slurp(dir / "orbisavA"), "theirs");
    EXPECT_EQ(names(), (std::vector<std::string>{"orbisavA", "orbisavB"}))
        << "the save went on to the next name, with no temporary left";
}

#ifdef FLYBY_PRINTSCREEN
TEST_F(Writefaults, PrintScreenOnAFullDiskSaysWhy) {
    // A picture of noise, whose PNG is larger than any stream's buffer: the
    // encoder meets the failure in the middle.
    unsigned seed = 1;
    for (int y = 0; y < screenheight; ++y) {
        for (int x = 0; x < screenwidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            rasterpixel(x, y, static_cast<int>(seed >> 28));
        }
    }
    // A file-size limit fails the write as a full disk does, with an errno.
    filesizelimit limit(100);
    ASSERT_TRUE(limit.set);
    char note[512];
    stderrcapture capture;
    printscreen(note, sizeof note);
    const std::string err = capture.text();
    limit.lift();
    EXPECT_TRUE(std::string(note).ends_with(": File too large")) << note;
    EXPECT_EQ(err, "flyby: " + std::string(note) + "\n");
    EXPECT_EQ(names(), std::vector<std::string>{}) << "nothing left";
    rasterclear();
}
#endif
