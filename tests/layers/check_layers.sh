#!/bin/bash
# The DSP layer's view of the framework: a DSP file may include an audio module, and one that
# includes a GUI module fails to compile for that reason (the header is not found), not another.
set -u
cmake=$1
build_dir=$2

if ! "$cmake" --build "$build_dir" --target emberlode_layer_probe_audio >/dev/null 2>&1; then
    echo "a DSP file including an audio module did not compile"
    exit 1
fi

output=$("$cmake" --build "$build_dir" --target emberlode_layer_probe_gui 2>&1)
status=$?
if [[ $status -eq 0 ]]; then
    echo "a DSP file including a GUI module compiled"
    exit 1
fi
# GCC and clang say it in their own words.
if ! grep -Eq "juce_gui_basics/juce_gui_basics.h: No such file or directory|'juce_gui_basics/juce_gui_basics.h' file not found" <<<"$output"; then
    echo "a DSP file including a GUI module failed for another reason:"
    echo "$output"
    exit 1
fi
echo "the DSP layer compiles with the audio modules and without the GUI ones"
