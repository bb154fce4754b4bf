# Debian packages that building, playing and testing flyby need.
# Sourced by run.sh and test.sh.
build_packages="cmake g++ make pkg-config libpng-dev libgif-dev console-data gzip"
test_packages="libgtest-dev libbenchmark-dev"
test_packages="$test_packages desktop-file-utils appstream" # the desktop entry and metainfo checks
test_packages="$test_packages clang libclang-rt-14-dev" # the scenario loader's fuzz target
test_packages="$test_packages groff-base mandoc" # the man pages read without a warning
test_packages="$test_packages parallel" # a search split into parts by GNU parallel
# The window: SDL2 builds flyby; an X server of its own, input and screenshot
# tools, a window manager (full screen where one runs) and the X library test it.
window_build_packages="libsdl2-dev librsvg2-bin" # rsvg-convert renders the icons
window_test_packages="xvfb xdotool x11-apps libx11-dev libxtst-dev libxfixes-dev openbox"
# The screensaver's test under the real XScreenSaver daemon.
window_test_packages="$window_test_packages xscreensaver"
# The aarch64 cross build: Debian's cross compiler, qemu-user to run what it
# builds, and the arm64 libraries from Debian multiarch.
cross_packages="g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 libgif-dev:arm64 libgtest-dev:arm64"
# The window in the cross build (FLYBY_WINDOW=ON there), for an arm64 package with flyby in it.
cross_window_packages="libsdl2-dev:arm64 libx11-dev:arm64"
# The Debian packages (scripts/package.sh): cpack's dependency list, lintian, and the checks
# of the desktop files as installed.
package_packages="dpkg-dev lintian desktop-file-utils appstream"
package_packages="$package_packages libxml2-utils" # xmllint: the screensaver's settings file

# Installs whatever of the named packages is missing: as root directly,
# otherwise through sudo; without either, prints the exact command and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "flyby needs these Debian packages: ${missing[*]}" >&2
            echo "Install them as root with:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            return 1
        fi
    fi
    echo "Installing ${missing[*]} ..."
    # One package list update per run serves every later install.
    if [ -z "${apt_updated:-}" ]; then
        apt_waiting $sudo apt-get update -qq || return 1
        apt_updated=yes
    fi
    apt_waiting $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
        >/dev/null
}

# Runs the apt-get or dpkg command line "$@" so that it waits for another package manager
# holding its lock instead of failing: dpkg's lock through apt's own timeout, the package
# lists' lock (which that timeout does not cover) and dpkg's own by trying again.
apt_lock_wait=600 # seconds in all
apt_lock_retry=10 # seconds between tries
apt_waiting() {
    local cmd=() arg tries=0 err
    for arg in "$@"; do
        cmd+=("$arg")
        [ "$arg" = apt-get ] && cmd+=(-o "DPkg::Lock::Timeout=$apt_lock_wait")
    done
    err=$(mktemp /tmp/flyby-apt.XXXXXX)
    until "${cmd[@]}" 2>"$err"; do
        if ! grep -q -e 'Could not get lock' -e 'lock was locked' -e 'unable to acquire' "$err" ||
            [ $((tries += apt_lock_retry)) -gt $apt_lock_wait ]; then
            cat "$err" >&2
            rm -f "$err"
            return 1
        fi
        sleep $apt_lock_retry
    done
    cat "$err" >&2
    rm -f "$err"
}

# Lets dpkg install arm64 packages beside the machine's own (Debian
# multiarch), for the cross build's libraries.
add_arm64_architecture() {
    dpkg --print-foreign-architectures | grep -qx arm64 && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    apt_waiting $sudo dpkg --add-architecture arm64
}

# Configures (once) and builds the tree in $1 with further cmake options.
build_tree() {
    local dir=$1
    shift
    cmake -S "$here" -B "$here/$dir" "$@" >/dev/null && cmake --build "$here/$dir" $(build_jobs)
}

# One pool of job slots for every make started from here on, as many as there are cores:
# GNU make's jobserver, a pipe holding a token for each slot but the one every make has of
# its own, which each make under cmake --build draws from. Trees built side by side then
# share the cores instead of each taking all of them.
share_cores() {
    local fifo slots
    slots=$(nproc)
    fifo=$(mktemp -u /tmp/flyby-jobs.XXXXXX)
    mkfifo -m 600 "$fifo"
    exec {flyby_jobs_fd}<>"$fifo"
    rm -f "$fifo"
    [ "$slots" -gt 1 ] && printf "%$((slots - 1))s" '' | tr ' ' + >&"$flyby_jobs_fd"
    export MAKEFLAGS="-j$slots --jobserver-auth=$flyby_jobs_fd,$flyby_jobs_fd"
}

# The -j option for make or cmake --build: none once share_cores has set up the pool,
# from which make takes its slots; else one job a core.
build_jobs() {
    [ -n "${flyby_jobs_fd:-}" ] || echo "-j$(nproc)"
}

# Runs each line of standard input as a shell command, as many at once as build_jobs
# allows, the output of each kept together; fails when any failed, after running all.
run_each() {
    local mk status=0
    mk=$(mktemp /tmp/flyby-each.XXXXXX)
    awk '{ gsub(/\$/, "$$"); printf "all: c%d\nc%d:\n\t@%s\n", NR, NR, $0 }' >"$mk"
    make -k -s -O -f "$mk" $(build_jobs) all || status=1
    rm -f "$mk"
    return $status
}
