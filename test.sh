#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests: ./test.sh [preset [arguments of ctest]]
set -euo pipefail
cd "$(dirname "$0")"
preset=${1:-release}

scripts/install-packages.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "${@:2}"
