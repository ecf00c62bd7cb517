#!/usr/bin/env bash
# Configures (once) and builds the whole suite into ./build, or with --sanitize into
# ./build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-deps.sh
if [ "${1:-}" = --sanitize ]; then
    dir=build-sanitize
    options=(-DORVAN_SANITIZE=ON -DORVAN_BUILD_BENCH=OFF)
else
    dir=build
    options=()
fi
[ -f "$dir/build.ninja" ] ||
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$dir"
