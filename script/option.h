// One row of a program's option table, and --help made from the table at
// compile time: the parser, --help and the man page read one list.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// key names the row for the parser's switch. A row without a name is the
// operands' (they follow the options): documented, never matched.
template <typename key> struct option {
    key id;
    std::string_view name;  // "--pace"
    std::string_view alias; // a short spelling ("-h"), or empty
    std::string_view arg;   // what the value is called ("FILE"), empty for a flag
    std::string_view help;  // --help's lines, '\n' between them, without the indent
    std::string_view man;   // the man page's text for it, in man(7) markup
};

// The row that word spells, or nullptr.
template <typename key, std::size_t n>
constexpr const option<key> *findoption(const option<key> (&table)[n], std::string_view word) {
    for (const option<key> &row : table) {
        if (!row.name.empty() && (word == row.name || (!row.alias.empty() && word == row.alias))) {
            return &row;
        }
    }
    return nullptr;
}

namespace optionhelpdetail {

// What --help shows before a row's text: "-h, --help", "--pace N|max".
template <typename key> constexpr std::size_t spelled(const option<key> &row, char *out) {
    std::size_t size = 0;
    auto put = [&](std::string_view text) {
        for (const char c : text) {
            if (out) {
                out[size] = c;
            }
            ++size;
        }
    };
    if (!row.alias.empty()) {
        put(row.alias);
        put(", ");
    }
    put(row.name);
    if (!row.name.empty() && !row.arg.empty()) {
        put(" ");
    }
    put(row.arg);
    return size;
}

// head, then a line a row: two spaces, the spelling, and its text from one
// column for all, two past the longest spelling. With out null it only
// counts, so that the text can be sized before it is written.
template <typename key, std::size_t n>
constexpr std::size_t writehelp(std::string_view head, const option<key> (&table)[n], char *out) {
    std::size_t size = 0, widest = 0;
    auto put = [&](char c) {
        if (out) {
            out[size] = c;
        }
        ++size;
    };
    for (const option<key> &row : table) {
        const std::size_t width = spelled(row, nullptr);
        widest = width > widest ? width : widest;
    }
    for (const char c : head) {
        put(c);
    }
    for (const option<key> &row : table) {
        put(' ');
        put(' ');
        const std::size_t width = spelled(row, out ? out + size : nullptr);
        size += width;
        for (std::size_t i = width; i < widest + 2; ++i) {
            put(' ');
        }
        for (const char c : row.help) {
            put(c);
            for (std::size_t i = 0; c == '\n' && i < widest + 4; ++i) {
                put(' ');
            }
        }
        put('\n');
    }
    return size;
}

} // namespace optionhelpdetail

// The help text for head and table, made by the compiler, with a final NUL.
template <const auto &head, const auto &table> constexpr auto helptext() {
    std::array<char, optionhelpdetail::writehelp(head, table, nullptr) + 1> text{};
    optionhelpdetail::writehelp(head, table, text.data());
    return text;
}
