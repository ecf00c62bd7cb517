# Sourced by the Xvfb scripts that run the real Orvan-Rivuze against orvan-sim: a sandbox
# for everything they start, an X display of their own, bounded waits and xdotool clicks.
#   source lib.sh PROGRAM SIMULATOR [--installed]
# The program runs from a copy in the sandbox, its image root beside it with one image of
# Guest's. With --installed it runs where it is, as nobody when root (a user who cannot write
# the program's folder), and makes its image root in the sandboxed data folder.
program=$1 simulator=$2 installed=${3:-}

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/orvan-xvfb.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$sandbox"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- simulator log" >&2
    cat "$sandbox/sim.log" >&2 || true
    echo "--- program log" >&2
    cat "$sandbox/program.log" >&2 || true
    exit 1
}
# Polls `condition` every 0.1 s for at most 15 s.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 150); do
        "$@" && return 0
        sleep 0.1
    done
    fail "waited in vain for $what"
}
sim_said() { grep -c -- "$1" "$sandbox/sim.log" 2>/dev/null || true; }
sim_says_at_least() { [ "$(sim_said "$1")" -ge "$2" ]; }
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true; }
window_exists() { [ -n "$(window_named "$1")" ]; }
window_gone() { ! window_exists "$1"; }
# Clicks at (x, y) pixels inside the window named $1.
click_in() {
    local window
    window=$(window_named "$1")
    [ -n "$window" ] || fail "no window named '$1'"
    xdotool mousemove --window "$window" "$2" "$3" click 1
}
# The main window's buttons, at the centres of their dialog-unit rectangles.
main_title="Orvan - Rivuze   -  Patient ID : Guest"
click_button() {
    case $1 in
    connect) click_in "$main_title" 429 648 ;;
    disconnect) click_in "$main_title" 498 648 ;;
    download) click_in "$main_title" 567 648 ;;
    to-orvan) click_in "$main_title" 631 648 ;;
    esac
}
# With XVFB_SCREENSHOTS=DIR, saves the whole screen there as $1.png.
shot() {
    [ -n "${XVFB_SCREENSHOTS:-}" ] || return 0
    import -window root "$XVFB_SCREENSHOTS/$1.png"
}

export HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data
export TMPDIR=$sandbox/tmp ORVAN_REGISTRY_DIR=$sandbox/registry QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$sandbox/runtime
# No session bus: without one Qt would start dbus-launch from a forked child, and under
# AddressSanitizer such a child has been left spinning after the test.
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" "$ORVAN_REGISTRY_DIR" \
    "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrano\\ORVANIMAGER\\Settings]\r\n"IPAddress"="127.0.0.1"\r\n\r\n' \
    >"$ORVAN_REGISTRY_DIR/HKEY_CURRENT_USER.reg"
# The simulator's buffer 0, as a download of it is saved.
printf 'dump %s\nquit\n' "$sandbox/dump" | "$simulator" --port 0 --model 1 >/dev/null 2>&1
if [ "$installed" = --installed ]; then
    image_root=$XDG_DATA_HOME/orvan/OrvanImages
    as_user=()
    if ((EUID == 0)); then
        chown -R nobody:nogroup "$sandbox"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        "${as_user[@]}" test -w "$HOME" || fail "nobody cannot reach $sandbox; set TMPDIR elsewhere"
    fi
    run_program=("${as_user[@]}" "$program")
else
    # The image root lies beside the program, so the program runs from the sandbox.
    image_root=$sandbox/program/OrvanImages
    mkdir -p "$image_root/Guest"
    cp "$program" "$sandbox/program/Orvan-Rivuze"
    run_program=("$sandbox/program/Orvan-Rivuze")
    # One image of Guest's, so that TO Orvan has a picture to send.
    cp "$sandbox/dump/buffer00.bmp" "$image_root/Guest/Guest1.bmp"
    printf '1' >"$image_root/Guest/Guestset"
fi

exec 3>"$sandbox/display"
# -noreset: by default the server resets whenever its last client leaves, as each xdotool
# poll does, and turns away a program that connects during the reset. -ac lets the
# program's user in when that is nobody.
Xvfb -displayfd 3 -noreset -ac -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
pids+=($!)
exec 3>&-
wait_for "the X display" test -s "$sandbox/display"
export DISPLAY=:$(cat "$sandbox/display")

# Starts orvan-sim on a port the kernel picks, with the given fault options. It reads its
# commands from a pipe that this shell holds open: press_simulator_key sendkey|picture.
start_simulator() {
    mkfifo "$sandbox/control"
    exec 4<>"$sandbox/control"
    "$simulator" --port 0 "$@" <"$sandbox/control" >"$sandbox/sim.out" 2>"$sandbox/sim.log" &
    pids+=($!)
    wait_for "the simulator" grep -qs "listening on" "$sandbox/sim.out"
    ORVAN_DEVICE_PORT=$(sed -n 's/^orvan-sim listening on [0-9.]*:\([0-9]*\)$/\1/p' "$sandbox/sim.out")
    export ORVAN_DEVICE_PORT
}

press_simulator_key() { echo "$1" >"$sandbox/control"; }

# Starts the program and chooses Guest; `main` is then its window.
start_program_with_guest() {
    "${run_program[@]}" >"$sandbox/program.log" 2>&1 &
    pids+=($!)
    wait_for "the patient list" window_exists "Select the Patient Id...."
    sleep 0.3
    xdotool key Return # the dialog has the focus; Select is its default button
    wait_for "Guest's images" window_gone "Loading Thumbs..."
    sleep 0.3
    main=$(window_named "$main_title")
}

# Starts the program, chooses Guest and connects to the simulator.
start_program_and_connect() {
    start_program_with_guest
    click_button connect
    wait_for "the identification" sim_says_at_least identification 1
}

# Downloads buffer 0 through the Download dialog.
start_download() {
    click_button download
    wait_for "the Download dialog" window_exists "Download........"
    sleep 0.3
    xdotool key Return # buffer 0
}

# The main window takes clicks again: a new connection identifies the controller anew.
expect_main_window_usable() {
    sleep 0.6
    click_button disconnect
    wait_for "the disconnection" sim_says_at_least "client disconnected" 1
    sleep 0.3
    click_button connect
    wait_for "a second identification" sim_says_at_least identification 2
}
