#!/usr/bin/env bash
# Runs one fuzzer of tests/fuzz under AFL++: scripts/fuzz.sh NAME [SECONDS [INSTANCE]]
# Instances with different names share what they find. Crashes land in build/fuzz/runs/NAME/*/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1 seconds=${2:-1800} instance=${3:-first}
runs=$PWD/build/fuzz/runs/$name

# Only fuzzing needs AFL++ and Clang's run time for the sanitizers, which Clang merely recommends.
scripts/install-packages.sh afl++ libclang-rt-14-dev

export AFL_QUIET=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$name"

mkdir -p "$runs.seeds" "$runs.scratch"
cp "tests/fuzz/findings/$name"/* "$runs.seeds"
options=()
if [ "$name" = script ]; then
    # The script tests without their comments, in pieces small enough to mutate well.
    find tests/scripts -type f -name '*.zav' -exec sed 's| *// .*||' {} + |
        awk -v RS= -v to="$runs.seeds" '{ file = to "/" NR; print > file; close(file) }'
    { grep -ohE '\{"[^" ]+",' -r classes engine interpreter/globals | tr -d '{,'
      grep -ohE '\b[A-Z][A-Za-z]+\.new\b' -r tests/scripts | sed 's/.*/"&("/'; } | sort -u >"$runs.words"
    options=(-x "$runs.words" -G 4000)
fi

export AFL_NO_UI=1 AFL_AUTORESUME=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_FAST_CAL=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=1100:malloc_context_size=0
exec afl-fuzz -i "$runs.seeds" -o "$runs" -S "$instance" -V "$seconds" -t 1000+ "${options[@]}" \
    -- "build/fuzz/tests/bin/fuzz_$name" "$runs.scratch" @@
