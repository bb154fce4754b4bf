# The source checks that test.sh runs besides the tests. Sourced by test.sh,
# which sets $here to the top of the tree.
check_packages="clang-format clang-tidy"

# Every tracked C++ file laid out as the repository's .clang-format says.
check_format() {
    local files
    mapfile -t files < <(git -C "$here" ls-files -- '*.cpp' '*.h')
    (cd "$here" && clang-format --dry-run -Werror "${files[@]}")
}

# clang-tidy with the repository's .clang-tidy over every translation unit of
# the built tree in $1 (it reads $1/compile_commands.json), one file a job.
# Any finding fails; the "N warnings generated" tallies for system headers
# are dropped.
check_tidy() {
    local tree=$here/$1 status
    # The programs' sources, not the tests': the tests are more than half of
    # the time; warnings as errors and the sanitizers still check them.
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$tree/compile_commands.json" |
        grep -v '/tests/' |
        xargs -P "$(nproc)" -n 1 clang-tidy -p "$tree" --quiet --warnings-as-errors='*' 2>&1 |
        { grep -v '^[0-9]* warnings\{0,1\} generated\.$' || true; }
    # Without pipefail the pipeline's status would be grep's.
    status=("${PIPESTATUS[@]}")
    [ "${status[0]}" -ne 0 ] && return "${status[0]}"
    return "${status[2]}" # xargs: non-zero when a clang-tidy failed
}

# The same over the sources only the page builds (web/), from
# build-web/compile_commands.json, as emscripten compiles them: em++'s own
# flags for WebAssembly and its C++ library, given to clang-tidy. Two checks
# stay off there: with emscripten's C++ library every std::string in main
# counts as a throw (the page is built with exceptions ignored), and every
# extern array declared in a header as initialised at run time.
check_tidy_web() {
    local tree=$here/build-web flags=() arg
    for arg in $(em++ --cflags | sed 's/-mllvm [^ ]*//g'); do
        flags+=("--extra-arg-before=$arg")
    done
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$tree/compile_commands.json" |
        grep -E '/web/' |
        xargs -n 1 clang-tidy -p "$tree" --quiet --warnings-as-errors='*' \
            --checks=-bugprone-exception-escape,-bugprone-dynamic-static-initializers \
            "${flags[@]}" 2>&1 |
        { grep -v '^[0-9]* warnings\{0,1\} generated\.$' || true; }
    local status=("${PIPESTATUS[@]}")
    return "${status[2]}" # xargs: non-zero when a clang-tidy failed
}
