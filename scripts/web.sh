# The web page: its packages, its build into build-web/ with emscripten, and
# its tests in Debian's chromium. Sourced by web.sh and test.sh, which set
# $here and source scripts/packages.sh first.

# Debian's emscripten runs its tools under node and needs Debian's acorn;
# the page's PNGs are deflated by Debian's pako.
web_build_packages="emscripten node-acorn node-pako librsvg2-bin"
web_test_packages="chromium"
export NODE_PATH=/usr/share/nodejs

# node and npm may come from elsewhere than Debian (a newer nodejs brings
# its own npm, which Debian's npm package would conflict with): installed
# only when the commands are missing.
ensure_node() {
    command -v node >/dev/null 2>&1 || ensure_packages nodejs
    command -v npm >/dev/null 2>&1 || ensure_packages npm
}

build_web() {
    emcmake cmake -S "$here" -B "$here/build-web" -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF \
        -DFLYBY_BENCH=OFF -DFLYBY_WERROR=ON \
        -DFLYBY_FONT=/usr/share/consolefonts/default8x16.psf.gz >/dev/null &&
        cmake --build "$here/build-web" -j "$(nproc)"
}

# The files a static web host serves the page from, from any path: every
# URL in them is relative. Into the folder dist, made if need be.
page_files="index.html page.css page.js pako_deflate.min.js flyby.js flyby.wasm sw.js
    manifest.webmanifest icon.svg icon-192.png icon-512.png"
dist_web() {
    local dist=$1 tree=${2:-$here/build-web} name
    mkdir -p "$dist"
    for name in $page_files; do
        cp "$tree/$name" "$dist/$name"
    done
    # The gallery, every entry of it.
    if [ -d "$tree/gallery" ]; then
        rm -rf "$dist/gallery"
        cp -r "$tree/gallery" "$dist/gallery"
    fi
}

# puppeteer-core, exactly as web/test/package-lock.json has it; it
# downloads no browser.
web_npm() {
    (cd "$here/web/test" && { [ -d node_modules/puppeteer-core ] ||
        npm ci --no-audit --no-fund --loglevel=error; })
}

# For test.sh: installs what the page needs and builds it in the background,
# beside the native trees; its output goes to build-web.log, and its exit
# status to build-web.status when it is done.
start_web() {
    web_skipped=""
    web_building=""
    web_test_pid=""
    rm -f "$here/build-web.status"
    if ! ensure_packages $web_build_packages || ! ensure_node; then
        web_skipped="emscripten or node cannot be installed here"
        return 0
    fi
    ensure_packages $web_test_packages || web_skipped="chromium cannot be installed here"
    {
        local built=0
        build_web >"$here/build-web.log" 2>&1 || built=1
        echo $built >"$here/build-web.status"
    } &
    web_building=yes
}

# The page's build, once it is done, and its tests in chromium against
# build/flyby-headless. Most of their time goes in waiting on the browser,
# so they run beside the native trees as well.
web_tests() {
    until [ -e "$here/build-web.status" ]; do
        sleep 0.5
    done
    if [ "$(cat "$here/build-web.status")" != 0 ]; then
        cat "$here/build-web.log"
        echo "the web build FAILED (build-web.log)"
        return 1
    fi
    if ! check_tidy_web; then
        echo "clang-tidy FAILED over the page's own sources"
        return 1
    fi
    if [ -z "$web_skipped" ] && ! web_npm; then
        web_skipped="puppeteer-core cannot be installed from the npm registry"
    fi
    if [ -n "$web_skipped" ]; then
        echo "SKIPPED: the page's Chromium tests: $web_skipped (build-web/ was built)"
        return 0
    fi
    FLYBY_HEADLESS="$here/build/flyby-headless" FLYBY_WEB_DIR="$here/build-web" \
        node --test --test-reporter=tap "$here/web/test/page.test.mjs" \
        "$here/web/test/offline.test.mjs" "$here/web/test/screens.test.mjs" \
        "$here/web/test/shared.test.mjs" "$here/web/test/replays.test.mjs" \
        "$here/web/test/pad.test.mjs" "$here/web/test/controls.test.mjs" \
        "$here/web/test/store.test.mjs" "$here/web/test/gallery.test.mjs"
}

# For test.sh, once build/flyby-headless is built: the page's tests in the
# background, their output in build-web-tests.log.
start_web_tests() {
    if [ -z "$web_building" ]; then
        return 0
    fi
    web_tests >"$here/build-web-tests.log" 2>&1 &
    web_test_pid=$!
}

# For test.sh: what the page's tests said; false when they failed.
finish_web() {
    if [ -z "$web_test_pid" ]; then
        echo "SKIPPED: the web page's build and its Chromium tests: $web_skipped"
        return 0
    fi
    local result=0
    wait "$web_test_pid" || result=1
    cat "$here/build-web-tests.log"
    [ $result = 0 ] || echo "the web page's Chromium tests FAILED" >&2
    return $result
}
