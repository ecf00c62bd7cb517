#!/usr/bin/env bash
# The fault soak at length: scripts/soak.sh [TRANSFERS] [SEED] (default 2000, a fixed seed).
# Runs the real window offscreen against orvan-sim, as the normal suite does with a few.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen ORVAN_SOAK_COUNT=${1:-2000}
[ -z "${2:-}" ] || export ORVAN_SOAK_SEED=$2
exec build/tests/test_e2e --gtest_filter='SoakSim.*'
