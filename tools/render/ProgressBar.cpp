/*
 * Draws a one-line text bar on stderr by going back to the start of the line and writing over it.
 * update decides whether a draw is due and wipes the old text through clear, which depends on the
 * width the last draw stored.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace emberlode_render
{
namespace
{
constexpr auto quietStart = std::chrono::milliseconds (1000);
constexpr auto redrawInterval = std::chrono::milliseconds (100);
constexpr int barWidth = 40;
constexpr double percent = 100.0;
} // namespace

ProgressBar::ProgressBar (std::string labelToShow)
    : label (std::move (labelToShow)), started (std::chrono::steady_clock::now()), lastDrawn (started),
      enabled (::isatty (STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar() { clear(); }

// Overwrites the old text with drawnWidth spaces, then returns the cursor. Repeated calls are
// harmless, as drawn is false after the first.
void ProgressBar::clear()
{
    if (drawn)
        std::fprintf (stderr, "\r%*s\r", drawnWidth, "");

    drawn = false;
}

void ProgressBar::update (double fraction, const std::string& detail)
{
    const auto now = std::chrono::steady_clock::now();

    if (! enabled || now - started < quietStart || (drawn && now - lastDrawn < redrawInterval))
        return;

    clear();

    const auto share = std::clamp (fraction, 0.0, 1.0);
    // The cast rounds down: 0.5 gives 20 of 40 cells, and 0.99 gives 39.
    const auto filled = (int) (share * barWidth);
    std::string bar ((size_t) filled, '#');
    bar.append ((size_t) (barWidth - filled), '-');
    const auto shown = label + " [" + bar + "] " + std::to_string ((int) (share * percent)) + "%" + (detail.empty() ? "" : " " + detail);
    std::fprintf (stderr, "\r%s", shown.c_str());
    std::fflush (stderr);
    lastDrawn = now;
    drawn = true;
    drawnWidth = (int) shown.size();
}
} // namespace emberlode_render
