#pragma once

// An open C stream that closes itself.

#include <cstdio>
#include <memory>

namespace emberlode_audio
{
struct FileCloser
{
    void operator() (std::FILE* file) const { std::fclose (file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
} // namespace emberlode_audio
