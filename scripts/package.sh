#!/usr/bin/env bash
# Builds flyby's Debian packages from built trees (cpack -G DEB), checks them with lintian
# and tests what each holds from a clean root: unpacked with dpkg-deb -x into a directory of
# its own, the programs run from there (the arm64 ones under qemu-user), their flight
# compared with the native tree's, the desktop files validated as installed.
#   scripts/package.sh NATIVE_TREE [CROSS_TREE]
#   scripts/package.sh    (build/, configured and built first where it is not, and
#                          build-aarch64/ where it is built)
#   scripts/package.sh --source DIR   (the source tarball flyby-VERSION.tar.gz, into DIR)
# or sourced (functions only), after scripts/packages.sh. Says plainly what it skips.
# Every date in what it makes is the sources' (SOURCE_DATE_EPOCH): the last commit's, or in
# an unpacked tarball the date it records; the same sources give the same bytes.

package_tools="dpkg-deb dpkg-shlibdeps dpkg-architecture lintian cpack desktop-file-validate appstreamcli xmllint"
package_flight=(--clock 1000 --keys steps:10000 -- 5) # 10 000 steps over five planets

# The version of the sources at $1 (default: this tree), their date in seconds since 1970
# and the last commit's author, on one line, as the build reads them (cmake/version.cmake).
source_version() {
    local top=${1:-$here}
    cmake -DSOURCE="$top" -P "$top/cmake/version.cmake" 2>&1
}

