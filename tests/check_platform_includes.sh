#!/usr/bin/env bash
# src/platform is the layer beneath the application: it may include itself, Qt and libraries, never
# a header of the application's own folders. Prints every offending line and fails on any.
set -u
src=${1:?usage: check_platform_includes.sh <src folder>}
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\./)*(app|passes|grid_locator|qso)/|^[[:space:]]*#[[:space:]]*include[[:space:]]*"build_config\.h"' \
    "$src/platform" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "src/platform includes application headers:"
    printf '%s\n' "$hits"
    exit 1
fi
echo "src/platform includes no application header"
