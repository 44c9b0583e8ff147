#pragma once
// A file that is being written: written under a temporary name in its folder and put in place of
// its target in one rename only when complete, so that a reader finds the old file or the new one,
// never a part. Until then, when anything fails and when it is dropped, the target is untouched
// and the temporary file is deleted. The new file opens for whoever could open the one it
// replaces: it takes that file's permission bits and group at the commit.

#include "UniqueFd.h"
#include "basalt_export.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

class BASALT_EXPORT CPartialFile {
public:
    CPartialFile() = default;
    ~CPartialFile();
    CPartialFile(const CPartialFile&) = delete;
    CPartialFile& operator=(const CPartialFile&) = delete;

    // What the committed file's permissions are.
    enum class Permissions {
        // Those of the regular file it replaces (mode & 0777) and, where the process may, its
        // group; where the group can not be given, the file's group gets no more than others.
        // A file made new keeps the mode it was made with.
        OfReplacedFile,
        // 0600 whatever was there: files that hold passwords.
        OwnerOnly,
    };

    // Creates a new temporary file in `folder` (never an existing file or a link); false on failure.
    bool Create(const std::string& folder);
    // Creates the temporary file `path` with `mode` (less the umask), in place of a file left
    // there; never through a link. False on failure (errno tells why).
    bool CreateNamed(const std::string& path, mode_t mode);
    // Takes charge of the temporary file `path` that another writer writes and closes, with a
    // descriptor of it that stays open for the commit (which sets the file's permissions).
    void Adopt(const std::string& path, UniqueFd file);
    bool IsOpen() const { return m_fd.IsOpen(); }
    const std::string& Path() const { return m_path; }
    // Appends the bytes; false on a write error.
    bool Write(const char* data, size_t size);
    // A buffered stream onto the file, made at the first call and closed by Commit; null when
    // none can be made.
    FILE* Stream();
    // Sets the permissions, flushes the file to the disk and renames it to `target`; false when
    // that fails (the temporary file is then deleted; errno tells why).
    bool Commit(const std::string& target, Permissions permissions = Permissions::OfReplacedFile);
    // Closes and deletes the temporary file.
    void Discard();

    // Deletes the temporary files in `folder` that a process ended during a transfer left;
    // returns how many went.
    static int RemoveStale(const std::string& folder);

private:
    // Flushes and closes the stream and the file; false on an error.
    bool Finish();
    bool SetPermissions(const std::string& target, Permissions permissions);

    UniqueFd m_fd;
    FILE* m_stream = nullptr;
    std::string m_path;
};
