// Each program's option table against the program and its man page: every
// row is taken by the parser, shown by --help and entered in the page, and
// the page reads without a warning.
#include "saver/optiontable.h"
#include "script/optiontable.h"
#include "slurp.h"
#include "window/optiontable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

namespace {

struct row {
    std::string_view name, alias, arg;
};

struct program {
    std::string binary; // empty where this tree does not build it
    const char *page;
    std::vector<row> rows;
    const char *section = "OPTIONS"; // of the page, where the rows are entered
};

template <typename key, std::size_t n> std::vector<row> rowsof(const option<key> (&table)[n]) {
    std::vector<row> rows;
    for (const option<key> &o : table) {
        rows.push_back({o.name, o.alias, o.arg});
    }
    return rows;
}

std::vector<program> programs() {
#ifdef FLYBY_BINARY
    const char *flyby = FLYBY_BINARY;
#else
    const char *flyby = "";
#endif
    // The screensaver, through the window program's hand-over.
    const std::string saver = *flyby ? std::string(flyby) + " --screensaver" : "";
    return {{FLYBY_HEADLESS, FLYBY_MANDIR "/flyby-headless.6", rowsof(headlesstable)},
            {flyby, FLYBY_MANDIR "/flyby.6", rowsof(flybytable)},
            {saver, FLYBY_MANDIR "/flyby.6", rowsof(savertable), "SCREENSAVER"}};
}

struct commandresult {
    int status;
    std::string out; // standard output and error
};

// No display: a parse that went wrong cannot open a window.
commandresult run(const std::string &command) {
    commandresult result{-1, ""};
    if (std::FILE *pipe = popen(("env -u DISPLAY " + command + " 2>&1").c_str(), "r")) {
        char buffer[1 << 16];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, got);
        }
        const int raw = pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return result;
}

// Every "--word" of text, as spelled with the prefix given ("--", or the
// man page's "\-\-"), less the prefix.
std::set<std::string> longnames(const std::string &text, const std::string &dashes) {
    std::set<std::string> names;
    const std::regex word(dashes + "([a-z][a-z]*(?:" + dashes.substr(0, dashes.size() / 2) +
                          "[a-z]+)*)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), word); m != std::sregex_iterator();
         ++m) {
        names.insert((*m)[1].str());
    }
    return names;
}

std::string typed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '-' ? "\\-" : std::string(1, c);
    }
    return out;
}

} // namespace

// Each option followed by --help: the parser takes it (and its value), so
// the help comes out; an unknown one would be a usage error first. With its
// value missing, an option that takes one is a usage error.
TEST(OptionTable, TheParserTakesEveryOption) {
    for (const program &p : programs()) {
        if (p.binary.empty()) {
            continue;
        }
        const commandresult help = run(std::string(p.binary) + " --help");
        ASSERT_EQ(help.status, 0) << p.binary << ": " << help.out;
        for (const row &r : p.rows) {
            if (r.name.empty()) {
                continue;
            }
            // A value of the row's form: a number, or a part of a whole (I/N).
            const std::string value = r.arg.empty()                          ? ""
                                      : r.arg.find('/') != std::string::npos ? " 1/1"
                                                                             : " 1";
            const std::string option = std::string(p.binary) + " " + std::string(r.name);
            const commandresult taken = run(option + value + " --help");
            EXPECT_EQ(taken.status, 0) << option << ": " << taken.out;
            EXPECT_EQ(taken.out, help.out) << option;
            // A value in brackets may be left off (--gallery lists).
            if (!r.arg.empty() && r.arg.front() != '[') {
                const commandresult bare = run(option);
                EXPECT_EQ(bare.status, 2) << option << ": " << bare.out;
                EXPECT_NE(bare.out.find(std::string(r.name) + " needs a"), std::string::npos)
                    << bare.out;
            }
            // A short name not taken would be an operand, which --help
            // outweighs: it has to do on its own what its long name does.
            if (!r.alias.empty()) {
                const std::string alias = std::string(p.binary) + " " + std::string(r.alias);
                const commandresult viaalias = run(alias + value), vianame = run(option + value);
                EXPECT_EQ(viaalias.status, vianame.status) << alias;
                EXPECT_EQ(viaalias.out, vianame.out) << alias;
            }
        }
        // Not in the table: refused even beside --help.
        const commandresult unknown = run(std::string(p.binary) + " --help --nosuch");
        EXPECT_EQ(unknown.status, 2) << p.binary << ": " << unknown.out;
        EXPECT_NE(unknown.out.find("unknown option --nosuch"), std::string::npos) << unknown.out;
    }
}

