#!/usr/bin/env bash
# A person takes today's patient from the worklist with the mouse: the real Orvan-Rivuze on
# its own X display, DCMTK's worklist server with one scheduled patient, orvan-sim for the
# image. Nothing is typed. The image then goes to DCMTK's storescp, and the object that
# arrives carries what the worklist said.
#   worklist-pick.sh PROGRAM SIMULATOR DICOM-MODULE ORVAN-DICOM
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1" "$2"
module=$3 tool=$4
cp "$module" "$sandbox/program/"

# The worklist: one patient scheduled today, in UTF-8.
worklist=$sandbox/worklist
mkdir -p "$worklist/WORKLIST"
touch "$worklist/WORKLIST/lockfile"
cat >"$sandbox/entry.dump" <<DUMP
(0008,0005) CS [ISO_IR 192]
(0008,0050) SH [ACC-0815]
(0010,0010) PN [Jäger^Jürgen]
(0010,0020) LO [W4711]
(0010,0030) DA [19700301]
(0010,0040) CS [M]
(0020,000d) UI [1.2.826.0.1.3680043.2.1143.815.1]
(0032,1060) LO [Bitewing left]
(0040,1001) SH [RP815]
(0040,0100) SQ
(fffe,e000) -
(0008,0060) CS [IO]
(0040,0002) DA [$(date +%Y%m%d)]
(0040,0001) AE [ORVAN]
(0040,0003) TM [090000]
(0040,0007) LO [Bitewing left]
(0040,0009) SH [SPS815]
(fffe,e00d) -
(fffe,e0dd) -
DUMP
dump2dcm +te "$sandbox/entry.dump" "$worklist/WORKLIST/entry.wl"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
worklist_port=$(free_port)
wlmscpfs -csk -dfp "$worklist" "$worklist_port" >"$sandbox/wlmscpfs.log" 2>&1 &
worklist_pid=$!
pids+=($worklist_pid)
printf '"WorklistHost"="127.0.0.1"\r\n"WorklistPort"=dword:%08x\r\n"WorklistAETitle"="WORKLIST"\r\n' \
    "$worklist_port" >"$sandbox/worklist.reg"
{
    printf '[HKEY_CURRENT_USER\\Software\\Kestrano\\ORVANIMAGER\\DICOM]\r\n'
    cat "$sandbox/worklist.reg"
    printf '\r\n'
} >>"$ORVAN_REGISTRY_DIR/HKEY_CURRENT_USER.reg"

start_simulator
"${run_program[@]}" >"$sandbox/program.log" 2>&1 &
pids+=($!)
wait_for "the patient list" window_exists "Select the Patient Id...."
sleep 0.5
# Clicks at ($2, $3) of a ($4 x $5) grid laid over the window named $1.
click_at_units() {
    local window
    window=$(window_named "$1")
    [ -n "$window" ] || fail "no window named '$1'"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $((WIDTH * $2 / $4)) $((HEIGHT * $3 / $5)) click 1
}
shot select-patient
# Clicks "From worklist..." in the dialog named $1 (at $2, $3 of its $4 x $5 dialog units)
# until the worklist is up.
open_worklist() {
    window_exists "Worklist" && return 0
    click_at_units "$@"
    sleep 0.5
    window_exists "Worklist"
}
# Below Create: dialog units (166, 126, 58, 14) of 227 x 150.
wait_for "the worklist" open_worklist "Select the Patient Id...." 195 133 227 150
main_title="Orvan - Rivuze   -  Patient ID : W4711"
# The first row of the list, under the filter and the header, double-clicked until the
# patient opens: the answers come in while the dialog is already up.
pick_first_row() {
    window_exists "$main_title" && return 0
    local window
    window=$(window_named "Worklist")
    [ -n "$window" ] && xdotool mousemove --window "$window" 120 82 click --repeat 2 --delay 80 1
    sleep 0.5
    window_exists "$main_title"
}
sleep 0.5
shot worklist
wait_for "the patient opened" pick_first_row
folder=$image_root/W4711
[ -d "$folder" ] || fail "no folder for the worklist's patient"
grep -q "ACC-0815" "$folder/worklist-orders.txt" || fail "the worklist's order was not kept"

# The controller's send key: the image comes into the patient's folder.
sleep 0.5
click_button connect
wait_for "the identification" sim_says_at_least identification 1
press_simulator_key sendkey
wait_for "the downloaded image" test -s "$folder/W47111.bmp"
shot downloaded

# The archive gets it with what the worklist said.
archive=$sandbox/archive
mkdir -p "$archive"
archive_port=$(free_port)
storescp -aet STORESCP -od "$archive" "$archive_port" >"$sandbox/storescp.log" 2>&1 &
pids+=($!)
sleep 0.5
"$tool" send --root "$image_root" --patient W4711 --host 127.0.0.1 \
    --port "$archive_port" --aet STORESCP >"$sandbox/send.log" 2>&1 ||
    fail "the send failed: $(cat "$sandbox/send.log")"
object=$(find "$archive" -type f | head -n 1)
[ -n "$object" ] || fail "nothing arrived at the archive"
dump=$(dcmdump +U8 "$object")
for expected in "Jäger^Jürgen" "19700301" "ACC-0815" "1.2.826.0.1.3680043.2.1143.815.1" \
    "RP815" "SPS815"; do
    grep -qF "[$expected]" <<<"$dump" || fail "the object lacks $expected:\n$dump"
done

# New Patient's "From worklist..." while the server is stalled: Stop ends the wait, and once
# the server answers again Refresh lists the patient, who opens though the folder exists.
kill -STOP "$worklist_pid"
click_in "$main_title" 69 648 # New
wait_for "the New Patient dialog" window_exists "New Patient ID"
sleep 0.5
# Below Create and Cancel: dialog units (56, 58, 114, 14) of 225 x 80.
wait_for "the worklist from New" open_worklist "New Patient ID" 113 65 225 80
sleep 0.5
# Stop and Refresh, left of Cancel at the dialog's bottom right.
press_in_corner() {
    local window
    window=$(window_named "Worklist")
    [ -n "$window" ] || fail "the worklist is gone"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $((WIDTH - $1)) $((HEIGHT - 21)) click 1
}
press_in_corner 138 # Stop
shot worklist-stopped
kill -CONT "$worklist_pid"
sleep 0.3
press_in_corner 223 # Refresh: taken only once the stopped query no longer runs
worklist_gone() { window_gone "Worklist" && window_gone "New Patient ID"; }
pick_again() {
    worklist_gone && return 0
    local window
    window=$(window_named "Worklist")
    [ -n "$window" ] && xdotool mousemove --window "$window" 120 82 click --repeat 2 --delay 80 1
    sleep 0.5
    worklist_gone
}
wait_for "the patient taken again" pick_again
window_exists "$main_title" || fail "the worklist's patient is not shown after New"
[ "$(ls "$folder" | grep -c '\.bmp$')" = 1 ] || fail "the patient's image is not there"
echo "PASS: today's patient taken from the worklist with the mouse, through Select and New, Stop ending a stalled query; the image reached the archive with the worklist's name, birth date, accession number and study"
