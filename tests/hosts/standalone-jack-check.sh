#!/usr/bin/env bash
# The standalone app with and without a JACK server, on a display of its own: it shows its face
# with no audio device at all, and plays through JACK when the saved setup asks for JACK.
# Exits 77 (skipped) where jackd, Xvfb, openbox, xdotool or ImageMagick is not installed.
set -euo pipefail
app="$1"
source "$(dirname "$0")/host-session.sh"
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
use_own_display "$@"

app_pid=""
# Starts the app with its settings in a fresh home and waits until its window shows a painted face.
start_app() {
  export HOME="$session_dir/home-$1"
  mkdir -p "$HOME/.config"
  [ -z "${2:-}" ] || printf '%s\n' "$2" >"$HOME/.config/Tarnwick.settings"
  "$app" >"$session_dir/app-$1.log" 2>&1 &
  app_pid=$!
  session_pids+=("$app_pid")
  local window
  window="$(find_window 30 --pid "$app_pid" --name 'Tarnwick')" \
    || { echo "$1: no window"; cat "$session_dir/app-$1.log"; exit 1; }
  # Many colours: the face's art, not an empty window.
  wait_for 20 sh -c "[ \"\$(import -window $window ppm:- | convert - -format %k info:)\" -gt 500 ]" \
    || { echo "$1: the window shows no face"; exit 1; }
  kill -0 "$app_pid" || { echo "$1: the app quit"; cat "$session_dir/app-$1.log"; exit 1; }
}

stop_app() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
}

# No JACK server under this name, and no sound card on a build machine: no device at all.
export JACK_DEFAULT_SERVER="tarnwick-none-$$"
start_app no-device
stop_app
echo "starts and shows its face with no audio device"

start_jack
start_app jack '<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>'
wait_for 20 sh -c 'jack_lsp | grep -q "^Tarnwick:out_1$"' \
  || { echo "the app is no JACK client:"; jack_lsp; cat "$session_dir/app-jack.log"; exit 1; }
echo "plays through JACK: $(jack_lsp | grep '^Tarnwick:' | tr '\n' ' ')"
stop_app
