#pragma once

// A progress bar on the terminal for work that takes a while.

#include <chrono>
#include <string>

namespace emberlode_render
{
/** Draws "label [#####-----]  50% detail" on stderr once the work has taken longer than about a
    second, and only when stderr is a terminal, so that logs and pipes stay clean. */
class ProgressBar
{
public:
    /** Starts the clock. */
    explicit ProgressBar (std::string label);

    /** Clears the bar if it was drawn. */
    ~ProgressBar();

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

    /** Reports the finished share, 0 to 1, and a text to show after it; redraws a few times a
        second at most. */
    void update (double fraction, const std::string& detail = {});

    /** Clears the bar, so that a line can be printed; the next update draws it again. */
    void clear();

private:
    std::string label;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDrawn;
    bool enabled = false;
    bool drawn = false;
    int drawnWidth = 0;
};
} // namespace emberlode_render
