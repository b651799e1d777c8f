#!/usr/bin/env bash
# qtractor's plug-in scanner, which lends the plug-in neither timers nor descriptors, lists the
# CLAP with a face (GUI): qtractor offers "Edit" only for plug-ins it listed so.
# Exits 77 (skipped) where qtractor is not installed.
set -euo pipefail
clap="$1"
scanner=""
for candidate in /usr/lib/*/qtractor/qtractor_plugin_scan /usr/lib/qtractor/qtractor_plugin_scan; do
  [ -x "$candidate" ] && scanner="$candidate" && break
done
[ -n "$scanner" ] || { echo "qtractor_plugin_scan is not installed"; exit 77; }

out="$(echo "CLAP:$clap" | timeout 60 "$scanner" 2>&1)"
line="$(grep '^CLAP|' <<<"$out" || true)"
[ -n "$line" ] || { echo "the scanner listed nothing:"; echo "$out"; exit 1; }
IFS='|' read -r _ name _ _ _ flags _ <<<"$line"
[ "$name" = "Tarnwick" ] || { echo "wrong name in: $line"; exit 1; }
for flag in GUI EXT RT; do
  grep -qw "$flag" <<<"${flags//,/ }" || { echo "no $flag flag in: $line"; exit 1; }
done
echo "qtractor's scanner lists: $line"
