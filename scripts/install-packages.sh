#!/usr/bin/env bash
# Installs what packages.txt lists, and the packages named as arguments, that the machine lacks. Silent when
# nothing is missing: scripts/install-packages.sh [PACKAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -vE '^\s*(#|$)' packages.txt; [ $# -eq 0 ] || printf '%s\n' "$@")
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}" | sort) \
    <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "${wanted[@]}" 2>/dev/null |
        sed -n 's/^installed //p' | sort -u))
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")

echo "Installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq >&2 </dev/null
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 </dev/null
