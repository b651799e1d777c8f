#!/usr/bin/env bash
# jalv lists the bundle's presets as a user sees them in its preset menu: none may be nameless.
# Exits 77 (skipped) where jalv or jackd is not installed.
set -euo pipefail
bundles="$1"
uri="$2"
source "$(dirname "$0")/host-session.sh"
command -v jalv >/dev/null || { echo "jalv is not installed"; exit 77; }
start_jack

# Only the build's bundle: an installed copy in ~/.lv2 would be listed too.
export HOME="$session_dir" LV2_PATH="$bundles"
# jalv answers the console's commands and quits at the end of its input. Its output is
# line-buffered: JACK can abort jalv as it exits ("terminate called without an active exception",
# JACK's own teardown fault), and a fully buffered pipe would lose the listing it had printed.
out="$(printf 'presets\n' | timeout 30 stdbuf -oL -eL jalv -n "tarnwick-presets-$$" "$uri" 2>&1)" || true
grep -q "^Plugin: *$uri" <<<"$out" || { echo "jalv did not load the plug-in:"; echo "$out"; exit 1; }
presets="$(grep -o "$uri[^ ]* (.*)" <<<"$out" || true)"
if grep -q '()$' <<<"$presets"; then
  echo "a nameless preset:"
  echo "$presets"
  exit 1
fi
echo "presets: ${presets:-none}"
