#!/usr/bin/env bash
# The standalone application on an X display: without any audio device, and on a JACK server of the
# test's own (dummy driver), where its ports appear connected to the server's. SIGTERM and SIGINT
# quit it as its close button does: exit status 0, and the settings file saved with the plug-in's
# state (a parameter the test set kept), the window position and the JACK device setup.
set -euo pipefail
app="$1"
settings_tool="$(dirname "${BASH_SOURCE[0]}")/standalone_settings.py"

[ -n "${DISPLAY:-}" ] || { echo "check_standalone: no DISPLAY (run under xvfb-run)" >&2; exit 1; }
command -v jackd jack_lsp > /dev/null || { echo "check_standalone: needs jackd and jack_lsp (jackd2)" >&2; exit 1; }

# A server of this run's own, which neither the application nor jack_lsp may start by itself.
export JACK_DEFAULT_SERVER="emberlode-standalone-$$" JACK_NO_START_SERVER=1
# A value away from the parameter's default (5.5), which the saved state must keep.
gain="tarnel_gain=8.25"

workdir="$(mktemp -d)"
app_pid=""
jackd_pid=""

stop() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
}
cleanup() {
    stop "$app_pid"
    stop "$jackd_pid"
    rm -rf "$workdir"
}
trap cleanup EXIT

fail() {
    echo "check_standalone: $*" >&2
    for log in "$workdir"/*.log; do
        [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}

# Polls a condition for at most 10 s.
eventually() {
    for _ in $(seq 1 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

app_running() { kill -0 "$app_pid" 2> /dev/null; }
app_gone() { ! app_running; }
window_shown() { xwininfo -root -tree 2> /dev/null | grep -q '"Emberlode"'; }
jack_server_up() { jack_lsp 2> /dev/null | grep -qx "system:playback_1"; }

# Each port with each of its connections, one pair per line.
jack_connections() { jack_lsp -c 2> /dev/null | awk '/^ / { print port " " $1; next } { port = $1 }'; }
app_ports_connected() {
    local connections
    connections="$(jack_connections)"
    for pair in "Emberlode:in_1 system:capture_1" "Emberlode:in_2 system:capture_2" \
                "Emberlode:out_1 system:playback_1" "Emberlode:out_2 system:playback_2"; do
        grep -qx "$pair" <<< "$connections" || return 1
    done
}

start_jack_server() {
    jackd --no-realtime -d dummy -r 48000 -p 256 > "$workdir/jackd.log" 2>&1 &
    jackd_pid=$!
    eventually jack_server_up || fail "the JACK server did not start"
}

jackd_gone() { ! kill -0 "$jackd_pid" 2> /dev/null; }
stop_jack_server() {
    kill -TERM "$jackd_pid"
    eventually jackd_gone || fail "the JACK server did not stop"
    wait "$jackd_pid" || true
    jackd_pid=""
}

# One run: start with a settings file, wait until the application plays, send the signal, check
# how it ended and what it saved.
run_case() {
    local device="$1" signal="$2"
    local name="$device-$signal" jack_option=()
    [ "$device" = jack ] && jack_option=(--jack)
    local home="$workdir/$name"
    local settings="$home/.config/Emberlode.settings"

    mkdir -p "$home/.config"
    python3 "$settings_tool" write "$settings" "${jack_option[@]}" --param "$gain"

    HOME="$home" "$app" > "$workdir/$name.log" 2>&1 &
    app_pid=$!

    eventually window_shown || { app_gone && fail "$name: the application exited early"; fail "$name: no window named Emberlode appeared"; }
    if [ "$device" = jack ]; then
        eventually app_ports_connected || fail "$name: Emberlode's JACK ports did not appear connected:
$(jack_lsp -c 2>&1)"
    fi

    kill "-$signal" "$app_pid"
    eventually app_gone || fail "$name: the application did not quit on SIG$signal"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "$name: the application exited with status $status on SIG$signal"

    python3 "$settings_tool" check "$settings" "${jack_option[@]}" --param "$gain" \
        || fail "$name: the settings were not saved on SIG$signal"
    echo "standalone, $name: showed its window, quit on SIG$signal with status 0 and saved its settings"
}

for signal in TERM INT; do
    run_case no-device "$signal"
done

start_jack_server
for signal in TERM INT; do
    run_case jack "$signal"
done
stop_jack_server
