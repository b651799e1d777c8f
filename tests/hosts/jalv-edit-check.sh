#!/usr/bin/env bash
# An edit in the LV2 face tells jalv.gtk3 that its project changed: a click on a knob and Right
# bring one state:StateChanged into jalv's dump of the plug-in's messages; starting jalv, with
# every value told, and the click alone (it turns nothing) bring none.
# Exits 77 (skipped) where jalv, jackd, xdotool, Xvfb or openbox is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
source "$(dirname "$0")/host-session.sh"
command -v jalv.gtk3 >/dev/null && command -v xdotool >/dev/null || { echo "jalv.gtk3 or xdotool is missing"; exit 77; }
use_own_display "$@"
start_jack

export HOME="$session_dir" LV2_PATH="$bundles"
log="$session_dir/jalv.log"
fail() {
  echo "$*"
  echo "--- jalv:"
  tail -30 "$log"
  exit 1
}
state_changes() { grep -c 'StateChanged' "$log" || true; }
drive_sets() { grep -A1 'a patch:Set' "$log" | grep -c 'tarnwick:drive>' || true; }

stdbuf -oL -eL jalv.gtk3 --dump "$uri" >"$log" 2>&1 &
jalv_pid=$!
session_pids+=("$jalv_pid")
host="$(find_window 30 --pid "$jalv_pid")" || fail "no jalv window"
wait_for 20 sh -c "[ \"\$(xwininfo -tree -id $host | grep -c '634x840')\" -ge 1 ]" || fail "the face did not open"
face="$(xwininfo -tree -id "$host" | awk '/^ +0x/ { match($0, /^ */); if (RLENGTH > depth) { depth = RLENGTH; id = $1 } } END { print id }')"
read -r fx fy < <(xwininfo -id "$face" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
wait_for 10 grep -q 'tarnwick:gate_thr>' "$log" || fail "jalv was told no values"
sleep 1
[ "$(state_changes)" -eq 0 ] || fail "starting jalv told it of an edit"

xdotool mousemove $((fx + 218)) $((fy + 249)) click 1
sleep 1
[ "$(state_changes)" -eq 0 ] || fail "a click that turned nothing told jalv of an edit"

sets="$(drive_sets)"
xdotool key Right
wait_for 10 sh -c "[ \"\$(grep -A1 'a patch:Set' '$log' | grep -c 'tarnwick:drive>')\" -gt $sets ]" || fail "Right did not turn Drive"
wait_for 10 sh -c "grep -q StateChanged '$log'" || fail "Right turned Drive and jalv was not told of an edit"
sleep 0.5
[ "$(state_changes)" -eq 1 ] || fail "one step told jalv of $(state_changes) edits"
echo "a click and Right told jalv of one edit; starting it and the click alone told none"
