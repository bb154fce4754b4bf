# The web page: its packages, its build into build-web/ with emscripten, and
# its tests in Debian's chromium. Sourced by web.sh and test.sh, which set
# $here and source scripts/packages.sh first.

# Debian's emscripten runs its tools under node and needs Debian's acorn.
web_build_packages="emscripten node-acorn"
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

# puppeteer-core, exactly as web/test/package-lock.json has it; it
# downloads no browser.
web_npm() {
    (cd "$here/web/test" && { [ -d node_modules/puppeteer-core ] ||
        npm ci --no-audit --no-fund --loglevel=error; })
}

# For test.sh: installs what the page needs and builds it in the background,
# beside the native trees; its output goes to build-web.log.
start_web() {
    web_skipped=""
    if ! ensure_packages $web_build_packages || ! ensure_node; then
        web_skipped="emscripten or node cannot be installed here"
        return 0
    fi
    ensure_packages $web_test_packages || web_skipped="chromium cannot be installed here"
    build_web >"$here/build-web.log" 2>&1 &
    web_build_pid=$!
}

# For test.sh, once build/flyby-headless is built: waits for the page's
# build and runs its tests in chromium against flyby-headless.
finish_web() {
    if [ -n "${web_build_pid:-}" ] && ! wait "$web_build_pid"; then
        cat "$here/build-web.log" >&2
        echo "the web build failed (build-web.log)" >&2
        return 1
    fi
    if [ -n "$web_skipped" ]; then
        echo "SKIPPED: the page's Chromium tests: $web_skipped"
        return 0
    fi
    web_npm
    FLYBY_HEADLESS="$here/build/flyby-headless" FLYBY_WEB_DIR="$here/build-web" \
        node --test "$here/web/test/page.test.mjs"
}
