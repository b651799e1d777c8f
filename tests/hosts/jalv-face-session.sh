# Sourced by the checks of the LV2 face in jalv.gtk3, after host-session.sh, with the bundles'
# folder and the plug-in's URI in $bundles and $uri: a display and a JACK server of their own, a
# HOME of their own, and jalv started with its face open.
# Exits 77 (skipped) where jalv.gtk3 or xdotool is missing.
command -v jalv.gtk3 >/dev/null && command -v xdotool >/dev/null || { echo "jalv.gtk3 or xdotool is missing"; exit 77; }
use_own_display
start_jack

export HOME="$session_dir" LV2_PATH="$bundles"
log=""
fail() {
  echo "$*"
  echo "--- jalv, all but the messages it dumped:"
  grep -v -e '^\[\]' -e $'^\t' -e '^## ' -e '^$' "$log" | tail -40
  echo "--- jalv, its last lines:"
  tail -12 "$log"
  exit 1
}

# A fresh jalv dumping the plug-in's messages into $session_dir/jalv-NAME.log; sets log, jalv_pid
# and host, jalv's window. The JACK name is given long: jalv.gtk3's -n is also --no-menu, which
# takes away jalv's menu and with it its shortcuts.
start_jalv() {
  log="$session_dir/jalv-$1.log"
  stdbuf -oL -eL jalv.gtk3 --dump --jack-name "tarnwick-$1-$$" "$uri" >"$log" 2>&1 &
  jalv_pid=$!
  session_pids+=("$jalv_pid")
  host="$(find_window 30 --pid "$jalv_pid")" || fail "no jalv window"
}

stop_jalv() {
  kill "$jalv_pid" 2>/dev/null || true
  wait "$jalv_pid" 2>/dev/null || true
}

# Waits for the face at its design size in jalv's window; sets face, the deepest window inside
# the host's, and its origin fx, fy.
find_face() {
  wait_for 20 sh -c "[ \"\$(xwininfo -tree -id $host | grep -c '634x840')\" -ge 1 ]" \
    || fail "the face did not open at 634 x 840; jalv's windows:" "$(xwininfo -tree -id "$host" 2>&1 | grep -E '^ *0x|children')"
  face="$(xwininfo -tree -id "$host" | awk '/^ +0x/ { match($0, /^ */); if (RLENGTH > depth) { depth = RLENGTH; id = $1 } } END { print id }')"
  read -r fx fy < <(xwininfo -id "$face" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
}
