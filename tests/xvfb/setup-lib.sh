# Sourced by the Xvfb scripts that run the real setup from a copy of the built package: a
# sandbox for everything setup writes, an X server of its own, the whole script bounded by
# `timeout`, and helpers to find windows, click in them and wait for setup to end.
#   source setup-lib.sh "$@"    (the script's own arguments, PACKAGE_DIR first)
# The script runs twice: first to make the sandbox and the display, then again inside them
# with "--inside" in place of PACKAGE_DIR, so its further arguments keep their places.
# Setup runs as the user a person is: as root, as nobody, who owns the sandbox.

if [[ "${1:-}" != --inside ]]; then
    package=$(cd "$1" && pwd)
    sandbox=$(mktemp -d "${TMPDIR:-/tmp}/setup-xvfb.XXXXXX")
    [[ "$sandbox" == */setup-xvfb.* ]] || exit 1
    xvfb_pid=
    trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf -- "$sandbox"' EXIT
    for d in home config data tmp registry runtime package opt; do mkdir -p "$sandbox/$d"; done
    chmod 700 "$sandbox/runtime"
    cp -a "$package/." "$sandbox/package/"
    if ((EUID == 0)); then
        chown -R nobody:nogroup "$sandbox"
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -w "$sandbox/home" ||
            { echo "FAIL: nobody cannot reach $sandbox; set TMPDIR elsewhere" >&2; exit 1; }
    fi
    # An X server of our own: it picks a free display and names it once it is ready. -ac lets
    # setup's user in. -noreset: by default the server resets whenever its last client
    # leaves, as each xdotool poll does, and turns away a program that connects meanwhile.
    Xvfb -displayfd 3 -noreset -ac -screen 0 1280x1024x24 -nolisten tcp 3>"$sandbox/display" \
        2>"$sandbox/xvfb.log" &
    xvfb_pid=$!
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
    timeout 150 "$0" --inside "${@:2}" || status=$?
    exit "$status"
fi

export QT_QPA_PLATFORM=xcb
log="$SANDBOX/tmp/setup.log"
as_user=()
((EUID != 0)) || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

fail() {
    echo "FAIL: $*" >&2
    [[ -f "$log" ]] && sed 's/^/setup: /' "$log" >&2
    exit 1
}

# The id of a visible window whose title matches the regular expression $1, waiting up to
# $2 seconds; none if $3 is "maybe", else a failure. Assign it (id=$(...)), so that a failure
# ends the script.
window_like() {
    local tries=$(($2 * 10)) id
    while ((tries-- > 0)); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        kill -0 "$setup_pid" 2>/dev/null || fail "setup ended before a window \"$1\" appeared"
        sleep 0.1
    done
    [[ "${3:-}" == maybe ]] || fail "no window \"$1\""
}

# The same for the window titled exactly $1.
window() {
    window_like "^$(printf '%s' "$1" | sed 's/[][().*^$]/\\&/g')\$" "${@:2}"
}

# Clicks at a point given in the window's own pixels.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}

# Presses the keys $2... in the window $1.
keys() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" key "$@"
    sleep 0.3
}

shot() {
    [[ -n "${SETUP_SCREENSHOTS:-}" ]] || return 0
    sleep 0.5
    import -window root "$SETUP_SCREENSHOTS/$1.png"
}

# Starts setup from the sandbox's package folder with the arguments given.
start_setup() {
    "${as_user[@]}" "$SANDBOX/package/setup" "$@" >"$log" 2>&1 &
    setup_pid=$!
    trap 'kill "$setup_pid" 2>/dev/null || true' EXIT
}

# Waits up to 10 s for setup to end and sets `status` to its exit status.
wait_for_setup_end() {
    for _ in $(seq 100); do
        kill -0 "$setup_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$setup_pid" 2>/dev/null && { kill "$setup_pid"; fail "setup did not end"; }
    status=0
    wait "$setup_pid" || status=$?
}
