// Code page 437, the character set of the console font and of the DOS
// keyboard, against Unicode: key codes from typed text, and file names
// from typed key codes.
#pragma once

#include <cstddef>
#include <cstdint>

// The code page 437 code of a character (32..126, 128..255), or 0 when it has
// none.
std::uint8_t cp437code(char32_t c);

// Decodes one UTF-8 character at *p and moves p past it; malformed bytes
// decode as U+FFFD, which has no code. p must not point at the terminating
// zero.
char32_t nextutf8(const unsigned char *&p);

// The UTF-8 form of the code page 437 text, zero-terminated, into out (at
// most size bytes with the zero; a character with no room is left off with
// all after it). Codes below 128 stay as they are. Each code takes at most
// 3 bytes. Returns the length without the zero.
std::size_t cp437toutf8(const char *text, char *out, std::size_t size);
