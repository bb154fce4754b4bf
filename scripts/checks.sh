# The source checks that test.sh runs besides the tests. Sourced by test.sh,
# which sets $here to the top of the tree.
check_packages="clang-format clang-tidy"

# The C++ sources, one path a line relative to $here: those git tracks, or in a tree
# without git (an unpacked source tarball) every .cpp and .h outside the build trees,
# the hidden folders and node_modules.
source_files() {
    if [ "$(git -C "$here" rev-parse --show-toplevel 2>/dev/null)" = "$here" ]; then
        git -C "$here" ls-files -- '*.cpp' '*.h'
    else
        (cd "$here" && find . \( -path './build*' -o -path '*/.*' -o -name node_modules \) \
            -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
    fi
}

# Every C++ source laid out as the repository's .clang-format says. An empty list is a
# failure: clang-format given no file would read standard input.
check_format() {
    local files
    mapfile -t files < <(source_files)
    if [ ${#files[@]} -eq 0 ]; then
        echo "the format check found no C++ source under $here" >&2
        return 1
    fi
    (cd "$here" && clang-format --dry-run -Werror "${files[@]}" </dev/null)
}

# clang-tidy with the repository's .clang-tidy over every translation unit of
# the built tree in $1 (it reads $1/compile_commands.json), one file a job.
# Any finding fails; the "N warnings generated" tallies for system headers
# are dropped.
check_tidy() {
    local tree=$here/$1 status
    # The programs' sources, not the tests': the tests are more than half of
    # the time; warnings as errors and the sanitizers still check them. Nor
    # the page's, which check_tidy_web reads as emscripten compiles them.
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$tree/compile_commands.json" |
        grep -v -e '/tests/' -e "^$here/web/" |
        sed "s|.*|clang-tidy -p '$tree' --quiet '--warnings-as-errors=*' '&'|" |
        run_each 2>&1 | { grep -v '^[0-9]* warnings\{0,1\} generated\.$' || true; }
    # Without pipefail the pipeline's status would be grep's.
    status=("${PIPESTATUS[@]}")
    return "${status[3]}" # run_each: non-zero when a clang-tidy failed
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
