#!/usr/bin/env bash
# The screensaver's share of one core and its memory over time, on a private
# Xvfb of the size given (default 1920x1080), drawing on the whole root
# window as under the XScreenSaver daemon.
#   taskset -c N bench/savercpu.sh SAVER [RUNS [SECONDS [SIZE [OPTION...]]]]
# prints each run's processor time over its wall time, then their median;
#   bench/savercpu.sh --memory SAVER [SECONDS [SIZE [OPTION...]]]
# prints its resident memory every tenth of the time instead.
set -euo pipefail
memory=no
if [ "${1:-}" = --memory ]; then
    memory=yes
    shift
fi
saver=${1:?usage: bench/savercpu.sh [--memory] SAVER [RUNS] [SECONDS] [SIZE] [OPTION...]}
shift
if [ $memory = yes ]; then
    runs=1
else
    runs=${1:-5}
    shift || true
fi
seconds=${1:-20}
shift || true
size=${1:-1920x1080}
shift || true
fd=9
exec 9<> <(:)
Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -u $fd number
export DISPLAY=:$number
ticks=$(getconf CLK_TCK)
echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), pinned to $(taskset -pc $$ | sed 's/.*: //'), Xvfb $size"
# The processor time of pid in seconds: user and system, from /proc.
cputime() {
    awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"
}
shares=()
for ((run = 0; run < runs; ++run)); do
    "$saver" --root "$@" &
    pid=$!
    start=$(date +%s.%N)
    if [ $memory = yes ]; then
        for ((i = 1; i <= 10; ++i)); do
            sleep "$(echo "$seconds / 10" | bc -l)"
            echo "$(echo "$(date +%s.%N) - $start" | bc -l | xargs printf '%.0f') s: $(grep VmRSS /proc/$pid/status | awk '{print $2, $3}')"
        done
    else
        sleep "$seconds"
    fi
    cpu=$(cputime $pid)
    wall=$(echo "$(date +%s.%N) - $start" | bc -l)
    kill -TERM $pid
    wait $pid
    share=$(echo "100 * $cpu / $wall" | bc -l)
    shares+=("$share")
    [ $memory = yes ] || printf 'run %d: %.2f %% of a core (%.2f s over %.1f s)\n' $((run + 1)) "$share" "$cpu" "$wall"
done
if [ $memory = no ]; then
    printf '%s\n' "${shares[@]}" | sort -g | awk '{ a[NR] = $1 } END { printf "median %.2f %% of a core (least %.2f, most %.2f)\n", a[int((NR + 1) / 2)], a[1], a[NR] }'
fi
