#!/usr/bin/env bash
# Configures (once) and builds the whole suite into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
