// The key script of --keys-file and the replay of --replay: regular files
// only and at most keysfilelimit bytes, so that a device or a pipe can
// neither hang the run nor fill the memory.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t keysfilelimit = std::size_t{64} << 20;

// The whole text of the file called name; false with the reason ("not a
// regular file", "larger than 64 MiB", an errno's text) in error.
bool readkeysfile(const std::string &name, std::string &text, std::string &error);
