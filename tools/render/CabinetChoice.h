#pragma once

// What a cabinet slot is asked to play: a user WAV file, or one of the plug-in's stock cabinets
// by name. The command line and a batch manifest write it the same way.

#include <string>

namespace emberlode_render
{
/** One slot's cabinet. */
struct CabinetChoice
{
    enum class Kind
    {
        userFile, // value: the WAV file's path
        stock // value: the stock cabinet's name, as the slot's stock parameter lists it
    };

    Kind kind = Kind::userFile;
    std::string value;
};

/** "stock:NAME" names a stock cabinet; anything else is a file path (write "./stock:x" for a
    file of that name). */
CabinetChoice parseCabinetChoice (const std::string& text);
} // namespace emberlode_render
