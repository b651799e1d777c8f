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

# jackd with the dummy back-end under a name of its own, so that no other JACK user is touched.
start_jack() {
  command -v jackd >/dev/null || { echo "jackd is not installed"; exit 77; }
  export JACK_DEFAULT_SERVER="tarnwick-check-$$"
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$session_dir/jackd.log" 2>&1 &
  session_pids+=($!)
  jack_wait -w -t 15 >/dev/null 2>&1 || { echo "jackd did not start:"; cat "$session_dir/jackd.log"; exit 1; }
}

# A display of our own with openbox managing its windows: the window manager must not touch the
# windows of other tests on a shared display. Call first thing: the check runs itself again
# under xvfb-run on a free display number. Two checks starting together may both pick the same
# number, and one of them then finds no server there: it tries again with the next free one.
use_own_display() {
  command -v xvfb-run >/dev/null && command -v openbox >/dev/null || { echo "xvfb-run or openbox is missing"; exit 77; }
  if [ -z "${TARNWICK_OWN_DISPLAY:-}" ]; then
    local status
    for _ in 1 2 3 4 5; do
      status=0
      env TARNWICK_OWN_DISPLAY=1 xvfb-run -a -s "-screen 0 2000x1800x24 -nolisten tcp" "$0" "$@" || status=$?
      [ "$status" -eq 75 ] || exit "$status"
    done
    echo "found no free display"
    exit 1
  fi
  wait_for 10 xdpyinfo || exit 75
  openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
  session_pids+=($!)
  wait_for 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || { echo "openbox did not start:"; cat "$session_dir/openbox.log"; exit 1; }
}
