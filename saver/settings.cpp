// The screensaver's command line, read by walking its option table.
#include "saver/settings.h"

#include "saver/optiontable.h"

#include <charconv>
#include <cstring>

bool readwindowid(const char *text, unsigned long &id) {
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, id, base);
    return *text && result.ec == std::errc() && result.ptr == end && id != 0;
}

namespace {

// A whole number from min to max, all of text.
bool readwhole(const char *text, long long min, long long max, long long &value) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return *text && result.ec == std::errc() && result.ptr == end && value >= min && value <= max;
}

struct range {
    long long min, max;
};

// The ranges of the numeric options, for their checks and messages.
range rangeof(saveropt id) {
    switch (id) {
    case saveropt::pace:
        return {1, 1000000};
    case saveropt::minplanets:
    case saveropt::maxplanets:
        return {1, 20};
    case saveropt::galleryshare:
        return {0, 100};
    case saveropt::fieldtime:
        return {1, 3600};
    default:
        return {-(1LL << 62), 1LL << 62};
    }
}

bool takevalue(const option<saveropt> &row, const char *value, saversettings &s,
               std::string &error) {
    const std::string name(row.name);
    if (row.id == saveropt::windowid) {
        if (!readwindowid(value, s.windowid)) {
            error = name + " takes a window id, decimal or 0x hex, not '" + value + "'";
            return false;
        }
        s.target = savertarget::windowid;
        return true;
    }
    if (row.id == saveropt::gallery) {
        s.gallery = value;
        return true;
    }
    if (row.id == saveropt::display) {
        s.display = value;
        return true;
    }
    const range r = rangeof(row.id);
    long long number = 0;
    if (!readwhole(value, r.min, r.max, number)) {
        error = row.id == saveropt::clock
                    ? name + " takes whole seconds, not '" + value + "'"
                    : name + " takes a whole number from " + std::to_string(r.min) + " to " +
                          std::to_string(r.max) + ", not '" + value + "'";
        return false;
    }
    switch (row.id) {
    case saveropt::pace:
        s.pace = number;
        break;
    case saveropt::minplanets:
        s.minplanets = static_cast<int>(number);
        break;
    case saveropt::maxplanets:
        s.maxplanets = static_cast<int>(number);
        break;
    case saveropt::galleryshare:
        s.galleryshare = static_cast<int>(number);
        break;
    case saveropt::fieldtime:
        s.fieldtime = static_cast<int>(number);
        break;
    default:
        s.clock = number;
        break;
    }
    return true;
}

} // namespace

bool readsettings(int argc, const char *const *argv, saversettings &s, std::string &error) {
    bool minset = false, maxset = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // XScreenSaver's hacks take -root as well as --root.
        if (word.size() > 2 && word[0] == '-' && word[1] != '-') {
            word.insert(word.begin(), '-');
        }
        const option<saveropt> *row = findoption(savertable, word);
        if (!row) {
            error = (word[0] == '-' ? "unknown option " : "unexpected argument ") +
                    std::string(argv[i]);
            return false;
        }
        switch (row->id) {
        case saveropt::screensaver: // what the window program was told
            continue;
        case saveropt::root:
            s.target = savertarget::root;
            continue;
        case saveropt::marker:
        case saveropt::nomarker:
            s.marker = row->id == saveropt::marker;
            continue;
        case saveropt::help:
            s.help = true;
            continue;
        case saveropt::version:
            s.version = true;
            continue;
        default:
            break;
        }
        if (i + 1 == argc) {
            error = word + (row->arg == "DIR" ? " needs a directory" : " needs a value");
            return false;
        }
        if (!takevalue(*row, argv[++i], s, error)) {
            return false;
        }
        minset |= row->id == saveropt::minplanets;
        maxset |= row->id == saveropt::maxplanets;
    }
    // One of the two given alone moves the other with it; both given must agree.
    if (s.minplanets > s.maxplanets) {
        if (minset && maxset) {
            error = "--min-planets " + std::to_string(s.minplanets) +
                    " is more than --max-planets " + std::to_string(s.maxplanets);
            return false;
        }
        (minset ? s.maxplanets : s.minplanets) = minset ? s.minplanets : s.maxplanets;
    }
    return true;
}
