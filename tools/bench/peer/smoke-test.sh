#!/usr/bin/env bash
# Runs the peer benchmark given as arguments, briefly, and checks that it printed one row for every
# layout in both tables: it hosted ours and the peer in each, and ours block by block.
set -euo pipefail
output="$("$@")"
printf '%s\n' "$output"

number='[0-9]+(\.[0-9]+)?'
for layout in "2 in / 2 out" "1 in / 1 out" "1 in / 2 out"; do
    comparison_rows="$(grep -cE "^$layout .* ${number}x .* ${number}x +${number}$" <<<"$output" || true)"
    block_rows="$(grep -cE "^$layout .* ${number}% +${number}% +${number}%$" <<<"$output" || true)"
    if [ "$comparison_rows" -ne 1 ] || [ "$block_rows" -ne 1 ]; then
        echo "smoke test: expected one comparison row and one block row for $layout" >&2
        exit 1
    fi
done
