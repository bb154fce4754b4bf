// Two names of one file: the same path once normalised, or the same file
// once links are followed (as far as the path exists).
#include "files/samefile.h"

#include <filesystem>
#include <system_error>

bool samefile(const std::string &a, const std::string &b) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path x = fs::weakly_canonical(a, ignored);
    const fs::path y = fs::weakly_canonical(b, ignored);
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal() ||
           (!x.empty() && x == y);
}
