// Build-time writer of a man page: the page's source with its @OPTIONS@ line
// replaced by an entry for each row of the program's option table.
//   manoptions flyby|flyby-headless PAGE.6.in PAGE.6
#include "script/optiontable.h"
#include "window/optiontable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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
    const std::string source = page.str(), marker = "\n@OPTIONS@\n";
    const std::size_t at = source.find(marker);
    if (at == std::string::npos || source.find(marker, at + 1) != std::string::npos) {
        std::fprintf(stderr, "manoptions: %s needs one @OPTIONS@ line\n", argv[2]);
        return 1;
    }
    const std::string options = program == "flyby" ? entries(flybytable) : entries(headlesstable);
    std::ofstream out(argv[3]);
    out << source.substr(0, at + 1) << options << source.substr(at + marker.size());
    out.close();
    if (!out) {
        std::fprintf(stderr, "manoptions: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
