#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and run, when missing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libdcmtk-dev dcmtk
          desktop-file-utils xdotool dicom3tools imagemagick dpkg-dev file lintian
          qt6-base-private-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
