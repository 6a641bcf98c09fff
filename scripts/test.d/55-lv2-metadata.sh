#!/usr/bin/env bash
# The LV2 bundle's Turtle files against the LV2 schemas (the vocabularies that
# lv2-dev ships): sord_validate must find no error. lv2info must then read the
# plug-in as a compressor.
set -euo pipefail

root="$1"
source "$root/scripts/lib/common.sh"
bundles="$root/build/release/plugin/TorvaPlugin_artefacts/Release/LV2"
bundle="$bundles/TORVA-52.lv2"
uri="http://plugins.orlu-dsp.invalid/torva-52"

torva_needs sord_validate lv2info dpkg
mapfile -t schemas < <(dpkg -L lv2-dev 2> /dev/null | grep '/lv2/.*\.ttl$' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ "${#schemas[@]}" -gt 0 ] || { echo "missing the LV2 schemas (package lv2-dev)" >&2; exit 1; }
torva_checking_only && exit 0

[ -f "$bundle/manifest.ttl" ] || { echo "no LV2 build in $bundles" >&2; exit 1; }

log="$(mktemp /tmp/torva-sord-XXXXXX.log)"
trap 'rm -f "$log"' EXIT
if ! sord_validate "${schemas[@]}" "$bundle"/*.ttl > "$log" 2>&1; then
    cat "$log" >&2
    echo "sord_validate reports errors in $bundle" >&2
    exit 1
fi
tail -n 1 "$log"

schema_dir="$(dirname "$(dirname "${schemas[0]}")")"
LV2_PATH="$bundles:$schema_dir" lv2info "$uri" > "$log"
grep -q "Class: *Compressor Plugin" "$log" || { cat "$log" >&2; echo "the plug-in is not filed as a compressor" >&2; exit 1; }
