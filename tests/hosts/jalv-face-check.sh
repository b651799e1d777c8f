#!/usr/bin/env bash
# The LV2 face in jalv.gtk3 (embedded through suil), driven from outside with xdotool under a
# window manager: it grows and shrinks by its corner with the host's window following it, the
# window manager shrinks it again, GTK has nothing to warn about its size, and after a click the
# keyboard moves through and turns its controls.
# Exits 77 (skipped) where jalv, jackd, Xvfb or openbox is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
source "$(dirname "$0")/host-session.sh"
source "$(dirname "$0")/jalv-face-session.sh"
size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; }
start_jalv face
find_face
[ "$(size "$face")" = "634x840" ] || fail "the face's window is $(size "$face")"

# The face's size, when the host's window fits it.
face_fills_host() {
  local host_size face_size
  host_size="$(xwininfo -id "$host" | awk -v chrome="$chrome" '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h - chrome}')"
  face_size="$(size "$face")"
  [ "$host_size" = "$face_size" ] && echo "$face_size"
}

# Drags the face's bottom-right corner by about (dx, dy): the host may move the face while its
# window follows, so the drag lands only roughly. Waits until the host's window fits the face and
# both have settled, then checks that both moved at least half the way, in the drag's direction.
drag_corner() {
  local dx="$1" dy="$2" x y w h
  read -r x y < <(origin "$face")
  IFS=x read -r w h < <(size "$face")
  x=$((x + w - 3)) y=$((y + h - 3))
  xdotool mousemove "$x" "$y" mousedown 1
  # As a hand drags: each step once the face has taken the one before, or has had its time.
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x + i * dx / 8)) $((y + i * dy / 8))
    wait_for 2 sh -c "[ \"\$(xwininfo -id $face | awk '/Width:/{print \$2}')\" = $((w + i * dx / 8)) ]" || true
  done
  xdotool mouseup 1
  wait_steady 10 face_fills_host \
    || fail "dragged by $dx,$dy: the host's window $(size "$host") does not fit the face $(size "$face")"
  local nw nh
  IFS=x read -r nw nh < <(size "$face")
  (((nw - w) * dx * 2 >= dx * dx && (nh - h) * dy * 2 >= dy * dy)) \
    || fail "dragged by $dx,$dy from ${w}x$h: the face is ${nw}x$nh"
  echo "by the corner: face $(size "$face"), host's window $(size "$host")"
}

IFS=x read -r host_w host_h < <(size "$host")
chrome=$((host_h - 840)) # jalv's menu bar above the face
drag_corner 160 200
drag_corner -100 -120

# The window manager grows the host's window and shrinks it back to the start; the face follows.
for target in "$((host_w + 120))x$((host_h + 90))" "${host_w}x${host_h}"; do
  xdotool windowsize "$host" "${target%x*}" "${target#*x}"
  wait_for 10 sh -c "[ \"\$(xwininfo -id $host | awk '/Width:/{w=\$2} /Height:/{h=\$2} END{print w \"x\" h}')\" = $target ]" \
    || fail "the window manager could not size the host's window to $target: it is $(size "$host")"
  wait_for 10 sh -c "[ \"\$(xwininfo -id $face | awk '/Width:/{w=\$2} /Height:/{h=\$2} END{print w \"x\" h}')\" = $((${target%x*}))x$((${target#*x} - host_h + 840)) ]" \
    || fail "host's window $target: the face is $(size "$face")"
  echo "by the window manager: host's window $(size "$host"), face $(size "$face")"
done

if grep -q "natural size must be" "$log"; then
  fail "GTK warns about the face's size: $(grep -m1 'natural size must be' "$log")"
fi

# The keyboard: a click on the Drive knob gives it the keyboard; Right turns it, Tab leaves it
# and Shift+Tab comes back to it.
drive_changes() { grep -A1 'a patch:Set' "$log" | grep -c 'tarnwick:drive>' || true; }
read -r x y < <(origin "$face")
xdotool mousemove $((x + 218)) $((y + 245)) click 1
before="$(drive_changes)"
xdotool key Right
wait_for 10 sh -c "[ \"\$(grep -A1 'a patch:Set' $log | grep -c 'tarnwick:drive>')\" -gt $before ]" \
  || fail "Right after a click on the Drive knob did not turn it"
xdotool key Tab key shift+Tab
before="$(drive_changes)"
xdotool key Right
wait_for 10 sh -c "[ \"\$(grep -A1 'a patch:Set' $log | grep -c 'tarnwick:drive>')\" -gt $before ]" \
  || fail "Tab and Shift+Tab did not bring the keyboard back to the Drive knob"
echo "the keyboard turns the Drive knob after a click, and Tab moves through the controls"
