#pragma once

// A private folder for the files one test writes, removed afterwards.

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace render_test
{
/** Creates a fresh folder under the system's temporary folder; removes it with its content. */
class ScratchFolder
{
public:
    ScratchFolder()
    {
        static std::atomic<int> counter { 0 };
        folder = std::filesystem::temp_directory_path()
                 / ("emberlode-render-" + std::to_string (::getpid()) + "-" + std::to_string (counter++));
        std::filesystem::remove_all (folder);
        std::filesystem::create_directories (folder);
    }

    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    /** The path of a file in the folder. */
    std::string file (const std::string& name) const { return (folder / name).string(); }

    /** Names of everything in the folder, hidden files included. */
    std::set<std::string> contents() const
    {
        std::set<std::string> names;

        for (const auto& entry : std::filesystem::directory_iterator (folder))
            names.insert (entry.path().filename().string());

        return names;
    }

private:
    std::filesystem::path folder;
};
} // namespace render_test
