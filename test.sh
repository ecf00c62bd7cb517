#!/usr/bin/env bash
# Builds the suite and runs every test, offscreen and sandboxed.
#   ./test.sh              the normal build in ./build
#   ./test.sh --sanitize   the same tests built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer in ./build-sanitize; any finding fails
# Further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
dir=build
if [ "${1:-}" = --sanitize ]; then
    shift
    dir=build-sanitize
    scripts/build.sh --sanitize
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
    scripts/build.sh
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure --timeout 300 -j2 "$@"
