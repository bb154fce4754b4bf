// The gallery: its list read, where it is looked for, the closest names, and
// flyby-headless --gallery listing and playing entries.
#include "headlessrun.h"
#include "run/gallery.h"
#include "scratchdir.h"
#include "slurp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(GalleryList, ReadsEntriesAndRefusesWhatIsNotOne) {
    struct {
        std::string text;
        std::vector<std::string> names; // empty: refused
        std::string error;
    } const cases[] = {
        {"a-1 The first\nb2 The second\n", {"a-1", "b2"}, ""},
        {"# comment\n\nonly one caption, words and all\r\n", {"only"}, ""},
        {"last without a line feed", {"last"}, ""},
        {"x  two spaces keep the caption's first\n", {"x"}, ""},
        {"", {}, "lists no entry"},
        {"# nothing but comments\n", {}, "lists no entry"},
        {"good caption\nBad caption\n", {}, "line 2: 'Bad' is not an entry's name"},
        {"-lead caption\n", {}, "line 1: '-lead' is not"},
        {"a/b caption\n", {}, "line 1: 'a/b' is not"},
        {"..  caption\n", {}, "line 1: '..' is not"},
        {std::string(33, 'a') + " caption\n", {}, "is not an entry's name"},
        {"nocaption\n", {}, "line 1: nocaption has no caption"},
        {"twice a\n# between\ntwice b\n", {}, "line 3: twice is listed twice"},
    };
    for (const auto &c : cases) {
        std::vector<galleryentry> entries;
        std::string error;
        const bool read = readgallerylist(c.text, entries, error);
        EXPECT_EQ(read, !c.names.empty()) << c.text;
        if (read) {
            ASSERT_EQ(entries.size(), c.names.size()) << c.text;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i].name, c.names[i]);
            }
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        }
    }
    std::vector<galleryentry> entries;
    std::string error;
    ASSERT_TRUE(readgallerylist("x  two spaces\n", entries, error));
    EXPECT_EQ(entries[0].caption, " two spaces");
}

TEST(GalleryDirs, TheOverrideAloneElseBesideTheProgramThenInstalled) {
    EXPECT_EQ(gallerydirs("/my/own", "/usr/games"), std::vector<std::string>{"/my/own"});
    EXPECT_EQ(gallerydirs(nullptr, "/usr/games"),
              (std::vector<std::string>{"/usr/games/gallery", "/usr/share/games/flyby/gallery"}));
    EXPECT_EQ(gallerydirs("", "/home/u/flyby/build"),
              (std::vector<std::string>{"/home/u/flyby/build/gallery",
                                        "/home/u/flyby/share/games/flyby/gallery",
                                        "/usr/share/games/flyby/gallery"}));
    EXPECT_EQ(gallerydirs(nullptr, ""), std::vector<std::string>{"/usr/share/games/flyby/gallery"});
}

TEST(GalleryNames, TheClosestComeFirstTiesInShowingOrder) {
    gallery g;
    for (const char *name : {"rosette-3", "rosette-5", "figure-8", "slingshot-4", "bands-7"}) {
        g.entries.push_back({name, "caption"});
    }
    EXPECT_EQ(closestnames(g, "rosete-3"),
              (std::vector<std::string>{"rosette-3", "rosette-5", "figure-8"}));
    EXPECT_EQ(closestnames(g, "figuer-8", 1), std::vector<std::string>{"figure-8"});
    EXPECT_EQ(closestnames(g, "rosette-5", 2),
              (std::vector<std::string>{"rosette-5", "rosette-3"}));
    EXPECT_EQ(closestnames(g, "x", 9).size(), 5U);
    EXPECT_EQ(galleryentrynamed(g, "figure-8"), &g.entries[2]);
    EXPECT_EQ(galleryentrynamed(g, "figure"), nullptr);
}

namespace {

class GalleryRuns : public scratchdirtest {
  protected:
    GalleryRuns() : scratchdirtest("flyby-gallery-") {}

    // A gallery of two entries, recorded here.
    void makegallery() {
        fs::create_directory(dir / "g");
        ASSERT_EQ(
            runheadless("--clock 7 --keys steps:3000 --record g/seven-3.replay -- 3", dir).status,
            0);
        ASSERT_EQ(runheadless("--clock 9 --keys 'steps:900 key:54 steps:900' --record "
                              "g/nine-2.replay -- 2",
                              dir)
                      .status,
                  0);
        std::ofstream(dir / "g" / "gallery.txt")
            << "# test entries\nseven-3 Seven, three planets\nnine-2 Nine, two, steered\n";
    }

    commandresult rungallery(const std::string &arguments, const std::string &env = "g") {
        return runheadless(arguments + " > out.txt", dir, "FLYBY_GALLERY=" + env);
    }
};

} // namespace

TEST_F(GalleryRuns, ListsEntriesNameFirstInShowingOrder) {
    makegallery();
    const commandresult run = rungallery("--gallery");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp(dir / "out.txt"),
              "seven-3  Seven, three planets\nnine-2   Nine, two, steered\n");
}

TEST_F(GalleryRuns, AnEntryPlaysAsItsReplayWithEveryOutput) {
    makegallery();
    ASSERT_EQ(rungallery("--gallery nine-2 --png a.png --trace a.trace --gif a.gif").status, 0);
    ASSERT_EQ(
        runheadless("--replay g/nine-2.replay --png b.png --trace b.trace --gif b.gif", dir).status,
        0);
    for (const char *ext : {".png", ".trace", ".gif"}) {
        EXPECT_TRUE(slurp(dir / (std::string("a") + ext)) == slurp(dir / (std::string("b") + ext)))
            << ext;
    }
}

TEST_F(GalleryRuns, UsageErrorsAndAGalleryNotFound) {
    makegallery();
    struct {
        std::string arguments, env;
        int status;
        std::string message;
    } const cases[] = {
        {"--gallery seven", "g", 2, "the gallery has no entry seven; the closest: seven-3, nine-2"},
        {"--gallery Seven-3", "g", 2, "the closest: seven-3, nine-2"},
        {"--gallery seven-3 --replay g/nine-2.replay", "g", 2,
         "--gallery and --replay exclude each other"},
        {"--gallery seven-3 --clock 5", "g", 2, "takes its clock and arguments from the entry"},
        {"--gallery seven-3 -- 4", "g", 2, "takes its clock and arguments from the entry"},
        {"--gallery --png x.png", "g", 2, "--gallery without a name lists the entries"},
        {"--gallery", "nowhere", 1, "no gallery found (looked for gallery.txt in nowhere)"},
        {"--gallery seven-3", "nowhere", 1, "no gallery found"},
        {"--gallery", ".", 1, "no gallery found (looked for gallery.txt in .)"},
    };
    for (const auto &c : cases) {
        const commandresult run = rungallery(c.arguments, c.env);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    std::ofstream(dir / "g" / "gallery.txt") << "seven-3 ok\nBAD caption\n";
    const commandresult bad = rungallery("--gallery");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("g/gallery.txt: line 2: 'BAD' is not an entry's name"),
              std::string::npos)
        << bad.err;
}

TEST_F(GalleryRuns, TheBuildTreeHoldsTheShippedGallery) {
    // Unset, the program finds the gallery beside itself.
    const commandresult run = runheadless("--gallery > out.txt", dir, "unset FLYBY_GALLERY;");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(slurp(dir / "out.txt").empty());
}
