#pragma once

// The two forms a saved state comes in.

namespace emberlode_render
{
/** plugin: the plug-in's own state, as the standalone saves and loads it and as the plug-in
    hands it to any host. vst3: a VST3 host's form, the plug-in's state wrapped with the
    wrapper's and the host's own data. */
enum class StateFormat
{
    plugin,
    vst3
};
} // namespace emberlode_render
