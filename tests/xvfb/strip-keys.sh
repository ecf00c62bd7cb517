#!/usr/bin/env bash
# A person moves through Guest's images with the keys: the real Orvan-Rivuze on its own X
# display (Xvfb), keys pressed by xdotool while the strip, then the image view, has the
# focus. Each image is one grey level, read back from the view's centre.
#   strip-keys.sh PROGRAM SIMULATOR
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1" "$2"

guest=$image_root/Guest
for level in 1 2 3 4; do
    convert -size 64x48 "xc:rgb($((level * 40)),$((level * 40)),$((level * 40)))" \
        -type TrueColor "BMP3:$guest/Guest$level.bmp"
done
printf '4' >"$guest/Guestset"

start_program_with_guest

# The red of the view's centre (window pixels 621, 307): 40 per image number.
view_level() {
    import -window "$main" -crop 1x1+621+307 +repage -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),.*/\1/p'
}
shows() { [ "$(view_level)" = "$(($1 * 40))" ]; }

wait_for "the newest image" shows 4
click_in "$main_title" 108 96 # the first cell: the strip takes the focus
wait_for "Guest1 after the click" shows 1
# Each key with the image it must show next. Half way the focus goes to "Next Image >"
# (clicked on the last image: nothing else happens), then the view takes it with a click.
for step in Right:2 Next:3 Home:1 End:4 view Left:3 Prior:2 Home:1 Right:2 End:4; do
    if [ "$step" = view ]; then
        click_in "$main_title" 177 585
        click_in "$main_title" 621 307
        continue
    fi
    xdotool key "${step%%:*}"
    wait_for "Guest${step##*:} after ${step%%:*}" shows "${step##*:}"
done
echo "PASS: Left, Right, Page Up, Page Down, Home and End move through the images"
