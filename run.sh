#!/usr/bin/env bash
# Builds the suite and starts Orvan-Rivuze.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
exec build/imager/Orvan-Rivuze "$@"
