#!/usr/bin/env bash
# A person looks closer at an image: the real Orvan-Rivuze on its own X display (Xvfb),
# the inspect window opened by a double-click on the image view and worked with xdotool,
# its pixels read back with ImageMagick's `import`.
#   inspect.sh PROGRAM SIMULATOR
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1" "$2"

guest=$sandbox/program/OrvanImages/Guest
# Dark on the left, light on the right: a turn shows in the corners.
convert -size 576x768 gradient:white-black -rotate 90 -type Grayscale "BMP3:$guest/Guest1.bmp"
cp -r "$guest" "$sandbox/before"

start_program_with_guest
xdotool mousemove --window "$main" 621 307 click --repeat 2 --delay 80 1
wait_for "the inspect window" window_exists "Guest1.bmp - Inspect"
inspect=$(window_named "Guest1.bmp - Inspect")
xdotool windowmove "$inspect" 0 0
xdotool windowfocus "$inspect"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$inspect")"
cx=$((WIDTH / 2)) cy=$((HEIGHT / 2))

# The grey at window pixel (x, y).
grey() {
    import -window "$inspect" -crop "1x1+$1+$2" +repage -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),.*/\1/p'
}
# Waits until the grey at (x, y) is $3.
reads() { [ "$(grey "$1" "$2")" = "$3" ]; }
press() {
    xdotool key "$1"
    sleep 0.3
}

press 1 # 100 %: the picture's pixel (x, y) is at window pixel (cx - 384 + x, cy - 288 + y)
original=$(grey $((cx - 184)) "$cy")
press i
wait_for "the inverted pixel" reads $((cx - 184)) "$cy" $((255 - original))

# A drag with button $1 from (x, y) by (dx, dy), in steps as a hand moves.
drag() {
    xdotool mousemove --window "$inspect" "$2" "$3" mousedown "$1"
    for step in 1 2 3 4; do
        xdotool mousemove --window "$inspect" $(($2 + $4 * step / 4)) $(($3 + $5 * step / 4))
        sleep 0.05
    done
    xdotool mouseup "$1"
    sleep 0.3
}
span() { echo $(($(grey $((cx + 100)) "$cy") - $(grey $((cx - 100)) "$cy"))); }
kept() { tr -d ' \n' <"$sidecar" | grep -q "$1"; }
sidecar="$guest/.inspect-Guest1%2Ebmp"

# A right drag 100 px to the left narrows the window by 100: more contrast over the same
# run of pixels, and the window kept beside the picture; W gives the full range back.
before=$(span)
drag 3 "$cx" "$cy" -100 0
wait_for "the narrowed window to be kept" kept '"width":156'
after=$(span)
[ "${after#-}" -gt "${before#-}" ] || fail "a narrower window left $before greys over 200 px as $after"
press w
wait_for "the full window" kept '"width":256'

# A wheel step about the centre: a run of screen pixels spans fewer greys.
before=$(span)
xdotool mousemove --window "$inspect" "$cx" "$cy" click 4
sleep 0.5
after=$(span)
[ "${after#-}" -lt "${before#-}" ] || fail "a wheel step left $before greys over 200 px as $after"

# Enlarged past the window, a left drag 100 px to the left brings what was 100 px to the
# right of the centre under it.
press plus
press plus
ahead=$(grey $((cx + 100)) "$cy")
drag 1 "$cx" "$cy" -100 0
near() { local d=$(($1 - $2)); [ "${d#-}" -lt 8 ]; }
near "$(grey "$cx" "$cy")" "$ahead" || fail "panning left by 100 px shows $(grey "$cx" "$cy"), not $ahead"

# Turned right, the picture's left edge is at the top and its right edge at the bottom.
press 0
left=$(grey 40 "$cy") right=$(grey $((WIDTH - 40)) "$cy")
near "$left" "$right" && fail "no gradient across the fitted picture: $left $right"
turned() { near "$(grey "$cx" 20)" "$left" && near "$(grey "$cx" $((HEIGHT - 20)))" "$right"; }
press r
wait_for "the turned picture" turned
press l

# Calibrate a 100-pixel line as 25 mm, then measure a 200-pixel line.
press 1
press c
xdotool mousemove --window "$inspect" $((cx - 50)) "$cy" click 1
xdotool mousemove --window "$inspect" $((cx + 50)) "$cy" click 1
wait_for "the calibration dialog" window_exists Calibrate
sleep 0.3
xdotool key ctrl+a type 25
xdotool key Return
wait_for "the calibration" grep -q '"Calibration 768x576 model "="0.25"' \
    "$ORVAN_REGISTRY_DIR/HKEY_CURRENT_USER.reg"
press m
xdotool mousemove --window "$inspect" $((cx - 100)) $((cy + 100)) click 1
xdotool mousemove --window "$inspect" $((cx + 100)) $((cy + 100)) click 1
measured() { tr -d ' \n' <"$sidecar" | sed -n 's/.*"measurements":\[\[\([^]]*\)\]\].*/\1/p'; }
wait_for "the measurement" test -n "$(measured 2>/dev/null)"
millimetres=$(measured | awk -F, '{ printf "%.1f", sqrt(($3-$1)^2 + ($4-$2)^2) * 0.25 }')
[ "$millimetres" = 50.0 ] || fail "the 200-pixel line measures $millimetres mm ($(measured))"
xdotool mousemove --window "$inspect" 5 5
sleep 0.3
shot inspect-window

# Nothing but the sidecar changed among the patient's files.
for file in "$sandbox/before"/*; do
    cmp "$file" "$guest/$(basename "$file")" || fail "$(basename "$file") changed"
done
press Escape
wait_for "the inspect window to close" window_gone "Guest1.bmp - Inspect"
echo "PASS: invert, window/level and pan drags, wheel zoom, turn, calibration and measurement in the inspect window"
