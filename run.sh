#!/usr/bin/env bash
# Installs what is missing, builds zav and runs it: ./run.sh [options] [script [arguments]]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

"$root/scripts/install-packages.sh"

# Standard input and output belong to the script; the build speaks only when it fails.
if ! log=$(cd "$root" && { [ -f build/release/build.ninja ] || cmake --preset release; } </dev/null 2>&1 &&
    cmake --build --preset release --target zav_host </dev/null 2>&1); then
    echo "$log" >&2
    exit 1
fi
exec "$root/build/release/bin/zav" "$@"
