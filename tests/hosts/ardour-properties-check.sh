#!/usr/bin/env bash
# Ardour 7, headless (ardour7-lua, the Dummy back-end), with the LV2 on a track. Ardour shows the
# LV2's parameters (its patch properties) as controls of its own. Checked, step by step:
# - a new session offers all 33 as controls, and the plug-in is told every value (its state as
#   Ardour saves it holds the defaults, Gate Threshold -50 among them);
# - Drive 42 and drive stage 2 set from Ardour's controls reach the plug-in and read back;
# - the session saved and reloaded brings the plug-in's state back, and Ardour's controls do
#   not overwrite it;
# - a state (a preset made from the saved plug-in state) loaded into a fresh instance is the
#   plug-in's state.
# What Ardour 7.3's controls read of values the plug-in sends is printed, not checked: Ardour
# keeps a property control's value only as Ardour itself set it (its PluginPropertyControl
# answers the value it last sent), and ignores every patch:Set a plug-in sends for a numeric
# property, the plug-in's answers to its patch:Get included; a reloaded session's property
# controls read 0 whatever the plug-in holds.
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

python3 - "$bundles/Tarnwick.lv2/dsp.ttl" "$values" "$session_dir" "$uri" <<'PY'
import glob, os, re, struct, sys
import xml.etree.ElementTree as ET

ttl = open(sys.argv[1], encoding="utf-8").read()
defaults = {m.group(1): float(m.group(2))
            for m in re.finditer(r"plug:(\w+)\n\ta lv2:Parameter ;.*?lv2:default\s+([-\d.e]+)", ttl, re.S)}
if len(defaults) != 33:
    sys.exit("expected 33 parameters in dsp.ttl, found %d" % len(defaults))
folder, uri = sys.argv[3], sys.argv[4]


def juce_base64(text):
    """JUCE's MemoryBlock::toBase64Encoding: "<size>." then 6 bits a character, low bits first."""
    size, _, chars = text.partition(".")
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = 0
    for i, c in enumerate(chars):
        bits |= alphabet.index(c) << (6 * i)
    return bits.to_bytes(len(chars) * 6 // 8 + 1, "little")[: int(size)]


def plugin_state(session):
    """The parameters of the plug-in's state as Ardour last saved it with the session."""
    states = glob.glob(os.path.join(folder, session, "plugins", "*", "state*", "state.ttl"))
    if not states:
        return None
    latest = max(states, key=lambda p: int(re.search(r"state(\d+)/state.ttl$", p).group(1)))
    text = open(latest, encoding="utf-8").read()
    encoded = re.search(re.escape(uri) + r':StateString> "([^"]+)"', text).group(1)
    block = juce_base64(encoded)
    magic, length = struct.unpack("<II", block[:8])
    xml = ET.fromstring(block[8:8 + length].rstrip(b"\0").decode("utf-8"))
    return {p.get("id"): float(p.get("value")) for p in xml.iter("PARAM")}


def differences(shown, expected):
    if set(shown) != set(expected):
        return ["%d of the %d parameters" % (len(set(shown) & set(expected)), len(expected))]
    return ["%s %g, not %g" % (k, shown[k], v) for k, v in sorted(expected.items())
            if abs(shown[k] - v) > 1e-4 * max(1.0, abs(v))]


controls = {}
for line in open(sys.argv[2]):
    if line.startswith("FAIL"):
        sys.exit("Ardour: " + line.strip())
    _, step, symbol, value = line.split()
    controls.setdefault(step, {})[symbol] = float(value)

edited = dict(defaults, drive=42.0, drive_stage=2.0)
faults = []
for step in ("new", "edited", "reload", "preset"):
    if len(controls.get(step, {})) != 33:
        faults.append("%s: Ardour offers %d property controls, not 33" % (step, len(controls.get(step, {}))))
faults += ["edited: Ardour's control " + d for d in differences(
    {k: controls.get("edited", {}).get(k, 0.0) for k in ("drive", "drive_stage")}, {"drive": 42.0, "drive_stage": 2.0})]
for step, session, expected in (("reload", "made", edited), ("preset", "fresh", edited)):
    state = plugin_state(session)
    if state is None:
        faults.append("%s: Ardour saved no plug-in state" % step)
    else:
        faults += ["%s: the plug-in's state holds %s" % (step, d) for d in differences(state, expected)]

print("Ardour's property controls (numeric properties take no value from the plug-in in Ardour 7.3):")
for step in ("new", "edited", "reload", "preset"):
    shown = controls.get(step, {})
    print("  %-7s drive %s, drive_stage %s, gate_thr %s" % (step, shown.get("drive"), shown.get("drive_stage"), shown.get("gate_thr")))
if faults:
    print("\n".join(faults))
    sys.exit(1)
print("the plug-in's state went through Ardour as set: new, edited, reloaded, preset loaded")
PY
