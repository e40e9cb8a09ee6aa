/*
 * Holds the factory sounds as a constant table of text settings and finds one of them by name.
 * factoryPresets() builds the table on its first call and returns the same vector from then on;
 * findFactoryPreset() walks it with sameWithoutCase() and hands out a pointer into it. Each preset
 * sets the same eighteen ids, the amplifier's six and twelve more, so none leaves a setting
 * unstated. Ids and choice names such as "Dual Triode" are plain strings here, so the compiler
 * does not notice when one stops matching the parameter it refers to.
 */
#include "FactoryPresets.h"

#include <algorithm>
#include <cctype>

namespace tarnel_presets
{
namespace
{
// Compares byte by byte, lower-casing both sides as it goes, so neither string is copied or
// changed. std::tolower follows the C locale in force; in the default one it folds only A to Z,
// and the bytes of an accented UTF-8 letter match only themselves. Spaces and punctuation count:
// "Chime" followed by a space has 6 bytes against 5 and does not match, and "ambient" does not
// match "Ambient (IR blend)". Two empty strings are equal.
bool sameWithoutCase (const std::string& a, const std::string& b)
{
    // The size test must come first, because this form of std::equal is given no end for b. Were b
    // shorter, as with "Lead" against "Le", it would read past b; were b longer, as with "Lead"
    // against "Leads", it would compare four characters and report a match. The lambda takes
    // unsigned char because std::tolower is defined only for EOF and values an unsigned char can
    // hold: where char is signed, the byte 0xe2 would otherwise arrive as -30.
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(),
                          [] (unsigned char x, unsigned char y) { return std::tolower (x) == std::tolower (y); });
}
} // namespace

