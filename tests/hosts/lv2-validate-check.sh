#!/usr/bin/env bash
# lv2_validate (lv2-dev, calling sordi's sord_validate) checks the bundle's TTL files against the
# LV2 specifications: no errors. Exits 77 (skipped) where lv2_validate is not installed.
set -euo pipefail
bundle="$1"
command -v lv2_validate >/dev/null && command -v sord_validate >/dev/null \
  || { echo "lv2_validate or sord_validate is not installed"; exit 77; }
cd "$bundle"
out="$(lv2_validate manifest.ttl dsp.ttl ui.ttl 2>&1)" || true
summary="$(grep -E '^Found [0-9]+ errors' <<<"$out" || true)"
echo "${summary:-lv2_validate printed no summary}"
if [ "$summary" != "${summary#Found 0 errors}" ] && [ -n "$summary" ]; then
  exit 0
fi
grep -v -E '^(Skipping|Reading|Loading)' <<<"$out"
exit 1
