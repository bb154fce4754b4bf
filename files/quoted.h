// Bytes from outside (a key file, a replay's names) as one line of plain
// ASCII, so that a message or a record quoting them cannot be torn or
// garbled by a NUL, a line feed or bytes that are not UTF-8.
#pragma once

#include <string>
#include <string_view>

// Printable ASCII but the space and the backslash stands for itself, a
// backslash is \\ and every other byte \xNN (two lower-case hex digits).
std::string quotedbytes(std::string_view bytes);
