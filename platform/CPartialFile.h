#pragma once
// A file that is being received: written under a temporary name in its folder and put in place
// of its target only when complete. Until then, and when it is dropped, the target is untouched
// and the temporary file is deleted.

#include "basalt_export.h"

#include <cstddef>
#include <string>

class BASALT_EXPORT CPartialFile {
public:
    CPartialFile() = default;
    ~CPartialFile();
    CPartialFile(const CPartialFile&) = delete;
    CPartialFile& operator=(const CPartialFile&) = delete;

    // Creates a new temporary file in `folder` (never an existing file or a link); false on failure.
    bool Create(const std::string& folder);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends the bytes; false on a write error.
    bool Write(const char* data, size_t size);
    // Flushes the file to the disk and renames it to `target`; false when that fails (the
    // temporary file is then deleted).
    bool Commit(const std::string& target);
    // Closes and deletes the temporary file.
    void Discard();

    // Deletes the temporary files in `folder` that a process ended during a transfer left;
    // returns how many went.
    static int RemoveStale(const std::string& folder);

private:
    int m_fd = -1;
    std::string m_path;
};
