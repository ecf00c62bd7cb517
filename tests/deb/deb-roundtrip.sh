#!/usr/bin/env bash
# The Debian package from build to removal, as an administrator deploys it: builds it, lets
# lintian judge it, installs it with apt-get, runs the installed Orvan-Rivuze as a user who
# cannot write /opt/orvan (nobody) under Xvfb against orvan-sim, where the controller's send
# key downloads one image into a sandboxed image root, then removes it with apt-get.
#   deb-roundtrip.sh BUILD_DIR
# It installs into the real system, so it runs only as root (CI's own machine); otherwise it
# says so and passes.
set -euo pipefail
if ((EUID != 0)); then
    echo "SKIP: the Debian package round trip installs into the system and needs root"
    exit 0
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
package_installed() { dpkg-query -W -f='${Status}' orvan-suite 2>/dev/null | grep -q 'ok installed'; }
if package_installed || [ -e /opt/orvan ]; then
    echo "FAIL: orvan-suite or /opt/orvan is already here; remove it first" >&2
    exit 1
fi

cmake --build "$build" --target deb orvan-sim >"$build/deb-build.log" 2>&1 ||
    { cat "$build/deb-build.log" >&2; exit 1; }
deb=$(ls -t "$build"/orvan-suite_*_amd64.deb | head -n 1)
lintian --tag-display-limit 0 "$deb" >"$build/lintian.log" 2>&1 || true
cat "$build/lintian.log"
if grep -q '^E:' "$build/lintian.log"; then
    echo "FAIL: lintian reports errors on $deb" >&2
    exit 1
fi

source "$here/../xvfb/lib.sh" /opt/orvan/Orvan-Rivuze "$build/tools/orvan-sim/orvan-sim" \
    --installed
export DEBIAN_FRONTEND=noninteractive
# Whatever happens, the machine is left without the package.
trap 'package_installed && apt-get remove -y -qq orvan-suite >/dev/null; cleanup' EXIT
# apt's own user reads the file, so it lies in a folder open to all.
mkdir -m 755 "$sandbox/deb"
install -m 644 "$deb" "$sandbox/deb/"
apt-get install -y -qq "$sandbox/deb/$(basename "$deb")" >"$sandbox/apt.log" 2>&1 ||
    { cat "$sandbox/apt.log" >&2; fail "apt-get install failed"; }
desktop-file-validate /usr/share/applications/orvan-rivuze.desktop ||
    fail "the installed desktop entry does not validate"
[ -f /usr/share/icons/hicolor/48x48/apps/orvan-rivuze.png ] || fail "no icon in the theme"
# The package's Depends bring every library the program and its DICOM module link.
! ldd /opt/orvan/Orvan-Rivuze /opt/orvan/OrvanDicom.so | grep 'not found' ||
    fail "libraries missing after the installation"
[ -z "$(find /opt/orvan ! -user root -o -perm /022)" ] ||
    fail "files in /opt/orvan that others may change: $(find /opt/orvan ! -user root -o -perm /022)"

start_simulator --model 1
start_program_and_connect
press_simulator_key sendkey
image=$image_root/Guest/Guest1.bmp
saved() { [ "$(stat -c %s "$image" 2>/dev/null)" = 443446 ]; }
wait_for "buffer 0 saved as $image" saved
# The program saves the controller's picture with a black border (30 columns each side, 5
# rows on top, 3 below): headers and the inside must be buffer 0's.
dump=$sandbox/dump/buffer00.bmp inside='[708x568+30+5]'
cmp -n 1078 "$image" "$dump" && compare -metric AE "$image$inside" "$dump$inside" null: 2>/dev/null ||
    fail "$image is not the controller's buffer 0"
[ ! -e /opt/orvan/OrvanImages ] || fail "the program wrote into /opt/orvan"

apt-get remove -y -qq orvan-suite >"$sandbox/apt.log" 2>&1 ||
    { cat "$sandbox/apt.log" >&2; fail "apt-get remove failed"; }
package_installed && fail "orvan-suite is still installed"
[ ! -e /opt/orvan ] || fail "left under /opt/orvan: $(find /opt/orvan)"
[ ! -e /usr/share/applications/orvan-rivuze.desktop ] || fail "the desktop entry is left"
echo "PASS: built, lintian-clean, installed, downloaded an image as nobody, removed"
