// Build-time writer of a man page: the page's source with its @OPTIONS@ line
// replaced by an entry for each row of the program's option table (and
// flyby's @SAVEROPTIONS@ line by the screensaver's).
//   manoptions flyby|flyby-headless PAGE.6.in PAGE.6
#include "saver/optiontable.h"
#include "script/optiontable.h"
#include "window/optiontable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Hyphens as minus signs, which man pages need for names that are typed.
std::string typed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '-' ? "\\-" : std::string(1, c);
    }
    return out;
}

// A value's name: words in capitals are placeholders (italic), "..." says
// more may follow, other words are typed as they stand (bold); '|' parts
// the choices.
std::string argument(std::string_view arg) {
    std::string out;
    std::size_t at = 0;
    while (at < arg.size()) {
        const std::size_t end = std::min(arg.find_first_of(" |", at), arg.size());
        const std::string_view word = arg.substr(at, end - at);
        bool capitals = !word.empty();
        for (const char c : word) {
            capitals = capitals && c >= 'A' && c <= 'Z';
        }
        out += word == "..." ? std::string(word)
               : capitals    ? "\\fI" + std::string(word) + "\\fR"
                             : "\\fB" + typed(word) + "\\fR";
        if (end < arg.size()) {
            out += arg[end] == '|' ? " | " : " ";
        }
        at = end + 1;
    }
    return out;
}

template <typename key, std::size_t n> std::string entries(const option<key> (&table)[n]) {
    std::string out;
    for (const option<key> &row : table) {
        out += ".TP\n";
        if (!row.alias.empty()) {
            out += "\\fB" + typed(row.alias) + "\\fR, ";
        }
        if (!row.name.empty()) {
            out += "\\fB" + typed(row.name) + "\\fR" + (row.arg.empty() ? "" : " ");
        }
        out += argument(row.arg) + "\n" + std::string(row.man) + "\n";
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    const std::string program = argc == 4 ? argv[1] : "";
    if (program != "flyby" && program != "flyby-headless") {
        std::fprintf(stderr, "usage: manoptions flyby|flyby-headless PAGE.6.in PAGE.6\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    std::stringstream page;
    page << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "manoptions: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string text = page.str();
    struct section {
        const char *marker;
        std::string entries;
    };
    std::vector<section> sections;
    if (program == "flyby") {
        sections = {{"\n@OPTIONS@\n", entries(flybytable)},
                    {"\n@SAVEROPTIONS@\n", entries(savertable)}};
    } else {
        sections = {{"\n@OPTIONS@\n", entries(headlesstable)}};
    }
    for (const section &e : sections) {
        const std::string marker = e.marker;
        const std::size_t at = text.find(marker);
        if (at == std::string::npos || text.find(marker, at + 1) != std::string::npos) {
            std::fprintf(stderr, "manoptions: %s needs one %s line\n", argv[2],
                         marker.substr(1, marker.size() - 2).c_str());
            return 1;
        }
        text = text.substr(0, at + 1) + e.entries + text.substr(at + marker.size());
    }
    std::ofstream out(argv[3]);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "manoptions: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
