#!/usr/bin/env bash
# The keyboard in the LV2 face in jalv.gtk3 (embedded through suil), driven from outside with
# xdotool under a window manager, each time in a freshly started jalv: each Right turns the knob
# last clicked, a click on a switch moves the keyboard to no control the user did not pick, Tab
# leaves the clicks working, and jalv keeps its own keys: Ctrl+Q after a click on a knob quits it.
# What changed is read from jalv's dump of the plug-in's messages.
# Exits 77 (skipped) where jalv, jackd, Xvfb or openbox is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
source "$(dirname "$0")/host-session.sh"
source "$(dirname "$0")/jalv-face-session.sh"

# A fresh jalv with the face open, settled.
fresh_jalv() {
  start_jalv "$1"
  find_face
  sleep 1
}

# How often each parameter was set so far, into the file named.
params_now() { grep -A1 'a patch:Set' "$log" | grep -o 'tarnwick:[a-z_0-9]*>' | sort | uniq -c >"$1" || true; }
# The parameters set since the snapshot in the file named, in one line.
changed_since() {
  params_now "$session_dir/now"
  awk 'FILENAME == ARGV[1] { was[$2] = $1; next } $1 != was[$2] { sub(/tarnwick:/, "", $2); sub(/>/, "", $2); print $2 }' \
    "$1" "$session_dir/now" | sort | tr '\n' ' ' | sed 's/ $//'
}
something_changed_since() { [ -n "$(changed_since "$1")" ]; }

# A click at a point of the face (design pixels: the face is at its design size) and, as a
# user's hand follows it, a key soon after.
click_at() {
  xdotool mousemove $((fx + $1)) $((fy + $2)) click 1
  sleep 0.1
}
# Clicks a switch and waits until its parameter has been set.
click_switch() {
  params_now "$session_dir/before"
  click_at "$1" "$2"
  wait_for 10 something_changed_since "$session_dir/before" || fail "the switch at $1,$2 did not switch"
}
# Presses Right and checks what it set: the parameter named, or, with several names given, any
# one of them ("" for nothing).
right_sets() {
  params_now "$session_dir/before"
  xdotool key Right
  if [ "$#" -eq 1 ] && [ -n "$1" ]; then
    wait_for 10 something_changed_since "$session_dir/before" || fail "$step: Right set nothing; expected $1"
  fi
  sleep 0.5
  local set
  set="$(changed_since "$session_dir/before")"
  for allowed in "$@"; do [ "$set" = "$allowed" ] && return 0; done
  fail "$step: Right set '$set'; expected $(printf "'%s' " "$@")"
}

drive="218 249" high_pass="171 341" input="100 183" stage2="335 263" stage3="379 261"

fresh_jalv clicks
step="click Drive" && click_at $drive && right_sets drive
step="click High-pass" && click_at $high_pass && right_sets hpf
step="click Input" && click_at $input && right_sets input
step="click stage 2" && click_switch $stage2 && right_sets input ""
xdotool key Tab
sleep 0.3
step="Tab, click Drive" && click_at $drive && right_sets drive
stop_jalv
echo "each Right turned the knob last clicked; after a click on a switch, the knob clicked before it"

fresh_jalv switch-first
step="click stage 3 first" && click_switch $stage3 && right_sets ""
step="then click Drive" && click_at $drive && right_sets drive
step="click stage 2" && click_switch $stage2 && right_sets drive ""
stop_jalv
echo "a click on a switch gives the keyboard to no control"

# jalv hands the face the keys it does not use itself, and keeps the others: the face must not
# take the X focus from it.
jalv_ended() { ! kill -0 "$jalv_pid" 2>/dev/null; }
fresh_jalv shortcut
step="click Drive" && click_at $drive && right_sets drive
xdotool key ctrl+q
wait_for 10 jalv_ended || fail "Ctrl+Q after a click on Drive and Right did not quit jalv"
stop_jalv
echo "after a click on a knob and Right, Ctrl+Q quits jalv"
