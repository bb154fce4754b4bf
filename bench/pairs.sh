#!/usr/bin/env bash
# Times two commands as whole processes in pairs, taking turns at going
# first, and prints each side's median wall time, the median of the pairs'
# ratios (A over B) with the least and greatest, and the median of the
# pairs' differences (A less B): a drift in the machine's speed falls on
# both halves of a pair alike. Pin it to processors
# of their own (taskset -c N bench/pairs.sh ...) on a machine otherwise quiet.
#
#   bench/pairs.sh [-n PAIRS] 'COMMAND A' 'COMMAND B'
set -euo pipefail
pairs=7
if [ "${1:-}" = -n ]; then
    pairs=$2
    shift 2
fi
[ $# = 2 ] || { echo "usage: $0 [-n PAIRS] 'COMMAND A' 'COMMAND B'" >&2; exit 2; }
[ "$pairs" -ge 5 ] || { echo "$0: at least 5 pairs" >&2; exit 2; }

seconds() { # the wall time of one run of the command in $1, its output dropped
    local start end
    start=$(date +%s.%N)
    bash -c "$1" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /processor: /'
echo "clock source: $(cat /sys/devices/system/clocksource/clocksource0/current_clocksource 2>/dev/null || echo ?)"
seconds "$1" >/dev/null # one of each first, uncounted
seconds "$2" >/dev/null
as=() bs=() ratios=() differences=()
for ((i = 0; i < pairs; ++i)); do
    if ((i % 2 == 0)); then
        a=$(seconds "$1")
        b=$(seconds "$2")
    else
        b=$(seconds "$2")
        a=$(seconds "$1")
    fi
    as+=("$a") bs+=("$b") ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f\n", a / b }')")
    differences+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f\n", a - b }')")
done
printf 'A: median %.3f s\nB: median %.3f s\n' "$(printf '%s\n' "${as[@]}" | median)" \
    "$(printf '%s\n' "${bs[@]}" | median)"
printf 'A/B: median %.3f (%.3f-%.3f over %d pairs)\n' "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)" "$pairs"
printf 'A-B: median %.4f s\n' "$(printf '%s\n' "${differences[@]}" | median)"
