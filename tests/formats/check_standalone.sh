#!/usr/bin/env bash
# The standalone application starts on an X display without any audio device, opens its window,
# and closes when asked to.
set -euo pipefail
app="$1"

[ -n "${DISPLAY:-}" ] || { echo "check_standalone: no DISPLAY (run under xvfb-run)" >&2; exit 1; }

workdir="$(mktemp -d)"
trap 'rm -rf "$workdir"' EXIT
HOME="$workdir" "$app" > "$workdir/log" 2>&1 &
pid=$!

found=""
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "check_standalone: the application exited early:" >&2
        cat "$workdir/log" >&2
        exit 1
    fi
    if xwininfo -root -tree 2>/dev/null | grep -q '"Emberlode"'; then
        found=yes
        break
    fi
    sleep 0.1
done

[ -n "$found" ] || { echo "check_standalone: no window named Emberlode appeared" >&2; kill "$pid"; exit 1; }

kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || { echo "standalone started, showed its window and closed"; exit 0; }
    sleep 0.1
done

echo "check_standalone: the application did not close" >&2
kill -KILL "$pid"
exit 1
