#pragma once

#include <array>

namespace amp_dsp
{
/** The built-in cabinets' names in choice order: the stock parameters' choice texts and the slots'
    display names. Hosts save a choice by its index, so the order is fixed. */
inline constexpr std::array<const char*, 3> stockIRNames { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" };

/** Number of built-in cabinets; valid indices are 0 to stockIRCount - 1. */
static constexpr int stockIRCount = (int) stockIRNames.size();

/** One built-in cabinet: its choice index, names and the complete embedded WAV file. */
struct StockIR
{
    /** The entry's choice index, 0 to stockIRCount - 1. */
    int index;

    /** The cabinet's name: the stock parameters' choice text and the slot's display name. */
    const char* name;

    /** A short description of the loudspeaker, carried with the entry. */
    const char* speaker;

    /** The whole WAV file, header included. */
    const void* data;

    /** Length of data in bytes. */
    int size;
};

/** The table entry for index; any index outside the table gives entry 0 (with index 0).
    Constant data: safe from any thread, allocates nothing. */
StockIR getStockIR (int index);
} // namespace amp_dsp
