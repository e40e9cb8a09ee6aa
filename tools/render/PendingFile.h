#pragma once

// An output file that appears only when it is complete: it is written under a temporary name
// beside its final place and renamed into place at the end, so a failed or interrupted run
// never leaves a partial file.

#include <string>

namespace emberlode_render
{
/** A temporary neighbour of an output path, removed unless committed (also on Ctrl-C). */
class PendingFile
{
public:
    /** Creates the temporary file at once, so that an unwritable place is reported before any
        work is done; throws ToolError when it cannot be created. */
    explicit PendingFile (std::string finalPath);
    ~PendingFile();

    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    /** Where to write the content. */
    const std::string& temporaryPath() const { return temporary; }

    /** Moves the finished file into its final place; throws ToolError when that fails. */
    void commit();

private:
    std::string finalPath;
    std::string temporary;
    int cleanupSlot = -1;
    bool committed = false;
};
} // namespace emberlode_render
