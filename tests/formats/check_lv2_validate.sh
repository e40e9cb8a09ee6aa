#!/usr/bin/env bash
# The LV2 bundle's description against the LV2 vocabulary, as lv2_validate (Debian lv2-dev, with
# sord_validate) checks it: any error fails, so hosts read switches, choices, the UI's features
# and the presets as the description means them.
#   check_lv2_validate.sh BUNDLE_DIR
set -euo pipefail

bundle="$1"
report="$(lv2_validate "$bundle"/*.ttl 2>&1)" || true
summary="$(grep -E '^Found [0-9]+ errors' <<<"$report" || true)"

if [ -z "$summary" ]; then
    echo "check_lv2_validate: lv2_validate gave no summary:" >&2
    echo "$report" >&2
    exit 1
fi
if [ "$summary" != "${summary#Found 0 errors}" ]; then
    echo "check_lv2_validate: $summary"
    exit 0
fi
echo "$report" >&2
exit 1
