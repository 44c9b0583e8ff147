#pragma once
// Writes a zip archive safely: everything goes to "<target>.tmp" in the target's folder (created
// owner-only, never through a link), every zip call is checked, and only Commit renames the
// finished file over the target. An archive that is not committed is removed, so a failure
// leaves an existing target untouched. Only a regular file is ever replaced: a link, a folder or
// a device at the target refuses the archive.

#include "CPartialFile.h"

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

    // Starts the temporary file beside `target` (a file-system path); a temporary file that a
    // killed write left there goes first.
    bool Open(const std::string& target);
    // Removes "<target>.tmp" that an interrupted write left (a link is removed, not followed).
    static void RemoveStaleTemp(const std::string& target);
    // Begins a deflated entry (default level, no extra fields, no comment) stamped with
    // `modified` as local time.
    bool BeginEntry(const std::string& name, time_t modified);
    bool Write(const void* data, size_t size);
    bool EndEntry();
    // Closes the archive with its comment, flushes it to the disk and replaces the target.
    bool Commit(const char* comment);

    const std::string& TempPath() const { return m_temporary.Path(); }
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
    bool m_entryOpen = false;
    int m_error = ZIP_OK;
    int m_systemError = 0;
};
