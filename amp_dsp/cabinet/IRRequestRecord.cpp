/*
 * Keeps the latest stock word and the latest file side by side and settles which one counts only
 * when asked, by comparing the numbers both drew from one counter. The worker's cycle is take,
 * load, finish. What was taken, finished or failed is remembered as a request number, so a newer
 * request makes it stale by itself and requestStock touches nothing but atomics.
 */
#include "amp_dsp/cabinet/IRRequestRecord.h"

#include "amp_dsp/cabinet/StockIR.h"

namespace amp_dsp
{
void IRRequestRecord::requestStock (int stockIndex)
{
    // Numbers start at 1, which leaves 0 free to mean no request.
    const auto number = requestCount.fetch_add (1, std::memory_order_relaxed) + 1;
    // The third request, for entry 2, packs to 3 * 256 + 2 = 770; the index is already within the
    // table here.
    const auto word = (number << indexBits) | (juce::uint64) getStockIR (stockIndex).index;
    auto stored = latestStock.load (std::memory_order_relaxed);

    // Another thread's later stock request may have stored its word first; that one stays.
    while ((stored >> indexBits) < number
           && ! latestStock.compare_exchange_weak (stored, word, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void IRRequestRecord::requestFile (const juce::File& file, bool stockReplacesHeard)
{
    latestFileNumber = requestCount.fetch_add (1, std::memory_order_relaxed) + 1;
    latestFile = file;
    latestFileReplacesHeard = stockReplacesHeard;
}

std::optional<IRRequestRecord::Numbered> IRRequestRecord::latest() const
{
    // A single load, so that number and index come from the same request.
    const auto stock = latestStock.load (std::memory_order_acquire);
    const auto stockNumber = stock >> indexBits;

    if (stockNumber == 0 && latestFileNumber == 0)
        return std::nullopt;

    const auto stockIndex = (int) (stock & ((juce::uint64 { 1 } << indexBits) - 1));

    if (latestFileNumber > stockNumber)
        return Numbered { { true, stockIndex, latestFile, latestFileReplacesHeard }, latestFileNumber };

    return Numbered { { false, stockIndex, {} }, stockNumber };
}

std::optional<IRRequestRecord::Numbered> IRRequestRecord::take()
{
    auto current = latest();

    if (! current.has_value() || (current->number == takenNumber && ! reloadWanted))
        return std::nullopt;

    takenNumber = current->number;
    reloadWanted = false;
    inProgress = true;
    return current;
}

void IRRequestRecord::requestReload() { reloadWanted = true; }

void IRRequestRecord::finish (juce::uint64 number, bool failed)
{
    finishedNumber = number;
    // Success stores 0, a number no request has, so hasFailed cannot match it.
    failedNumber = failed ? number : 0;
    inProgress = false;
}

bool IRRequestRecord::isSettled() const
{
    const auto current = latest();
    return ! current.has_value() || (current->number == finishedNumber && ! reloadWanted && ! inProgress);
}

bool IRRequestRecord::hasFailed() const
{
    const auto current = latest();
    return current.has_value() && current->number == failedNumber;
}
} // namespace amp_dsp
