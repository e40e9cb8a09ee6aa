#!/usr/bin/env bash
# Loads LV2 presets into jalv as a user does (jalv.gtk3 --preset URI, with jalv's own controls),
# on a private JACK server with the dummy driver and a private Xvfb: jalv's windows must never
# cover a window that another test takes a screenshot of.
# For each preset it prints "=== PRESET_URI" and then jalv's dump of the messages between host and
# plug-in: the plug-in announces each parameter that the loaded state moved (patch:Set).
#   jalv_preset_dump.sh BUNDLE PLUGIN_URI PRESET_URI...
set -euo pipefail

if [ -z "${JALV_PRESET_DUMP_DISPLAY:-}" ]; then
    JALV_PRESET_DUMP_DISPLAY=private exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

bundle="$1"
plugin="$2"
shift 2

scratch="$(mktemp -d)"
server="emberlode-presets-$$"
export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 LV2_PATH="$(dirname "$(realpath "$bundle")")"

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$scratch/jackd.log" 2>&1 &
jackd_pid=$!
jalv_pid=""

stop() {
    if [ -n "$jalv_pid" ]; then
        kill -INT "$jalv_pid" 2>/dev/null || true
        wait "$jalv_pid" 2>/dev/null || true
        jalv_pid=""
    fi
}

cleanup() {
    stop
    kill "$jackd_pid" 2>/dev/null || true
    wait "$jackd_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

if ! jack_wait -s "$server" -w -t 10 >/dev/null; then
    echo "jalv_preset_dump: the JACK server did not start:" >&2
    cat "$scratch/jackd.log" >&2
    exit 1
fi

# The plug-in reports every moved parameter in its first block after the load; a preset is given
# up to 20 s to be loaded and reported, then another second for the rest of its messages.
for preset in "$@"; do
    log="$scratch/jalv.log"
    stdbuf -oL -eL jalv.gtk3 --generic-ui --dump --preset "$preset" "$plugin" >"$log" 2>&1 &
    jalv_pid=$!

    for _ in $(seq 200); do
        if grep -q "Plugin => UI" "$log" || ! kill -0 "$jalv_pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done

    sleep 1
    stop
    echo "=== $preset"
    cat "$log"
done
