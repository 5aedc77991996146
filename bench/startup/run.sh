#!/usr/bin/env bash
# Start-up of the shell against a bare Qt window: time from process start to the first painted
# frame, and peak resident memory, medians of N runs each, under offscreen and under Xvfb.
# usage: bench/startup/run.sh [build dir] [runs]
set -euo pipefail
build=${1:-build/bench}
runs=${2:-15}
shell="$build/bench/startup/startup_shell"
bare="$build/bench/startup/startup_bare"
home=$(mktemp -d "${TMPDIR:-/tmp}/skelvor-bench.XXXXXX"); trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run"

measure() { # prints "ms kb" for one run of $1
    local out start
    start=$(date +%s%N)
    out=$( { /usr/bin/time -f 'peak_kb=%M' "$1" 2>&1; } 2>&1)
    local paint kb
    paint=$(sed -n 's/^first_paint_ns=//p' <<<"$out")
    kb=$(sed -n 's/^peak_kb=//p' <<<"$out")
    echo "$(( (paint - start) / 1000 )) $kb"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

report() { # platform label
    local s_ms=() s_kb=() b_ms=() b_kb=()
    for _ in $(seq "$runs"); do  # alternate, so drift hits both alike
        read -r ms kb < <(measure "$shell"); s_ms+=("$ms"); s_kb+=("$kb")
        read -r ms kb < <(measure "$bare"); b_ms+=("$ms"); b_kb+=("$kb")
    done
    local sm bm sk bk
    sm=$(printf '%s\n' "${s_ms[@]}" | median); bm=$(printf '%s\n' "${b_ms[@]}" | median)
    sk=$(printf '%s\n' "${s_kb[@]}" | median); bk=$(printf '%s\n' "${b_kb[@]}" | median)
    awk -v l="$1" -v sm="$sm" -v bm="$bm" -v sk="$sk" -v bk="$bk" 'BEGIN {
        printf "%-9s first paint: shell %.1f ms, bare %.1f ms, ratio %.2f; peak memory: shell %.1f MB, bare %.1f MB\n",
               l, sm/1000, bm/1000, sm/bm, sk/1024, bk/1024 }'
}

if [ "${3:-}" = "--under-xvfb" ]; then
    QT_QPA_PLATFORM=xcb report xvfb
    exit 0
fi
QT_QPA_PLATFORM=offscreen report offscreen
xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs" --under-xvfb
