#!/usr/bin/env bash
# A person aborts the installation: the real setup from a copy of the built package on an X
# server of its own (Xvfb), taken through its screens by xdotool, and during copying the
# progress window's " Abort " pressed (clicked, or Esc) while the first screen runs modally.
#   setup-abort.sh PACKAGE_DIR click|Escape Yes|No
# Setup asks "Do you want to exit the installation ?". Yes: it rolls back, leaving nothing of
# the product behind and the installer store as it was, and ends with exit status 1. No: it
# goes on and ends "installed successfully". With SETUP_SCREENSHOTS=DIR the question over the
# billboard is saved there as setup-abort-question.png.
set -euo pipefail
source "$(dirname "$0")/setup-lib.sh" "$@"
press=$2 answer=$3

# Copying lasts: 4000 components go before the product's files (each is copied twice, into
# the installation folder and on into the system folder), and their roll-back shows no
# message box each, as a logged file's does.
package=$SANDBOX/package
read -r units folders < <(sed -n 3p "$package/setup.cfg")
{
    sed -n 1,2p "$package/setup.cfg"
    echo "$((units + 4000)) $folders"
    for i in $(seq 4000); do
        echo "component$i.dll"
        : >"$package/component$i.dll"
    done
    sed -n '4,$p' "$package/setup.cfg"
} >"$package/setup.new"
mv "$package/setup.new" "$package/setup.cfg"

# The installer store, once setup has started: a roll-back leaves it as it was.
store() { (cd "$SANDBOX/registry" && find . -type f -exec md5sum {} + | sort); }

xdotool keydown ctrl # held at the start: no Preparing screen
start_setup --dir "$SANDBOX/opt"
first=$(window "Installing OrvanImager" 20)
xdotool keyup ctrl
before=$(store)
click "$first" 30 278  # "Yes, I want to install the software." (10, 166)
click "$first" 337 330 # Install (200, 196, 50, 14)
destination=$(window "Installing OrvanImager ( Select the directory. ) " 20)
click "$destination" 292 240 # Next >> (170, 140, 50, 16)

progress=$(window_like '^Installing\.+  : [0-9]+%$' 20)
if [[ "$press" == click ]]; then
    click "$progress" 338 101 # " Abort "
else
    keys "$progress" Escape
fi
question=$(window "OrvanImager Installation" 10)
shot setup-abort-question
keys "$question" "$([[ "$answer" == Yes ]] && echo y || echo n)"

if [[ "$answer" == Yes ]]; then
    wait_for_setup_end
    ((status == 1)) || fail "setup ended with status $status after Yes"
    [[ -z "$(ls -A "$SANDBOX/opt")" ]] || fail "left behind: $(ls -A "$SANDBOX/opt")"
    [[ -z "$(ls -A "$SANDBOX/data/orvan/system" 2>/dev/null)" ]] || fail "components left behind"
    [[ "$(store)" == "$before" ]] || fail "the installer store changed"
    echo "PASS: Abort ($press), Yes: rolled back, exit status 1"
else
    window_like '^Installing\.+  : [0-9]+%$' 10 >/dev/null # the progress window is back
    done_box=$(window "OrvanImager installed successfully.." 120)
    keys "$done_box" Return
    wait_for_setup_end
    ((status == 0)) || fail "setup ended with status $status after No"
    folder=$SANDBOX/opt/OrvanImager
    [[ -f "$folder/Orvan-Rivuze.exe" && -f "$folder/Uninstall.exe" ]] || fail "not installed"
    echo "PASS: Abort ($press), No: installed"
fi
