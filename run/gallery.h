// The gallery: flights worth watching, kept as replay files beside a list of
// their names and captions, and where the programs find it.
//
// A gallery is a folder holding gallery.txt and one NAME.replay per entry.
// gallery.txt has one line per entry, in showing order: the name, one space
// and a one-line caption. Blank lines and lines starting with # are
// comments. A name is 1 to 32 of a-z, 0-9 and '-', not starting with '-'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char gallerylistname[] = "gallery.txt";
inline constexpr char galleryenv[] = "FLYBY_GALLERY"; // a folder to use instead

struct galleryentry {
    std::string name;
    std::string caption;
};

struct gallery {
    std::string dir;                   // the folder it was read from
    std::vector<galleryentry> entries; // in showing order
};

// Reads the text of gallery.txt. False with "line N: why" for a line that
// is not an entry (a bad or repeated name, no caption) or a list of none.
bool readgallerylist(const std::string &text, std::vector<galleryentry> &entries,
                     std::string &error);

// The folders looked in, in order: env alone when it is set (not null nor
// empty);
// else "gallery" beside the program (the build tree puts it there), then
// ../share/games/flyby/gallery from the program's folder (where an install
// puts it, /usr/share/games/flyby/gallery for /usr/games), then
// /usr/share/games/flyby/gallery. exedir is the program's folder ("" when
// unknown).
std::vector<std::string> gallerydirs(const char *env, const std::string &exedir);

// Reads the gallery from the first of dirs that holds a gallery.txt. False
// with a message: where it looked when none does, or what is wrong with
// the list found.
bool readgallery(const std::vector<std::string> &dirs, gallery &g, std::string &error);

// readgallery over gallerydirs of $FLYBY_GALLERY and this program's folder.
bool findgallery(gallery &g, std::string &error);

// The entry called name, or null.
const galleryentry *galleryentrynamed(const gallery &g, std::string_view name);

// The replay file of an entry.
std::string galleryfile(const gallery &g, const galleryentry &entry);

// The message for a name g does not hold: "the gallery has no entry NAME;
// the closest: A, B, C".
std::string noentry(const gallery &g, std::string_view name);

// Up to count names of g, those closest to name first (fewest single-letter
// edits, a swap of two neighbours counting one; ties in showing order).
std::vector<std::string> closestnames(const gallery &g, std::string_view name,
                                      std::size_t count = 3);
