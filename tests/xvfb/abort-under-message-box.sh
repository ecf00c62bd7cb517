#!/usr/bin/env bash
# A person aborts a download while the link's error box is up: the real Orvan-Rivuze on its
# own X display (Xvfb), orvan-sim spoiling one framed line and then going silent, the mouse
# moved and clicked by xdotool.
#   abort-under-message-box.sh PROGRAM SIMULATOR click|Escape|Return|space
# The box runs modally; the progress window's Abort must still take the click (or the key,
# once the progress window has the focus) and end the download while the box stays up. Once
# the box is dismissed the main window takes clicks again: Disconnect and Connect identify
# the controller anew.
set -euo pipefail
press=$3
source "$(dirname "$0")/lib.sh" "$1" "$2"

box="Error..."
popup="Please Wait..."
# Line 5 comes with a wrong check byte; after line 12 the controller stops answering.
start_simulator --bad-check 5 --stall-after 12
start_program_and_connect
start_download
wait_for "the stall" sim_says_at_least "stalled after" 1
wait_for "the error box" window_exists "$box"
wait_for "the progress window" window_exists "$popup"
sleep 0.3
shot abort-under-message-box

if [ "$press" = click ]; then
    click_in "$popup" 260 140
else
    xdotool windowfocus --sync "$(window_named "$popup")" key "$press"
fi
wait_for "the progress window to close" window_gone "$popup"
window_exists "$box" || fail "the error box went away with the progress window"
[ ! -e "$image_root/Guest/Guest2.bmp" ] || fail "the aborted image was saved"

# Each box is answered with Enter (OK) until none is left.
box_closed() { [ "$(window_named "$box")" != "$1" ]; }
for _ in $(seq 10); do
    window=$(window_named "$box")
    [ -n "$window" ] || break
    xdotool windowfocus --sync "$window" key Return
    wait_for "the error box to close" box_closed "$window"
done
window_gone "$box" || fail "the error box keeps coming back"

expect_main_window_usable
echo "PASS: download aborted by $press under the error box, Connect usable afterwards"
