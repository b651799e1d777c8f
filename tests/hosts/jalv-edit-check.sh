#!/usr/bin/env bash
# An edit in the LV2 face tells jalv.gtk3 that its project changed: a click on a knob and Right
# bring one state:StateChanged into jalv's dump of the plug-in's messages; starting jalv, with
# every value told, and the click alone (it turns nothing) bring none.
# Exits 77 (skipped) where jalv, jackd, xdotool, Xvfb or openbox is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
source "$(dirname "$0")/host-session.sh"
source "$(dirname "$0")/jalv-face-session.sh"
state_changes() { grep -c 'StateChanged' "$log" || true; }
drive_sets() { grep -A1 'a patch:Set' "$log" | grep -c 'tarnwick:drive>' || true; }

start_jalv edit
find_face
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
