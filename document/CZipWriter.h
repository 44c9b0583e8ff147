#pragma once
// Writes a zip archive safely: everything goes to "<target>.tmp" in the target's folder (created
// owner-only, never through a link), every zip call is checked, and only Commit renames the
// finished file over the target. An archive that is not committed is removed, so a failure
// leaves an existing target untouched.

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

    // Starts the temporary file beside `target` (a file-system path).
    bool Open(const std::string& target);
    // Begins a deflated entry (default level, no extra fields, no comment) stamped with
    // `modified` as local time.
    bool BeginEntry(const std::string& name, time_t modified);
    bool Write(const void* data, size_t size);
    bool EndEntry();
    // Closes the archive with its comment, flushes it to the disk and replaces the target.
    bool Commit(const char* comment);

    const std::string& TempPath() const { return m_tempPath; }
    int LastError() const { return m_error; }

private:
    void Discard();
    bool Check(int result, const char* call);

    zipFile m_zip = nullptr;
    std::string m_target;
    std::string m_tempPath;
    bool m_entryOpen = false;
    int m_error = ZIP_OK;
};
