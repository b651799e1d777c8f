# Sourced by the host checks: a private JACK server and a private X display with a window
# manager, each started on demand and stopped when the check exits, however it exits.

session_pids=()
session_dir="$(mktemp -d)"
stop_session() {
  local pid
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid="${session_pids[i]}"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$session_dir"
}
trap stop_session EXIT

# Polls a command every 50 ms until it succeeds or the seconds run out.
wait_for() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# Polls a command every 50 ms until it has succeeded with the same output for half a second, or
# the seconds run out: a window that follows another has settled, not only passed through.
wait_steady() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds)) now last="" same=0
  while :; do
    if now="$("$@" 2>/dev/null)" && [ "$now" = "$last" ]; then
      same=$((same + 1))
      if ((same >= 10)); then return 0; fi
    else
      same=0
      last="${now:-}"
    fi
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# The first shown window that xdotool finds by the arguments given and that the window manager
# manages (it has WM_STATE), within the seconds given: a program's windows inside its own, such
# as a plug-in's face, match the same search and may be listed first. xdotool ends with BadWindow
# when a window it has listed is gone before it asks about it, as windows come and go while a
# program starts: it is asked again until it answers.
find_window() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds)) window
  while :; do
    for window in $(xdotool search --onlyvisible "$@" 2>/dev/null); do
      xprop -id "$window" WM_STATE 2>/dev/null | grep -q "window state:" && { echo "$window"; return 0; }
    done
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# jackd with the dummy back-end under a name of its own, so that no other JACK user is touched.
# Its clients' sockets are named for the clients alone: a check that calls this is added with
# tarnwick_add_jack_check, which runs such checks one at a time.
start_jack() {
  command -v jackd >/dev/null || { echo "jackd is not installed"; exit 77; }
  export JACK_DEFAULT_SERVER="tarnwick-check-$$"
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$session_dir/jackd.log" 2>&1 &
  session_pids+=($!)
  jack_wait -w -t 15 >/dev/null 2>&1 || { echo "jackd did not start:"; cat "$session_dir/jackd.log"; exit 1; }
}

# A display of our own with openbox managing its windows: the window manager must not touch the
# windows of other tests on a shared display. Call first thing (use_own_display "$@"): the server
# is one no other check can take or reach (tests/support/x-display.sh), and it ends with the check.
use_own_display() {
  local tool
  for tool in Xvfb xauth xdpyinfo openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
  done
  source "$(dirname "${BASH_SOURCE[0]}")/../support/x-display.sh"
  start_own_display "$session_dir" 2000x1800x24 || exit 1
  session_pids+=("$own_display_pid")
  start_openbox "$session_dir" || exit 1
  session_pids+=("$openbox_pid")
}
