// Output files written whole: what stands at the name before, during and
// after a write, and the names that are written in place or refused.
#include "files/outfile.h"
#include "scratchdir.h"
#include "slurp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Outfile : public scratchdirtest {
  protected:
    Outfile() : scratchdirtest("flyby-outfile-") {}

    std::size_t entries() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

// Each call's errno, 0 when it succeeds.
int opened(outfile &out, const std::string &name) {
    int error = 0;
    return openout(out, name, placing::replace, error) ? 0 : error;
}
int finished(outfile &out) {
    int error = 0;
    return finishout(out, error) ? 0 : error;
}
int placed(outfile &out) {
    int error = 0;
    return placeout(out, error) ? 0 : error;
}

} // namespace

TEST_F(Outfile, TheNameHoldsTheOldFileUntilTheNewOneIsWhole) {
    const fs::path name = dir / "out";
    std::ofstream(name) << "old";
    {
        outfile out;
        ASSERT_EQ(opened(out, name), 0);
        std::fputs("new", out.file);
        EXPECT_EQ(slurp(name), "old");
        EXPECT_EQ(entries(), 2u); // the temporary beside it
        ASSERT_EQ(finished(out), 0);
        EXPECT_EQ(slurp(name), "old");
        ASSERT_EQ(placed(out), 0);
        EXPECT_EQ(slurp(name), "new");
        EXPECT_EQ(entries(), 1u);
    }
    {
        outfile out; // dropped, here by going out of scope
        ASSERT_EQ(opened(out, name), 0);
        std::fputs("lost", out.file);
    }
    EXPECT_EQ(slurp(name), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(Outfile, LinksLongNamesAndNamesThatCannotBeFiles) {
    std::ofstream(dir / "target") << "old";
    fs::create_symlink("target", dir / "link");
    fs::create_directory(dir / "sub");
    const std::string longname(255, 'n'); // the longest a name can be
    struct {
        std::string name;
        int error;
        std::string written; // where the text lands
    } const cases[] = {
        {"link", 0, "target"}, // through the link, which stays
        {longname, 0, longname},
        {"missing/out", ENOENT, ""},
        {"sub", EISDIR, ""},
    };
    for (const auto &c : cases) {
        outfile out;
        const int error = opened(out, dir / c.name);
        EXPECT_EQ(error, c.error) << c.name;
        if (error != 0) {
            continue;
        }
        std::fputs("new", out.file);
        EXPECT_EQ(finished(out), 0) << c.name;
        EXPECT_EQ(placed(out), 0) << c.name;
        EXPECT_EQ(slurp(dir / c.written), "new") << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(entries(), 4u); // target, link, sub and the long name: no temporary left
}
