/*
 * Sorts a slot's text by its prefix: "stock:X" becomes stock "X", other text a file path,
 * unchanged.
 */
#include "CabinetChoice.h"

namespace emberlode_render
{
CabinetChoice parseCabinetChoice (const std::string& text)
{
    const std::string stockPrefix = "stock:";

    if (text.rfind (stockPrefix, 0) == 0)
        return { CabinetChoice::Kind::stock, text.substr (stockPrefix.size()) };

    return { CabinetChoice::Kind::userFile, text };
}
} // namespace emberlode_render
