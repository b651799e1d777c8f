#!/usr/bin/env bash
# Checks that lv2info finds the plug-in by its URI and reads its name, maker and audio ports.
set -euo pipefail
lv2info="$1"
uri="$2"
out="$("$lv2info" "$uri")"
grep -q "Name:.*Tarnwick" <<<"$out" || { echo "no name in:"; echo "$out"; exit 1; }
grep -q "Author:.*Brassmoth" <<<"$out" || { echo "no author in:"; echo "$out"; exit 1; }
[ "$(grep -c "lv2core#AudioPort" <<<"$out")" -ge 4 ] || { echo "expected 4 audio ports:"; echo "$out"; exit 1; }
echo "lv2info reads $uri"
