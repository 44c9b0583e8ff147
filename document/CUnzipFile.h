#pragma once
// An open zip archive for reading; closes its current entry and itself when it goes.

#include <unzip.h>

#include <string>

class CUnzipFile {
public:
    CUnzipFile() = default;
    ~CUnzipFile();
    CUnzipFile(const CUnzipFile&) = delete;
    CUnzipFile& operator=(const CUnzipFile&) = delete;

    bool Open(const std::string& path);
    unzFile Get() const { return m_zip; }
    bool IsOpen() const { return m_zip != nullptr; }

    int OpenEntry();
    // UNZ_CRCERROR when a fully read entry does not match its checksum.
    int CloseEntry();
    int Close();

    // An archive without entries: only its end record (minizip does not open such a file).
    static bool IsEmptyArchive(const std::string& path);

    // The archive comment (at most `limit` bytes).
    std::string Comment(size_t limit = 4095) const;

private:
    unzFile m_zip = nullptr;
    bool m_entryOpen = false;
};
