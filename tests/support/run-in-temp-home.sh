#!/bin/sh
# Runs one test program in fresh HOME and XDG folders that are removed afterwards.
set -u
top=$(mktemp -d "${TMPDIR:-/tmp}/skelvor-test.XXXXXX") || exit 1
mkdir -p "$top/home" "$top/config" "$top/data" "$top/cache" "$top/runtime" "$top/tmp"
chmod 0700 "$top/runtime" "$top/tmp"
HOME="$top/home" XDG_CONFIG_HOME="$top/config" XDG_DATA_HOME="$top/data" \
XDG_CACHE_HOME="$top/cache" XDG_RUNTIME_DIR="$top/runtime" TMPDIR="$top/tmp" \
    "$@"
rc=$?
rm -rf "$top"
exit $rc
