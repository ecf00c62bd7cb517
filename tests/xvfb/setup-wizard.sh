#!/usr/bin/env bash
# The real setup, started from a copy of the built package folder on an X server of its own
# (Xvfb), is taken through its screens with the mouse by xdotool: the consent check box,
# Install, Next >> and the success message. The program must end up installed in the
# sandbox's base folder. With SETUP_SCREENSHOTS=DIR the first screen, the destination screen
# and the billboard are also saved there as PNG files (by ImageMagick's import).
#
# Usage: setup-wizard.sh PACKAGE_DIR
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    package=$(cd "$1" && pwd)
    sandbox=$(mktemp -d "${TMPDIR:-/tmp}/setup-wizard.XXXXXX")
    [[ "$sandbox" == */setup-wizard.* ]] || exit 1
    for d in home config data tmp registry runtime package opt; do mkdir -p "$sandbox/$d"; done
    chmod 700 "$sandbox/runtime"
    cp -a "$package/." "$sandbox/package/"
    # An X server of our own: it picks a free display and names it once it is ready.
    # -noreset: by default the server resets whenever its last client leaves, as each xdotool
    # poll does, and turns away a program that connects during the reset.
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$sandbox/display" \
        2>"$sandbox/xvfb.log" &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf -- "$sandbox"' EXIT
    for _ in $(seq 100); do
        [[ -s "$sandbox/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$sandbox/xvfb.log" >&2; exit 1; }
        sleep 0.1
    done
    [[ -s "$sandbox/display" ]] || { echo "FAIL: Xvfb named no display" >&2; exit 1; }
    # Everything the installer writes stays in the sandbox.
    export DISPLAY=":$(head -n1 "$sandbox/display")" HOME="$sandbox/home" \
        XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data" TMPDIR="$sandbox/tmp" \
        XDG_RUNTIME_DIR="$sandbox/runtime" ORVAN_REGISTRY_DIR="$sandbox/registry" \
        SANDBOX="$sandbox"
    # No session bus: without one Qt would start dbus-launch from a forked child, and under
    # AddressSanitizer such a child has been left spinning after the test.
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    unset XDG_DESKTOP_DIR XAUTHORITY
    status=0
    timeout 120 "$0" --inside || status=$?
    exit "$status"
fi

export QT_QPA_PLATFORM=xcb
log="$SANDBOX/tmp/setup.log"

fail() {
    echo "FAIL: $*" >&2
    [[ -f "$log" ]] && sed 's/^/setup: /' "$log" >&2
    exit 1
}

# The id of the window titled exactly $1, waiting up to $2 seconds.
window() {
    local title=$1 tries=$(($2 * 10)) id
    while ((tries-- > 0)); do
        id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][().*^$]/\\&/g')\$" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        kill -0 "$setup_pid" 2>/dev/null || fail "setup ended before \"$title\" appeared"
        sleep 0.1
    done
    fail "no window \"$title\""
}

# Clicks at a point given in the window's own pixels.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}

shot() {
    [[ -n "${SETUP_SCREENSHOTS:-}" ]] || return 0
    sleep 0.5
    import -window root "$SETUP_SCREENSHOTS/$1.png"
}

if [[ -n "${SETUP_SCREENSHOTS:-}" ]]; then
    # A folder entry of eight files keeps the progress window up for a few seconds (the
    # engine pauses 500 ms between them), long enough to be in the billboard's picture.
    mkdir -p "$SANDBOX/package/Samples"
    for i in 1 2 3 4 5 6 7 8; do echo "sample $i" >"$SANDBOX/package/Samples/sample$i.txt"; done
    sed -i '3s/^\([0-9]*\) 0/\1 1/' "$SANDBOX/package/setup.cfg"
    printf 'Samples\n' >>"$SANDBOX/package/setup.cfg"
fi
"$SANDBOX/package/setup" --dir "$SANDBOX/opt" >"$log" 2>&1 &
setup_pid=$!
trap 'kill "$setup_pid" 2>/dev/null || true' EXIT

# Preparing takes 3 s; then the first screen. Dialog units: 1.5 x 1.625 px.
first=$(window "Installing OrvanImager" 20)
shot setup-first-screen
click "$first" 30 278   # "Yes, I want to install the software." (10, 166)
click "$first" 337 330  # Install (200, 196, 50, 14)

destination=$(window "Installing OrvanImager ( Select the directory. ) " 20)
shot setup-destination
click "$destination" 292 240  # Next >> (170, 140, 50, 16)
shot setup-billboard

done_box=$(window "OrvanImager installed successfully.." 60)
xdotool windowfocus --sync "$done_box" key Return

for _ in $(seq 100); do
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$setup_pid" 2>/dev/null && { kill "$setup_pid"; fail "setup did not end after the success message"; }
status=0
wait "$setup_pid" || status=$?
((status == 0)) || fail "setup ended with status $status"

folder="$SANDBOX/opt/OrvanImager"
for f in Orvan-Rivuze.exe OrvanDicom.so readme.txt Uninstall.exe uninstall.log; do
    [[ -f "$folder/$f" ]] || fail "$folder/$f was not installed"
done
grep -q '^OrvanImager' "$folder/uninstall.log" || fail "uninstall.log does not name the product"
echo "installed through the wizard: $(ls "$folder" | tr '\n' ' ')"
