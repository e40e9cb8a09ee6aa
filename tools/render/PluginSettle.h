#pragma once

// Waiting for a freshly prepared plug-in to be ready to render.

namespace emberlode_render
{
/** Delivers the plug-in's queued messages (latency updates) and waits while its background
    threads load cabinet responses, as a DAW's session would have time to. The plug-in gives no
    signal when loading is done, so this waits until the process has used almost no processor
    time for a short while. Returns false when it was still busy at the time limit. */
bool settlePlugin();
} // namespace emberlode_render
