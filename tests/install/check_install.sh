#!/usr/bin/env bash
# The installed layout, in a private HOME and a private DESTDIR: scripts/install-products puts the
# VST3, the LV2, the standalone and the render tool where hosts and shells look, the installed
# render tool finds the installed plug-in by itself and renders through it, lv2info finds the LV2
# in ~/.lv2, and scripts/uninstall removes exactly what was installed; `cmake --install` lays out
# lib/vst3, lib/lv2 and bin under a prefix, and the render tool there finds the bundle beside it.
#   check_install.sh SOURCE_DIR BUILD_DIR LV2_URI
set -euo pipefail

source_dir="$1"
build_dir="$2"
lv2_uri="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check_install: $*" >&2; exit 1; }

export HOME="$scratch/home"
mkdir -p "$HOME"
PATH="/usr/bin:/bin" "$source_dir/scripts/install-products" "$build_dir" >"$scratch/install.log"
grep -q "note: $HOME/.local/bin is not on your PATH" "$scratch/install.log" || fail "no note that ~/.local/bin is not on the PATH"

for path in .vst3/Emberlode.vst3/Contents/x86_64-linux/Emberlode.so .lv2/Emberlode.lv2/manifest.ttl .lv2/Emberlode.lv2/libEmberlode.so; do
    [ -f "$HOME/$path" ] || fail "$path was not installed"
done
ls "$HOME"/.vst3/presets/Ferndusk/Emberlode/*.vstpreset >/dev/null 2>&1 || fail "no VST3 preset files in ~/.vst3/presets/Ferndusk/Emberlode"
for program in emberlode emberlode-render; do
    [ -x "$HOME/.local/bin/$program" ] || fail "~/.local/bin/$program was not installed as a program"
done

# The installed tool, away from the build tree, renders through the installed bundle.
# Outputs are taken whole before they are searched: grep -q stops reading at its first match, and
# a program still writing would then die of SIGPIPE and fail the pipeline.
version="$("$HOME/.local/bin/emberlode-render" --version)"
grep -q "^emberlode-render " <<<"$version" || fail "the installed emberlode-render does not run"
"$HOME/.local/bin/emberlode-render" --quiet --tail 0 --demo "$scratch/demo.wav"
[ -s "$scratch/demo.wav" ] || fail "the installed emberlode-render rendered nothing"
lv2_description="$(LV2_PATH="$HOME/.lv2" lv2info "$lv2_uri")"
grep -q "Emberlode" <<<"$lv2_description" || fail "lv2info does not find the LV2 in ~/.lv2"

"$source_dir/scripts/uninstall" >"$scratch/uninstall.log"
# Where the installer writes; the programs run above may keep caches of their own elsewhere.
left="$(find "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin" "$HOME/.local/share/emberlode" -mindepth 1 -not -type d 2>/dev/null || true)"
[ -z "$left" ] || fail "uninstall left files behind: $left"

# A packager's install under a prefix.
DESTDIR="$scratch/stage" cmake --install "$build_dir" --prefix /usr/local >/dev/null
prefix="$scratch/stage/usr/local"
ls "$prefix"/share/vst3/presets/Ferndusk/Emberlode/*.vstpreset >/dev/null 2>&1 || fail "cmake --install laid out no VST3 preset files"
for path in lib/vst3/Emberlode.vst3/Contents/x86_64-linux/Emberlode.so lib/lv2/Emberlode.lv2/manifest.ttl bin/emberlode bin/emberlode-render; do
    [ -e "$prefix/$path" ] || fail "cmake --install did not lay out $path"
done
rm -rf "$HOME/.vst3" # so that only the bundle beside the installed tool can be found
parameters="$("$prefix/bin/emberlode-render" --list-params)"
grep -q "^tarnel_gain" <<<"$parameters" || fail "the prefix's emberlode-render does not find the prefix's bundle"

echo "check_install: the installed layout works and uninstalls cleanly"
