#pragma once
// The stamp of a file in the project's temporary folder, read on every idle tick or scheduler
// pass. Resolving a Windows-form name (case-insensitive components) costs directory scans, so
// the path is resolved once and again only when the program folder changes, or when the file
// is missing and the nearest folder that exists on its way changed (an entry came or went).

#include "FileStamp.h"

#include <string>

class TempFileStamp {
public:
    explicit TempFileStamp(std::string relativeName = {});

    FileStamp Read();
    const std::string& RelativeName() const { return m_relativeName; }
    void SetRelativeName(const std::string& relativeName);

private:
    void Resolve();

    std::string m_relativeName;
    std::string m_programFolder;
    std::string m_path;
    std::string m_anchor;       // nearest existing folder on the way to the file
    FileStamp m_anchorStamp;    // its stamp when the path was resolved
};
