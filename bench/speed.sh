#!/usr/bin/env bash
# Measures what docs/speed.md reports, on this machine, in one go: every way
# of working the flight step against the x87's, the default against the x87,
# a GIF run and a trace run against the same run with --png or with
# nothing, and (where the page is built and chromium is there) the page
# against the native x87. Every figure is a median of paired whole runs
# (bench/pairs.sh), pinned to one processor; the processor and the
# machine's load before and after are printed with them.
#
#   bench/speed.sh [BUILD [CPU]]     (defaults: build, the last processor)
# FLYBY_BENCH_PAIRS sets the pairs (at least 5; default 7).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cpu=${2:-$(($(nproc) - 1))}
pairs=${FLYBY_BENCH_PAIRS:-7}
headless=$build/flyby-headless
[ -x "$headless" ] || { echo "$0: no $headless (build it first)" >&2; exit 2; }
pin() { taskset -c "$cpu" "$here/bench/pairs.sh" -n "$pairs" "$@"; }
ratio() { sed -n 's/^A\/B: median //p'; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "processor: $(lscpu | sed -n 's/^Model name: *//p') ($(nproc) processors), pinned to $cpu"
echo "clock source: $(cat /sys/devices/system/clocksource/clocksource0/current_clocksource 2>/dev/null || echo ?)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$headless" --version | sed -n 2p
paths=$("$headless" --version | sed -n 's/^flight step: .*(this build and processor: \(.*\))$/\1/p')
base=x87
case " $paths " in *" x87 "*) ;; *) base=${paths%% *} ;; esac

flight() { # PATH PLANETS STEPS
    echo "FLYBY_STEP=$1 $headless --clock 42 --keys steps:$3 -- $2"
}
echo
echo "The flight (whole runs of 3000000 steps; each way's time over the $base's: below 1 is faster):"
for planets in 5 20; do
    for path in $paths; do
        [ "$path" = "$base" ] && continue
        echo "  $planets planets: $path/$base $(pin "$(flight "$path" $planets 3000000)" \
            "$(flight "$base" $planets 3000000)" | ratio)"
    done
    echo "  $planets planets: default ($("$headless" --version | sed -n 's/^flight step: \([a-z0-9]*\).*/\1/p'))/$base" \
        "$(pin "env -u FLYBY_STEP $headless --clock 42 --keys steps:3000000 -- $planets" \
            "$(flight "$base" $planets 3000000)" | ratio)"
done

echo
echo "Outputs (the default step, 5 planets, 3000000 steps):"
run="$headless --clock 1000 --keys steps:3000000"
echo "  --gif over --png: $(pin "$run --gif $work/a.gif -- 5" "$run --png $work/a.png -- 5" | ratio)"
out=$(pin "$run --trace $work/a.trace -- 5" "$run -- 5")
echo "  --trace to a file over none: $(echo "$out" | ratio)," \
    "$(echo "$out" | awk '/^A-B: median/ { printf "%.1f", $3 / 3000000 * 1e9 }') ns a step more"
out=$(pin "$run --trace /dev/null -- 5" "$run -- 5")
echo "  --trace to /dev/null over none: $(echo "$out" | ratio)," \
    "$(echo "$out" | awk '/^A-B: median/ { printf "%.1f", $3 / 3000000 * 1e9 }') ns a step more"

if [ -e "$here/build-web/flyby.wasm" ] && [ -d "$here/web/test/node_modules/puppeteer-core" ] &&
    command -v node >/dev/null; then
    echo
    echo "The page (node web/test/bench.mjs, on two processors, against the native x87):"
    # Two processors: the browser draws in processes of its own.
    (cd "$here/web/test" && FLYBY_STEP=x87 FLYBY_BENCH_PAIRS=$pairs taskset -c "$((cpu - 1)),$cpu" \
        node bench.mjs 3000000 2>&1 | sed 's/^/  /') || echo "  the page could not be timed here"
else
    echo
    echo "The page: not timed (it needs build-web/, node and web/test's puppeteer-core, as" \
        "./test.sh sets them up)"
fi
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
