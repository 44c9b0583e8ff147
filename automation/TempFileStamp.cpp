/*
 * Gives the stamp of a file named relative to the project's temporary folder and keeps the
 * resolved full path between reads. Resolve records the program folder, the path, and the nearest
 * existing ancestor folder with its stamp. Read resolves again when no path has been resolved yet
 * or the program folder changed. It also resolves again when the file is missing and that
 * ancestor's stamp changed.
 */
#include "TempFileStamp.h"

#include "basalt.h"

#include <sys/stat.h>

namespace {

// Folders have stamps too: modification time and size change when entries come or go.
FileStamp FolderStamp(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    return {true, int64_t(status.st_mtim.tv_sec), int64_t(status.st_mtim.tv_nsec), int64_t(status.st_size)};
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // A path without a slash has no parent (empty); the parent of a top-level entry is "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

TempFileStamp::TempFileStamp(std::string relativeName) : m_relativeName(std::move(relativeName)) {}

void TempFileStamp::SetRelativeName(const std::string& relativeName)
{
    // Renaming to the same name keeps the resolved path; any other name clears it so the next Read
    // resolves again.
    if (relativeName == m_relativeName)
        return;
    m_relativeName = relativeName;
    m_path.clear();
}

void TempFileStamp::Resolve()
{
    m_programFolder = a_GetProgramFolder();
    m_path = a_MakeFullTempPathName(m_relativeName.c_str());
    m_anchor = ParentOf(m_path);
    m_anchorStamp = FolderStamp(m_anchor);
    // The walk stops at the first folder that exists, at "/" or at an empty parent.
    while (!m_anchorStamp.exists && !m_anchor.empty() && m_anchor != "/") {
        m_anchor = ParentOf(m_anchor);
        m_anchorStamp = FolderStamp(m_anchor);
    }
}

FileStamp TempFileStamp::Read()
{
    if (m_path.empty() || a_GetProgramFolder() != m_programFolder)
        Resolve();
    FileStamp stamp = FileStamp::Of(m_path);
    // A missing file whose anchor folder is unchanged is reported missing without resolving again;
    // only a change in the anchor, such as a new entry, triggers another resolution.
    if (stamp.exists || FolderStamp(m_anchor) == m_anchorStamp)
        return stamp;
    Resolve();
    return FileStamp::Of(m_path);
}
