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

# Where FLYBY_HOST_TOOLS names a native tree's tools (test.sh: build/host), the
# page's build runs those instead of compiling its own.
build_web() {
    emcmake cmake -S "$here" -B "$here/build-web" -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF \
        -DFLYBY_BENCH=OFF -DFLYBY_WERROR=ON \
        -DFLYBY_FONT=/usr/share/consolefonts/default8x16.psf.gz \
        ${FLYBY_HOST_TOOLS:+"-DFLYBY_HOST_TOOLS=$FLYBY_HOST_TOOLS"} >/dev/null &&
        cmake --build "$here/build-web" $(build_jobs)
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

# For test.sh: installs what the page needs, and prints web=ok, or web=nobuild
# or web=nobrowser where emscripten and node or chromium cannot be installed.
web_install() {
    if ! ensure_packages $web_build_packages >&2 || ! ensure_node >&2; then
        echo web=nobuild
    elif ! ensure_packages $web_test_packages >&2; then
        echo web=nobrowser
    else
        echo web=ok
    fi
}

# For test.sh, once build/flyby-headless is built and web_install has set $web:
# the page's build, clang-tidy over its own sources, and its tests in chromium
# against build/flyby-headless. Says plainly what it skips.
web_build_and_test() {
    if [ "$web" = nobuild ]; then
        echo "SKIPPED: the web page's build and its Chromium tests: emscripten or node cannot" \
            "be installed here"
        return 0
    fi
    if ! build_web; then
        echo "the web build FAILED"
        return 1
    fi
    if ! check_tidy_web; then
        echo "clang-tidy FAILED over the page's own sources"
        return 1
    fi
    local skipped=""
    if [ "$web" = nobrowser ]; then
        skipped="chromium cannot be installed here"
    elif ! web_npm; then
        skipped="puppeteer-core cannot be installed from the npm registry"
    fi
    if [ -n "$skipped" ]; then
        echo "SKIPPED: the page's Chromium tests: $skipped (build-web/ was built)"
        return 0
    fi
    FLYBY_HEADLESS="$here/build/flyby-headless" FLYBY_WEB_DIR="$here/build-web" \
        node --test --test-reporter=tap "$here/web/test/page.test.mjs" \
        "$here/web/test/offline.test.mjs" "$here/web/test/screens.test.mjs" \
        "$here/web/test/shared.test.mjs" "$here/web/test/replays.test.mjs" \
        "$here/web/test/pad.test.mjs" "$here/web/test/controls.test.mjs" \
        "$here/web/test/store.test.mjs" "$here/web/test/gallery.test.mjs"
}
