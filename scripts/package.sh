#!/usr/bin/env bash
# Builds flyby's Debian packages from built trees (cpack -G DEB), checks them with lintian
# and tests what each holds from a clean root: unpacked with dpkg-deb -x into a directory of
# its own, the programs run from there (the arm64 ones under qemu-user), their flight
# compared with the native tree's, the desktop files validated as installed.
#   scripts/package.sh NATIVE_TREE [CROSS_TREE]
#   scripts/package.sh    (build/, configured and built first where it is not, and
#                          build-aarch64/ where it is built)
# or sourced (functions only), after scripts/packages.sh. Says plainly what it skips.

package_tools="dpkg-deb dpkg-shlibdeps dpkg-architecture lintian cpack desktop-file-validate appstreamcli xmllint"
package_flight=(--clock 1000 --keys steps:10000 -- 5) # 10 000 steps over five planets

# Runs cpack in the built tree $1 and prints the path of the package it made.
build_package() {
    local tree=$1 log=$1/package/cpack.log
    mkdir -p "$tree/package"
    rm -f "$tree"/package/*.deb
    if ! (cd "$tree" && cpack -G DEB) >"$log" 2>&1; then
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
    [ "$("${run[@]}" "$games/flyby-headless" --version)" = "flyby-headless $version" ] ||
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
        grep -q "<release version=\"$version\"" "$metainfo" ||
            rootfail "the AppStream entry's release is not $version"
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

# The whole release: the amd64 package from the native tree $1, the arm64 one from the cross
# tree $2 where it is given and built.
package_release() {
    local native=$1 cross=${2:-} missing=() tool deb status=0
    for tool in $package_tools; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ ${#missing[@]} -ne 0 ]; then
        echo "SKIPPED the Debian packages: ${missing[*]} not installed" \
            "(apt-get install dpkg-dev lintian cmake desktop-file-utils appstream)"
        return 0
    fi
    deb=$(build_package "$native") && lint_package "$deb" &&
        clean_root_test "$deb" "$native/flyby-headless" || status=1
    if [ -z "$cross" ] || [ ! -x "$cross/flyby-headless" ]; then
        echo "SKIPPED the arm64 package: no cross-built tree${cross:+ at $cross}"
    elif ! command -v qemu-aarch64 >/dev/null 2>&1; then
        echo "SKIPPED the arm64 package: qemu-aarch64 (qemu-user) not installed"
    else
        deb=$(build_package "$cross") && lint_package "$deb" &&
            clean_root_test "$deb" "$native/flyby-headless" \
                qemu-aarch64 -L /usr/aarch64-linux-gnu || status=1
    fi
    return $status
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -uo pipefail
    here=$(cd "$(dirname "$0")/.." && pwd)
    . "$here/scripts/packages.sh"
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
