// The gallery: its list read, where it is looked for, the closest names, and
// flyby-headless --gallery listing and playing entries.
#include "headlessrun.h"
#include "pngread.h"
#include "run/gallery.h"
#include "scratchdir.h"
#include "screen/palette.h"
#include "slurp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// An entry by its name, in the tests' names and messages.
void PrintTo(const galleryentry &entry, std::ostream *out) {
    *out << entry.name;
}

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
    // Framed by the entry's own clock, as a replay's.
    ASSERT_EQ(rungallery("--gallery nine-2 --gif c.gif --by-time").status, 0);
    ASSERT_EQ(runheadless("--replay g/nine-2.replay --gif d.gif --by-time", dir).status, 0);
    EXPECT_TRUE(slurp(dir / "c.gif") == slurp(dir / "d.gif"));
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

// Every shipped entry draws the picture data/gallery/pictures.json holds for
// it, on every build (the x87's, the software type's, another processor's)
// and on the page: the same lit pixels, raster and trace.
namespace {

const std::string shipped = FLYBY_GALLERY_SOURCE;

std::vector<galleryentry> shippedentries() {
    std::vector<galleryentry> entries;
    std::string error;
    EXPECT_TRUE(readgallerylist(slurp(shipped + "/gallery.txt"), entries, error)) << error;
    return entries;
}

// The value of key in the object of name in pictures.json's text: a number
// or a string, as the text holds it; "" when there is none.
std::string picturefield(const std::string &json, const std::string &name, const std::string &key) {
    const std::size_t entry = json.find("\"" + name + "\": {");
    if (entry == std::string::npos) {
        return "";
    }
    const std::size_t end = json.find('}', entry);
    const std::size_t at = json.find("\"" + key + "\": ", entry);
    if (at == std::string::npos || at > end) {
        return "";
    }
    std::size_t from = at + key.size() + 4, to = from;
    while (to < end && json[to] != ',' && json[to] != '\n' && json[to] != '}') {
        ++to;
    }
    std::string value = json.substr(from, to - from);
    if (value.size() >= 2 && value.front() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::string sha256of(const fs::path &path) {
    const std::string command = "sha256sum '" + path.string() + "'";
    std::FILE *out = popen(command.c_str(), "r");
    char digest[65] = {};
    const bool read = out && std::fscanf(out, "%64s", digest) == 1;
    if (out) {
        pclose(out);
    }
    return read ? digest : "";
}

class GalleryPicture : public scratchdirtest, public ::testing::WithParamInterface<galleryentry> {
  protected:
    GalleryPicture() : scratchdirtest("flyby-gallery-picture-") {}
};

} // namespace

TEST_P(GalleryPicture, DrawsWhatPicturesJsonHolds) {
    const std::string name = GetParam().name;
    EXPECT_TRUE(fs::is_regular_file(shipped + "/" + name + ".replay")) << name;
    const commandresult run = runheadless("--gallery " + name + " --png p.png --trace t.trace", dir,
                                          "FLYBY_GALLERY='" + shipped + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const rgbimage picture = decodepng((dir / "p.png").string());
    ASSERT_EQ(picture.width * picture.height, 640U * 480U);
    std::string indices;
    long long lit = 0;
    for (std::size_t p = 0; p + 2 < picture.pixels.size(); p += 3) {
        int index = -1;
        for (int c = 0; c < 16; ++c) {
            if (vgapalette[c].r == picture.pixels[p] && vgapalette[c].g == picture.pixels[p + 1] &&
                vgapalette[c].b == picture.pixels[p + 2]) {
                index = c;
            }
        }
        ASSERT_GE(index, 0) << "a colour not of the palette at " << p / 3;
        indices += static_cast<char>(index);
        lit += index != 0 ? 1 : 0;
    }
    std::ofstream(dir / "raster.bin", std::ios::binary) << indices;
    const std::string json = slurp(shipped + "/pictures.json");
    const std::string fix = " (after a change that means to alter the pictures, "
                            "scripts/gallerypictures.py writes the table again)";
    EXPECT_GE(lit, 3000) << name << ": too dark for the gallery";
    EXPECT_EQ(std::to_string(lit), picturefield(json, name, "lit")) << name << fix;
    EXPECT_EQ(sha256of(dir / "raster.bin"), picturefield(json, name, "raster")) << name << fix;
    EXPECT_EQ(sha256of(dir / "t.trace"), picturefield(json, name, "trace")) << name << fix;
}

INSTANTIATE_TEST_SUITE_P(Shipped, GalleryPicture, ::testing::ValuesIn(shippedentries()),
                         [](const ::testing::TestParamInfo<galleryentry> &param) {
                             std::string name = param.param.name;
                             for (char &c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

TEST(GalleryShipped, EveryEntryHasItsReplayAndItsPictureAndNoOtherIsListed) {
    const std::vector<galleryentry> entries = shippedentries();
    EXPECT_GE(entries.size(), 16U);
    const std::string json = slurp(shipped + "/pictures.json");
    std::size_t rows = 0;
    for (std::size_t at = json.find("\"raster\""); at != std::string::npos;
         at = json.find("\"raster\"", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, entries.size()) << "pictures.json lists other entries than gallery.txt";
    for (const auto &file : fs::directory_iterator(shipped)) {
        const std::string stem = file.path().stem().string();
        if (file.path().extension() == ".replay") {
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                    [&](const galleryentry &e) { return e.name == stem; }))
                << file.path() << " is not listed in gallery.txt";
        }
    }
}

#if defined(FLYBY_GALLERY_SHEET)
TEST(GalleryShipped, TheReadmesContactSheetIsTheOneTheBuildMakes) {
    const rgbimage made = decodepng(FLYBY_GALLERY_SHEET), shown = decodepng(FLYBY_DOCS_SHEET);
    ASSERT_GT(made.width, 0U);
    EXPECT_TRUE(made.width == shown.width && made.height == shown.height &&
                made.pixels == shown.pixels)
        << "docs/gallery.png is not the contact sheet of the entries: copy the build's "
        << FLYBY_GALLERY_SHEET << " over it";
}
#endif
