#!/usr/bin/env bash
# Ardour 7, headless, shows the LV2's parameters (its patch properties) as controls of its own,
# for its generic editor and its automation lanes. They must read what the plug-in holds: the
# defaults in a new session; Drive 42 and drive stage 2 set from Ardour, after the session is
# saved and reloaded; and the same after a state holding them (a preset made from the saved
# session's plug-in state) is loaded into a fresh instance.
# Exits 77 (skipped) where Ardour is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-session.sh"
command -v ardour7-lua >/dev/null || { echo "ardour7-lua is not installed"; exit 77; }

# Only the build's bundle: an installed copy, or any other plug-in, stays out of Ardour's sight.
export HOME="$session_dir/home" LV2_PATH="$bundles"
mkdir -p "$HOME"

log="$session_dir/ardour.log"
values="$session_dir/values"
run_step() {
  timeout 180 ardour7-lua "$here/ardour-properties.lua" "$1" "$session_dir" "$uri" >>"$log" 2>&1 || true
}

run_step new
run_step reload

# The plug-in's state as Ardour saved it with the session, made a preset bundle of its own.
state="$(find "$session_dir/made/plugins" -name state.ttl | head -n 1)"
[ -n "$state" ] || { echo "Ardour saved no plug-in state:"; cat "$log"; exit 1; }
preset="$HOME/.lv2/tarnwick-forty-two.lv2"
mkdir -p "$preset"
cp "$(dirname "$state")"/*.ttl "$preset/"
printf '\n<state.ttl> <http://www.w3.org/2000/01/rdf-schema#label> "Forty-two" .\n' >>"$preset/manifest.ttl"
LV2_PATH="$bundles:$HOME/.lv2" run_step preset

grep -E '^(value|FAIL) ' "$log" >"$values" || true

python3 - "$bundles/Tarnwick.lv2/dsp.ttl" "$values" <<'PY'
import re, sys

ttl = open(sys.argv[1], encoding="utf-8").read()
defaults = {m.group(1): float(m.group(2))
            for m in re.finditer(r"plug:(\w+)\n\ta lv2:Parameter ;.*?lv2:default\s+([-\d.e]+)", ttl, re.S)}
if len(defaults) != 33:
    sys.exit("expected 33 parameters in dsp.ttl, found %d" % len(defaults))

seen = {}
for line in open(sys.argv[2]):
    if line.startswith("FAIL"):
        sys.exit("Ardour: " + line.strip())
    _, step, symbol, value = line.split()
    seen.setdefault(step, {})[symbol] = float(value)

edited = dict(defaults, drive=42.0, drive_stage=2.0)
faults = []
for step, expected in (("new", defaults), ("edited", edited), ("reload", edited), ("preset", edited)):
    shown = seen.get(step, {})
    if set(shown) != set(expected):
        faults.append("%s: Ardour shows %d of the %d properties" % (step, len(shown), len(expected)))
        continue
    for symbol, want in sorted(expected.items()):
        if abs(shown[symbol] - want) > 1e-4 * max(1.0, abs(want)):
            faults.append("%s: %s reads %g, the plug-in holds %g" % (step, symbol, shown[symbol], want))

if faults:
    print("\n".join(faults))
    sys.exit(1)
print("Ardour's controls read the plug-in's values: new, edited, reloaded, preset loaded")
PY
