/*
 * Keeps the listing of one folder at or below a fixed start folder. SetStart must run first: it
 * fixes m_start and its real path, which Enter, IsInside and Below compare against, and then lists
 * the start. Enter moves down only into folders whose real path stays under the real start, and up
 * through ".." but never above the start. Each move re-reads the listing, so indexes from before a
 * move no longer apply.
 */
#include "remote/CFileBrowserFolder.h"

#include "basalt.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

std::string Joined(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash at the root: "/" and "etc" give "/etc".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsFolder(const std::string& folder, const dirent& entry)
{
    // When readdir gives no type, or gives a link, stat follows it, so a link to a folder counts
    // as a folder.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return entry.d_type == DT_DIR;
    struct stat st {};
    return ::stat(Joined(folder, entry.d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path with every link followed, empty when it leads nowhere.
std::string RealPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

}  // namespace

std::vector<FILEBROWSERENTRY> CFileBrowserFolder::ScanDirectory(const std::string& folder)
{
    std::vector<FILEBROWSERENTRY> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // ".." stays in the listing, while names holding CR or LF are dropped. A folder that
        // cannot be opened gives an empty list.
        if (name == "." || name.find_first_of("\r\n") != std::string::npos)
            continue;
        entries.push_back({name, IsFolder(folder, *entry)});
    }
    return entries;
}

void CFileBrowserFolder::SetStart(const std::string& folder)
{
    m_start = folder;
    // Trailing slashes go, but a lone "/" stays: "/data//" becomes "/data".
    while (m_start.size() > 1 && m_start.back() == '/')
        m_start.pop_back();
    m_realStart = RealPath(m_start);
    m_folder = m_start;
    Read();
}

bool CFileBrowserFolder::Enter(size_t index)
{
    if (index >= m_entries.size() || !m_entries[index].folder)
        return false;
    const std::string& name = m_entries[index].name;
    if (name == "..") {
        if (m_folder == m_start)
            return false;
        // The parent is cut at the last slash: "/data/a" gives "/data", and "/a" gives "/".
        const size_t slash = m_folder.rfind('/');
        if (slash == std::string::npos)
            return false;
        std::string parent = slash == 0 ? std::string("/") : m_folder.substr(0, slash);
        // A parent shorter than the start would lie above it.
        if (parent.size() < m_start.size())
            return false;
        m_folder = std::move(parent);
    } else {
        if (!IsInside(index)) {
            TRACE("file browser: %s leads outside %s, not entered\n", PathOf(index).c_str(), m_start.c_str());
            return false;
        }
        m_folder = Joined(m_folder, name);
    }
    Read();
    return true;
}

std::string CFileBrowserFolder::Below() const
{
    if (m_folder.size() <= m_start.size())
        return {};
    // Returns the part below the start without its leading slash: with start "/data", folder
    // "/data/a/b" gives "a/b".
    return m_folder.substr(m_start == "/" ? 1 : m_start.size() + 1);
}

std::string CFileBrowserFolder::PathOf(size_t index) const
{
    return index < m_entries.size() ? Joined(m_folder, m_entries[index].name) : std::string();
}

bool CFileBrowserFolder::IsInside(size_t index) const
{
    const std::string real = RealPath(PathOf(index));
    // A path that does not resolve, or a start that did not resolve, is never inside.
    if (m_realStart.empty() || real.empty())
        return false;
    if (real == m_realStart || m_realStart == "/")
        return true;
    // The prefix must end at a slash, so "/data2" is not inside "/data".
    return real.size() > m_realStart.size() && real.compare(0, m_realStart.size(), m_realStart) == 0 &&
           real[m_realStart.size()] == '/';
}

// ".." is listed below the start folder only: there it would lead nowhere.
void CFileBrowserFolder::Read()
{
    m_entries = ScanDirectory(m_folder);
    if (m_folder == m_start)
        std::erase_if(m_entries, [](const FILEBROWSERENTRY& entry) { return entry.name == ".."; });
}
