#!/usr/bin/env bash
# A person aborts a stuck transfer: the real Orvan-Rivuze on its own X display (Xvfb),
# orvan-sim stalling mid-transfer, the mouse moved and clicked by xdotool.
#   abort-stuck-transfer.sh PROGRAM SIMULATOR upload|download
# Passes when the click on the progress window's Abort ends the transfer and the main
# window takes clicks again: Disconnect and Connect identify the controller anew.
set -euo pipefail
transfer=$3
source "$(dirname "$0")/lib.sh" "$1" "$2"

case $transfer in
upload) stall=5 ;;      # chunks acknowledged before the controller goes silent
download) stall=300 ;;  # image lines sent before it goes silent
*) fail "unknown transfer '$transfer'" ;;
esac
start_simulator --stall-after "$stall"
start_program_and_connect

if [ "$transfer" = upload ]; then
    click_button to-orvan
    popup="Please Wait.."
else
    start_download
    popup="Please Wait..."
fi
wait_for "the stall" sim_says_at_least "stalled after" 1
wait_for "the progress window" window_exists "$popup"
sleep 0.3
click_in "$popup" 260 140
wait_for "the progress window to close" window_gone "$popup"
if [ "$transfer" = upload ]; then
    wait_for "the upload abort frame" sim_says_at_least "upload abort" 1
else
    [ ! -e "$image_root/Guest/Guest2.bmp" ] || fail "the aborted image was saved"
fi

expect_main_window_usable
echo "PASS: $transfer aborted by a click, Connect usable afterwards"
