#!/usr/bin/env bash
# Emberlode in a real DAW, Ardour 7 from Debian, headless: its VST3 scanner must see exactly one
# plug-in with the product's identity; a Lua session puts the plug-in after Ardour's sine generator,
# sets parameters and exports audio that must be finite, distorted and at the expected levels; a user
# IR named in the saved state must be heard after a reload, and the parameters and the IR path must
# survive two reload-and-save rounds written by the plug-in itself.
# Usage: ardour_session_test.sh BUNDLE_PATH   (the Emberlode.vst3 directory)
set -euo pipefail

[[ $# -eq 1 ]] || { echo "usage: $0 BUNDLE_PATH" >&2; exit 2; }
bundle=$(realpath -e "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[[ -x $scanner ]] && command -v ardour7-lua >/dev/null || { echo "FAIL: Ardour 7 is not installed (Debian package ardour)" >&2; exit 1; }
[[ -f $bundle/Contents/x86_64-linux/Emberlode.so ]] || { echo "FAIL: $bundle is not a built Emberlode.vst3" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Ardour writes its config, plug-in cache and presets under HOME; keep all of it private.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$work/run
# On a processor with AVX-512, Ardour 7.3's AVX-512 buffer routines corrupt its heap during export
# (a crash in one run of two or three, with or without any plug-in on the track). Its FPU flags
# 15 (flush-to-zero, denormals-are-zero, SSE, SSE2) keep it on its SSE routines everywhere.
export ARDOUR_FPU_FLAGS=15
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$bundle" "$HOME/.vst3/Emberlode.vst3"
cp "$here/emberlode-float.format" "$here/emberlode-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"

step() { echo; echo "=== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

step "VST3 scan"
# Ardour trusts the scanner's cache only when it is newer than the module, to the second: a bundle
# linked within the current second waits for the next one.
module=$bundle/Contents/x86_64-linux/Emberlode.so
(( $(stat -c %Y "$module") <= $(date +%s) + 2 )) || fail "$module is dated in the future"
while (( $(stat -c %Y "$module") >= $(date +%s) )); do sleep 0.2; done
# Ardour looks its cache up by the path it finds in ~/.vst3, so scan the bundle under that path.
scan=$work/scan.log
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -f -v "$HOME/.vst3/Emberlode.vst3" >"$scan" 2>&1 || true
cat "$scan"
# the scanner exits 0 even when it finds nothing: judge its output
[[ $(grep -c 'Found Plugin:' "$scan") -eq 1 ]] || fail "the scanner did not report exactly one plug-in"
grep -q 'Found Plugin: Emberlode$' "$scan" || fail "the plug-in found is not Emberlode"
[[ $(grep -c '<VST3Info ' "$scan") -eq 1 ]] || fail "the scanner's cache does not hold exactly one class"
grep -qF 'name="Emberlode" vendor="Ferndusk" category="Fx|Distortion" version="1.0.0"' "$scan" \
    || fail "the class identity is not Emberlode / Ferndusk / Fx|Distortion / 1.0.0"

session=$work/session
exports=$work/exports
mkdir -p "$exports"
# Each script writes its marker once every check has passed, before Ardour's teardown, so a failure
# after it is told apart from a failed check; it fails the test all the same, since teardown
# destroys our plug-in too.
lua() {
    local marker=$exports/${1%.lua}${3:+_$3}.passed status=0
    # Freed memory is filled with a pattern, so anything in the process that reads it after it is
    # freed (in Ardour or in our plug-in) fails on every run instead of at random.
    MALLOC_PERTURB_=165 timeout 120 stdbuf -oL -eL ardour7-lua "$here/$1" "$session" "$exports" "$here" "${@:2}" || status=$?
    if [[ ! -f $marker ]]; then
        fail "ardour7-lua $1 failed (exit $status) before all its checks had passed"
    elif (( status != 0 )); then
        fail "ardour7-lua $1 passed all its checks, then failed in teardown (exit $status)"
    fi
}

step "create the session, set parameters, export"
lua create_session.lua
python3 "$here/check_exports.py" "$exports" stock_hi stock_quiet_in stock_lo

step "name a user IR for slot B in the saved state"
ir=$work/ir/comb.wav
mkdir -p "$(dirname "$ir")"
python3 "$here/make_comb_ir.py" "$ir"
python3 "$here/vst3_state.py" set-ir-b "$session/emberlode.ardour" "$ir"

# real values of what create_session.lua set, as the plug-in stores them
saved=(--param tarnel_channel=0 --param tarnel_gain=9 --param tarnel_bass=3 --param ir_blend=1
       --param output_level=-18)

step "reload: the plug-in loads the user IR, parameters come back, save"
lua reload_session.lua user_ir first
python3 "$here/check_exports.py" "$exports" user_ir
python3 "$here/vst3_state.py" check "$session/emberlode.ardour" --ir-b "$ir" "${saved[@]}" --param tarnel_treble=8

step "reload the plug-in's own saved state, save again"
lua reload_session.lua reloaded second
python3 "$here/check_exports.py" "$exports" reloaded
python3 "$here/vst3_state.py" check "$session/emberlode.ardour" --ir-b "$ir" "${saved[@]}" --param tarnel_treble=8

step "PASS"
