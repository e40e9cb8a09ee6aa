#include "amp_dsp/cabinet/StockIR.h"

#include "EmberlodeCabinets.h"

#include <iterator>

namespace amp_dsp
{
namespace
{
/** A table row, in the order of stockIRNames. The resource pointers are variables initialised in
    another translation unit, so the row holds their addresses and reads them only when asked: no
    initialisation-order hazard. */
struct StockIRRow
{
    const char* speaker;
    const char* const* data;
    int size;
};

constexpr StockIRRow stockIRTable[] = {
    { "12-inch Ceramic", &BinaryData::open_1x12_ceramic_wav, BinaryData::open_1x12_ceramic_wavSize },
    { "12-inch Alnico", &BinaryData::open_1x12_alnico_wav, BinaryData::open_1x12_alnico_wavSize },
    { "4x12 Heavy Ceramic", &BinaryData::closed_4x12_heavy_wav, BinaryData::closed_4x12_heavy_wavSize },
};

static_assert (std::size (stockIRTable) == stockIRNames.size(), "one row for each named cabinet");
} // namespace

StockIR getStockIR (int index)
{
    const auto entry = (index >= 0 && index < stockIRCount) ? index : 0;
    const auto& row = stockIRTable[entry];
    return { entry, stockIRNames[(size_t) entry], row.speaker, *row.data, row.size };
}
} // namespace amp_dsp