// --help shows every row, and names no option that the table lacks (a usage
// line left behind after an option went).
TEST(OptionTable, HelpShowsEveryOptionAndNoOther) {
    for (const program &p : programs()) {
        if (p.binary.empty()) {
            continue;
        }
        const std::string help = run(std::string(p.binary) + " --help").out;
        std::set<std::string> names;
        for (const row &r : p.rows) {
            std::string spelled = r.alias.empty() ? "" : std::string(r.alias) + ", ";
            spelled += std::string(r.name) + (r.name.empty() || r.arg.empty() ? "" : " ");
            spelled += r.arg;
            EXPECT_NE(help.find("\n  " + spelled + "  "), std::string::npos) << spelled;
            if (!r.name.empty()) {
                names.insert(std::string(r.name.substr(2)));
            }
        }
        for (const std::string &name : longnames(help, "--")) {
            EXPECT_TRUE(names.count(name)) << p.binary << " --help names --" << name;
        }
    }
}

// The page's OPTIONS section (the screensaver's, its SCREENSAVER section)
// has one entry a row, each headed by the row's spelling, and the page
// names no option that its programs lack.
TEST(OptionTable, TheManPageEntersEveryOptionAndNoOther) {
    for (const program &p : programs()) {
        const std::string page = slurp(p.page);
        ASSERT_FALSE(page.empty()) << p.page;
        EXPECT_EQ(page.find("@OPTIONS@"), std::string::npos) << p.page;
        EXPECT_EQ(page.find("@SAVEROPTIONS@"), std::string::npos) << p.page;
        const std::size_t start = page.find("\n.SH " + std::string(p.section) + "\n");
        ASSERT_NE(start, std::string::npos) << p.page;
        const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
        std::size_t entries = 0;
        for (std::size_t at = section.find("\n.TP\n"); at != std::string::npos;
             at = section.find("\n.TP\n", at + 1)) {
            ++entries;
        }
        EXPECT_EQ(entries, p.rows.size()) << p.page;
        std::set<std::string> names;
        for (const row &r : p.rows) {
            const std::string head = r.alias.empty()
                                         ? "\n.TP\n" + std::string(r.name.empty() ? "\\fI" : "\\fB")
                                         : "\n.TP\n\\fB" + typed(r.alias) + "\\fR, \\fB";
            const std::string first =
                r.name.empty() ? std::string(r.arg.substr(0, 3)) : typed(r.name) + "\\fR";
            EXPECT_NE(section.find(head + first), std::string::npos) << p.page << ": " << r.name;
        }
        for (const program &q : programs()) {
            for (const row &r : q.rows) {
                if (std::string_view(q.page) == p.page && !r.name.empty()) {
                    names.insert(typed(r.name.substr(2)));
                }
            }
        }
        for (const std::string &name : longnames(page, "\\\\-\\\\-")) {
            EXPECT_TRUE(names.count(name)) << p.page << " names \\-\\-" << name;
        }
    }
}

// groff reads each page with every warning on and says nothing.
TEST(OptionTable, TheManPagesReadWithoutWarnings) {
#ifndef FLYBY_GROFF
    GTEST_SKIP() << "groff is not installed";
#else
    for (const program &p : programs()) {
        const commandresult check = run(std::string(FLYBY_GROFF " -man -ww -z ") + p.page);
        EXPECT_EQ(check.status, 0) << p.page;
        EXPECT_EQ(check.out, "") << p.page;
    }
#endif
}

// A refused key script names the tokens to use; --help explains each one.
TEST(OptionTable, HeadlessHelpNamesEveryTokenItsErrorOffers) {
    const commandresult refused = run(std::string(FLYBY_HEADLESS) + " --keys bogus");
    EXPECT_EQ(refused.status, 2) << refused.out;
    const std::size_t from = refused.out.find("(use "), to = refused.out.find(')', from);
    ASSERT_NE(to, std::string::npos) << refused.out;
    std::istringstream words(refused.out.substr(from + 5, to - from - 5));
    const std::string help = run(std::string(FLYBY_HEADLESS) + " --help").out;
    int tokens = 0;
    for (std::string word; words >> word;) {
        if (word.back() == ',') {
            word.pop_back();
        }
        if (word != "or") {
            ++tokens;
            EXPECT_NE(help.find(word), std::string::npos) << word;
        }
    }
    EXPECT_EQ(tokens, 4) << refused.out;
}
