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
constexpr int decorationWidth = 8; // " [", "] " and "100%"
constexpr double percent = 100.0;
} // namespace

ProgressBar::ProgressBar (std::string labelToShow)
    : label (std::move (labelToShow)), started (std::chrono::steady_clock::now()), lastDrawn (started),
      enabled (::isatty (STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar()
{
    if (drawn)
        std::fprintf (stderr, "\r%*s\r", (int) label.size() + barWidth + decorationWidth, "");
}

void ProgressBar::update (double fraction)
{
    const auto now = std::chrono::steady_clock::now();

    if (! enabled || now - started < quietStart || (drawn && now - lastDrawn < redrawInterval))
        return;

    const auto share = std::clamp (fraction, 0.0, 1.0);
    const auto filled = (int) (share * barWidth);
    std::string bar ((size_t) filled, '#');
    bar.append ((size_t) (barWidth - filled), '-');
    std::fprintf (stderr, "\r%s [%s] %3d%%", label.c_str(), bar.c_str(), (int) (share * percent));
    std::fflush (stderr);
    lastDrawn = now;
    drawn = true;
}
} // namespace emberlode_render
