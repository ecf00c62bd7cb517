#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer for SECONDS each (default 60):
#   scripts/fuzz.sh [SECONDS]
# Builds the targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# ./build-fuzz. Each run starts from the target's corpus in tests/fuzz/corpus; new inputs go
# to build-fuzz/corpus/TARGET, a crashing input to build-fuzz/findings/. A finding fails
# the script: fix it and keep the input in the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/ensure-deps.sh
missing=()
for p in clang-14 libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ -f build-fuzz/build.ninja ] ||
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVAN_FUZZ=ON -DORVAN_BUILD_BENCH=OFF
targets=(Dispatcher Bitmap RegistryHive InstallerFiles UninstallLog RichText Avi)
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

# The targets sandbox themselves; this keeps the rest of the run away from the home too.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME=$sandbox TMPDIR=$sandbox QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings
status=0
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    echo "== $target for ${seconds}s"
    build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="build-fuzz/findings/$target-" \
        "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" 2>&1 | tail -n 3 || status=1
done
exit $status
