#!/bin/sh
# Runs the application (or tools/shell_shot with its arguments) against the local N2YO server,
# in a temporary home with its own unlocked keyring, so that nothing reaches N2YO or the
# user's own settings and keys.
#
#   tools/n2yo_devserver/run-with-devserver.sh [--build DIR] [--fail NAME,...] [--delay MS]
#                                               [--shot ARGS...]
#
# DIR is the build directory (default build/test). The default grid locator is JO62QM, or
# SKELVOR_DEV_GRID. Without --shot the application starts, on
# the current display or under xvfb-run when there is none.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/test"
fail=""
delay=0
shot=""
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --fail) fail="$2"; shift 2 ;;
    --delay) delay="$2"; shift 2 ;;
    --shot) shift; shot=1; break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

if [ -z "${SKELVOR_DEVSERVER_INNER:-}" ]; then
    home=$(mktemp -d)
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    trap 'rm -rf "$home" "$runtime"' EXIT
    export HOME="$home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        SKELVOR_DEVSERVER_INNER=1
    set -- ${shot:+--shot} "$@"
    [ -n "$fail" ] && set -- --fail "$fail" "$@"
    set -- --delay "$delay" "$@"
    dbus-run-session -- "$0" --build "$build" "$@"
    exit $?
fi

printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true

out="$HOME/devserver.out"
"$build/tools/n2yo_devserver/n2yo_devserver" --delay "$delay" ${fail:+--fail "$fail"} >"$out" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
tries=0
while [ ! -s "$out" ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
url=$(head -n 1 "$out")
[ -n "$url" ] || { echo "the local N2YO server did not start" >&2; exit 1; }
"$build/tools/n2yo_devserver/n2yo_devserver" --configure DEVKEY "$url" "${SKELVOR_DEV_GRID:-JO62QM}"

if [ -n "$shot" ]; then
    cmd="$build/tools/shell_shot/shell_shot"
else
    cmd="$build/skelvor"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    ${SKELVOR_DEVSERVER_WRAP:-} "$cmd" "$@"
else
    xvfb-run -a -s "-screen 0 1280x800x24" ${SKELVOR_DEVSERVER_WRAP:-} "$cmd" "$@"
fi
