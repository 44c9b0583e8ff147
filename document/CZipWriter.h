#pragma once
// Writes a zip archive safely: everything goes to a temporary file of this writer's own in the
// target's folder ("<target>.XXXXXX.tmp", created exclusively and owner-only, never through a
// link), every zip call is checked, and only Commit renames the finished file over the target. An
// archive that is not committed is removed, so a failure leaves an existing target untouched. The
// new archive takes the permissions of the file it replaces (CPartialFile), or stays owner-only.
// Only a regular file is ever replaced: a link, a folder or a device at the target refuses the
// archive. Writers of the same target (other stations) never meet in a temporary file; and since a
// live writer's file can not be told from one a killed writer left, no writer removes another's.

#include "CPartialFile.h"
#include "UniqueFd.h"

#include <zip.h>

#include <cstddef>
#include <ctime>
#include <string>

class CZipWriter {
public:
    CZipWriter() = default;
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // Starts a temporary file of its own beside `target` (a file-system path).
    bool Open(const std::string& target);
    // Begins a deflated entry (default level, no extra fields, no comment) stamped with
    // `modified` as local time.
    bool BeginEntry(const std::string& name, time_t modified);
    bool Write(const void* data, size_t size);
    bool EndEntry();
    // Closes the archive with its comment, flushes it to the disk and replaces the target.
    bool Commit(const char* comment,
                CPartialFile::Permissions permissions = CPartialFile::Permissions::OfReplacedFile);

    int LastError() const { return m_error; }
    // The system's error number of the first failed file operation (ENOSPC for a full disk), or 0.
    int SystemError() const { return m_systemError; }

private:
    void Discard();
    bool Check(int result, const char* call);
    bool TargetReplaceable();
    void NoteSystemError(int error);

    friend struct CZipWriterFiles;

    zipFile m_zip = nullptr;
    std::string m_target;
    CPartialFile m_temporary;  // the archive being written, from Open until Commit
    UniqueFd m_made;           // a descriptor of the temporary file for the archive, until it takes it over
    bool m_entryOpen = false;
    int m_error = ZIP_OK;
    int m_systemError = 0;
};
