#pragma once

// Small text helpers shared by the parameter and session code.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace emberlode_render
{
/** The text in lower case (ASCII), for matching typed words without regard to case. */
inline std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

/** The text without leading and trailing spaces and tabs. */
inline std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");

    if (first == std::string::npos)
        return {};

    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

/** The texts in double quotes, separated by commas, for messages that list what is valid. */
inline std::string quotedList (const std::vector<std::string>& texts)
{
    std::string list;

    for (const auto& text : texts)
        list += (list.empty() ? "\"" : ", \"") + text + "\"";

    return list;
}
} // namespace emberlode_render
