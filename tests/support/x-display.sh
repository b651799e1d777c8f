# Sourced by the checks that need an X server of their own (tests/support/own-display and the host
# checks' session): one that no other process can take or reach.
#
# The server picks its own display number (-displayfd): it takes the number's lock before it
# listens and reports the number only once it accepts connections, so two checks starting
# together can never share one, as they could when each looked for a free number first
# (xvfb-run -a). It accepts only clients that hold its cookie, kept in an authority file of its
# own, so no check's client can reach another check's server by mistake. It never resets: a
# server resets when its last client leaves, and cuts off a client that connects meanwhile, as
# the check's first one does right after the probe below.

# Starts the server with its files in the folder given and a screen of that size (WxHxD);
# exports DISPLAY and XAUTHORITY for it and sets own_display_pid. Returns non-zero when the
# server did not start or did not answer within 20 s.
start_own_display() {
  local dir="$1" screen="$2"
  local cookie
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"

  # The server takes every cookie in its file, whatever display the entry names: the number is
  # not known before it starts.
  : >"$dir/server-auth"
  : >"$dir/Xauthority"
  xauth -q -f "$dir/server-auth" add ":0" MIT-MAGIC-COOKIE-1 "$cookie" || return 1
  Xvfb -displayfd 3 -auth "$dir/server-auth" -nolisten tcp -noreset -screen 0 "$screen" \
    3>"$dir/display-number" >"$dir/xvfb.log" 2>&1 &
  own_display_pid=$!

  local number="" tries
  for ((tries = 0; tries < 400; tries++)); do
    number="$(head -1 "$dir/display-number" 2>/dev/null)"
    [ -n "$number" ] && break
    kill -0 "$own_display_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$number" ]; then
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    return 1
  fi

  export DISPLAY=":$number"
  export XAUTHORITY="$dir/Xauthority"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie" || return 1

  # The number is written once the server listens; still, nothing runs before it answers.
  for ((tries = 0; tries < 400; tries++)); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$own_display_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb on $DISPLAY does not answer:"
  cat "$dir/xvfb.log"
  return 1
}

# Starts openbox on the current display and waits until it announces itself on the root window;
# sets openbox_pid. Returns non-zero when it did not within 15 s.
start_openbox() {
  local dir="$1" tries
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  openbox_pid=$!
  for ((tries = 0; tries < 300; tries++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start:"
  cat "$dir/openbox.log"
  kill -0 "$own_display_pid" 2>/dev/null || echo "The X server is gone:"
  cat "$dir/xvfb.log"
  return 1
}

# Ends a process started here by its id and waits for it.
stop_started() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
