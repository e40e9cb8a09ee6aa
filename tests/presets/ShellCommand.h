#pragma once

// Runs a shell command, for the checks that go through other programs (lv2info, jalv).

#include <cstdio>
#include <string>

namespace preset_test
{
/** What a shell command printed on its standard output and error. */
inline std::string commandOutput (const std::string& command)
{
    std::string output;

    if (auto* pipe = ::popen ((command + " 2>&1").c_str(), "r"))
    {
        char buffer[4096];

        for (size_t got; (got = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
            output.append (buffer, got);

        ::pclose (pipe);
    }

    return output;
}
} // namespace preset_test
