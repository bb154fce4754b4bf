#include "web/pageargs.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

// The page's parameters are the options without their dashes: a message
// that starts with an option names the parameter the user wrote instead.
std::string pageterms(const std::string &error) {
    for (const char *name : {"--clock", "--keys"}) {
        const std::size_t length = std::strlen(name);
        if (error.compare(0, length, name) == 0 &&
            (error.size() == length || error[length] == ' ')) {
            return error.substr(2);
        }
    }
    return error;
}

} // namespace

bool readpageargs(int argc, const char *const *argv, pageargs &args, std::string &error) {
    std::vector<const char *> rest(argv, argv + argc);
    if (argc > 2 && std::strcmp(argv[1], "--pace") == 0) {
        if (!readpace(argv[2], args.pace)) {
            error =
                std::string("pace takes steps a second (1 or more) or max, not '") + argv[2] + "'";
            return false;
        }
        rest.erase(rest.begin() + 1, rest.begin() + 3);
    }
    if (!parseheadless(static_cast<int>(rest.size()), rest.data(), args.options, error)) {
        error = pageterms(error);
        return false;
    }
    return true;
}
