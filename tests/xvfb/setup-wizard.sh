#!/usr/bin/env bash
# The real setup, started from a copy of the built package folder on an X server of its own
# (Xvfb), is taken through its screens with the mouse by xdotool: the consent check box,
# Install, Browse and OK in the folder picker, Next >> and the success message. Enter on the
# focused Install button does nothing. The proposed folder, ~/.local/opt, does not exist yet;
# the picker starts there all the same, and the program must end up installed in it. With
# SETUP_SCREENSHOTS=DIR the first screen, the destination screen, the folder picker and the
# billboard are also saved there as PNG files (by ImageMagick's import).
#
# Usage: setup-wizard.sh PACKAGE_DIR
set -euo pipefail
source "$(dirname "$0")/setup-lib.sh" "$@"

if [[ -n "${SETUP_SCREENSHOTS:-}" ]]; then
    # A folder entry of eight files keeps the progress window up for a few seconds (the
    # engine pauses 500 ms between them), long enough to be in the billboard's picture.
    mkdir -p "$SANDBOX/package/Samples"
    for i in 1 2 3 4 5 6 7 8; do echo "sample $i" >"$SANDBOX/package/Samples/sample$i.txt"; done
    sed -i '3s/^\([0-9]*\) 0/\1 1/' "$SANDBOX/package/setup.cfg"
    printf 'Samples\n' >>"$SANDBOX/package/setup.cfg"
fi
start_setup

# Preparing takes 3 s; then the first screen. Dialog units: 1.5 x 1.625 px.
first=$(window "Installing OrvanImager" 20)
shot setup-first-screen
click "$first" 30 278   # "Yes, I want to install the software." (10, 166)
keys "$first" Tab Return # the focus moves from the check box to Install
[[ -z "$(window "Installing OrvanImager ( Select the directory. ) " 1 maybe)" ]] ||
    fail "Enter on the focused Install button went on to the destination screen"
click "$first" 337 330  # Install (200, 196, 50, 14)

destination=$(window "Installing OrvanImager ( Select the directory. ) " 20)
shot setup-destination
click "$destination" 358 167  # Browse (222, 95, 50, 16)
picker=$(window "Set Directory" 10)
shot setup-folder-picker
keys "$picker" Return         # OK, the default button
click "$destination" 292 240  # Next >> (170, 140, 50, 16)
shot setup-billboard

done_box=$(window "OrvanImager installed successfully.." 60)
keys "$done_box" Return
wait_for_setup_end
((status == 0)) || fail "setup ended with status $status"

folder="$HOME/.local/opt/OrvanImager"
for f in Orvan-Rivuze.exe OrvanDicom.so readme.txt Uninstall.exe uninstall.log; do
    [[ -f "$folder/$f" ]] || fail "$folder/$f was not installed"
done
grep -q '^OrvanImager' "$folder/uninstall.log" || fail "uninstall.log does not name the product"
echo "installed through the wizard: $(ls "$folder" | tr '\n' ' ')"
