// Finding the gallery and reading its list of entries.
#include "run/gallery.h"

#include "run/inputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t longestname = 32;

bool nameletter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool goodname(std::string_view name) {
    return !name.empty() && name.size() <= longestname && name.front() != '-' &&
           std::all_of(name.begin(), name.end(), nameletter);
}

// Edits from a to b: insert, delete, replace, or swap two neighbours.
std::size_t editdistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

bool isfolder(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the running program, "" when it cannot be told.
std::string programdir() {
#if defined(__linux__)
    char path[4096];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size > 0) {
        const std::string exe(path, static_cast<std::size_t>(size));
        const std::size_t slash = exe.rfind('/');
        if (slash != std::string::npos) {
            return exe.substr(0, slash == 0 ? 1 : slash);
        }
    }
#endif
    return "";
}

// path with "dir/.." pairs taken out, so that the message names the folder.
std::string tidied(const std::string &path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(at, slash - at);
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out = !path.empty() && path.front() == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i ? "/" : "") + parts[i];
    }
    return out.empty() ? "." : out;
}

} // namespace

bool readgallerylist(const std::string &text, std::vector<galleryentry> &entries,
                     std::string &error) {
    entries.clear();
    std::size_t at = 0;
    for (int lineno = 1; at < text.size(); ++lineno) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string where = "line " + std::to_string(lineno) + ": ";
        if (!goodname(name)) {
            error = where;
            error += "'" + name + "' is not an entry's name (a-z, 0-9 and '-', at most " +
                     std::to_string(longestname) + ")";
            return false;
        }
        if (space == std::string::npos) {
            error = where + name + " has no caption";
            return false;
        }
        const auto same = [&](const galleryentry &e) { return e.name == name; };
        if (std::any_of(entries.begin(), entries.end(), same)) {
            error = where + name + " is listed twice";
            return false;
        }
        entries.push_back({name, line.substr(space + 1)});
    }
    if (entries.empty()) {
        error = "lists no entry";
        return false;
    }
    return true;
}

std::vector<std::string> gallerydirs(const char *env, const std::string &exedir) {
    if (env && *env) {
        return {env};
    }
    std::vector<std::string> dirs;
    if (!exedir.empty()) {
        dirs.push_back(tidied(exedir + "/gallery"));
        dirs.push_back(tidied(exedir + "/../share/games/flyby/gallery"));
    }
    const std::string installed = "/usr/share/games/flyby/gallery";
    if (std::find(dirs.begin(), dirs.end(), installed) == dirs.end()) {
        dirs.push_back(installed);
    }
    return dirs;
}

bool readgallery(const std::vector<std::string> &dirs, gallery &g, std::string &error) {
    std::string looked;
    for (const std::string &dir : dirs) {
        looked += (looked.empty() ? "" : ", ") + dir;
        const std::string list = dir + "/" + gallerylistname;
        std::string text, reason;
        if (!isfolder(dir)) {
            continue;
        }
        if (!readkeysfile(list, text, reason)) {
            if (reason == std::strerror(ENOENT)) {
                continue;
            }
            error = list;
            error += ": " + reason;
            return false;
        }
        if (!readgallerylist(text, g.entries, reason)) {
            error = list;
            error += ": " + reason;
            return false;
        }
        g.dir = dir;
        return true;
    }
    error = std::string("no gallery found (looked for ") + gallerylistname + " in " + looked + ")";
    return false;
}

bool findgallery(gallery &g, std::string &error) {
    return readgallery(gallerydirs(std::getenv(galleryenv), programdir()), g, error);
}

const galleryentry *galleryentrynamed(const gallery &g, std::string_view name) {
    for (const galleryentry &e : g.entries) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

std::string galleryfile(const gallery &g, const galleryentry &entry) {
    return g.dir + "/" + entry.name + ".replay";
}

std::vector<std::string> closestnames(const gallery &g, std::string_view name, std::size_t count) {
    std::vector<std::pair<std::size_t, std::size_t>> ranked; // distance, showing place
    for (std::size_t i = 0; i < g.entries.size(); ++i) {
        ranked.emplace_back(editdistance(name, g.entries[i].name), i);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) {
        names.push_back(g.entries[ranked[i].second].name);
    }
    return names;
}

std::string noentry(const gallery &g, std::string_view name) {
    std::string message = "the gallery has no entry ";
    message += name;
    message += "; the closest: ";
    const std::vector<std::string> near = closestnames(g, name);
    for (std::size_t i = 0; i < near.size(); ++i) {
        message += (i ? ", " : "") + near[i];
    }
    return message;
}