# Runs cpack in the built tree $1 and prints the path of the package it made.
build_package() {
    local tree=$1 log=$1/package/cpack.log top date
    mkdir -p "$tree/package"
    rm -f "$tree"/package/*.deb
    top=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$tree/CMakeCache.txt")
    date=$(source_version "$top" | cut -d' ' -f2) || return 1
    if ! (cd "$tree" && SOURCE_DATE_EPOCH=$date cpack -G DEB) >"$log" 2>&1; then
        cat "$log" >&2
        echo "cpack failed in $tree" >&2
        return 1
    fi
    ls "$tree"/package/flyby_*.deb
}

# lintian on the package $1, every tag shown; fails on any error.
lint_package() {
    local out
    out=$(lintian --pedantic --display-info "$1" 2>&1 | grep -v '^running with root privileges')
    echo "lintian $(basename "$1"):"
    echo "${out:-  (nothing to report)}"
    ! grep -q '^E: ' <<<"$out"
}

# Unpacks the package $1 into a fresh root and runs what it holds there, with the command
# words after $2 (an emulator, or none) in front of its programs; $2 is the native
# flyby-headless whose picture of the same flight the package's must match.
clean_root_test() {
    local deb=$1 reference=$2
    shift 2
    local run=("$@") root version status=0
    root=$(mktemp -d /tmp/flyby-root.XXXXXX)
    version=$(dpkg-deb -f "$deb" Version)
    dpkg-deb -x "$deb" "$root/fs"
    local games=$root/fs/usr/games
    rootfail() {
        echo "clean root $(basename "$deb"): $*" >&2
        status=1
    }
    # The first line: the second names the flight step this processor is given.
    [ "$("${run[@]}" "$games/flyby-headless" --version | head -1)" = "flyby-headless $version" ] ||
        rootfail "flyby-headless --version is not $version"
    "${run[@]}" "$games/flyby-headless" --png "$root/package.png" "${package_flight[@]}" &&
        "$reference" --png "$root/reference.png" "${package_flight[@]}" &&
        cmp -s "$root/package.png" "$root/reference.png" ||
        rootfail "the packaged flyby-headless flew a different picture from $reference"
    # The gallery as installed, found by the program beside which it lies, entry for entry
    # the source's, each drawing the source's picture.
    local gallery=$root/fs/usr/share/games/flyby/gallery name source
    source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/data/gallery
    diff -r --exclude=pictures.json "$source" "$gallery" >/dev/null ||
        rootfail "the gallery in $gallery is not data/gallery's"
    [ "$(env -u FLYBY_GALLERY "${run[@]}" "$games/flyby-headless" --gallery | wc -l)" -ge 16 ] ||
        rootfail "the packaged flyby-headless --gallery does not list the installed gallery"
    for name in $(sed -n 's/^\([a-z0-9][a-z0-9-]*\) .*/\1/p' "$gallery/gallery.txt"); do
        env -u FLYBY_GALLERY "${run[@]}" "$games/flyby-headless" --gallery "$name" \
            --png "$root/entry.png" &&
            FLYBY_GALLERY=$source "$reference" --gallery "$name" --png "$root/source.png" &&
            cmp -s "$root/entry.png" "$root/source.png" ||
            rootfail "the installed gallery's $name draws another picture"
    done
    grep -qx 'License: Expat' "$root/fs/usr/share/doc/flyby/copyright" ||
        rootfail "the copyright file names no licence"
    gzip -t "$root"/fs/usr/share/man/man6/*.6.gz "$root/fs/usr/share/doc/flyby/changelog.gz" ||
        rootfail "a man page or the changelog is not gzip"
    if [ -e "$games/flyby" ]; then
        [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "${run[@]}" "$games/flyby" --version)" = \
            "flyby $version" ] || rootfail "flyby --version is not $version"
        local desktop metainfo size
        desktop=$(ls "$root"/fs/usr/share/applications/*.desktop)
        metainfo=$(ls "$root"/fs/usr/share/metainfo/*.metainfo.xml)
        desktop-file-validate "$desktop" || rootfail "desktop-file-validate failed"
        appstreamcli validate --pedantic --no-net "$metainfo" || rootfail "appstreamcli failed"
        # The newest release, which a build after it names before its "+".
        grep -q "<release version=\"${version%%+*}\"" "$metainfo" ||
            rootfail "the AppStream entry's release is not ${version%%+*}"
        grep -qx 'Exec=flyby' "$desktop" && grep -qx 'Icon=flyby' "$desktop" ||
            rootfail "the launcher does not start flyby with its icon"
        for size in 16 24 32 48 64 128 256; do
            [ -s "$root/fs/usr/share/icons/hicolor/${size}x$size/apps/flyby.png" ] ||
                rootfail "no $size-pixel icon"
        done
        # The screensaver where XScreenSaver looks for hacks and their settings.
        local hack=$root/fs/usr/libexec/xscreensaver/flyby
        [ "$(env -u DISPLAY "${run[@]}" "$hack" --version)" = "flyby $version" ] ||
            rootfail "usr/libexec/xscreensaver/flyby --version is not flyby $version"
        xmllint --noout "$root/fs/usr/share/xscreensaver/config/flyby.xml" ||
            rootfail "usr/share/xscreensaver/config/flyby.xml is not well-formed XML"
        dpkg-deb -f "$deb" Suggests | grep -qw xscreensaver ||
            rootfail "the package does not suggest xscreensaver"
        # The packaged hack under the real XScreenSaver daemon, by the tree's own test.
        local savertests
        savertests=$(dirname "$reference")/tests/flyby_saver_tests
        if [ ${#run[@]} -eq 0 ] && [ -x "$savertests" ]; then
            FLYBY_HACK=$hack "$savertests" --gtest_filter='Saver.TheXScreenSaverDaemonShowsFlights' \
                >"$root/daemon.log" 2>&1 || { cat "$root/daemon.log" >&2; rootfail "the daemon showed no flights of the packaged hack"; }
            grep -q 'SKIPPED' "$root/daemon.log" && grep -m1 -A1 'Skipped' "$root/daemon.log"
        elif [ ${#run[@]} -ne 0 ]; then
            echo "clean root $(basename "$deb"): the daemon test of the packaged hack is skipped (it runs under an emulator here)"
        else
            echo "clean root $(basename "$deb"): the daemon test of the packaged hack is skipped (no $savertests)"
        fi
    else
        echo "clean root $(basename "$deb"): no flyby in it (the tree was built without the window)"
    fi
    rm -rf "$root"
    [ $status -eq 0 ] && echo "clean root $(basename "$deb"): passed"
    return $status
}

# The package of the built tree $1: built, checked with lintian and tested from a clean
# root against the native flyby-headless $2, the command words after $2 (an emulator, or
# none) in front of its programs.
package_tree() {
    local tree=$1 deb
    shift
    deb=$(build_package "$tree") && lint_package "$deb" && clean_root_test "$deb" "$@"
}

# The whole release: the amd64 package from the native tree $1, the arm64 one from the cross
# tree $2 where it is given and built.
package_release() {
    local native=$1 cross=${2:-} missing=() tool status=0
    for tool in $package_tools; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ ${#missing[@]} -ne 0 ]; then
        echo "SKIPPED the Debian packages: ${missing[*]} not installed" \
            "(apt-get install dpkg-dev lintian cmake desktop-file-utils appstream)"
        return 0
    fi
    package_tree "$native" "$native/flyby-headless" || status=1
    if [ -z "$cross" ] || [ ! -x "$cross/flyby-headless" ]; then
        echo "SKIPPED the arm64 package: no cross-built tree${cross:+ at $cross}"
    elif ! command -v qemu-aarch64 >/dev/null 2>&1; then
        echo "SKIPPED the arm64 package: qemu-aarch64 (qemu-user) not installed"
    else
        package_tree "$cross" "$native/flyby-headless" qemu-aarch64 -L /usr/aarch64-linux-gnu ||
            status=1
    fi
    return $status
}

# The source tarball flyby-VERSION.tar.gz in the folder $1 (made if need be), and its path
# printed: the committed tree (git archive of HEAD, less what .gitattributes keeps out) in
# the folder flyby-VERSION/, with its version, date and last author recorded in
# .tarball-version, .tarball-date and .tarball-author for a build without git; every member
# dated the last commit, in name order, compressed by git alone: the same commit gives the
# same bytes.
source_tarball() {
    local dir=$1 version date author
    if [ "$(git -C "$here" rev-parse --show-toplevel 2>/dev/null)" != "$here" ]; then
        echo "package.sh --source: $here is not a git work tree (a tarball is made from one)" >&2
        return 1
    fi
    [ -z "$(git -C "$here" status --porcelain --untracked-files=no)" ] ||
        echo "package.sh --source: what is not committed is not in the tarball" >&2
    read -r version date author < <(source_version) || return 1
    mkdir -p "$dir" || return 1
    git -C "$here" archive --format=tar.gz --prefix="flyby-$version/" \
        --add-virtual-file="flyby-$version/.tarball-version:$version"$'\n' \
        --add-virtual-file="flyby-$version/.tarball-date:$date"$'\n' \
        --add-virtual-file="flyby-$version/.tarball-author:$author"$'\n' \
        -o "$dir/flyby-$version.tar.gz" HEAD || return 1
    echo "$dir/flyby-$version.tar.gz"
}

# The amd64 package built once more from the source tarball, unpacked in a folder of its own
# and built there without git (with the host tools of $1, the native tree), must be byte for
# byte the package of $1: where the sources are and when they are built leaves no trace.
# The working tree must be committed, since the tarball holds HEAD only.
reproducible_package() {
    local tree=$1 work tarball other deb status=0
    if [ -n "$(git -C "$here" status --porcelain 2>/dev/null)" ]; then
        echo "SKIPPED the reproducibility check: the working tree has uncommitted changes," \
            "which the tarball (HEAD only) would not hold"
        return 0
    fi
    work=$(mktemp -d /tmp/flyby-again.XXXXXX)
    tarball=$(source_tarball "$work") && tar -xzf "$tarball" -C "$work" || status=1
    other=$(ls -d "$work"/flyby-*/ 2>/dev/null | head -1)
    if [ $status = 0 ]; then
        mv "$other" "$work/elsewhere" &&
            cmake -S "$work/elsewhere" -B "$work/elsewhere/build" -DCMAKE_BUILD_TYPE=Release \
                -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF -DFLYBY_HOST_TOOLS="$tree/host" >/dev/null &&
            cmake --build "$work/elsewhere/build" $(build_jobs) >"$work/build.log" 2>&1 ||
            { cat "$work/build.log"; echo "the tarball's build FAILED"; status=1; }
    fi
    if [ $status = 0 ]; then
        deb=$(build_package "$work/elsewhere/build") && [ -e "$tree"/package/flyby_*.deb ] ||
            { echo "no package to compare"; status=1; }
    fi
    if [ $status = 0 ] && cmp "$deb" "$tree"/package/flyby_*.deb; then
        echo "$(basename "$deb"): the same bytes built from the tarball in another folder"
    elif [ $status = 0 ]; then
        echo "$(basename "$deb") built from the tarball in another folder DIFFERS from $tree's"
        status=1
    fi
    rm -rf "$work"
    return $status
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -uo pipefail
    here=$(cd "$(dirname "$0")/.." && pwd)
    . "$here/scripts/packages.sh"
    if [ "${1:-}" = --source ]; then
        [ $# = 2 ] || { echo "usage: scripts/package.sh --source DIR" >&2; exit 2; }
        source_tarball "$2"
        exit
    fi
    ensure_packages $package_packages ||
        echo "the package tools could not be installed; what is missing is skipped"
    if [ $# -eq 0 ]; then
        if [ ! -x "$here/build/flyby-headless" ]; then
            ensure_packages $build_packages $window_build_packages || exit 1
            build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF ||
                exit 1
        fi
        set -- "$here/build" "$here/build-aarch64"
    fi
    package_release "$@"
fi
