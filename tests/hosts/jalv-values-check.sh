#!/usr/bin/env bash
# jalv -d dumps what the plug-in tells its host (jalv passes the plug-in's messages on only to
# a face, so jalv.gtk3 with its generic controls). Right after start the host must know every
# parameter's value: each of the bundle's parameters appears, with its default.
# Exits 77 (skipped) where jalv, jackd, Xvfb or openbox is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
source "$(dirname "$0")/host-session.sh"
command -v jalv.gtk3 >/dev/null || { echo "jalv.gtk3 is not installed"; exit 77; }
use_own_display "$@"
start_jack

# Only the build's bundle: an installed copy in ~/.lv2 would be listed too.
export HOME="$session_dir" LV2_PATH="$bundles"
dump="$session_dir/dump"
stdbuf -oL -eL jalv.gtk3 -g -d --jack-name "tarnwick-values-$$" "$uri" >"$dump" 2>&1 &
jalv_pid=$!
session_pids+=("$jalv_pid")
grep_all() { [ "$(grep -c 'patch:property <' "$dump")" -ge 33 ]; }
wait_for 20 grep_all || true
kill "$jalv_pid" 2>/dev/null || true
wait "$jalv_pid" 2>/dev/null || true
grep -q "$uri" "$dump" || { echo "jalv did not load the plug-in:"; cat "$dump"; exit 1; }

python3 - "$bundles/Tarnwick.lv2/dsp.ttl" "$dump" "$uri" <<'PY'
import re, sys

ttl = open(sys.argv[1], encoding="utf-8").read()
defaults = {m.group(1): float(m.group(2))
            for m in re.finditer(r"plug:(\w+)\n\ta lv2:Parameter ;.*?lv2:default\s+([-\d.e]+)", ttl, re.S)}
dump = open(sys.argv[2], encoding="utf-8", errors="replace").read()
uri = re.escape(sys.argv[3])

# Each patch:Set the plug-in sent, as jalv prints it in Turtle.
told = {}
for m in re.finditer(r"patch:property <" + uri + r":(\w+)> ;\s*patch:value \"?([-\d.eE+]+)", dump):
    told[m.group(1)] = float(m.group(2))

faults = [p for p in sorted(defaults) if p not in told]
if faults:
    sys.exit("the host was told nothing of %d of %d parameters: %s" % (len(faults), len(defaults), " ".join(faults)))
wrong = ["%s %g (default %g)" % (p, told[p], v) for p, v in sorted(defaults.items())
         if abs(told[p] - v) > 1e-4 * max(1.0, abs(v))]
if wrong:
    sys.exit("told values other than the defaults: " + ", ".join(wrong))
print("jalv was told all %d parameters' values" % len(defaults))
PY
