#!/usr/bin/env bash
# lv2_validate (lv2-dev, calling sordi's sord_validate) checks the bundle's TTL files against the
# LV2 specifications: no errors. What the mended files must still tell hosts is checked too: every
# switch and choice names each of its values by a scale point, in the parameter's own units.
# Exits 77 (skipped) where lv2_validate is not installed.
set -euo pipefail
bundle="$1"
command -v lv2_validate >/dev/null && command -v sord_validate >/dev/null \
  || { echo "lv2_validate or sord_validate is not installed"; exit 77; }
cd "$bundle"
out="$(lv2_validate manifest.ttl dsp.ttl ui.ttl 2>&1)" || true
summary="$(grep -E '^Found [0-9]+ errors' <<<"$out" || true)"
echo "${summary:-lv2_validate printed no summary}"
if [ -z "$summary" ] || [ "$summary" = "${summary#Found 0 errors}" ]; then
  grep -v -E '^(Skipping|Reading|Loading)' <<<"$out"
  exit 1
fi

python3 - dsp.ttl <<'PY'
import re, sys

ttl = open(sys.argv[1], encoding="utf-8").read()
named = {}
for m in re.finditer(r"plug:(\w+)\n\ta lv2:Parameter ;(.*?) \.\n", ttl, re.S):
    points = re.findall(r'rdfs:label "([^"]*)" ;\s*rdf:value ([-\d.e]+)', m.group(2))
    if points:
        low = float(re.search(r"lv2:minimum ([-\d.e]+)", m.group(2)).group(1))
        high = float(re.search(r"lv2:maximum ([-\d.e]+)", m.group(2)).group(1))
        values = sorted(float(v) for _, v in points)
        if values != [low + i for i in range(int(high - low) + 1)]:
            sys.exit("%s: scale points at %s, not at every step from %g to %g" % (m.group(1), values, low, high))
        named[m.group(1)] = {float(v): label for label, v in points}
expected = {"drive_stage": {0.0: "1", 1.0: "2", 2.0: "3"}, "drive_in": {0.0: "Off", 1.0: "On"}}
for parameter, labels in expected.items():
    if named.get(parameter) != labels:
        sys.exit("%s is named %s, not %s" % (parameter, named.get(parameter), labels))
if len(named) != 9:
    sys.exit("%d parameters name their values, not 9 (8 switches, the stage)" % len(named))
print("%d switches and choices name every value" % len(named))
PY
