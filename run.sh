#!/usr/bin/env bash
# Builds the suite, starts the controller simulator on loopback and Orvan-Rivuze beside it.
# Extra arguments go to the simulator (e.g. --code 0x11 --model 64); see
# build/tools/orvan-sim/orvan-sim --help.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh

sim_dir=$PWD/build/run-sim
mkdir -p "$sim_dir/uploads"
# The simulator reads its commands (sendkey, picture, dump, quit) from this pipe; run.sh
# holds it open so that each `echo ... >` of the user is read as one more command.
rm -f "$sim_dir/control" && mkfifo "$sim_dir/control"
exec 3<>"$sim_dir/control"
build/tools/orvan-sim/orvan-sim --port 0 --upload-dir "$sim_dir/uploads" "$@" \
    >"$sim_dir/sim.out" 2>"$sim_dir/sim.log" <"$sim_dir/control" &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null' EXIT

port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^orvan-sim listening on [0-9.]*:\([0-9]*\)$/\1/p' "$sim_dir/sim.out")
    [ -n "$port" ] && break
    kill -0 $sim_pid 2>/dev/null || { cat "$sim_dir/sim.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$port" ] || { echo "orvan-sim did not start" >&2; exit 1; }

cat <<MSG
The controller simulator is listening on 127.0.0.1 (port $port).
In Orvan-Rivuze press Connect and enter the address 127.0.0.1.
Press the controller's keys with: echo sendkey > $sim_dir/control   (or: picture)
Uploaded pictures land in $sim_dir/uploads; the simulator's log is $sim_dir/sim.log.
MSG
ORVAN_DEVICE_PORT=$port build/imager/Orvan-Rivuze