// Output levels put the built-in demo phrase's peaks near -2 dBFS, so that switching presets
// changes the sound, not the loudness of the loudest notes.
const std::vector<FactoryPreset>& factoryPresets()
{
    // One preset a paragraph, its settings four to a line.
    // clang-format off
    static const std::vector<FactoryPreset> presets {
        { "Clean Pentode",
          "Pentode channel with little gain and the input trimmed: round and clean even when dug in",
          { { "tarnel_channel", "Pentode" }, { "tarnel_gain", "0.5" }, { "tarnel_bass", "5.5" }, { "tarnel_treble", "6" },
            { "tarnel_top_cut", "3" }, { "tarnel_master", "3" }, { "input_gain", "-6" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "70" }, { "post_lpf", "11000" }, { "output_level", "8.2" } } },

        { "Dark Jazz",
          "Warm and clean for neck-pickup chords: bass up, treble and top cut rolled back, a low post LPF",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "1.5" }, { "tarnel_bass", "7" }, { "tarnel_treble", "2.5" },
            { "tarnel_top_cut", "6" }, { "tarnel_master", "4" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "60" }, { "post_lpf", "5000" }, { "output_level", "4" } } },

        { "Bright Country",
          "Snappy, twangy clean: treble high, top cut open, ceramic speaker, lows trimmed by the post HPF",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "1.5" }, { "tarnel_bass", "4" }, { "tarnel_treble", "8.5" },
            { "tarnel_top_cut", "0.5" }, { "tarnel_master", "5" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Ceramic" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "100" }, { "post_lpf", "15000" }, { "output_level", "-4.6" } } },

        { "Edge of Breakup",
          "Clean when played softly, breaking up when dug in: Dual Triode at moderate gain and master",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "4" }, { "tarnel_bass", "5" }, { "tarnel_treble", "6" },
            { "tarnel_top_cut", "2.5" }, { "tarnel_master", "5" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "80" }, { "post_lpf", "12000" }, { "output_level", "-5.4" } } },

        { "Chime",
          "Glassy, jangly Pentode with the treble up and the top cut open, a little hair on hard strums",
          { { "tarnel_channel", "Pentode" }, { "tarnel_gain", "3" }, { "tarnel_bass", "4" }, { "tarnel_treble", "7.5" },
            { "tarnel_top_cut", "1" }, { "tarnel_master", "5.5" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "90" }, { "post_lpf", "15000" }, { "output_level", "-6.2" } } },

        { "Ambient (IR blend)",
          "Soft, wide Pentode tone for swells and delays: the open 1x12 blended half and half with the closed 4x12",
          { { "tarnel_channel", "Pentode" }, { "tarnel_gain", "2.5" }, { "tarnel_bass", "5" }, { "tarnel_treble", "5" },
            { "tarnel_top_cut", "5" }, { "tarnel_master", "4.5" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0.5" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "4x12 Closed Heavy" },
            { "post_hpf", "70" }, { "post_lpf", "8000" }, { "output_level", "-3.8" } } },

        { "Bass-light DI",
          "Amplifier only, cabinet bypassed, lows thinned: a line signal for a desk or an outboard speaker simulator",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "3" }, { "tarnel_bass", "2" }, { "tarnel_treble", "5" },
            { "tarnel_top_cut", "6" }, { "tarnel_master", "5" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "on" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "150" }, { "post_lpf", "6000" }, { "output_level", "0" } } },

        { "Crunch",
          "Rhythm crunch with bite: Dual Triode past halfway, the alnico speaker with some ceramic blended in",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "6.5" }, { "tarnel_bass", "5.5" }, { "tarnel_treble", "6" },
            { "tarnel_top_cut", "3" }, { "tarnel_master", "6" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0.3" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Alnico" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "80" }, { "post_lpf", "11000" }, { "output_level", "-7.5" } } },

        { "British Rhythm",
          "Thick chords into the closed 4x12: master high so the power stage compresses, bass up, top cut in",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "5.5" }, { "tarnel_bass", "6" }, { "tarnel_treble", "5.5" },
            { "tarnel_top_cut", "3.5" }, { "tarnel_master", "7.5" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "4x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "4x12 Closed Heavy" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "90" }, { "post_lpf", "10000" }, { "output_level", "-8.3" } } },

        { "Cranked Master",
          "Pentode with the master full up: power-stage saturation and supply sag, 8x oversampled",
          { { "tarnel_channel", "Pentode" }, { "tarnel_gain", "6" }, { "tarnel_bass", "5" }, { "tarnel_treble", "5.5" },
            { "tarnel_top_cut", "4" }, { "tarnel_master", "10" }, { "input_gain", "0" }, { "gate_threshold", "-80" },
            { "os_factor", "8x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "1x12 Open Ceramic" }, { "ir_b_stock", "1x12 Open Ceramic" },
            { "post_hpf", "80" }, { "post_lpf", "10000" }, { "output_level", "-9.3" } } },

        { "Lead",
          "Singing, sustaining lead: high gain, a pushed input, a light gate, the 4x12 with the alnico 1x12 blended in",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "8.5" }, { "tarnel_bass", "5" }, { "tarnel_treble", "6.5" },
            { "tarnel_top_cut", "4" }, { "tarnel_master", "6.5" }, { "input_gain", "3" }, { "gate_threshold", "-70" },
            { "os_factor", "8x" }, { "os_mode", "IIR (Min-Phase)" }, { "cab_bypass", "off" }, { "ir_blend", "0.35" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "4x12 Closed Heavy" }, { "ir_b_stock", "1x12 Open Alnico" },
            { "post_hpf", "90" }, { "post_lpf", "9000" }, { "output_level", "-7.8" } } },

        { "Tight Metal (gate)",
          "Full gain with a boosted input, bass cut and lows trimmed for tight palm mutes, the gate closing between them",
          { { "tarnel_channel", "Dual Triode" }, { "tarnel_gain", "10" }, { "tarnel_bass", "3.5" }, { "tarnel_treble", "7" },
            { "tarnel_top_cut", "3" }, { "tarnel_master", "5" }, { "input_gain", "6" }, { "gate_threshold", "-52" },
            { "os_factor", "8x" }, { "os_mode", "Linear Phase" }, { "cab_bypass", "off" }, { "ir_blend", "0" },
            { "ir_phase_invert", "off" }, { "ir_a_stock", "4x12 Closed Heavy" }, { "ir_b_stock", "4x12 Closed Heavy" },
            { "post_hpf", "120" }, { "post_lpf", "8000" }, { "output_level", "-7.4" } } },
    };
    // clang-format on

    return presets;
}

// Returns a pointer into the table that factoryPresets() keeps, so the caller must not delete it,
// and it stays valid until static objects are destroyed at exit. The first call of either function
// builds the whole table and therefore allocates; a thread that arrives during that time waits for
// it to finish. The name must be complete, including any part in brackets: "tight metal (gate)"
// finds its preset, "tight metal" does not.
const FactoryPreset* findFactoryPreset (const std::string& name)
{
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that ends with the iteration. The first match wins, so a second preset whose name
    // differed only in case could not be reached; the names in the table are distinct. For
    // "crunch" the seven presets before it fail on their length alone, and the eighth, "Crunch",
    // matches after folding.
    for (const auto& preset : factoryPresets())
        if (sameWithoutCase (preset.name, name))
            return &preset;

    // An unknown name is an ordinary result, not an error: nothing is thrown and no default preset
    // is put in its place, so the caller has to test for null before using the pointer. An empty
    // name ends here too, since no preset in the table has one.
    return nullptr;
}
} // namespace tarnel_presets
