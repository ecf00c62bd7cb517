#!/usr/bin/env bash
# A person aborts the loading of a USB drive's images: the real Orvan-Rivuze on its own X
# display (Xvfb), a folder served as a removable drive, Abort on the progress window clicked
# by xdotool while the copies run.
#   usb-abort.sh PROGRAM SIMULATOR
# Passes when the click ends the loading early, every copy that was made is whole, and the
# USB dialog takes clicks again (Close ends it).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1" "$2"

drive=$sandbox/drive
mkdir -p "$drive"
total=600
for i in $(seq "$total"); do
    ln "$sandbox/dump/buffer00.bmp" "$drive/IMG$i.BMP"
done
export ORVAN_EXTRA_DRIVES=$drive
size=$(stat -c %s "$sandbox/dump/buffer00.bmp")

start_program_with_guest
click_in "$main_title" 289 648 # USB
wait_for "the USB dialog" window_exists "USB"
wait_for "the progress window" window_exists "Please Wait..."
click_in "Please Wait..." 260 140
wait_for "the progress window to close" window_gone "Please Wait..."
shot usb-aborted

copies=$(find "$TMPDIR" -name '*.BMP' | wc -l)
((copies < total)) || fail "$copies of $total images were loaded; Abort did not end it early"
while read -r copy; do
    [ "$(stat -c %s "$copy")" = "$size" ] || fail "a cut copy was left: $copy"
done < <(find "$TMPDIR" -name '*.BMP')

# The dialog answers again: Close ends it.
usb=$(window_named "USB")
eval "$(xdotool getwindowgeometry --shell "$usb")"
xdotool mousemove --window "$usb" $((WIDTH * 366 / 400)) $((HEIGHT * 253 / 282)) click 1
wait_for "the USB dialog to close" window_gone "USB"
echo "PASS: loading aborted by a click after $copies of $total images, each copy whole; Close usable afterwards"
