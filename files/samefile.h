// Where a name leads once the kernel has followed it, and whether two names
// on a command line lead to one file, so that two outputs written to it
// would leave only one.
#pragma once

#include <string>
#include <sys/types.h>

// The end of a name: the file it opens, or, where no file is there yet, the
// entry an output creates, in the directory that will hold it.
struct fileplace {
    bool exists = false;     // a file is there: dev and ino are its own
    bool descriptor = false; // reached through a descriptor link of /proc
                             // (/dev/stdout): the open file itself, written in place
    dev_t dev = 0;           // the file's, or else the directory's
    ino_t ino = 0;
    std::string entry; // no file yet: the name it is created under
    std::string path;  // the name with its links followed: where it is written
};

// Follows name as open() does, link after link (a dangling one to the name
// that a create makes, a relative one from the link's own directory), up
// to the file or the entry a create would add. False with an errno value
// when the name cannot be followed (a loop, a missing directory, no
// search permission).
bool placeof(const std::string &name, fileplace &place, int &error);

// Whether two places are one file: the same file, or the same entry of the
// same directory, under any spelling (links, hard links, "./", "..").
bool sameplace(const fileplace &a, const fileplace &b);

// One file under two names. Names that cannot be followed are compared as
// they are spelt.
bool samefile(const std::string &a, const std::string &b);
