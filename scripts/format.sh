#!/usr/bin/env bash
# Formats the C and C++ sources in place; with --check it only reports what is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
[ "${1:-}" = --check ] && mode=(--dry-run --Werror)
git ls-files -z -co --exclude-standard '*.c' '*.h' '*.cpp' '*.hpp' |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    xargs -0 -P "$(nproc)" -n 20 clang-format "${mode[@]}"
