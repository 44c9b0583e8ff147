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

    // Both create the temporary file under a name of its own, made exclusively: never a file left
    // there, a link, a pipe or a device. False on failure (errno tells why).
    // ".receiving-XXXXXX" in `folder`, mode 0644:
    bool Create(const std::string& folder);
    // "<target>.XXXXXX.tmp" beside `target`, made with `mode` less the umask:
    bool CreateBeside(const std::string& target, mode_t mode);

    bool IsOpen() const { return m_fd.IsOpen(); }
    // The file's descriptor, for a writer that writes through a duplicate of its own.
    int Descriptor() const { return m_fd.Get(); }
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

    // Whether `name` (without folder) is one that Create or CreateBeside gives: a file being
    // written, or one that a process ended while writing left.
    static bool IsPartialFileName(const std::string& name);
    // Deletes the files ".receiving-XXXXXX" in `folder` that a process ended during a transfer
    // left; returns how many went.
    static int RemoveStale(const std::string& folder);

private:
    // Creates `before` + six random letters + `after` exclusively, with `mode` less the umask.
    bool CreateUnique(const std::string& before, const std::string& after, mode_t mode);
    // Flushes and closes the stream and the file; false on an error.
    bool Finish();
    bool SetPermissions(const std::string& target, Permissions permissions);

    UniqueFd m_fd;
    FILE* m_stream = nullptr;
    std::string m_path;
};
